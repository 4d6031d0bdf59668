#include "mainwindow/frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include "about/frmAbout.h"
#include "bytefile/qtfilename.h"
#include "inspector/frmInspector.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/gotobox.h"
#include "mainwindow/gridlayout.h"
#include "mainwindow/keymap.h"
#include "mainwindow/keyrules.h"
#include "mainwindow/pagemath.h"
#include "mainwindow/pathtext.h"
#include "mainwindow/scrollrule.h"
#include "pagereading/pagereading.h"
#include "placement/mWinState.h"
#include "support/controls.h"
#include "support/designfonts.h"
#include "support/hexnumbers.h"
#include "support/readerview.h"

using namespace korvan;

namespace {

// The design-time layout in logical pixels (twips / 15).
namespace design {
constexpr QSize client(427, 121);
constexpr QRect cmdFocus(143, 163, 124, 42);
constexpr QRect VScroll1(407, 21, 16, 65);
constexpr QRect cmdPrev(250, 35, 20, 20);
constexpr QRect cmdNext(250, 61, 20, 20);
constexpr QRect txtByte0(52, 20, 22, 18);
constexpr QRect picInfo(3, 96, 416, 22);
constexpr QRect Image1(6, 2, 19, 16);
constexpr QRect lblInfo(4, 1, 396, 17);
constexpr QRect lblStatus1(9, 101, 416, 20);
constexpr QPoint lblOFFSET0(8, 20);
constexpr int headerTop = 4;
constexpr int headerLefts[16] = {57, 79, 100, 122, 143, 165, 187, 208, 230, 251, 273, 295, 316, 338, 359, 381};
}

const QColor kLabelGrey(128, 128, 128);
const QColor kHintColor(0, 192, 192);
const QColor kWhite(255, 255, 255);
// Light enough that selected text shows its own colour.
const QColor kSelectionBackground(204, 228, 255);

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

QColor colourOf(CellColour colour)
{
    switch (colour) {
    case CellColour::Black:
        return toQColor(textcolour::kBlack);
    case CellColour::Grey:
        return toQColor(textcolour::kGrey);
    case CellColour::Red:
        return toQColor(textcolour::kRed);
    case CellColour::Blue:
        return toQColor(textcolour::kBlue);
    case CellColour::Design:
        break;
    }
    return toQColor(textcolour::kLightGrey);
}

// Names by which the widget tree shows the design's controls: "txtByte(3)".
QString elementName(const char *array, std::size_t index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

Rect toRect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

std::int64_t steadyNowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// The name's bytes as the URL encodes them, which need not be UTF-8 (Qt's
// toLocalFile would read them as UTF-8); a host is kept as toLocalFile does.
QString droppedFilePath(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().first();
    if (!first.isLocalFile())
        return {};
    QByteArray bytes = QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1());
    if (!first.host().isEmpty())
        bytes.prepend("//" + first.host(QUrl::FullyEncoded).toLatin1());
    return textOfFileName(bytes);
}

QPushButton *arrowButton(QWidget *parent, const QString &icon, const QRect &place)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(icon));
    button->setFlat(true);
    button->setGeometry(place);
    button->hide();
    return button;
}

}

frmMain::frmMain(const QString &commandLine, const StartOptions &options, QWidget *parent)
    : QWidget(parent),
      file(options.bReadOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite),
      commandLineText(commandLine),
      options(options),
      lastUsedMs(steadyNowMs())
{
    goToBox = std::make_unique<GoToBox>(*this);
    setObjectName(QStringLiteral("frmMain"));
    createDesignControls();
    Form_Load();
}

frmMain::~frmMain()
{
    // Hidden while still whole: deleting the focused cell of a shown window
    // would move the focus among cells whose handlers call back into it.
    hide();
}

