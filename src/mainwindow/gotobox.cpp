#include "mainwindow/gotobox.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/keymap.h"
#include "mainwindow/keyrules.h"
#include "support/inputfocus.h"
#include "support/readerview.h"

using namespace korvan;

namespace {

const QString kGoToPrompt = QStringLiteral("Enter Hexadecimal Offset");

// The box. An answer past the largest offset is refused: the box stays,
// says why under the prompt and selects the answer for the next one.
// The moment the box closes, the X server has no window to give
// the keys to until the window manager focuses the main window again, late
// under load: a key typed then would be lost. So the box gives the main
// window the input focus itself as it closes, dated by the key or click
// that closed it: a window the user has chosen since keeps the focus.
class GoToDialog : public QInputDialog
{
public:
    explicit GoToDialog(QWidget *parent) : QInputDialog(parent) {}

    void done(int result) override
    {
        if (result == QDialog::Accepted && !pageStartFromAnswer(textValue().toStdString())) {
            refuse();
            return;
        }
        // Before the box goes: a window manager that finds the focused box
        // gone first focuses a window of its own, and a key typed then is lost.
        // No key or click of the user's to date it by (the window manager's
        // close box closed the box): that manager gives the focus back.
        if (closingInputTime != 0)
            giveInputFocus(*parentWidget(), closingInputTime);
        QInputDialog::done(result);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        closingInputTime = 0;
        windowHandle()->installEventFilter(this);
        QInputDialog::showEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == windowHandle() && isKeyOrClick(event))
            closingInputTime = static_cast<const QInputEvent *>(event)->timestamp();
        return QInputDialog::eventFilter(watched, event);
    }

private:
    void refuse()
    {
        const QString reason = QString::fromStdString(offsetRefusal(textValue().simplified().toStdString()));
        setLabelText(kGoToPrompt + QLatin1Char('\n') + reason);
        tellReaders(this, reason);
        if (auto *answer = findChild<QLineEdit *>())
            answer->selectAll();
        adjustSize();
    }

    static bool isKeyOrClick(const QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            return false;
        }
    }

    // The X server time of the last key or click the box got since it was shown.
    quint64 closingInputTime = 0;
};

}

GoToBox::GoToBox(QWidget &window) : window(window) {}

void GoToBox::noteKeyPress(const QKeyEvent *key)
{
    if (!key->isAutoRepeat() && keyCodeOf(key) == vk::G)
        iShiftAtGDown = shiftStateOf(key);
}

bool GoToBox::opensOnRelease(std::int16_t shiftState)
{
    const std::int16_t atPress = iShiftAtGDown;
    iShiftAtGDown = 0;
    return opensGoTo(atPress, shiftState);
}

QInputDialog &GoToBox::box()
{
    if (dialog != nullptr)
        return *dialog;
    dialog = new GoToDialog(&window);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(QStringLiteral("Go To Offset"));
    // Kept for the next Ctrl+G: keys typed right after its Enter are still
    // addressed to its window until the X server moves the focus back, and
    // must reach the main window; its window exists once it is first shown.
    dialog->installEventFilter(&window);
    return *dialog;
}

void GoToBox::goTo(const std::function<void(const std::optional<QString> &answer)> &showAnswer)
{
    bGoingTo = true;
    QInputDialog &asked = box();
    asked.setLabelText(kGoToPrompt);
    asked.setTextValue(QStringLiteral("0000"));
    asked.adjustSize();
    asked.move(window.pos());
    const bool answered = asked.exec() == QDialog::Accepted;
    showAnswer(answered ? std::optional<QString>(asked.textValue()) : std::nullopt);
    bGoingTo = false;
    handOnKeys();
}

bool GoToBox::takesEvent(const QObject *watched, const QEvent *event)
{
    if (dialog != nullptr && watched == dialog && event->type() == QEvent::Show)
        dialog->windowHandle()->installEventFilter(&window);
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // Addressed to the closed box, or to the window before the go to is over:
    // on Wayland the compositor may give the window the keyboard while the
    // page still shows the old start, with the focus in a cell of it.
    if (!isKey || dialog == nullptr || dialog->isVisible() || (watched != dialog->windowHandle() && !bGoingTo))
        return false;
    keysAfterGoTo.emplace_back(static_cast<const QKeyEvent *>(event)->clone());
    if (!bGoingTo)
        handOnKeys();
    return true;
}

void GoToBox::handOnKeys()
{
    // Typed after the box's Enter: they go where the focus is now, in order.
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(keysAfterGoTo);
    for (const std::unique_ptr<QKeyEvent> &key : keys)
        if (QWidget *control = window.focusWidget())
            QCoreApplication::sendEvent(control, key.get());
}
