#include "mainwindow/frmMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "about/frmAbout.h"
#include "mainwindow/caption.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/eventpump.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/formdesign.h"
#include "mainwindow/gotobox.h"
#include "mainwindow/hexclipboard.h"
#include "mainwindow/gridlayout.h"
#include "mainwindow/keymap.h"
#include "mainwindow/keyrules.h"
#include "mainwindow/pagemath.h"
#include "mainwindow/rowlabels.h"
#include "mainwindow/scratchfile.h"
#include "mainwindow/statusline.h"
#include "mainwindow/steeredgotos.h"
#include "mainwindow/toolfeed.h"
#include "mainwindow/toolwindows.h"
#include "pagereading/pagereading.h"
#include "placement/mWinState.h"
#include "support/controls.h"
#include "support/hexnumbers.h"
#include "support/readerview.h"
#include "support/startupnotice.h"

using namespace korvan;

frmMain::frmMain(const QString &commandLine, const StartOptions &options, QWidget *parent)
    : QWidget(parent),
      file(options.bReadOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite),
      commandLineText(commandLine),
      options(options),
      steering(SteeredGoTos::nowMs())
{
    goToBox = std::make_unique<GoToBox>(*this);
    steeredGoTos = std::make_unique<SteeredGoTos>(steering, *goToBox, [this](std::int32_t pageStart) { showPageAt(pageStart); });
    eventPump = std::make_unique<EventPump>(*this, *steeredGoTos);
    setObjectName(QStringLiteral("frmMain"));
    createDesignControls();
    Form_Load();
    wireTools();
}

frmMain::~frmMain()
{
    // Hidden while still whole: deleting the focused cell of a shown window
    // would move the focus among cells whose handlers call back into it.
    hide();
}

void frmMain::createDesignControls()
{
    form::designWindow(*this);
    // The cells' names say what the row labels and column headers say, and
    // the window's description what the status line says.
    listShownControlsToReaders(this);

    // Created in the design's tab order; the grid's new cells come after.
    txtByte.push_back(newCell(0));
    txtByte[0]->show();
    rowLabels = std::make_unique<RowLabels>(this);
    lblStatus1 = form::newStatusLine(this);

    cmdNext = form::newNextButton(this);
    cmdPrev = form::newPrevButton(this);
    connect(cmdNext, &QPushButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmMain::cmdPrev_Click);

    const form::InfoPanel info = form::newInfoPanel(this);
    picInfo = info.picInfo;
    Image1 = info.Image1;
    lblInfo = info.lblInfo;

    VScroll1 = form::newScrollBar(this);
    VScroll1->installEventFilter(this);
    // A drag's scroll notifications and the change at its end do the same.
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);
    // A file dropped anywhere but on the scroll bar is opened.
    setAcceptDrops(true);
    new DropTarget(*this, *VScroll1, [this](const QString &path) { Form_OLEDragDrop(path); });

    cmdFocus = form::newFocusHolder(this);
    cmdFocus->installEventFilter(this);

    reading = new PageReading(options.reReadIntervalMs, options.fadeSeconds, this);
    connect(reading, &PageReading::readNow, this, &frmMain::timerReReadFile_Timer);
    connect(reading, &PageReading::fadeNow, this, &frmMain::fadeRed);
}

CellBox *frmMain::newCell(std::int16_t index)
{
    auto *cell = new CellBox(index, this);
    form::designCell(*cell, static_cast<std::size_t>(index));
    cell->installEventFilter(this);
    connect(cell, &CellBox::keyPressed, this, &frmMain::txtByte_KeyDown);
    connect(cell, &CellBox::keyReleased, this, &frmMain::txtByte_KeyUp);
    connect(cell, &CellBox::focusArrived, this, &frmMain::txtByte_GotFocus);
    connect(cell, &CellBox::typedInto, this, &frmMain::txtByte_Edited);
    return cell;
}

void frmMain::Form_Load()
{
    bActivated = false;
    placeGrid();
    pageShown = std::make_unique<Page>(file, static_cast<std::int16_t>(txtByte.size()), rowLabels->count());
    toolFeed = std::make_unique<ToolFeed>(*this, page(), file);
    // Each cell's name, before any page is shown.
    for (std::size_t index = 0; index < txtByte.size(); ++index)
        showCell(static_cast<std::int16_t>(index));
    describeToReaders(this, QString::fromStdString(page().readerSummary()));
    tellSelectionShown();
    mWinState::GetWindowState(*this);
}

void frmMain::placeGrid()
{
    const GridLayout grid =
        buildGridLayout(form::toRect(txtByte[0]->geometry()), lblStatus1->y(), rowLabels->headerWidths());

    for (std::size_t index = 1; index < grid.cells.size(); ++index) {
        CellBox *cell = newCell(static_cast<std::int16_t>(index));
        const Rect &place = grid.cells[index];
        cell->setGeometry(place.left, place.top, place.width, place.height);
        cell->show();
        txtByte.push_back(cell);
    }
    rowLabels->place(grid);
}