void frmMain::createDesignControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korvan"));
    setWindowIcon(QIcon(QStringLiteral(":/korvan/icon16.xpm")));
    setFixedSize(design::client);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kWhite);
    setPalette(background);
    setAcceptDrops(true);
    // The cells' names say what the row labels and column headers say, and
    // the window's description what the status line says.
    listShownControlsToReaders(this);

    // Created in the design's tab order; the grid's new cells come after.
    txtByte.push_back(newCell(0));
    txtByte[0]->setGeometry(design::txtByte0);
    txtByte[0]->show();

    lblOFFSET.push_back(newRowLabel());
    lblOFFSET[0]->move(design::lblOFFSET0);
    lblOFFSET[0]->show();

    for (int column = 0; column < kRowLength; ++column) {
        auto *header = new AutoSizeLabel(this);
        header->setObjectName(elementName("lblOFFSET_UP", static_cast<std::size_t>(column)));
        setTextColor(header, kLabelGrey);
        header->setCaption(QString::number(column, 16).toUpper());
        header->move(design::headerLefts[column], design::headerTop);
        keepFromReaders(header);
        lblOFFSET_UP.push_back(header);
    }

    lblStatus1 = new QLabel(QString::fromLatin1(kStatusTemplate), this);
    lblStatus1->setObjectName(QStringLiteral("lblStatus1"));
    lblStatus1->setFont(fixedsysFont());
    setTextColor(lblStatus1, kLabelGrey);
    lblStatus1->setGeometry(design::lblStatus1);
    lblStatus1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    keepFromReaders(lblStatus1);

    cmdNext = arrowButton(this, QStringLiteral(":/korvan/down.xpm"), design::cmdNext);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdPrev = arrowButton(this, QStringLiteral(":/korvan/up.xpm"), design::cmdPrev);
    cmdPrev->setObjectName(QStringLiteral("cmdPrev"));
    connect(cmdNext, &QPushButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmMain::cmdPrev_Click);

    picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picInfo->setGeometry(design::picInfo);
    picInfo->setAutoFillBackground(true);
    picInfo->setPalette(background);
    Image1 = new QLabel(picInfo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/korvan/mascot.xpm")));
    Image1->setGeometry(design::Image1);
    lblInfo = new QLabel(QStringLiteral("Drag a file onto Korvan to open it..."), picInfo);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFont(verdanaFont(9.75, true));
    setTextColor(lblInfo, kHintColor);
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setGeometry(design::lblInfo);
    picInfo->raise();

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(design::VScroll1);
    VScroll1->setRange(0, kScrollMax);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(1);
    VScroll1->setValue(kScrollTopRest);
    VScroll1->setFocusPolicy(Qt::ClickFocus);
    // Qt's menu would offer moves that the rest position undoes at once.
    VScroll1->setContextMenuPolicy(Qt::NoContextMenu);
    VScroll1->installEventFilter(this);
    // A drag's scroll notifications and the change at its end do the same.
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);

    // Lies wholly below the client area: never seen, yet it takes the focus.
    cmdFocus = new QPushButton(QStringLiteral("Focus"), this);
    cmdFocus->setObjectName(QStringLiteral("cmdFocus"));
    cmdFocus->setGeometry(design::cmdFocus);
    // Out of the Tab chain, so Tab from a cell goes to the next cell, not here.
    cmdFocus->setFocusPolicy(Qt::ClickFocus);
    cmdFocus->installEventFilter(this);
    keepFromReaders(cmdFocus);

    reading = new PageReading(options.reReadIntervalMs, options.fadeSeconds, this);
    connect(reading, &PageReading::readNow, this, &frmMain::timerReReadFile_Timer);
    connect(reading, &PageReading::fadeNow, this, &frmMain::fadeRed);
    timerGoToFromElsewhere = new QTimer(this);
    timerGoToFromElsewhere->setObjectName(QStringLiteral("timerGoToFromElsewhere"));
    timerGoToFromElsewhere->setSingleShot(true);
    timerGoToFromElsewhere->setInterval(0);
    connect(timerGoToFromElsewhere, &QTimer::timeout, this, &frmMain::takeGoToFromElsewhere);
    auto *inspectorKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(inspectorKey, &QShortcut::activated, this, &frmMain::toggleInspector);
}

