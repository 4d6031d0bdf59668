#pragma once
// The main window: one page of the held file in a grid of byte cells, typed
// bytes written straight into the file, and the page read again every second
// (or at the interval the command line chose).

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bytefile/io2.h"
#include "inspector/inspectorfeed.h"
#include "mainwindow/page.h"
#include "mainwindow/startoptions.h"
#include "mainwindow/steeredwindow.h"
#include "mainwindow/steering.h"
#include "support/readerview.h"

class CellBox;
class frmAbout;
class frmInspector;
class GoToBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
namespace korvan {
class PageReading;
class RowLabels;
class SteeredGoTos;
}

class frmMain : public QWidget, public korvan::SteeredWindow {
    Q_OBJECT
public:
    explicit frmMain(const QString &commandLine, const korvan::StartOptions &options = {},
                     QWidget *parent = nullptr);
    ~frmMain() override;

    // What the page shows, for whoever wants to read it; the window is its only writer.
    const korvan::Page &page() const { return *pageShown; }

    // Asked by another program, through the session bus.
    korvan::SteeredState steeredState() const override;
    void goToFromElsewhere(std::int32_t pageStart) override;
    void comeForward() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createDesignControls();
    void Form_Load();
    CellBox *newCell(std::int16_t index);
    void placeGrid();

    // Shows what a page operation changed, in the page's order; screen
    // readers hear of each cell another program changed (ascending indices).
    void showChanges(const korvan::PageChanges &changes, const std::vector<std::int16_t> &changedElsewhere = {});
    void showCell(std::int16_t index, bool bChangedElsewhere = false);
    void showRowLabels();
    void applyFocusChanges(const korvan::PageChanges &changes);
    // The inspector and other programs are told what the page shows.
    void tellSelectionShown();
    void tellHeldFile();
    // The caption, and other programs told, after the held file was opened or followed.
    void showHeldFile();

    // Row moves and the scroll bar.
    void cmdPrev_Click();
    void cmdNext_Click();
    void VScroll1_Change();

    // Opening and closing.
    void openFile(const QString &path, bool moveFocus, std::int32_t pageStart = 0);
    void showOpenedFile(bool moveFocus, std::int32_t pageStart);
    void Form_Activate();
    void Form_OLEDragDrop(const QString &path);
    void Form_QueryUnload();
    void openScratchFile();
    void focusFirstCellAfterPump();
    // Lets the window repaint and the toolkit do its own work; user input waits.
    void pumpEvents();

    // Cells.
    void txtByte_GotFocus(std::int16_t index);
    void txtByte_KeyDown(CellBox *cell, QKeyEvent *event);
    void txtByte_KeyUp(std::int16_t index);
    void txtByte_Edited(std::int16_t index, const QString &text);

    // Live re-read.
    // bMayBeRenamed: the caption is looked up again.
    void timerReReadFile_Timer(bool bMayBeRenamed);
    // With --fade: red cells go back to their plain colour in time.
    void fadeRed(const std::vector<std::int16_t> &cells);
    void heldFileReplaced();

    // Window keys: F1 and Ctrl+G.
    void Form_KeyUp(std::int16_t keyCode, std::int16_t shiftState);
    void showAbout();
    // Ctrl+I: the inspector comes up, and goes again.
    void toggleInspector();
    // What readers are told in words of their own (readerNews).
    void tellKeyDone();
    void tellChangedElsewhere(const std::vector<std::int16_t> &cells);
    void goToOffset();

    // The window's controls, as the design names them.
    std::vector<CellBox *> txtByte;
    std::unique_ptr<korvan::RowLabels> rowLabels; // lblOFFSET and lblOFFSET_UP
    QLabel *lblStatus1 = nullptr;
    QWidget *picInfo = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblInfo = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFocus = nullptr;
    korvan::PageReading *reading = nullptr;
    QPointer<frmAbout> aboutWindow; // made at the first F1; its close box destroys it
    frmInspector *inspector = nullptr; // made at the first Ctrl+I; its close box hides it
    korvan::inspector::InspectorFeed inspectorFeed;
    korvan::ReaderNews readerNews{*this};

    io2 file;
    std::unique_ptr<korvan::Page> pageShown; // made once the grid is built
    QString commandLineText;
    korvan::StartOptions options;
    bool bActivated = false;
    std::unique_ptr<GoToBox> goToBox;
    // What other programs see of the window, and the go tos they ask for.
    korvan::Steering steering;
    std::unique_ptr<korvan::SteeredGoTos> steeredGoTos; // takes those go tos when the window may
};
