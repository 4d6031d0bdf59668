// The main window steered from elsewhere (what the session bus asks of it):
// a go to is the go-to box's own operation, and one asked while a key is
// being handled waits for that key, so the key is written where it was typed.
// Runs with QT_NO_GLIB=1, so that posted calls come inside the key's pumps.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// Ends a wait for a re-read that would hang; a loaded machine reads within it.
constexpr int kHangGuardMs = 60000;

// The window's state right after a go to from elsewhere returned.
struct SeenAtCall {
    bool called = false;
    bool keyBusy = false;
    std::int32_t pageStart = -1;
};

}

class TestFrmMainSteered : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goToFromElsewhereIsTheGoToBoxsOperation();
    void callsComingTogetherGoToTheLatestOnce();
    void goToDuringKeyWaitsUntilKeyIsWritten();
    void stateNamesHeldFileAndSelection();
    void stateFollowsFileSavedByRename();
    void closedWindowNamesNoFile();
    void digitsAroundTheActivationMakeOneByte();

private:
    QTemporaryDir folder;
};

void TestFrmMainSteered::initTestCase()
{
    QVERIFY(folder.isValid());
    QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("1"));
}

// Colours reset, cell 0 gets a real focus arrival, the status line names the new page's start.
void TestFrmMainSteered::goToFromElsewhereIsTheGoToBoxsOperation()
{
    const QString path = writeFixture(folder, QStringLiteral("steered.bin"), countingBytes(200, 0));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[3], Qt::LeftButton);
    QTest::keyClicks(cells[3], QStringLiteral("ab"));
    QTRY_COMPARE(QApplication::focusWidget(), cells[4]);
    QCOMPARE(textColorOf(cells[3]), kBlue);
    FocusInCounter arrivals;
    cells[0]->installEventFilter(&arrivals);

    window.goToFromElsewhere(0x43);
    // From the event loop, after the call has been answered.
    QCOMPARE(window.page().topOffset(), 0);
    QTRY_COMPARE(window.page().topOffset(), 0x43);
    QCOMPARE(cellTexts(window).first(), QStringLiteral("43"));
    QCOMPARE(cellColours(window), blackThenGrey(64));
    QCOMPARE(QApplication::focusWidget(), cells[0]);
    QCOMPARE(arrivals.count, 1);
    QCOMPARE(cells[0]->selectedText(), QStringLiteral("43"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0043    file size: 200 bytes"));
    QCOMPARE(byteOnDisk(path, 3), '\xAB');
}

// Calls that come before the window shows any go to the latest start, once.
void TestFrmMainSteered::callsComingTogetherGoToTheLatestOnce()
{
    const QString path = writeFixture(folder, QStringLiteral("flood.bin"), countingBytes(200, 0));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    QTRY_COMPARE(QApplication::focusWidget(), cells[0]);
    int shown = 0;
    window.onStateShown([&] { ++shown; });
    window.goToFromElsewhere(50);
    QTRY_COMPARE(window.page().topOffset(), 50);
    QTRY_COMPARE(QApplication::focusWidget(), cells[0]);
    const int shownForOne = shown;

    shown = 0;
    for (std::int32_t start = 1; start <= 100; ++start)
        window.goToFromElsewhere(start);
    QCOMPARE(shown, 0);
    QTRY_COMPARE(window.page().topOffset(), 100);
    QTRY_COMPARE(QApplication::focusWidget(), cells[0]);
    QCOMPARE(shown, shownForOne);
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0064    file size: 200 bytes"));
    window.onStateShown({});
}

// Asked inside the pump of a key in cell 5 at page 0: the key writes offset 5,
// then the page moves.
void TestFrmMainSteered::goToDuringKeyWaitsUntilKeyIsWritten()
{
    const QString path = writeFixture(folder, QStringLiteral("busy.bin"), fixtureBytes(200));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[5], Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), cells[5]);

    SeenAtCall seen;
    QCoreApplication::postEvent(cells[5], new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
    QMetaObject::invokeMethod(
        &window,
        [&] {
            seen.keyBusy = window.page().isKeyBusy();
            window.goToFromElsewhere(0x40);
            seen.pageStart = window.page().topOffset();
            seen.called = true;
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(seen.called);
    QVERIFY(seen.keyBusy);
    QCOMPARE(seen.pageStart, 0);

    QTRY_COMPARE(window.page().topOffset(), 0x40);
    QTRY_COMPARE(QApplication::focusWidget(), cells[0]);
    QCOMPARE(byteOnDisk(path, 5), '\x07');
    QCOMPARE(byteOnDisk(path, 0x45), fixtureBytes(200).at(0x45));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0040    file size: 200 bytes"));
    QVERIFY(!window.page().isKeyBusy());
}

void TestFrmMainSteered::stateNamesHeldFileAndSelection()
{
    const QString path = writeFixture(folder, QStringLiteral("state.bin"), countingBytes(200, 0));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0x20);
    QVERIFY(started);
    frmMain &window = *started;
    int told = 0;
    window.onStateShown([&] { ++told; });
    QTest::mouseClick(txtByte(window)[2], Qt::LeftButton);
    QTRY_COMPARE(window.steeredState().selectedOffset, 0x22);
    QVERIFY(told > 0);

    const korvan::SteeredState state = window.steeredState();
    QCOMPARE(QString::fromStdString(state.heldPath), path);
    QCOMPARE(state.pageStart, 0x20);
    struct stat named {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &named), 0);
    QCOMPARE(state.heldFile.device, quint64(named.st_dev));
    QCOMPARE(state.heldFile.inode, quint64(named.st_ino));
    QVERIFY(!state.bHeldReadOnly);
    window.onStateShown({});
}

