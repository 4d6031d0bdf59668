#include "changes/frmChanges.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

#include "filewatch/filewatch.h"
#include "placement/mWinState.h"
#include "placement/placementrule.h"
#include "placement/toolplace.h"
#include "support/designfonts.h"
#include "support/hexnumbers.h"

using namespace korvan;
using namespace korvan::changes;

namespace {

// The layout in logical pixels.
// Wide and low, so that it finds room above or below a main window in the
// middle of a small screen: the changes on the left, the narrowing on the right.
namespace design {
constexpr QRect covers(6, 6, 748, 18);
constexpr QRect changes(6, 28, 440, 202);
constexpr QRect type(454, 28, 150, 22);
constexpr QRect value(610, 28, 144, 22);
constexpr QPoint buttons(454, 56); // two a row
constexpr QSize button(147, 24);
constexpr int buttonGap = 4;
constexpr QRect count(454, 140, 300, 18);
constexpr QRect candidates(454, 160, 300, 70);
constexpr QSize size(760, 236);
}

// Enough to find one's way; the count says how many there are.
constexpr std::size_t kRowsListed = 200;
constexpr std::size_t kBytesShown = 8;
constexpr int kOffsetRole = Qt::UserRole;

QString qText(const std::string &text)
{
    return QString::fromStdString(text);
}

QString hexOf(const std::vector<std::uint8_t> &bytes)
{
    const std::size_t shown = std::min(bytes.size(), kBytesShown);
    QString text = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(shown))
                                           .toHex(' ')
                                           .toUpper());
    if (shown < bytes.size())
        text += QStringLiteral(" \u2026");
    return text;
}

QString sizeText(std::int64_t bytes)
{
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

}

frmChanges::frmChanges(QWidget *owner, int tickMs)
    : QWidget(owner, toolPlaceFor(owner))
{
    setObjectName(QStringLiteral("frmChanges"));
    setFixedSize(design::size);
    createControls();
    // Inside the main window, its Ctrl+J serves this part too.
    if (isWindow()) {
        // The main window keeps the keys: the user goes on typing there, and
        // Ctrl+J there puts this window away again.
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto *putAwayKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this);
        connect(putAwayKey, &QShortcut::activated, this, &frmChanges::putAway);
    }

    fileWatch = new FileWatch(this);
    connect(fileWatch, &FileWatch::reported, this, [this] {
        if (fileWatch->takeReports())
            ask();
    });
    paceTimer = new QTimer(this);
    paceTimer->setSingleShot(true);
    connect(paceTimer, &QTimer::timeout, this, &frmChanges::startScan);
    // One chunk an event loop turn: keys and re-reads come between them.
    chunkTimer = new QTimer(this);
    chunkTimer->setInterval(0);
    connect(chunkTimer, &QTimer::timeout, this, &frmChanges::scanChunk);
    tickTimer = new QTimer(this);
    tickTimer->setInterval(tickMs);
    connect(tickTimer, &QTimer::timeout, this, &frmChanges::ask);
    clock.start();
    showTitle();
}

frmChanges::~frmChanges() = default;

void frmChanges::createControls()
{
    lblCovers = new QLabel(this);
    lblCovers->setObjectName(QStringLiteral("lblCovers"));
    lblCovers->setGeometry(design::covers);

    lstChanges = new QTreeWidget(this);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setGeometry(design::changes);
    lstChanges->setRootIsDecorated(false);
    lstChanges->setFont(fixedsysFont());
    lstChanges->setHeaderLabels({tr("Offset"), tr("Bytes"), tr("Was"), tr("Now"), tr("Times"), tr("Last")});
    lstChanges->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(lstChanges, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { emit goToAsked(item->data(0, kOffsetRole).toInt()); });

    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setGeometry(design::type);
    for (const inspector::Row row : narrowingTypes())
        cboType->addItem(qText(inspector::rowName(row)), static_cast<int>(row));
    connect(cboType, &QComboBox::currentIndexChanged, this, &frmChanges::showNarrowing);
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setAccessibleName(tr("Value to keep"));
    txtValue->setGeometry(design::value);
    lblCount = new QLabel(this);
    lblCount->setGeometry(design::count);

    struct Button {
        const char *text;
        std::function<void()> pressed;
    };
    const Button buttons[] = {
        {"Mark", [this] {
             if (watch)
                 watch->mark(wallMs());
             showRows();
             showNarrowing();
         }},
        {"Keep changed", [this] { keep(Keep::Changed); }},
        {"Keep unchanged", [this] { keep(Keep::Unchanged); }},
        {"Keep equal to", [this] { keep(Keep::EqualTo); }},
        {"Keep increased", [this] { keep(Keep::Increased); }},
        {"Keep decreased", [this] { keep(Keep::Decreased); }},
    };
    int placed = 0;
    for (const Button &button : buttons) {
        auto *control = new QPushButton(tr(button.text), this);
        const QPoint at = design::buttons + QPoint((placed % 2) * (design::button.width() + design::buttonGap),
                                                   (placed / 2) * (design::button.height() + design::buttonGap));
        control->setGeometry(QRect(at, design::button));
        control->setFocusPolicy(Qt::TabFocus);
        connect(control, &QPushButton::clicked, this, button.pressed);
        ++placed;
    }

    lstCandidates = new QListWidget(this);
    lstCandidates->setObjectName(QStringLiteral("lstCandidates"));
    lstCandidates->setGeometry(design::candidates);
    lstCandidates->setFont(fixedsysFont());
    connect(lstCandidates, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { emit goToAsked(item->data(kOffsetRole).toInt()); });
}

