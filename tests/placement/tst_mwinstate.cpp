// The window placement store against a settings folder of its own.
#include <utility>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include "placement/mWinState.h"
#include "support/privatefolders.h"

// Exercises saving and restoring a window's position through QSettings, using real widgets and the
// settings entries themselves. Most tests seed text under a window's name or save a window that is
// on screen, then compare the stored text or the widget's position with fixed values. Stored
// values are in twips, 15 to a pixel, so a window at x = 80 is stored as 1200. The settings file
// is state shared by the whole run, and init() empties it before each test and each data row. A
// window has to be exposed before a save takes anything from it, while a restore works on a hidden
// one.
Q_DECLARE_METATYPE(Qt::WindowStates)

namespace {

// Stands for an absent key. It equals none of the expected texts, so a key that was not written
// shows up in a failed comparison instead of passing for an empty value.
const QString kMissing = QStringLiteral("(missing)");

// Writes the raw text, not a number, so a test can plant values that a save would not produce,
// such as "abc" or " 1500 ". QSettings objects on the same file in one process see each other's
// changes, so the next reader gets the text at once.
void storeText(const QString &key, const QString &text)
{
    QSettings store(QStringLiteral("Korvan"), QStringLiteral("Korvan"));
    store.setValue(QStringLiteral("WinStates/") + key, text);
}

QString storedText(const QString &key)
{
    const QSettings store(QStringLiteral("Korvan"), QStringLiteral("Korvan"));
    // The fallback is returned only when the key is absent; a key holding empty text gives back
    // the empty text.
    return store.value(QStringLiteral("WinStates/") + key, kMissing).toString();
}

// Lists full keys with their group, as in "WinStates/frmMain_LEFT". Comparing the whole list also
// catches additional keys that a check of single values would miss.
QStringList storedKeys()
{
    QSettings store(QStringLiteral("Korvan"), QStringLiteral("Korvan"));
    return store.allKeys();
}

// A normal window as `frmMain` is before it is shown: hidden, frame = client area.
void place(QWidget &window, const QString &name, QPoint pos, QSize size = QSize(200, 100))
{
    // The object name is the prefix of the window's keys in the store, so it has to be set before
    // a save or restore.
    window.setObjectName(name);
    window.resize(size);
    // move() also sets Qt::WA_Moved, which marks the position as asked for. A test of a window
    // that was never placed can't go through this helper.
    window.move(pos);
}

// Shown, and shown by the window system too: only then has it a place to store.
// Offscreen draws a 2 px frame around it.
[[nodiscard]] bool showOnScreen(QWidget &window)
{
    // show() only asks for the window. The wait then runs the event loop until the window is
    // exposed, or gives false on timeout. Callers put the result in QVERIFY, because only there
    // does a failure leave the test function itself.
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Rows shared by the LEFT and TOP tests, so both coordinates are held to the same idea of a
// number. 1e39 is in the list because it exceeds the largest float, about 3.4e38; "1,5" and "0x10"
// because neither a decimal comma nor hex is accepted.
void addNonNumberRows()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"abc", "", "1,5", "0x10", "1e39", "-nan", "Infinity", "nan", "NaN",
                             "inf", "INF", "+inf", "-inf"})
        QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
}

}

class TestMWinState : public QObject {
    Q_OBJECT

public:
    // In the initializer the outer name is the member and the inner one the parameter, so the
    // argument is moved into the member.
    explicit TestMWinState(QString configHome) : configHome(std::move(configHome)) {}

private slots:
    // Qt Test finds this slot by its name and runs it before each test function and each data row.
    // Under another name it would run once, as a test of its own.
    void init();
    void storeLivesInTheTestsConfigFolder();
    // A slot ending in _data supplies the rows for the slot of the same name without the ending,
    // so the two must be renamed together.
    void saveWritesFrameInTwips_data();
    void saveWritesFrameInTwips();
    void saveOfShownWindowTakesTheOuterFrame();
    void windowNotYetShownStoresNothing();
    void roundTrip();
    void restoreClampsToScreen_data();
    void restoreClampsToScreen();
    void nonNumberUnderLeftChangesNeither_data();
    void nonNumberUnderLeftChangesNeither();
    void nonNumberUnderTopRestoresOnlyLeft_data();
    void nonNumberUnderTopRestoresOnlyLeft();
    void minimizedOrMaximizedCloseWritesNothing_data();
    void minimizedOrMaximizedCloseWritesNothing();
    void widthAndHeightAreNeverApplied();
    void firstRunMovesNothing_data();
    void firstRunMovesNothing();
    void fullScreenCloseWritesNothing();
    void windowsAreToldApartByName();

private:
    // Root of the settings path the first test expects; it stays fixed for the run.
    const QString configHome;
};