// Another program saves a new file under the name: the window holds it, and
// says so, so a start on the name is handed to it.
void TestFrmMainSteered::stateFollowsFileSavedByRename()
{
    const QString path = writeFixture(folder, QStringLiteral("saved.bin"), countingBytes(20, 0));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    int told = 0;
    window.onStateShown([&] { ++told; });

    const QString fresh = folder.filePath(QStringLiteral("fresh.bin"));
    QVERIFY(writeBytes(fresh, countingBytes(20, 0x40)));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(fresh, path));
    struct stat named {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &named), 0);

    QTRY_COMPARE_WITH_TIMEOUT(window.steeredState().heldFile.inode, quint64(named.st_ino), kHangGuardMs);
    QCOMPARE(window.steeredState().heldFile.device, quint64(named.st_dev));
    QCOMPARE(QString::fromStdString(window.steeredState().heldPath), path);
    QCOMPARE(cellTexts(window).first(), QStringLiteral("40"));
    QVERIFY(told > 0);
    window.onStateShown({});
}

// A window that has closed holds no file: no start may be handed to it.
void TestFrmMainSteered::closedWindowNamesNoFile()
{
    const QString path = writeFixture(folder, QStringLiteral("closed.bin"), countingBytes(20, 0));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    QVERIFY(window.steeredState().heldFile.inode != 0);

    QVERIFY(window.close());
    QCOMPARE(window.steeredState().heldFile, korvan::FileIdentity{});
}

QTEST_MAIN(TestFrmMainSteered)
// Asked to come forward while another window is active: the keys typed
// then may come before the window is active again, or while it becomes
// active; the activation ends no digit typed before it.
void TestFrmMainSteered::digitsAroundTheActivationMakeOneByte()
{
    const QString path = writeFixture(folder, QStringLiteral("forward.bin"), countingBytes(64, 0x80));
    const std::unique_ptr<frmMain> started = showOnCommandLineFile(path, 0);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    QTRY_COMPARE(QApplication::focusWidget(), cells[0]);
    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());

    window.comeForward({}, {});
    // Its activation is delivered inside the first digit's handler.
    QTest::keyClick(window.focusWidget(), Qt::Key_7);
    QTRY_VERIFY(window.isActiveWindow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QCOMPARE(byteOnDisk(path, 0), '\x71');
    QCOMPARE(byteOnDisk(path, 1), '\x81');
    QCOMPARE(QApplication::focusWidget(), cells[1]);
}

#include "tst_frmmain_steered.moc"
