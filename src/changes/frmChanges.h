#pragma once
// The changes window (Ctrl+J): a tool window of the main window that lists
// what another program changed anywhere in the held file since it was opened
// or last marked, and narrows the offsets down to where a value lives. The
// rules are ChangeWatch's; this window paces its comparisons, shows them and
// takes the user's steps. Like the inspector it never takes the page's keys
// as it comes up, and its place is stored; on native Wayland it is shown
// inside the main window, below the page.

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "changes/changewatch.h"
#include "changes/scanpacing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QTreeWidget;

namespace korvan {
class FileWatch;
}

class frmChanges : public QWidget {
    Q_OBJECT
public:
    // `tickMs`: a comparison at least this often, for what the watch never
    // reports (a shared map's stores, a file that could not be watched).
    frmChanges(QWidget *owner, int tickMs);
    ~frmChanges() override;

    // The main window's news.
    // The file held now, by io2's descriptor (-1: none), with the page at `pageStart`.
    void fileHeld(int descriptor, std::int32_t pageStart);
    void pageAt(std::int32_t pageStart);
    // Korvan writes bytes: no comparison runs from a key's start to its end,
    // and the bytes it wrote are taken into the copy.
    void keyStarted();
    void keyHandled(std::optional<std::int32_t> byteWritten);
    void ownBytesWritten(std::int32_t offset, std::size_t count);

    // Ctrl+J: shows it at its stored place with a new copy of the file, or
    // stores its place and puts it away. `giveFocusBack` moves the keys back
    // to the page first when the window holds them.
    void toggle(const std::function<void()> &giveFocusBack);

signals:
    // Enter or a double click on a row or a candidate.
    void goToAsked(std::int32_t offset);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void open();
    void showAtPlace();
    void putAway();
    void takeCopy();
    void ask();
    void startScan();
    void scanChunk();
    void scanEnded();
    void keep(korvan::changes::Keep rule);
    void showRows();
    void showCovered();
    void forgetRowsShown();
    void showNarrowing();
    void showTitle();
    korvan::inspector::Row chosenType() const;
    std::int64_t wallMs() const;

    std::unique_ptr<korvan::DescriptorReader> reader;
    std::unique_ptr<korvan::changes::ChangeWatch> watch;
    korvan::changes::ScanPacing pacing;
    korvan::FileWatch *fileWatch = nullptr;
    QTimer *paceTimer = nullptr;
    QTimer *chunkTimer = nullptr;
    QTimer *tickTimer = nullptr;
    QElapsedTimer clock;
    std::int64_t scanCostUs = 0;
    bool bKeyBusy = false;
    bool bAskedMeanwhile = false;
    int descriptor = -1;
    std::int32_t pageStart = 0;
    bool bPlaced = false;
    QSize ownerAlone; // the main window's size without this window inside
    std::size_t rowsShown = 0;
    std::uint64_t latestShown = 0;

    QLabel *lblCovers = nullptr;
    QTreeWidget *lstChanges = nullptr;
    QComboBox *cboType = nullptr;
    QLineEdit *txtValue = nullptr;
    QLabel *lblCount = nullptr;
    QListWidget *lstCandidates = nullptr;
};
