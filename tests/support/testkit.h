// What the widget and unit tests share: the colours the window paints, fixture
// files, showing a window active, the main window's page as lists, and the
// unprivileged re-run of a permission test.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "mainwindow/statusline.h"
#include "support/controls.h"

class CellBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTemporaryDir;
class QTimer;
class QWidget;
class frmMain;
namespace korvan { struct StartOptions; }

namespace testkit {

// Text colours, by the names of the one set the windows use (its values are
// pinned in tst_textcolours).
inline const QColor kBlack = korvan::toQColor(korvan::textcolour::kBlack);
inline const QColor kGrey = korvan::toQColor(korvan::textcolour::kGrey);
inline const QColor kLightGrey = korvan::toQColor(korvan::textcolour::kLightGrey);
inline const QColor kRed = korvan::toQColor(korvan::textcolour::kRed);
inline const QColor kBlue = korvan::toQColor(korvan::textcolour::kBlue);

// The main window's controls as its widget tree shows them, by the design's
// names. A test reads and operates them as a user would; it sets nothing of
// the window's own.
std::vector<CellBox *> txtByte(const frmMain &window);
std::vector<QLabel *> lblOFFSET(const frmMain &window);
std::vector<QLabel *> lblOFFSET_UP(const frmMain &window);
StatusLine *lblStatus1(const frmMain &window);
QWidget *picInfo(const frmMain &window);
QLabel *Image1(const frmMain &window);
QLabel *lblInfo(const frmMain &window);
QScrollBar *VScroll1(const frmMain &window);
QPushButton *cmdPrev(const frmMain &window);
QPushButton *cmdNext(const frmMain &window);
QPushButton *cmdFocus(const frmMain &window);
const QTimer *timerReReadFile(const frmMain &window);
const QTimer *timerEnableReReadTimer(const frmMain &window);

// A tick of the re-read timer, now, as the timer gives it (it must be running).
void tickReRead(const frmMain &window);

// Start options whose re-read never ticks within a test (its longest
// interval): a tick would repaint changed cells red in the middle of a check.
korvan::StartOptions withoutReRead();

// `size` bytes counting up from `first`, wrapping at 256.
QByteArray countingBytes(int size, int first);
// The typing fixture: byte i is 0x37 + i, so that cell 3 shows 3A, cell 5 3C,
// cell 6 3D and cell 64 77.
QByteArray fixtureBytes(int size);

// Writes `bytes` as the whole file at `path`; false when it cannot.
[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes);
// Stores `bytes` at `offset` of the file through a shared map of it, as an
// emulator stores into a mapped file: no file watch hears of it, only a
// re-read shows it. The file must be long enough; false when it cannot.
[[nodiscard]] bool storeThroughSharedMap(const QString &path, qint64 offset, const QByteArray &bytes);
// The file `name` in `folder` holding `bytes`; its path. A fixture that cannot
// be written ends the run.
QString writeFixture(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);
// The names in the folder as bytes, also those that are not UTF-8 (which
// QDir passes over), without "." and "..".
QByteArrayList namesInFolder(const QString &folder);
// The file's bytes as they are on disk now, or "(cannot read)".
QByteArray bytesOnDisk(const QString &path);
// One byte on disk, or '?' when the file holds none there.
char byteOnDisk(const QString &path, qint64 offset);

// Paths of the files this process holds open.
QStringList heldPaths();
// Those of them in `folder`: a scratch file made by this process shows here,
// whatever other test programs do in the same folder meanwhile.
QStringList heldPathsIn(const QString &folder);

// Shown and active. Waits for this very window: qWaitForWindowActive counts a
// tool window as active as soon as its owner is.
[[nodiscard]] bool showActive(QWidget &window);

// Counts the focus arrivals at each widget it filters.
class FocusInCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override;
};

// A window started on `path` as the command line names it, from `startTop`,
// its re-read held off: shown, active and showing the file (its first
// activation opens it). Empty when it does not come up so.
std::unique_ptr<frmMain> showOnCommandLineFile(const QString &path, std::int32_t startTop);

// Drops the file at `path` onto the shown window, over cell 0, as a file
// manager does: the window opens it and cell 0 gets the focus.
void dropFile(frmMain &window, const QString &path);
// The fixture `name` holding `bytes`, dropped onto the window. Its path.
QString openFixture(frmMain &window, const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);
// The texts and the colours of the 64 cells, and the texts of the 4 row labels.
QStringList cellTexts(const frmMain &window);
QList<QColor> cellColours(const frmMain &window);
QStringList rowLabels(const frmMain &window);
// The cell texts of a page whose first cells hold `bytes`: two upper-case hex
// digits each, the rest 00.
QStringList pageTexts(const QByteArray &bytes);
// The colours of a page after a colour reset: cells 0 to blackCells - 1 inside
// the file, the rest past its end.
QList<QColor> blackThenGrey(int blackCells);

// Answers every modal box that comes up while it lives: types the answer into
// the box's edit field and presses Return, or Escape to cancel. Then it gives
// the activation back to the main window, as a window manager does once the
// box is gone (offscreen leaves no window active).
class BoxAnswerer : public QObject {
public:
    BoxAnswerer(QWidget *owner, const QString &typed, bool cancelled);

    int boxesSeen = 0;
    bool closedByForce = false;
    QString title;
    QString prompt;
    QString defaultAnswer;
    QPoint place;

private:
    void answerBox();

    QWidget *mainWindow;
    QString answer;
    bool cancel;
    QTimer poll;
};

// Ctrl+G in the control that has the focus, `answer` typed into the go-to box
// and Enter pressed, as a user does; the main window is then made active
// again, as a window manager does once the box is gone. False when no box
// came up, it did not close on Enter, or the window did not come back.
[[nodiscard]] bool goTo(frmMain &window, const QString &answer);

// setpriv's arguments that run `program` as nobody.
QStringList asNobody(const QString &program, const QStringList &arguments);
[[nodiscard]] bool runningAsRoot();
// Permission bits refuse root nothing. As root, a permission test calls this
// and returns: it runs the current test function (and row) again as nobody in
// a copy of this binary, and fails unless that run passes it.
void rerunAsNobody(const QObject &test);

}
