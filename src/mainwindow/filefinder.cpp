/*
 * Searches the held file for what the find box holds. Enter in the box, F3 and Shift+F3 all lead
 * to find, which reads the pattern from the box, even while that is hidden, and starts the scan.
 * Progress goes straight to the status line; a match is handed to the page reading, which calls
 * goToMatch when the page may move. A match still waiting is withdrawn before a new search and
 * when the finder goes. The Escape shortcut is enabled from the start of a search until its result
 * or its stop.
 */
#include "mainwindow/filefinder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

#include "filescan/filesearch.h"
#include "pagereading/pagereading.h"
#include "support/designfonts.h"

using namespace korvan::filescan;

// The box: what to find, whether it is a text, whether case counts. It keeps
// its text while put away, for F3 and the next Ctrl+F.
class FindBox : public QWidget
{
public:
    FindBox(QWidget &window, std::function<void()> entered, std::function<void()> escaped)
        : QWidget(&window), entered(std::move(entered)), escaped(std::move(escaped))
    {
        setObjectName(QStringLiteral("findBox"));
        setAutoFillBackground(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(9, 4, 9, 4);
        auto *label = new QLabel(QStringLiteral("Find:"), this);
        what = new QLineEdit(this);
        what->setObjectName(QStringLiteral("findWhat"));
        what->setAccessibleName(QStringLiteral("Find"));
        what->setFont(korvan::fixedsysFont());
        what->setToolTip(QStringLiteral("Hexadecimal bytes (DE AD BE EF, ?? for any byte), or a text"));
        // The filter sees Enter and Escape before the line edit does, and keeps them from going
        // further.
        what->installEventFilter(this);
        asText = new QCheckBox(QStringLiteral("Text (Alt+T)"), this);
        matchCase = new QCheckBox(QStringLiteral("Match case (Alt+C)"), this);
        // Toggled from the keyboard without taking the focus from the text.
        for (QCheckBox *toggle : {asText, matchCase})
            toggle->setFocusPolicy(Qt::NoFocus);
        connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this), &QShortcut::activated, asText, &QCheckBox::toggle);
        connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this), &QShortcut::activated, matchCase,
                &QCheckBox::toggle);
        row->addWidget(label);
        row->addWidget(what, 1);
        row->addWidget(asText);
        row->addWidget(matchCase);
        // Hidden explicitly: a child widget would otherwise appear together with its window.
        // open() reads this state to tell whether the window must still grow.
        hide();
    }

    Parsed pattern() const
    {
        const std::string typed = what->text().toStdString();
        // Match case counts for a text only; hexadecimal bytes are parsed without it.
        return asText->isChecked() ? parseText(typed, matchCase->isChecked()) : parseHexBytes(typed);
    }
    bool isEmpty() const { return what->text().isEmpty(); }
    bool holdsFocus() const { return isAncestorOf(QWidget::focusWidget()); }

    // Below the page, the window grown to hold it.
    void open()
    {
        QWidget &window = *parentWidget();
        // Only a hidden box may record the window's size: a second Ctrl+F would record the grown
        // one, and putAway could not shrink it back. With a window 400 high and a box of 30, the
        // box lies at y 400, the window becomes 430, and putAway returns it to 400.
        if (isHidden()) {
            windowAlone = window.size();
            setGeometry(0, windowAlone.height(), windowAlone.width(), sizeHint().height());
            window.setFixedSize(windowAlone.width(), windowAlone.height() + height());
            show();
            raise();
        }
        // Also when the box is already open, so Ctrl+F brings the focus back and the next typing
        // replaces the old text.
        what->setFocus();
        what->selectAll();
    }
    void putAway()
    {
        hide();
        // Needs an earlier open(), which stored the size; Escape in the box's own text line is the
        // one way here.
        parentWidget()->setFixedSize(windowAlone);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == what && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                entered();
                return true;
            }
            if (key == Qt::Key_Escape) {
                escaped();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> entered;
    std::function<void()> escaped;
    QLineEdit *what = nullptr;
    QCheckBox *asText = nullptr;
    QCheckBox *matchCase = nullptr;
    QSize windowAlone;
};

