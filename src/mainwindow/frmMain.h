#pragma once
// The main window: one page of the held file in a grid of byte cells, typed
// bytes written straight into the file, and the page read again every second
// (or at the interval the command line chose).

#include <QKeyEvent>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bytefile/io2.h"
#include "mainwindow/page.h"
#include "mainwindow/startoptions.h"
#include "mainwindow/steeredwindow.h"
#include "mainwindow/steering.h"

class CellBox;
class GoToBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class StatusLine;
namespace korvan {
class EventPump;
class PageReading;
class RowLabels;
class SteeredGoTos;
class ToolFeed;
class ToolWindows;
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
    void comeForward(const std::string &activationToken, const std::string &startupId) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The wheel over the page; the scroll bar takes its own.
    void wheelEvent(QWheelEvent *event) override;

private:
    void createDesignControls();
    void Form_Load();
    CellBox *newCell(std::int16_t index);
    void placeGrid();

    // Shows what a page operation changed, in the page's order.
    void showChanges(const korvan::PageChanges &changes);
    void showCell(std::int16_t index);
    CellBox &cellAt(std::int16_t index) const;
    void applyFocusChanges(const korvan::PageChanges &changes);
    // The inspector and other programs are told what the page shows.
    void tellSelectionShown();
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
    void focusFirstCellAfterPump();
    // Where another part asks to go (the bus, a match, a listed change): as
    // the go-to box's answer, and the focus arrival in cell 0 that follows it.
    void showPageAt(std::int32_t offset);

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
    void goToOffset();
    // The tool windows and the clipboard's hex text, with their keys.
    void wireTools();

    // The window's controls, as the design names them.
    std::vector<CellBox *> txtByte;
    std::unique_ptr<korvan::RowLabels> rowLabels; // lblOFFSET and lblOFFSET_UP
    StatusLine *lblStatus1 = nullptr;
    QWidget *picInfo = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblInfo = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFocus = nullptr;
    korvan::PageReading *reading = nullptr;
    std::unique_ptr<korvan::ToolFeed> toolFeed; // tells the inspector, the changes window and readers

    io2 file;
    std::unique_ptr<korvan::Page> pageShown; // made once the grid is built
    QString commandLineText;
    korvan::StartOptions options;
    bool bActivated = false;
    std::unique_ptr<GoToBox> goToBox;
    // What other programs see of the window, and the go tos they ask for.
    korvan::Steering steering;
    std::unique_ptr<korvan::SteeredGoTos> steeredGoTos; // takes those go tos when the window may
    std::unique_ptr<korvan::EventPump> eventPump; // the pump inside the handlers
    std::unique_ptr<korvan::ToolWindows> tools;
};