std::int64_t frmChanges::wallMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

inspector::Row frmChanges::chosenType() const
{
    return static_cast<inspector::Row>(cboType->currentData().toInt());
}

// ---- What the main window tells ----

void frmChanges::fileHeld(int heldDescriptor, std::int32_t shownPageStart)
{
    descriptor = heldDescriptor;
    pageStart = shownPageStart;
    if (isVisible())
        takeCopy();
}

void frmChanges::pageAt(std::int32_t shownPageStart)
{
    pageStart = shownPageStart;
    if (watch && watch->pageAt(pageStart)) {
        showRows();
        showNarrowing();
    }
}

void frmChanges::keyStarted()
{
    bKeyBusy = true;
}

void frmChanges::keyHandled(std::optional<std::int32_t> byteWritten)
{
    bKeyBusy = false;
    if (byteWritten)
        ownBytesWritten(*byteWritten, 1);
    if (watch && watch->isScanning())
        chunkTimer->start();
}

void frmChanges::ownBytesWritten(std::int32_t offset, std::size_t count)
{
    if (watch)
        watch->ownBytesWritten(offset, count);
}

// ---- The comparisons ----

void frmChanges::takeCopy()
{
    paceTimer->stop();
    chunkTimer->stop();
    watch.reset();
    reader = std::make_unique<DescriptorReader>(descriptor);
    watch = std::make_unique<ChangeWatch>(*reader);
    watch->take(pageStart);
    forgetRowsShown();
    fileWatch->watchFile(descriptor);
    fileWatch->listen(true);
    showRows();
    showNarrowing();
}

