#include "inspector/frmInspector.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QWindow>
#include <algorithm>

#include "placement/mWinState.h"
#include "placement/toolplace.h"
#include "support/controls.h"
#include "support/designfonts.h"
#include "support/inputfocus.h"
#include "support/readernews.h"
#include "support/readerview.h"

using namespace korvan;
using namespace korvan::inspector;

namespace {

// The layout in logical pixels: a row of name, value and note for each value
// shown, and right of them a column of boxes that show or hide each group of
// rows. The 14 rows first shown fit above or below the main window on a
// screen of 768 lines.
namespace design {
constexpr int rowHeight = 20;
constexpr int top = 6;
constexpr QRect name(6, 0, 130, 18);
constexpr QRect value(138, 0, 200, 18);
constexpr QRect note(344, 0, 210, 18);
constexpr QRect group(560, 0, 84, 18);
constexpr int width = 650;
}

const char kGroupsChoice[] = "_GROUPS";

const QColor kNoteColour(160, 0, 0);

QColor colourOf(ValueColour colour)
{
    switch (colour) {
    case ValueColour::Red:
        return toQColor(textcolour::kRed);
    case ValueColour::Blue:
        return toQColor(textcolour::kBlue);
    case ValueColour::Black:
        break;
    }
    return toQColor(textcolour::kBlack);
}

// Moves a place down to its row: row 2 starts at 6 + 2 * 20 = 46.
QRect inRow(const QRect &place, std::size_t row)
{
    return place.translated(0, design::top + static_cast<int>(row) * design::rowHeight);
}

}

frmInspector::frmInspector(QWidget *owner, ByteSource &file, ValueWriter writer)
    : QWidget(owner, toolPlaceFor(owner)), inspection(file, std::move(writer))
{
    setObjectName(QStringLiteral("frmInspector"));
    setWindowTitle(QString::fromStdString(titleFor(std::nullopt)));
    const std::optional<QString> stored = mWinState::GetWindowChoice(*this, kGroupsChoice);
    const std::string storedGroups = stored.value_or(QString()).toStdString();
    shownGroups = shownGroupsFrom(stored ? &storedGroups : nullptr);
    createControls();
    placeRows();
    // Inside the main window, its Ctrl+I serves the rows too.
    if (!isWindow())
        return;
    // The main window keeps the keys: the user goes on typing and moving
    // there, and Ctrl+I there puts the inspector away again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Should the window manager give it the keys after all, Ctrl+I still puts it away.
    auto *putAwayKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(putAwayKey, &QShortcut::activated, this, &frmInspector::putAway);
}

void frmInspector::createControls()
{
    for (std::size_t index = 0; index < kRowCount; ++index) {
        const Row row = allRows()[index];
        RowControls &controls = rowControls[index];
        const QString name = QString::fromStdString(rowName(row));
        controls.name = new QLabel(name, this);
        controls.value = new QLineEdit(this);
        controls.value->setObjectName(QStringLiteral("value(%1)").arg(name));
        controls.value->setAccessibleName(name);
        controls.value->setFont(fixedsysFont());
        controls.value->setReadOnly(!isEditable(row));
        controls.value->installEventFilter(this);
        controls.note = new QLabel(this);
        controls.note->setObjectName(QStringLiteral("note(%1)").arg(name));
        setTextColor(controls.note, kNoteColour);
        connect(controls.value, &QLineEdit::textEdited, this,
                [this, row](const QString &text) { inspection.userEdits(row, text.toStdString()); });
        connect(controls.value, &QLineEdit::returnPressed, this, [this, row] { enterRow(row); });
    }
    for (const Group group : allGroups()) {
        const QString name = QString::fromStdString(groupName(group));
        auto *box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("group(%1)").arg(name));
        // Tab keeps going round the rows only.
        box->setFocusPolicy(Qt::NoFocus);
        box->setChecked(shownGroups[static_cast<std::size_t>(group)]);
        connect(box, &QCheckBox::toggled, this, [this, group](bool checked) { showGroup(group, checked); });
        groupBoxes[static_cast<std::size_t>(group)] = box;
    }
}

// The shown groups' rows one under the other.
void frmInspector::placeRows()
{
    for (const Row row : allRows()) {
        const int place = placeOf(row, shownGroups);
        RowControls &controls = controlsOf(row);
        for (QWidget *control : {static_cast<QWidget *>(controls.name), static_cast<QWidget *>(controls.value),
                                 static_cast<QWidget *>(controls.note)})
            control->setVisible(place >= 0);
        if (place < 0)
            continue;
        const auto at = static_cast<std::size_t>(place);
        controls.name->setGeometry(inRow(design::name, at));
        controls.value->setGeometry(inRow(design::value, at));
        controls.note->setGeometry(inRow(design::note, at));
    }
    for (std::size_t n = 0; n < kGroupCount; ++n)
        groupBoxes[n]->setGeometry(inRow(design::group, n));
    const int rows = static_cast<int>(std::max(shownRowCount(shownGroups), kGroupCount));
    setFixedSize(design::width, 2 * design::top + rows * design::rowHeight);
    // Inside the main window, the main window holds it.
    if (!isWindow() && isVisible())
        parentWidget()->setFixedSize(std::max(ownerAlone.width(), width()), ownerAlone.height() + height());
}