void TestMWinState::init()
{
    QSettings store(QStringLiteral("Korvan"), QStringLiteral("Korvan"));
    // Without this, entries from an earlier test would remain: firstRunMovesNothing() needs an
    // empty store, and the tests that compare the full key list would find additional keys.
    store.clear();
}

void TestMWinState::storeLivesInTheTestsConfigFolder()
{
    const QString path = configHome + QStringLiteral("/Korvan/Korvan.conf");
    QCOMPARE(QSettings(QStringLiteral("Korvan"), QStringLiteral("Korvan")).fileName(), path);

    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(80, 40));
    QVERIFY(showOnScreen(window));
    mWinState::SaveWindowState(window);

    // Reads the file itself rather than going through QSettings, so the save must have reached the
    // disk by the time it returns, not just the copy in memory.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("[WinStates]\n"), text.constData());
    // The line breaks on both sides make this match a whole line, so a longer key or value can't
    // pass. 80 px * 15 = 1200, and the width below is (200 + 4) * 15 = 3060.
    QVERIFY2(text.contains("\nfrmMain_LEFT=1200\n"), text.constData());
    QVERIFY2(text.contains("\nfrmMain_TOP=600\n"), text.constData());
    QVERIFY2(text.contains("\nfrmMain_WIDTH=3060\n"), text.constData());
    QVERIFY2(text.contains("\nfrmMain_HEIGHT=1560\n"), text.constData());
}

void TestMWinState::saveWritesFrameInTwips_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("expected"); // left, top, width, height

    // The frame is 4 px wider and higher than the window.
    QTest::newRow("on screen") << QPoint(80, 40) << QSize(200, 100)
                               << QStringList{"1200", "600", "3060", "1560"};
    // A negative position is stored as it is, -3 * 15 = -45; clamping belongs to the restore. The
    // width is (427 + 4) * 15 = 6465.
    QTest::newRow("left of the screen") << QPoint(-3, 10) << QSize(427, 121)
                                        << QStringList{"-45", "150", "6465", "1875"};
    // 1000 px lies below the 800 px screen and is still stored unclamped, as 15000. A 1 px side
    // gives (1 + 4) * 15 = 75.
    QTest::newRow("below the screen") << QPoint(0, 1000) << QSize(1, 1)
                                      << QStringList{"0", "15000", "75", "75"};
}

void TestMWinState::saveWritesFrameInTwips()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QStringList, expected);
    QWidget window;
    place(window, QStringLiteral("frmMain"), pos, size);
    QVERIFY(showOnScreen(window));

    mWinState::SaveWindowState(window);

    const QStringList written{storedText("frmMain_LEFT"), storedText("frmMain_TOP"),
                              storedText("frmMain_WIDTH"), storedText("frmMain_HEIGHT")};
    QCOMPARE(written, expected);
}

void TestMWinState::saveOfShownWindowTakesTheOuterFrame()
{
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(30, 20));
    QVERIFY(showOnScreen(window));
    // Establishes that there is a frame at all; without one, the checks below couldn't tell frame
    // from client area. Storing the client area would give (30 + 2) * 15 = 480 for LEFT and 200 *
    // 15 = 3000 for WIDTH.
    QCOMPARE(window.frameGeometry(), QRect(30, 20, 204, 104));

    mWinState::SaveWindowState(window);

    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("450"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("300"));
    QCOMPARE(storedText("frmMain_WIDTH"), QStringLiteral("3060"));
    QCOMPARE(storedText("frmMain_HEIGHT"), QStringLiteral("1560"));
}