// The watch or the tick asks for a comparison: it starts when the pace allows.
void frmChanges::ask()
{
    if (!watch)
        return;
    if (watch->isScanning()) {
        bAskedMeanwhile = true;
        return;
    }
    if (paceTimer->isActive())
        return;
    // The kernel keeps what it reports meanwhile.
    fileWatch->listen(false);
    const std::int64_t nowUs = clock.nsecsElapsed() / 1000;
    const std::int64_t waitUs = pacing.nextStartUs(nowUs) - nowUs;
    // A timer takes an int of milliseconds; a comparison costing seconds waits at most a minute.
    paceTimer->start(static_cast<int>(std::min<std::int64_t>((waitUs + 999) / 1000, 60'000)));
}

void frmChanges::startScan()
{
    if (!watch)
        return;
    fileWatch->takeReports();
    bAskedMeanwhile = false;
    scanCostUs = 0;
    watch->startScan();
    chunkTimer->start();
}

void frmChanges::scanChunk()
{
    // A key being written: its byte is taken into the copy before anything more is compared.
    if (bKeyBusy || !watch) {
        chunkTimer->stop();
        return;
    }
    const std::int64_t startUs = clock.nsecsElapsed() / 1000;
    const bool bDone = watch->scanNextChunk(wallMs());
    const std::int64_t endUs = clock.nsecsElapsed() / 1000;
    scanCostUs += endUs - startUs;
    if (bDone)
        scanEnded();
}

void frmChanges::scanEnded()
{
    chunkTimer->stop();
    // Listing what the comparison found is part of its cost.
    const std::int64_t listingUs = clock.nsecsElapsed() / 1000;
    showRows();
    const std::int64_t endUs = clock.nsecsElapsed() / 1000;
    scanCostUs += endUs - listingUs;
    pacing.scanned(endUs, scanCostUs);
    fileWatch->listen(true);
    if (fileWatch->takeReports() || bAskedMeanwhile)
        ask();
}

void frmChanges::keep(Keep rule)
{
    if (!watch)
        return;
    const inspector::Row type = chosenType();
    inspector::Entry equalTo;
    if (rule == Keep::EqualTo) {
        equalTo = inspector::parseEntry(type, txtValue->text().toStdString(), 0);
        if (equalTo.count == 0) {
            lblCount->setText(tr("Nothing kept: %1").arg(qText(equalTo.sRefusal)));
            return;
        }
    }
    watch->keep(rule, type, wallMs(), equalTo);
    showRows();
    showNarrowing();
}

// ---- Showing ----

void frmChanges::showRows()
{
    static const ChangeList none;
    const ChangeList &list = watch ? watch->changes() : none;
    showCovered();
    showTitle();
    if (list.size() == rowsShown && list.latest() == latestShown)
        return;
    rowsShown = list.size();
    latestShown = list.latest();
    lstChanges->clear();
    QList<QTreeWidgetItem *> items;
    for (const ChangeRow &row : list.newestFirst(kRowsListed)) {
        auto *item = new QTreeWidgetItem(
            {qText(offsetToHex(row.first)), QString::number(row.length()), hexOf(row.marked), hexOf(row.now),
             QString::number(row.timesChanged),
             QDateTime::fromMSecsSinceEpoch(row.lastMs).toString(QStringLiteral("hh:mm:ss.zzz"))});
        item->setData(0, kOffsetRole, row.first);
        items << item;
    }
    lstChanges->addTopLevelItems(items);
}

void frmChanges::showCovered()
{
    if (watch && !watch->window().bWholeFile) {
        const CopyWindow &window = watch->window();
        lblCovers->setText(tr("Larger than %1: only %2 to %3, near the page, is compared.")
                               .arg(sizeText(kWholeFileLimit), qText(offsetToHex(window.start)),
                                    qText(offsetToHex(window.start + (window.length - 1)))));
    } else {
        lblCovers->setText(tr("Every offset of the file is compared."));
    }
    if (watch && watch->changes().dropped() > 0)
        lblCovers->setText(lblCovers->text()
                           + tr(" Older changes dropped: %1.").arg(watch->changes().dropped()));
}

void frmChanges::showNarrowing()
{
    lstCandidates->clear();
    if (!watch || !watch->narrowing().isMarked()) {
        lblCount->setText(tr("Mark, then keep what the value did."));
        showTitle();
        return;
    }
    const Narrowing &narrowing = watch->narrowing();
    lblCount->setText(qText(candidatesText(narrowing.count())));
    const inspector::Row type = chosenType();
    for (const std::int32_t offset : narrowing.first(kRowsListed)) {
        inspector::Bytes bytes{};
        const std::size_t got = reader->readAt(offset, bytes.data(), inspector::widthOf(type));
        auto *item = new QListWidgetItem(
            QStringLiteral("%1  %2").arg(qText(offsetToHex(offset)), qText(inspector::rowText(type, bytes, got))));
        item->setData(kOffsetRole, offset);
        lstCandidates->addItem(item);
    }
    showTitle();
}

void frmChanges::showTitle()
{
    QString title = tr("Changes: %1").arg(watch ? watch->changes().size() : 0);
    if (watch && watch->narrowing().isMarked())
        title += tr(", step %1, candidates: %2").arg(watch->narrowing().steps()).arg(watch->narrowing().count());
    setWindowTitle(title);
}

// ---- Shown and put away ----

void frmChanges::open()
{
    if (isWindow())
        showAtPlace();
    else
        ownerAlone = showBelow(*this);
    takeCopy();
    tickTimer->start();
}

// The first showing takes the stored place; without one, beside the main
// window, off the page.
void frmChanges::showAtPlace()
{
    if (!bPlaced) {
        const QWidget *owner = parentWidget();
        const QRect ownerFrame = owner->frameGeometry();
        // Its frame will be as the main window's.
        const QSize decoration = ownerFrame.size() - owner->size();
        const QRect area = owner->screen()->availableGeometry();
        const Frame place = besideWithoutCovering({ownerFrame.x(), ownerFrame.y(), ownerFrame.width(), ownerFrame.height()},
                                                  width() + decoration.width(), height() + decoration.height(),
                                                  {area.x(), area.y(), area.width(), area.height()});
        move(place.left, place.top);
        mWinState::GetWindowState(*this);
    }
    bPlaced = true;
    show();
    raise();
}

void frmChanges::putAway()
{
    if (isWindow()) {
        mWinState::SaveWindowState(*this);
        hide();
    } else {
        putAwayBelow(*this, ownerAlone);
    }
    tickTimer->stop();
    paceTimer->stop();
    chunkTimer->stop();
    fileWatch->watchFile(-1);
    watch.reset();
    reader.reset();
    forgetRowsShown();
}

void frmChanges::forgetRowsShown()
{
    lstChanges->clear();
    rowsShown = 0;
    latestShown = 0;
}

void frmChanges::toggle(const std::function<void()> &giveFocusBack)
{
    if (!isVisible()) {
        open();
        return;
    }
    if (isWindow() ? isActiveWindow() : isAncestorOf(parentWidget()->focusWidget()))
        giveFocusBack();
    putAway();
}

void frmChanges::closeEvent(QCloseEvent *event)
{
    putAway();
    QWidget::closeEvent(event);
}