void frmInspector::showGroup(Group group, bool shown)
{
    shownGroups[static_cast<std::size_t>(group)] = shown;
    // What was typed in a row put out of sight is dropped, as when the user
    // leaves it: an Enter reaching it later writes nothing.
    for (const Row row : allRows())
        if (!shown && groupOf(row) == group)
            inspection.userLeaves(row);
    placeRows();
    showChanges();
    for (const Row row : allRows())
        if (shown && groupOf(row) == group)
            showRow(row);
    mWinState::SaveWindowChoice(*this, kGroupsChoice, QString::fromStdString(storedText(shownGroups)));
}

frmInspector::RowControls &frmInspector::controlsOf(Row row)
{
    // allRows()[n] has the numeric value n, so this is the entry that createControls filled at
    // that index.
    return rowControls[static_cast<std::size_t>(row)];
}

// Only what changed is set: setText drops the selection and the caret's
// place, and tells a screen reader the value again.
void frmInspector::showRow(Row row)
{
    RowControls &controls = controlsOf(row);
    const RowView &view = inspection.row(row);
    const QString text = QString::fromStdString(view.text);
    const QString note = QString::fromStdString(view.sNote);
    // A reader speaks neither a text the program sets in the focused row nor
    // a label: what an act of the user's changed in their row is told.
    const bool bNews = controls.value->hasFocus() && (controls.value->text() != text || controls.note->text() != note);
    if (controls.value->text() != text)
        controls.value->setText(text);
    const QColor colour = colourOf(view.colour);
    if (textColorOf(controls.value) != colour)
        setTextColor(controls.value, colour);
    if (controls.note->text() != note)
        controls.note->setText(note);
    if (bNews)
        tellReaders(window(), QString::fromStdString(rowValueNews(view.text, view.sNote)));
}

// Put away, the inspector sets no row: what changed meanwhile is set as it
// opens again, before it shows.
void frmInspector::showChanges()
{
    if (isVisible())
        setChangedRows();
}

// A row out of sight is set when its group is shown: a screen reader is told
// of hidden rows too.
void frmInspector::setChangedRows()
{
    for (const Row row : inspection.takeChanges())
        if (shownGroups[static_cast<std::size_t>(groupOf(row))])
            showRow(row);
}

void frmInspector::showOffset(std::optional<std::int32_t> offset)
{
    // The rows are first set here, at the offset the window gives: each text
    // set is news to a screen reader, and a burst of news makes it drop some.
    if (bRowsShown && offset == inspection.offset())
        return;
    bRowsShown = true;
    inspection.select(offset);
    setWindowTitle(QString::fromStdString(titleFor(inspection.offset())));
    showChanges();
}

void frmInspector::pageReadAgain()
{
    inspection.readAgain();
    showChanges();
}

void frmInspector::pageByteTyped(std::int32_t offset)
{
    inspection.noteOwnBytes(offset, 1);
    showChanges();
}

void frmInspector::enterRow(Row row)
{
    inspection.enter(row);
    showChanges();
}

bool isFocusSwitchKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_F6 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void frmInspector::takeFocus(std::uint64_t userTime)
{
    const std::optional<Row> row = firstRowReached(shownGroups);
    if (!row)
        return;
    if (isWindow()) {
        activateWindow();
        // Just shown, it is not mapped yet: the activation waits for the map.
        if (windowHandle() != nullptr && windowHandle()->isExposed())
            giveInputFocus(*this, userTime);
    }
    // Its value selected, as Tab leaves a row: typing replaces it, and a
    // reader says the whole value (with the caret at its end, Orca's line
    // through Qt's text lacks the last digit).
    QLineEdit *value = controlsOf(*row).value;
    value->setFocus(Qt::OtherFocusReason);
    value->selectAll();
    const RowView &view = inspection.row(*row);
    tellReaders(window(), QString::fromStdString(inspectorRowNews(rowName(*row), view.text, view.sNote)));
}

void frmInspector::giveBackFocus(std::uint64_t userTime)
{
    if (isWindow()) {
        QWidget *page = parentWidget();
        page->activateWindow();
        giveInputFocus(*page, userTime);
    }
    emit pageAsked();
}

bool frmInspector::eventFilter(QObject *watched, QEvent *event)
{
    for (const Row row : allRows()) {
        if (watched != controlsOf(row).value)
            continue;
        if (isFocusSwitchKey(event)) {
            giveBackFocus(static_cast<QKeyEvent *>(event)->timestamp());
            return true;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            inspection.userEnters(row);
            break;
        case QEvent::FocusOut:
            // A context menu's: the user is still in the row.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
                break;
            inspection.userLeaves(row);
            showChanges();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
                break;
            inspection.userCancels(row);
            showChanges();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmInspector::open()
{
    setChangedRows();
    if (!isWindow()) {
        ownerAlone = showBelow(*this);
        return;
    }
    // The first showing takes the stored place; without one the window
    // manager places it.
    if (!bPlaced)
        mWinState::GetWindowState(*this);
    bPlaced = true;
    show();
    raise();
}

void frmInspector::putAway()
{
    if (!isWindow()) {
        putAwayBelow(*this, ownerAlone);
        return;
    }
    mWinState::SaveWindowState(*this);
    hide();
}

void frmInspector::toggle(const std::function<void()> &giveFocusBack)
{
    if (!isVisible()) {
        open();
        return;
    }
    if (isAncestorOf(parentWidget()->focusWidget()))
        giveFocusBack();
    putAway();
}

void frmInspector::closeEvent(QCloseEvent *event)
{
    // The title bar's close button arrives here without passing through putAway.
    mWinState::SaveWindowState(*this);
    QWidget::closeEvent(event);
}