// Shown by the program but not yet by the window system, a window's position
// is the one it asked for, or none: nothing of it is stored.
void TestMWinState::windowNotYetShownStoresNothing()
{
    // The seeds differ from what this window would store, 300 * 15 = 4500 and 400 * 15 = 6000, so
    // an overwrite can't go unnoticed.
    storeText("frmMain_LEFT", "1500");
    storeText("frmMain_TOP", "1515");
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(300, 400));
    mWinState::SaveWindowState(window);
    window.show();
    // No events may be processed between show() and this save, or the window could be exposed
    // already and the case would be lost.
    mWinState::SaveWindowState(window);

    QCOMPARE(storedKeys(), (QStringList{"WinStates/frmMain_LEFT", "WinStates/frmMain_TOP"}));
    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("1500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("1515"));

    // Same window, same position: once it is exposed the save does go through, so the earlier
    // silence came from its not being shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    mWinState::SaveWindowState(window);
    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("4500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("6000"));
}

void TestMWinState::roundTrip()
{
    {
        // The inner scope destroys the first window, so only the store carries the position over
        // to the next one.
        QWidget closing;
        place(closing, QStringLiteral("frmMain"), QPoint(120, 200));
        QVERIFY(showOnScreen(closing));
        mWinState::SaveWindowState(closing);
    }
    QWidget next;
    place(next, QStringLiteral("frmMain"), QPoint(0, 0));

    // Restored before show(), so the window appears in its place: 120 px was stored as 1800 twips
    // and comes back as 120.
    mWinState::GetWindowState(next);
    next.show();

    QCOMPARE(next.pos(), QPoint(120, 200));
}

// Offscreen's screen is 800 x 800 px = 12000 twips: a restored coordinate is
// at most 10500 twips = 700 px.
void TestMWinState::restoreClampsToScreen_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("-45 restores 0") << "-45" << "-1" << QPoint(0, 0);
    QTest::newRow("0 kept") << "0" << "0" << QPoint(0, 0);
    QTest::newRow("beyond the screen restores screen - 1500")
        << "20000" << "15000" << QPoint(700, 700);
    QTest::newRow("equal to screen - 1500 is applied") << "10500" << "10500" << QPoint(700, 700);
    // One twip over the limit and a whole pixel over it, 10515 / 15 = 701, both end at 700.
    QTest::newRow("just beyond screen - 1500") << "10501" << "10515" << QPoint(700, 700);
    QTest::newRow("just inside screen - 1500") << "10485" << "10470" << QPoint(699, 698);
    // 1e30 still fits a float, so it counts as a number and is clamped, unlike the 1e39 of the
    // non-number rows.
    QTest::newRow("huge") << "1e30" << "-1e30" << QPoint(700, 0);
    // 1207 / 15 = 80.47 gives 80, and 1207.5 / 15 = 80.5 gives 81.
    QTest::newRow("rounded to pixels") << "1207" << "1207.5" << QPoint(80, 81);
    QTest::newRow("spaces around") << " 1500 " << "\t3000" << QPoint(100, 200);
}

void TestMWinState::restoreClampsToScreen()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QPoint, expected);
    storeText("frmMain_LEFT", left);
    storeText("frmMain_TOP", top);
    QWidget window;
    // Neither 333 nor 222 occurs in an expected position, so a coordinate left untouched fails
    // every row.
    place(window, QStringLiteral("frmMain"), QPoint(333, 222));

    mWinState::GetWindowState(window);

    QCOMPARE(window.pos(), expected);
}

void TestMWinState::nonNumberUnderLeftChangesNeither_data()
{
    addNonNumberRows();
}

void TestMWinState::nonNumberUnderLeftChangesNeither()
{
    QFETCH(QString, text);
    storeText("frmMain_LEFT", text);
    // TOP is valid and would give y = 200. That y stays 22 shows that an unusable LEFT stops the
    // whole restore.
    storeText("frmMain_TOP", "3000");
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(33, 22));

    mWinState::GetWindowState(window);

    QCOMPARE(window.pos(), QPoint(33, 22));
}

void TestMWinState::nonNumberUnderTopRestoresOnlyLeft_data()
{
    addNonNumberRows();
}

void TestMWinState::nonNumberUnderTopRestoresOnlyLeft()
{
    QFETCH(QString, text);
    storeText("frmMain_LEFT", "3000");
    storeText("frmMain_TOP", text);
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(33, 22));

    mWinState::GetWindowState(window);

    // LEFT is applied on its own, 3000 / 15 = 200, even though TOP can't be used and y keeps its
    // 22.
    QCOMPARE(window.pos(), QPoint(200, 22));
}

void TestMWinState::minimizedOrMaximizedCloseWritesNothing_data()
{
    QTest::addColumn<Qt::WindowStates>("state");
    // A single enumerator is a Qt::WindowState, so it is converted to match the column's flags
    // type; combining two with | gives the flags type by itself.
    QTest::newRow("minimized") << Qt::WindowStates(Qt::WindowMinimized);
    QTest::newRow("maximized") << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("minimized from maximized") << (Qt::WindowMinimized | Qt::WindowMaximized);
}