// ---- Showing the page ----

void frmMain::showChanges(const PageChanges &changes)
{
    if (changes.bInfoRed)
        setTextColor(lblInfo, toQColor(textcolour::kRed));
    for (const std::int16_t index : changes.cells)
        showCell(index);
    if (changes.bRowLabels)
        rowLabels->show(page());
    if (changes.bStatus) {
        lblStatus1->setText(QString::fromStdString(page().statusText()));
        describeToReaders(this, QString::fromStdString(page().readerSummary()));
    }
    if (changes.bCaption)
        heldFileReplaced();
    if (changes.bPauseReRead)
        reading->cellChanged();
    // Setting the value raises the bar's change notification at once.
    if (changes.scrollValue)
        VScroll1->setValue(*changes.scrollValue);
    applyFocusChanges(changes);
    tellSelectionShown();
    tellStateShown();
}

void frmMain::tellSelectionShown()
{
    toolFeed->selectionShown();
    steering.pageShown(page().topOffset(), page().selectedCell());
}

void frmMain::showHeldFile()
{
    setWindowTitle(captionOf(file));
    steeredGoTos->fileHeld(file);
    toolFeed->fileHeld();
}

void frmMain::showCell(std::int16_t index)
{
    const CellView &shown = page().cell(index);
    CellBox &cell = cellAt(index);
    cell.showText(QString::fromStdString(shown.text));
    setTextColor(&cell, form::colourOf(shown.colour));
    nameToReaders(&cell, QString::fromStdString(shown.readerName));
    describeToReaders(&cell, QString::fromStdString(shown.readerDescription));
}

CellBox &frmMain::cellAt(std::int16_t index) const
{
    return *txtByte[static_cast<std::size_t>(index)];
}

void frmMain::applyFocusChanges(const PageChanges &changes)
{
    if (changes.bSelectSelectedCell)
        cellAt(page().selectedCell()).selectWholeText();
    if (changes.bBounceFocus)
        CellBox::moveFocus(*this, *cmdFocus);
    if (changes.focusTarget)
        CellBox::moveFocus(*this, cellAt(*changes.focusTarget));
    if (changes.bPumpAfterFocus)
        eventPump->pump();
}

// ---- Row moves and the scroll bar ----

void frmMain::cmdPrev_Click()
{
    showChanges(pageShown->cmdPrev_Click());
}

void frmMain::cmdNext_Click()
{
    showChanges(pageShown->cmdNext_Click());
}

void frmMain::VScroll1_Change()
{
    showChanges(pageShown->VScroll1_Change(VScroll1->value()));
}

void frmMain::wheelEvent(QWheelEvent *event)
{
    showChanges(pageShown->wheelTurned(event->angleDelta().y()));
    event->accept();
}

// ---- Opening and closing ----

void frmMain::openFile(const QString &path, bool moveFocus, std::int32_t pageStart)
{
    file.open_IO_FILE(path);
    showOpenedFile(moveFocus, pageStart);
}

void frmMain::showOpenedFile(bool moveFocus, std::int32_t pageStart)
{
    const PageChanges opened = pageShown->openFile(pageStart);
    showHeldFile();
    picInfo->hide();
    showChanges(opened);
    if (moveFocus)
        focusFirstCellAfterPump();
    showChanges(pageShown->setupScroll());
    reading->fileOpened(file.heldDescriptor());
}

void frmMain::focusFirstCellAfterPump()
{
    // Cell 0 gets a real focus arrival even when it had the focus before.
    CellBox::moveFocus(*this, *txtByte[1]);
    eventPump->pump();
    CellBox::moveFocus(*this, *txtByte[0]);
}

void frmMain::showPageAt(std::int32_t offset)
{
    showChanges(pageShown->goToAnswer(offsetToHex(offset)));
    focusFirstCellAfterPump();
}

void frmMain::Form_Activate()
{
    if (bActivated)
        return;
    bActivated = true;
    if (!commandLineText.isEmpty())
        openFile(commandLineText, true, options.lStartOffset);
}

void frmMain::Form_OLEDragDrop(const QString &path)
{
    openFile(path, true);
}

void frmMain::Form_QueryUnload()
{
    tools->putAway();
    mWinState::SaveWindowState(*this);
    file.close_IO_FILE();
    steeredGoTos->fileHeld(file);
    reading->fileClosed();
}

// ---- Cells ----

void frmMain::txtByte_GotFocus(std::int16_t index)
{
    CellBox &cell = cellAt(index);
    cell.setCursorPosition(0);
    eventPump->pump();
    cell.selectWholeText();
    showChanges(pageShown->txtByte_GotFocus(index));
    toolFeed->arrived(index);
}