CellBox *frmMain::newCell(std::int16_t index)
{
    auto *cell = new CellBox(index, this);
    cell->setObjectName(elementName("txtByte", static_cast<std::size_t>(index)));
    cell->setText(QStringLiteral("00"));
    cell->setFont(fixedsysFont());
    cell->setFrame(false);
    cell->setMaxLength(2);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->setAcceptDrops(false); // a drop goes to the window, which opens the file
    QPalette colours = cell->palette();
    colours.setColor(QPalette::Base, kWhite);
    colours.setColor(QPalette::Highlight, kSelectionBackground);
    cell->setPalette(colours);
    setTextColor(cell, toQColor(textcolour::kLightGrey));
    cell->setGeometry(design::txtByte0);
    cell->installEventFilter(this);
    connect(cell, &CellBox::keyPressed, this, &frmMain::txtByte_KeyDown);
    connect(cell, &CellBox::keyReleased, this, &frmMain::txtByte_KeyUp);
    connect(cell, &CellBox::focusArrived, this, &frmMain::txtByte_GotFocus);
    connect(cell, &CellBox::typedInto, this, &frmMain::txtByte_Edited);
    cell->hide();
    return cell;
}

AutoSizeLabel *frmMain::newRowLabel()
{
    auto *label = new AutoSizeLabel(this);
    label->setObjectName(elementName("lblOFFSET", lblOFFSET.size()));
    setTextColor(label, kLabelGrey);
    label->setCaption(QStringLiteral("0000"));
    label->move(design::lblOFFSET0);
    keepFromReaders(label);
    label->hide();
    return label;
}

void frmMain::Form_Load()
{
    bActivated = false;
    placeGrid();
    pageShown = std::make_unique<Page>(file, static_cast<std::int16_t>(txtByte.size()),
                                       static_cast<std::int16_t>(lblOFFSET.size()));
    // Each cell's name, before any page is shown.
    for (std::size_t index = 0; index < txtByte.size(); ++index)
        showCell(static_cast<std::int16_t>(index));
    describeToReaders(this, toQString(page().readerSummary()));
    mWinState::GetWindowState(*this);
}

void frmMain::placeGrid()
{
    std::array<int, 16> headerWidths{};
    for (std::size_t column = 0; column < headerWidths.size(); ++column)
        headerWidths[column] = lblOFFSET_UP[column]->width();
    const GridLayout grid = buildGridLayout(toRect(txtByte[0]->geometry()), lblStatus1->y(), headerWidths);

    for (std::size_t index = 1; index < grid.cells.size(); ++index) {
        CellBox *cell = newCell(static_cast<std::int16_t>(index));
        const Rect &place = grid.cells[index];
        cell->setGeometry(place.left, place.top, place.width, place.height);
        cell->show();
        txtByte.push_back(cell);
    }
    for (const RowLabelPlace &row : grid.rowLabels) {
        AutoSizeLabel *label = newRowLabel();
        label->move(label->x(), row.top);
        label->setCaption(toQString(offsetToHex(row.offset)));
        label->show();
        lblOFFSET.push_back(label);
    }
    if (!grid.complete)
        return;
    for (std::size_t column = 0; column < lblOFFSET_UP.size(); ++column)
        lblOFFSET_UP[column]->move(grid.headerLefts[column], lblOFFSET_UP[column]->y());
}

// ---- Showing the page ----

void frmMain::showChanges(const PageChanges &changes, const std::vector<std::int16_t> &changedElsewhere)
{
    if (changes.bInfoRed)
        setTextColor(lblInfo, toQColor(textcolour::kRed));
    for (const std::int16_t index : changes.cells)
        showCell(index, std::binary_search(changedElsewhere.begin(), changedElsewhere.end(), index));
    if (changes.bRowLabels)
        showRowLabels();
    if (changes.bStatus) {
        lblStatus1->setText(toQString(page().statusText()));
        describeToReaders(this, toQString(page().readerSummary()));
    }
    if (changes.bCaption)
        heldFileReplaced();
    if (changes.bPauseReRead)
        reading->cellChanged();
    // Setting the value raises the bar's change notification at once.
    if (changes.scrollValue)
        VScroll1->setValue(*changes.scrollValue);
    applyFocusChanges(changes);
    tellInspectorSelectedOffset();
    tellStateShown();
}