void TestMWinState::minimizedOrMaximizedCloseWritesNothing()
{
    QFETCH(Qt::WindowStates, state);
    storeText("frmMain_LEFT", "1500");
    storeText("frmMain_TOP", "1515");
    // Saving this 250 x 90 window would write 254 * 15 = 3810 and 94 * 15 = 1410, so the seeded
    // sizes reveal any write.
    storeText("frmMain_WIDTH", "6405");
    storeText("frmMain_HEIGHT", "1815");
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(300, 400), QSize(250, 90));
    QVERIFY(showOnScreen(window));
    window.setWindowState(state);

    mWinState::SaveWindowState(window);

    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("1500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("1515"));
    QCOMPARE(storedText("frmMain_WIDTH"), QStringLiteral("6405"));
    QCOMPARE(storedText("frmMain_HEIGHT"), QStringLiteral("1815"));

    // Back in the normal state the same window is stored again.
    window.setWindowState(Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    mWinState::SaveWindowState(window);
    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("4500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("6000"));
}

void TestMWinState::widthAndHeightAreNeverApplied()
{
    storeText("frmMain_LEFT", "1500");
    storeText("frmMain_TOP", "1500");
    // Applied, these would make the window 600 px wide and 1 px high.
    storeText("frmMain_WIDTH", "9000");
    storeText("frmMain_HEIGHT", "15");
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(0, 0), QSize(200, 100));

    mWinState::GetWindowState(window);

    QCOMPARE(window.pos(), QPoint(100, 100));
    QCOMPARE(window.size(), QSize(200, 100));
}

void TestMWinState::firstRunMovesNothing_data()
{
    QTest::addColumn<bool>("placedBefore");
    QTest::addColumn<QPoint>("created");

    QTest::newRow("never placed") << false << QPoint();
    QTest::newRow("on screen") << true << QPoint(100, 50);
    // Clamping the window's own position would move it to (0, 700), so this row shows that limits
    // apply to stored values only.
    QTest::newRow("left of and below the screen") << true << QPoint(-50, 900);
    QTest::newRow("right of and above the screen") << true << QPoint(750, -5);
}

void TestMWinState::firstRunMovesNothing()
{
    QFETCH(bool, placedBefore);
    QFETCH(QPoint, created);
    QWidget window;
    window.setObjectName(QStringLiteral("frmMain"));
    if (placedBefore)
        window.move(created);
    // Read back rather than taken from the row, since the row that was never placed has no
    // position of its own to compare with.
    const QPoint before = window.pos();

    mWinState::GetWindowState(window);

    // A window never moved is placed by the window manager when it is shown.
    QCOMPARE(window.testAttribute(Qt::WA_Moved), placedBefore);
    QCOMPARE(window.pos(), before);
    // A restore that finds nothing must not write defaults either.
    QCOMPARE(storedKeys(), QStringList());
}

void TestMWinState::fullScreenCloseWritesNothing()
{
    storeText("frmMain_LEFT", "1500");
    storeText("frmMain_TOP", "1515");
    QWidget window;
    place(window, QStringLiteral("frmMain"), QPoint(300, 400), QSize(250, 90));
    QVERIFY(showOnScreen(window));
    window.setWindowState(Qt::WindowFullScreen);
    // Makes sure the state was really taken on; otherwise the test would be about a normal window.
    QVERIFY(window.isFullScreen());

    mWinState::SaveWindowState(window);

    QCOMPARE(storedKeys(), (QStringList{"WinStates/frmMain_LEFT", "WinStates/frmMain_TOP"}));
    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("1500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("1515"));
}

void TestMWinState::windowsAreToldApartByName()
{
    QWidget main;
    place(main, QStringLiteral("frmMain"), QPoint(100, 100));
    QVERIFY(showOnScreen(main));
    mWinState::SaveWindowState(main);
    QWidget other;
    place(other, QStringLiteral("frmOther"), QPoint(10, 20));

    mWinState::GetWindowState(other);
    // If the two windows shared keys, this one would have moved to frmMain's 100, 100.
    QCOMPARE(other.pos(), QPoint(10, 20));

    other.move(40, 60);
    QVERIFY(showOnScreen(other));
    mWinState::SaveWindowState(other);
    QCOMPARE(storedText("frmOther_LEFT"), QStringLiteral("600"));
    QCOMPARE(storedText("frmOther_TOP"), QStringLiteral("900"));
    QCOMPARE(storedText("frmMain_LEFT"), QStringLiteral("1500"));
    QCOMPARE(storedText("frmMain_TOP"), QStringLiteral("1500"));
}

// Written out because QTEST_MAIN default-constructs the test object, and this one needs the folder
// as an argument. The QApplication comes first, as no QWidget may be created without it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestMWinState test(testkit::privateConfigHome());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mwinstate.moc"