FileFinder::FileFinder(QWidget &window, korvan::PageReading &reading, Window asked)
    : window(window), reading(reading), asked(std::move(asked))
{
    // The window owns the box and the shortcuts as their parent; the finder keeps plain pointers
    // to them.
    box = new FindBox(
        window, [this] { find(SearchStep::First); }, [this] { putBoxAway(); });
    search = std::make_unique<FileSearch>([this](int percent) { showProgress(percent); },
                                          [this](const ScanResult &result, Direction direction) {
                                              showResult(result, direction);
                                          });
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window), &QShortcut::activated,
                     [this] { openBox(); });
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F3), &window), &QShortcut::activated,
                     [this] { find(SearchStep::Next); });
    QObject::connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), &window), &QShortcut::activated,
                     [this] { find(SearchStep::Previous); });
    stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    // A window shortcut takes its key before the focused control sees it. Left enabled, it would
    // keep Escape from the find box, which puts itself away on that key.
    stopKey->setEnabled(false);
    QObject::connect(stopKey, &QShortcut::activated, [this] { stopSearch(); });
}

FileFinder::~FileFinder()
{
    // The move asked for in showResult holds a pointer to this finder and must not be run after it
    // is gone.
    reading.moveWithdrawn();
}

void FileFinder::openBox()
{
    box->open();
}

void FileFinder::putBoxAway()
{
    // Before it hides: hiding the focused box would hand the keys to the next control.
    if (box->holdsFocus())
        asked.focusPage();
    box->putAway();
}

void FileFinder::find(SearchStep step)
{
    // F3 with nothing to find asks for a pattern instead of reporting an error.
    if (box->isEmpty()) {
        openBox();
        return;
    }
    const Parsed parsed = box->pattern();
    if (const auto *refusal = std::get_if<Refusal>(&parsed)) {
        asked.showStatus(QString::fromStdString(refusalText(*refusal)));
        return;
    }
    const int descriptor = asked.heldDescriptor();
    if (descriptor < 0) {
        asked.showStatus(QString::fromLatin1(kNoFileText));
        return;
    }
    // A match of the search before may still be waiting for its move; it would pull the page away
    // while the new search runs. A refused pattern or a missing file returns earlier and leaves it
    // waiting.
    reading.moveWithdrawn();
    // Enabled before the start, so that the disabling in showResult always comes later, however
    // soon the result arrives.
    stopKey->setEnabled(true);
    search->start(descriptor, requestFor(step, asked.selectedOffset(), std::get<Pattern>(parsed)));
}

// At once: the stopped search's thread ends by itself at its next chunk.
void FileFinder::stopSearch()
{
    search->stop();
    stopKey->setEnabled(false);
    asked.showStatus(QString::fromStdString(resultText({Outcome::Cancelled}, Direction::Forward)));
}

void FileFinder::showProgress(int percent)
{
    asked.showStatus(QString::fromStdString(progressText(percent)));
}

void FileFinder::showResult(const ScanResult &result, Direction direction)
{
    // The search is over even if its match has yet to wait for the page, so Escape goes back to
    // the focused control.
    stopKey->setEnabled(false);
    const QString text = QString::fromStdString(resultText(result, direction));
    if (result.outcome != Outcome::Found) {
        asked.showStatus(text);
        return;
    }
    // Kept in a member because the move may come later, after this call has returned.
    sMatchText = text;
    reading.moveAsked(static_cast<std::int32_t>(result.offset), asked.mayGoNow,
                      [this](std::int32_t offset) { goToMatch(offset); });
}

void FileFinder::goToMatch(std::int32_t offset)
{
    asked.goTo(offset);
    // Shown after the move, so that the match's text is what the status line is left with.
    asked.showStatus(sMatchText);
}