void frmMain::showCell(std::int16_t index, bool bChangedElsewhere)
{
    const CellView &shown = page().cell(index);
    CellBox *cell = txtByte[static_cast<std::size_t>(index)];
    cell->showText(toQString(shown.text));
    setTextColor(cell, colourOf(shown.colour));
    nameToReaders(cell, toQString(shown.readerName));
    // A byte another program changed again is news, though the cell was red already.
    describeToReaders(cell, toQString(shown.readerDescription), bChangedElsewhere);
}

void frmMain::showRowLabels()
{
    std::vector<std::string> labels;
    for (std::size_t row = 0; row < lblOFFSET.size(); ++row) {
        labels.push_back(page().rowLabel(static_cast<std::int16_t>(row)));
        lblOFFSET[row]->setCaption(toQString(labels.back()));
    }
    if (needsSmallRowFace(labels))
        useSmallRowFace();
}

void frmMain::useSmallRowFace()
{
    if (!lblOFFSET.front()->hasDesignFace())
        return;
    const QFont small = smallFontsFont();
    for (AutoSizeLabel *label : lblOFFSET)
        label->setFaceAndFit(small);
}

void frmMain::applyFocusChanges(const PageChanges &changes)
{
    if (changes.bSelectSelectedCell)
        txtByte[static_cast<std::size_t>(page().selectedCell())]->selectWholeText();
    if (changes.bBounceFocus)
        moveFocusTo(cmdFocus);
    if (changes.focusTarget)
        moveFocusTo(txtByte[static_cast<std::size_t>(*changes.focusTarget)]);
    if (changes.bPumpAfterFocus)
        pumpEvents();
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

// ---- Opening and closing ----

void frmMain::openFile(const QString &path, bool moveFocus, std::int32_t pageStart)
{
    file.open_IO_FILE(path);
    showOpenedFile(moveFocus, pageStart);
}

void frmMain::showOpenedFile(bool moveFocus, std::int32_t pageStart)
{
    const PageChanges opened = pageShown->openFile(pageStart);
    setWindowTitle(caption());
    picInfo->hide();
    showChanges(opened);
    if (moveFocus)
        focusFirstCellAfterPump();
    showChanges(pageShown->setupScroll());
    reading->fileOpened(file.heldDescriptor());
}

QString frmMain::caption() const
{
    const HeldFilePlace place = file.place();
    const QString shown = shownFileName(textOfFileName(place.name));
    QString shortened = QString::fromStdU32String(shortenPath(shown.toStdU32String()));
    if (place.bNameless)
        shortened += QStringLiteral(" [deleted]");
    switch (file.hold()) {
    case io2::Hold::ReadOnly:
        return shortened + QStringLiteral(" [read-only]");
    case io2::Hold::NotOpen:
        return shortened + QStringLiteral(" [cannot open]");
    default:
        return shortened;
    }
}

void frmMain::focusFirstCellAfterPump()
{
    // Cell 0 gets a real focus arrival even when it had the focus before.
    moveFocusTo(txtByte[1]);
    pumpEvents();
    moveFocusTo(txtByte[0]);
}

void frmMain::moveFocusTo(QWidget *control)
{
    // A move made while the window is inactive: the cell left with the window
    // is not come back to, and the cell moved to arrives at once.
    if (auto *cell = qobject_cast<CellBox *>(focusWidget()))
        cell->forgetLeavingWithWindow();
    control->setFocus();
    if (auto *cell = qobject_cast<CellBox *>(control); cell != nullptr && !cell->hasFocus())
        arriveBeforeActivation(cell);
}

// Keys, clicks and wheel steps made meanwhile wait, in order, for the control
// that has the focus once the handler is done: a pump never runs them against
// a page and a focus that are about to change. Nor does it run a go to asked
// from elsewhere: the page start must stay while a key is written.
void frmMain::pumpEvents()
{
    ++iPumping;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --iPumping;
    takeGoToFromElsewhereLater();
}

void frmMain::arriveBeforeActivation(CellBox *cell)
{
    // An inactive window gets its focus arrival only at activation, and keys
    // may come first: on Wayland the compositor sends them as it gives the
    // window the keyboard, and Qt activates the window a round trip later,
    // handing the keys meanwhile to the control that is to have the focus.
    // So the cell arrives now, and the activation brings the window back to
    // it as it is then: a digit typed before stays.
    cell->takeActivationAsReturn();
    txtByte_GotFocus(cell->index());
}

void frmMain::Form_Activate()
{
    if (bActivated)
        return;
    bActivated = true;
    if (!commandLineText.isEmpty())
        openFile(commandLineText, true, options.lStartOffset);
}

void frmMain::Form_OLEDragDrop(const QMimeData *data)
{
    const QString path = droppedFilePath(data);
    // Data without a file is refused at the drag; nothing is closed for it.
    if (path.isEmpty())
        return;
    openFile(path, true);
}

void frmMain::Form_QueryUnload()
{
    // Put away first: inside this window it would be stored in its size.
    if (inspector != nullptr && inspector->isVisible())
        inspector->putAway();
    mWinState::SaveWindowState(*this);
    file.close_IO_FILE();
    reading->fileClosed();
}

QString frmMain::scratchFolder(const QString &programFolder)
{
    if (QFileInfo(programFolder).isDir() && QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataFolder);
    return dataFolder;
}

ScratchClaim frmMain::claimScratchFile()
{
    const QString folder = scratchFolder(QCoreApplication::applicationDirPath());
    const QString withSeparator = QString::fromStdU32String(Add_BackSlash(folder.toStdU32String()));
    return ScratchClaim::claimIn(bytesOfFileName(withSeparator).toStdString());
}

void frmMain::openScratchFile()
{
    // The file held is the very one the claim checked, never one reached
    // through its name again.
    file.openClaimed_IO_FILE(claimScratchFile());
    showOpenedFile(false, 0);
}

// ---- Cells ----

void frmMain::txtByte_GotFocus(std::int16_t index)
{
    CellBox *cell = txtByte[static_cast<std::size_t>(index)];
    cell->setCursorPosition(0);
    pumpEvents();
    cell->setSelection(0, static_cast<int>(cell->text().size()));
    showChanges(pageShown->txtByte_GotFocus(index));
}

void frmMain::txtByte_KeyDown(CellBox *cell, QKeyEvent *event)
{
    if (!pageShown->startKey()) {
        cell->applyKey(event);
        return;
    }
    reading->keyStarted();
    // A read-only Korvan makes no file, not even a scratch file.
    if (file.get_IO_file_number() == 0 && !options.bReadOnly)
        openScratchFile();
    const CellKey key{keyCodeOf(event), shiftStateOf(event), characterOf(event)};
    const CellAction action = cellActionOf(key.keyCode);
    if (action == CellAction::ApplyBeforeWrite)
        cell->applyKey(event);
    pumpEvents();
    showChanges(pageShown->txtByte_KeyDown(cell->index(), key, cell->text().toStdString()));
    if (action == CellAction::ApplyAfterHandler)
        cell->applyKey(event);
    // Once the key has changed the text (Delete changes it only now), the
    // page tells whether a re-read must wait.
    showChanges(pageShown->endKey());
    if (inspector != nullptr && page().byteWrittenByLastKey())
        inspector->pageByteTyped(*page().byteWrittenByLastKey());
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
    const bool reReads = !page().isKeyBusy();
    const PageChanges changes = pageShown->timerReReadFile_Timer();
    // Ascending, as the changed cells are.
    showChanges(changes, page().redCellsAmong(changes.cells));
    // Only when the file may have been renamed or deleted since: a writer's
    // reports come up to every 10 ms.
    if (bMayBeRenamed)
        setWindowTitle(caption());
    reading->redCellsShown(page().redCellsAmong(changes.cells));
    if (inspector != nullptr && reReads)
        inspector->pageReadAgain();
}

void frmMain::heldFileReplaced()
{
    setWindowTitle(caption());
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
        showAbout();
    } else if (keyCode == vk::G && goToBox->opensOnRelease(shiftState)) {
        goToOffset();
    }
}