void frmMain::txtByte_KeyDown(CellBox *cell, QKeyEvent *event)
{
    if (!pageShown->startKey()) {
        cell->applyKey(event);
        return;
    }
    reading->keyStarted();
    toolFeed->keyStarted();
    if (openScratchFileWhenNone(file, options.bReadOnly))
        showOpenedFile(false, 0);
    const CellKey key{keyCodeOf(event), shiftStateOf(event), characterOf(event)};
    const CellAction action = cellActionOf(key.keyCode);
    if (action == CellAction::ApplyBeforeWrite)
        cell->applyKey(event);
    eventPump->pump();
    showChanges(pageShown->txtByte_KeyDown(cell->index(), key, cell->text().toStdString()));
    if (action == CellAction::ApplyAfterHandler)
        cell->applyKey(event);
    // Once the key has changed the text (Delete changes it only now), the
    // page tells whether a re-read must wait.
    showChanges(pageShown->endKey());
    toolFeed->keyHandled();
    reading->keyDone();
}

void frmMain::txtByte_Edited(std::int16_t index, const QString &text)
{
    pageShown->txtByte_Edited(index, text.toStdString());
}

void frmMain::txtByte_KeyUp(std::int16_t index)
{
    showChanges(pageShown->txtByte_KeyUp(index));
}

// ---- Live re-read ----

void frmMain::timerReReadFile_Timer(bool bMayBeRenamed)
{
    // No re-read while a key is handled, for the page nor the inspector.
    const bool bKeyBusy = page().isKeyBusy();
    const PageChanges changes = pageShown->timerReReadFile_Timer();
    {
        const TextsUntold untold;
        showChanges(changes);
    }
    // Only when the file may have been renamed or deleted since: a writer's
    // reports come up to every 10 ms.
    if (bMayBeRenamed)
        setWindowTitle(captionOf(file));
    const std::vector<std::int16_t> redCells = page().redCellsAmong(changes.cells);
    reading->redCellsShown(redCells);
    toolFeed->reReadCame(bKeyBusy, redCells);
}

void frmMain::heldFileReplaced()
{
    showHeldFile();
    reading->fileReplaced(file.heldDescriptor());
}

void frmMain::fadeRed(const std::vector<std::int16_t> &cells)
{
    showChanges(pageShown->fadeRed(cells));
}

// ---- Window keys ----

void frmMain::Form_KeyUp(std::int16_t keyCode, std::int16_t shiftState)
{
    if (keyCode == vk::F1) {
        frmAbout::showOver(this);
    } else if (keyCode == vk::G && goToBox->opensOnRelease(shiftState)) {
        goToOffset();
    }
}

void frmMain::goToOffset()
{
    goToBox->goTo([this](const std::optional<QString> &answer) {
        // The user's own go to wins over one asked from elsewhere meanwhile.
        if (answer)
            steering.userAnswered();
        showChanges(pageShown->goToAnswer(answer.value_or(QString()).toStdString()));
        focusFirstCellAfterPump();
    });
    steeredGoTos->takeLater();
}

void frmMain::wireTools()
{
    const auto show = [this](const PageChanges &changes) { showChanges(changes); };
    wireHexClipboard(*this, *pageShown, file, show);
    tools = std::make_unique<ToolWindows>(
        *this, *pageShown, file, *toolFeed, *reading, options.reReadIntervalMs,
        ToolWindows::Window{
            show, [this](std::int32_t offset) { showPageAt(offset); },
            [this] { CellBox::moveFocus(*this, cellAt(page().selectedCell())); },
            [this] { return !page().isKeyBusy() && !goToBox->isGoingTo() && !steeredGoTos->isPumping(); },
            [this](const QString &text) { showChanges(pageShown->showNote(text.toStdString())); }});
}

// ---- Asked from elsewhere ----

SteeredState frmMain::steeredState() const
{
    return steering.state();
}

void frmMain::goToFromElsewhere(std::int32_t pageStart)
{
    steeredGoTos->asked(pageStart);
}

void frmMain::comeForward(const std::string &activationToken, const std::string &startupId)
{
    korvan::comeForward(*this, activationToken, startupId);
}

// ---- Window events ----

bool frmMain::event(QEvent *event)
{
    // The first activation's work is done when the window first comes up:
    // a window manager may map a new window without activating it.
    if (event->type() == QEvent::Show && !bActivated)
        QMetaObject::invokeMethod(this, &frmMain::Form_Activate, Qt::QueuedConnection);
    if (event->type() == QEvent::WindowActivate) {
        steeredGoTos->activated();
        Form_Activate();
    }
    return QWidget::event(event);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (goToBox->takesEvent(watched, event))
        return true;
    // Key preview: the window sees every key release before the control does.
    if (event->type() == QEvent::KeyPress) {
        if (tools->takesFocusSwitch(event))
            return true;
        goToBox->noteKeyPress(static_cast<QKeyEvent *>(event));
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            Form_KeyUp(keyCodeOf(key), shiftStateOf(key));
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
}