void frmMain::showAbout()
{
    if (aboutWindow.isNull())
        aboutWindow = new frmAbout(this);
    aboutWindow->show();
    aboutWindow->raise();
    aboutWindow->activateWindow();
}

void frmMain::toggleInspector()
{
    if (inspector == nullptr) {
        // Its values are written as the page's typed bytes are, and shown on the page at once.
        const auto write = [this](std::int32_t offset, const std::uint8_t *bytes, std::size_t count) {
            const ElsewhereWrite written = pageShown->writeFromElsewhere(offset, bytes, count);
            showChanges(written.changes);
            return written.bWritten;
        };
        inspector = new frmInspector(this, file, write);
        tellInspectorSelectedOffset();
    }
    if (inspector->isVisible()) {
        // Shown inside this window, it may hold the focus: the keys go back to
        // the selected cell, where hiding it would give them to the next control.
        if (inspector->isAncestorOf(focusWidget()))
            moveFocusTo(txtByte[static_cast<std::size_t>(page().selectedCell())]);
        inspector->putAway();
    } else
        inspector->open();
}

void frmMain::tellInspectorSelectedOffset()
{
    if (inspector != nullptr)
        inspector->showOffset(cellOffset(page().topOffset(), page().selectedCell()));
}

void frmMain::goToOffset()
{
    goToBox->goTo([this](const std::optional<QString> &answer) {
        // The user's own go to wins over one asked from elsewhere meanwhile.
        if (answer)
            goToAskedFromElsewhere.userAnswered();
        showChanges(pageShown->goToAnswer(answer.value_or(QString()).toStdString()));
        focusFirstCellAfterPump();
    });
    takeGoToFromElsewhereLater();
}

// ---- Asked from elsewhere ----

SteeredState frmMain::steeredState() const
{
    const io2::Identity held = file.heldIdentity();
    const std::int64_t pageStart = page().topOffset();
    return {shownFileName(file.heldPath()).toStdString(), {held.device, held.inode},
            file.hold() == io2::Hold::ReadOnly, pageStart, pageStart + page().selectedCell(),
            static_cast<std::uint64_t>(lastUsedMs)};
}

void frmMain::goToFromElsewhere(std::int32_t pageStart)
{
    goToAskedFromElsewhere.ask(pageStart);
    takeGoToFromElsewhereLater();
}

// The go-to box's own operation, and the focus arrival in cell 0 that follows it.
void frmMain::takeGoToFromElsewhere()
{
    if (iPumping > 0 || goToBox->isGoingTo())
        return;
    const std::optional<std::int32_t> pageStart = goToAskedFromElsewhere.take();
    if (!pageStart)
        return;
    showChanges(pageShown->goToAnswer(offsetToHex(*pageStart)));
    focusFirstCellAfterPump();
}

// From the event loop, once the handler that held it back has returned: calls
// that come until then go to the latest start, and keys, paints and a close
// are handled between two go tos however fast the calls come.
void frmMain::takeGoToFromElsewhereLater()
{
    if (goToAskedFromElsewhere.isWaiting() && iPumping == 0 && !timerGoToFromElsewhere->isActive())
        timerGoToFromElsewhere->start();
}

void frmMain::comeForward()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---- Window events ----

bool frmMain::event(QEvent *event)
{
    // The first activation's work is done when the window first comes up:
    // a window manager may map a new window without activating it.
    if (event->type() == QEvent::Show && !bActivated)
        QMetaObject::invokeMethod(this, &frmMain::Form_Activate, Qt::QueuedConnection);
    if (event->type() == QEvent::WindowActivate) {
        lastUsedMs = steadyNowMs();
        Form_Activate();
    }
    return QWidget::event(event);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (goToBox->takesEvent(watched, event))
        return true;
    // Key preview: the window sees every key release before the control does.
    if (event->type() == QEvent::KeyPress)
        goToBox->noteKeyPress(static_cast<QKeyEvent *>(event));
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

bool frmMain::acceptsDropAt(const QPoint &position, const QMimeData *data) const
{
    // The scroll bar takes no drops.
    return !droppedFilePath(data).isEmpty() && childAt(position) != VScroll1;
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDropAt(event->position().toPoint(), event->mimeData()))
        event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDropAt(event->position().toPoint(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (!acceptsDropAt(event->position().toPoint(), event->mimeData()))
        return;
    event->acceptProposedAction();
    Form_OLEDragDrop(event->mimeData());
}
