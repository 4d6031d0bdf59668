// The real program under Xvfb and openbox with its inspector: Ctrl+I brings
// it up beside the main window and puts it away, it follows the selected
// cell, another program's write shows red in it, a number entered in a row is
// written in its width and order and shows blue on the page, an entry refused
// or left with Escape writes nothing, a read-only file shows it not written,
// a re-read leaves the row the user is in as it is, an Enter on a row not
// edited writes nothing, and its place is kept from one run to the next.
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <functional>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// The inspector's layout in client coordinates: a row of 20 px from y 6 for
// each value, the value's field at x 138 (200 px wide), the note at x 344.
constexpr int kRowBinary = 0;
constexpr int kRowCharacter = 1;
constexpr int kRowUnsigned8 = 2;
constexpr int kRowUnsigned16LE = 4;
constexpr int kRowUnsigned16BE = 5;
constexpr int kRowUnsigned32LE = 8;
constexpr int kRowSigned32LE = 10;
// With the 16- and 32-bit groups hidden and the 64-bit group shown, below the
// four 8-bit rows, so that the inspector still fits above the main window.
constexpr int kRowUnsigned64LE = 4;
constexpr int kRowSigned64BE = 7;
constexpr int kRowFloat64BE = 9;
// The boxes that show or hide each group, in a column right of the rows.
QPoint groupBox(int group)
{
    return {568, 6 + 20 * group + 9};
}
constexpr int kGroup16Bit = 1;
constexpr int kGroup32Bit = 2;
constexpr int kGroup64Bit = 4;

QRect valueArea(int row)
{
    return {140, 6 + 20 * row + 2, 116, 14};
}

// The first characters of the value, left of where the caret of a focused
// field stands once it shows the value again.
QRect valueStartArea(int row)
{
    return {140, 6 + 20 * row + 2, 30, 14};
}

QRect noteArea(int row)
{
    return {344, 6 + 20 * row, 210, 18};
}

// The note's dark red, antialiased: red well above green and blue.
bool isNoteInk(QRgb pixel)
{
    return qRed(pixel) >= 100 && qGreen(pixel) <= 80 && qBlue(pixel) <= 80;
}

// A field's selected text: its highlight, well bluer than red.
bool isFieldSelection(QRgb pixel)
{
    return qBlue(pixel) >= qRed(pixel) + 60 && qBlue(pixel) >= 120;
}

bool isNear(const QPoint &seen, const QPoint &expected)
{
    constexpr int kTolerancePx = 2;
    return std::abs(seen.x() - expected.x()) <= kTolerancePx && std::abs(seen.y() - expected.y()) <= kTolerancePx;
}

QString storedEntry(const XSession &session, const QString &key)
{
    QSettings store(session.filePath(QStringLiteral("config/Korvan/Korvan.conf")), QSettings::IniFormat);
    return store.value(QStringLiteral("WinStates/") + key).toString();
}

// The program's shown window whose title begins "Inspector", or empty text.
QString shownInspector(XSession &session, KorvanWindow &korvan, QString *title = nullptr)
{
    for (const QString &window : korvan.visibleWindows()) {
        const QString name = session.windowName(window);
        if (name.startsWith(QLatin1String("Inspector"))) {
            if (title != nullptr)
                *title = name;
            return window;
        }
    }
    return {};
}

// Waits until the inspector is shown with this title; its window, or empty text.
QString waitForInspectorTitled(XSession &session, KorvanWindow &korvan, const QString &title)
{
    QString window;
    QString seen;
    const bool shown = QTest::qWaitFor(
        [&] {
            window = shownInspector(session, korvan, &seen);
            return !window.isEmpty() && seen == title;
        },
        e2e::kWaitDeadlineMs);
    if (!shown)
        qWarning("no inspector titled \"%s\"; seen \"%s\" among %s", qPrintable(title), qPrintable(seen),
                 qPrintable(korvan.visibleWindows().join(QLatin1Char(' '))));
    return shown ? window : QString();
}

bool waitForInspectorGone(XSession &session, KorvanWindow &korvan)
{
    return QTest::qWaitFor([&] { return shownInspector(session, korvan).isEmpty(); }, e2e::kWaitDeadlineMs);
}

// Waits until a picture of the window passes; that picture, or a null image.
QImage waitForWindowShot(XSession &session, const QString &window, const std::function<bool(const QImage &)> &passes)
{
    QImage passed;
    const bool seen = QTest::qWaitFor(
        [&] {
            const QImage shot = session.grabWindow(window);
            if (!shot.isNull() && passes(shot))
                passed = shot;
            return !passed.isNull();
        },
        e2e::kWaitDeadlineMs);
    return seen ? passed : QImage();
}

}

// Starts the program on page.bin (80 81 82 ...) and brings up its inspector
// with Ctrl+I; the inspector's window, or empty text.
QString startWithInspector(XSession &session, KorvanWindow &korvan, const QString &path,
                           const QStringList &options = {})
{
    if (!korvan.startOnFile(path, numberedPage(), options) || !korvan.pressKeys({QStringLiteral("ctrl+i")}))
        return {};
    return waitForInspectorTitled(session, korvan, QStringLiteral("Inspector at 0000"));
}

// A private display with the program on page.bin (80 81 82 ...) and its
// inspector brought up with Ctrl+I.
struct InspectedProgram {
    XSession session;
    KorvanWindow korvan{session};
    QString path;
    QString inspector;

    bool start(const QStringList &options = {})
    {
        if (!session.start())
            return false;
        path = session.filePath(QStringLiteral("page.bin"));
        inspector = startWithInspector(session, korvan, path, options);
        return !inspector.isEmpty();
    }
    QString failure() const
    {
        return inspector.isEmpty() && korvan.isRunning() ? QStringLiteral("Ctrl+I brought up no inspector; ")
                                                               + korvan.diagnostics()
                                                         : session.failure() + QLatin1Char(' ') + korvan.diagnostics();
    }
    // Clicks the boxes that hide the 16- and 32-bit rows and show the 64-bit
    // ones, and waits for the window to hold the 8- and 64-bit rows.
    bool show64BitRows()
    {
        const int before = session.frameGeometry(inspector).height();
        for (const int group : {kGroup64Bit, kGroup16Bit, kGroup32Bit})
            if (!session.clickAt(inspector, groupBox(group)))
                return false;
        return QTest::qWaitFor([&] { return session.frameGeometry(inspector).height() == before - 4 * 20; },
                               e2e::kWaitDeadlineMs);
    }
    // Clicks into the row's field, replaces its text with the entry and ends it with the key.
    bool enterInRow(int row, const QString &entry, const QString &endKey)
    {
        if (!session.clickAt(inspector, valueArea(row).center()) || !session.pressKeys({QStringLiteral("ctrl+a")}))
            return false;
        // xdotool would take a leading minus for an option of its own.
        const bool negative = entry.startsWith(QLatin1Char('-'));
        if (negative && !session.pressKeys({QStringLiteral("minus")}))
            return false;
        return session.typeText(negative ? entry.mid(1) : entry) && session.pressKeys({endKey});
    }
};

class tst_e2e_inspector : public QObject
{
    Q_OBJECT

private slots:
    void ctrlIBringsUpAndPutsAwayTheInspector();
    void inspectorFollowsTheSelectedCell();
    void anotherProgramsWriteShowsRed();
    void valueEnteredInARowIsWritten_data();
    void valueEnteredInARowIsWritten();
    void refusedOrLeftEntryWritesNothing_data();
    void refusedOrLeftEntryWritesNothing();
    void readOnlyFileShowsNotWritten();
    void reReadLeavesTheRowTheUserIsIn();
    void enterOnARowNotEditedWritesNothing();
    void placeSurvivesRestart();
    void shown64BitGroupIsKept();
    void enterOnA64BitRowNotEditedWritesNothing();
    void f6ToTheInspectorAndBackEndsTheHalfTypedByte();
    void enterInTheRowF6ReachedWritesNothing();

};

void tst_e2e_inspector::ctrlIBringsUpAndPutsAwayTheInspector()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    QVERIFY(program.inspector != program.korvan.mainWindow());
    // Beside the page, not over it.
    const QRect page = program.session.frameGeometry(program.korvan.mainWindow());
    const QRect inspector = program.session.frameGeometry(program.inspector);
    QVERIFY2(!page.intersects(inspector),
             qPrintable(QStringLiteral("the inspector at %1,%2 %3x%4 covers the main window at %5,%6 %7x%8")
                            .arg(inspector.x()).arg(inspector.y()).arg(inspector.width()).arg(inspector.height())
                            .arg(page.x()).arg(page.y()).arg(page.width()).arg(page.height())));
    // The main window keeps the keys: a digit typed now goes into cell 0.
    QCOMPARE(program.session.activeWindow(), program.korvan.mainWindow());
    QVERIFY2(program.korvan.typeText(QStringLiteral("4")), qPrintable(program.session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path).left(2), QByteArray("\x04\x81"), e2e::kWaitDeadlineMs);

    QVERIFY2(program.korvan.pressKeys({QStringLiteral("ctrl+i")}), qPrintable(program.session.failure()));
    QVERIFY2(waitForInspectorGone(program.session, program.korvan), "Ctrl+I left the inspector shown");
    QVERIFY2(program.korvan.pressKeys({QStringLiteral("ctrl+i")}), qPrintable(program.session.failure()));
    QVERIFY(!waitForInspectorTitled(program.session, program.korvan, QStringLiteral("Inspector at 0000")).isEmpty());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_inspector::inspectorFollowsTheSelectedCell()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    QVERIFY2(program.korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(program.korvan.diagnostics()));
    QVERIFY2(program.korvan.pressKeyAndWait(QStringLiteral("Right"), 2, false), qPrintable(program.korvan.diagnostics()));
    QVERIFY(!waitForInspectorTitled(program.session, program.korvan, QStringLiteral("Inspector at 0002")).isEmpty());
    QVERIFY2(program.korvan.pressKeyAndWait(QStringLiteral("Down"), 18, false), qPrintable(program.korvan.diagnostics()));
    QVERIFY(!waitForInspectorTitled(program.session, program.korvan, QStringLiteral("Inspector at 0012")).isEmpty());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_inspector::anotherProgramsWriteShowsRed()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    const QImage before = waitForWindowShot(program.session, program.inspector, [](const QImage &shot) {
        return KorvanWindow::countPixels(shot, valueArea(kRowUnsigned16LE), KorvanWindow::isBlack) > 0;
    });
    QVERIFY2(!before.isNull(), "the inspector shows no 16-bit value");
    QCOMPARE(KorvanWindow::countPixels(before, QRect(QPoint(0, 0), before.size()), KorvanWindow::isRed), 0);

    // A 16-bit value at offsets 1 and 2: the rows of byte 0 alone stay as they were.
    QVERIFY(e2e::writeBytesFromOutside(program.path, {1, 2}, QByteArray("\x34\x12", 2)));
    const QImage after = waitForWindowShot(program.session, program.inspector, [](const QImage &shot) {
        return KorvanWindow::countPixels(shot, valueArea(kRowUnsigned16LE), KorvanWindow::isRed) > 0;
    });
    QVERIFY2(!after.isNull(), "the 16-bit row never turned red");
    QVERIFY(KorvanWindow::countPixels(after, valueArea(kRowUnsigned16BE), KorvanWindow::isRed) > 0);
    QCOMPARE(KorvanWindow::countPixels(after, valueArea(kRowUnsigned8), KorvanWindow::isRed), 0);
    QCOMPARE(KorvanWindow::countPixels(after, valueArea(kRowBinary), KorvanWindow::isRed), 0);
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_inspector::valueEnteredInARowIsWritten_data()
{
    QTest::addColumn<bool>("show64Bit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("1000 in 16-bit LE") << false << kRowUnsigned16LE << "1000" << QByteArray("\xE8\x03", 2);
    QTest::newRow("0x1234 in 16-bit BE") << false << kRowUnsigned16BE << "0x1234" << QByteArray("\x12\x34", 2);
    QTest::newRow("-2 in 32-bit signed LE") << false << kRowSigned32LE << "-2" << QByteArray("\xFE\xFF\xFF\xFF", 4);
    QTest::newRow("0x0102030405060708 in 64-bit LE") << true << kRowUnsigned64LE << "0x0102030405060708"
                                                     << QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8);
    QTest::newRow("INT64_MIN in 64-bit signed BE") << true << kRowSigned64BE << "-9223372036854775808"
                                                   << QByteArray("\x80\x00\x00\x00\x00\x00\x00\x00", 8);
    QTest::newRow("-2.5 in 64-bit float BE") << true << kRowFloat64BE << "-2.5"
                                             << QByteArray("\xC0\x04\x00\x00\x00\x00\x00\x00", 8);
}

void tst_e2e_inspector::valueEnteredInARowIsWritten()
{
    QFETCH(bool, show64Bit);
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QByteArray, bytes);

    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    if (show64Bit)
        QVERIFY2(program.show64BitRows(), qPrintable(program.session.failure()));
    QVERIFY2(program.enterInRow(row, entry, QStringLiteral("Return")), qPrintable(program.session.failure()));

    QByteArray expected = numberedPage();
    expected.replace(0, bytes.size(), bytes);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path), expected, e2e::kWaitDeadlineMs);
    // Those cells, and no others, are blue on the page.
    QList<int> written;
    for (int cell = 0; cell < bytes.size(); ++cell)
        written << cell;
    QList<int> blue;
    const QImage page = program.korvan.waitForScreen([&](const QImage &shot) {
        blue = KorvanWindow::cellsWith(shot, KorvanWindow::isBlue);
        return blue == written;
    });
    QVERIFY2(!page.isNull(), qPrintable(QStringLiteral("blue cells: %1").arg(QString::number(blue.size()))));
    // A re-read later the page still shows them blue, none red.
    QTest::qWait(1500);
    const QImage later = program.korvan.grab();
    QCOMPARE(KorvanWindow::cellsWith(later, KorvanWindow::isBlue), written);
    QCOMPARE(KorvanWindow::cellsWith(later, KorvanWindow::isRed), QList<int>());
    QCOMPARE(KorvanWindow::fileBytes(program.path), expected);
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_inspector::refusedOrLeftEntryWritesNothing_data()
{
    QTest::addColumn<bool>("show64Bit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("endKey");
    QTest::addColumn<bool>("noted"); // a reason shows beside the row

    QTest::newRow("300 in 8-bit") << false << kRowUnsigned8 << "300" << "Return" << true;
    QTest::newRow("-1 in 16-bit unsigned") << false << kRowUnsigned16LE << "-1" << "Return" << true;
    QTest::newRow("text in 32-bit signed") << false << kRowSigned32LE << "lives" << "Return" << true;
    QTest::newRow("Escape after 1000") << false << kRowUnsigned16LE << "1000" << "Escape" << false;
    QTest::newRow("2^64 in 64-bit unsigned") << true << kRowUnsigned64LE << "18446744073709551616" << "Return" << true;
    QTest::newRow("1e309 in 64-bit float") << true << kRowFloat64BE << "1e309" << "Return" << true;
    QTest::newRow("Escape after 7 in 64-bit") << true << kRowSigned64BE << "7" << "Escape" << false;
}

void tst_e2e_inspector::refusedOrLeftEntryWritesNothing()
{
    QFETCH(bool, show64Bit);
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QString, endKey);
    QFETCH(bool, noted);

    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    if (show64Bit)
        QVERIFY2(program.show64BitRows(), qPrintable(program.session.failure()));
    const QImage before = waitForWindowShot(program.session, program.inspector, [row](const QImage &shot) {
        return KorvanWindow::countPixels(shot, valueArea(row), KorvanWindow::isBlack) > 0;
    });
    QVERIFY(!before.isNull());
    QCOMPARE(KorvanWindow::countPixels(before, noteArea(row), isNoteInk), 0);
    const QByteArray shownValue = KorvanWindow::glyphShape(before, valueStartArea(row));

    QVERIFY2(program.enterInRow(row, entry, endKey), qPrintable(program.session.failure()));
    // Handled once the reason shows, or once the row shows the file's value again.
    const QImage after = waitForWindowShot(program.session, program.inspector, [&](const QImage &shot) {
        if (noted)
            return KorvanWindow::countPixels(shot, noteArea(row), isNoteInk) > 20;
        return KorvanWindow::glyphShape(shot, valueStartArea(row)) == shownValue;
    });
    QVERIFY2(!after.isNull(), noted ? "no reason shown beside the row" : "the row did not come back to its value");
    QCOMPARE(KorvanWindow::fileBytes(program.path), numberedPage());
    QCOMPARE(KorvanWindow::cellsWith(program.korvan.grab(), KorvanWindow::isBlue), QList<int>());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(program.path), numberedPage());
}

void tst_e2e_inspector::readOnlyFileShowsNotWritten()
{
    InspectedProgram program;
    QVERIFY2(program.start({QStringLiteral("--read-only")}), qPrintable(program.failure()));
    QVERIFY2(program.enterInRow(kRowUnsigned16LE, QStringLiteral("1000"), QStringLiteral("Return")),
             qPrintable(program.session.failure()));
    const QImage after = waitForWindowShot(program.session, program.inspector, [](const QImage &shot) {
        return KorvanWindow::countPixels(shot, noteArea(kRowUnsigned16LE), isNoteInk) > 20;
    });
    QVERIFY2(!after.isNull(), "no \"not written\" beside the row");
    QCOMPARE(KorvanWindow::countPixels(after, valueArea(kRowUnsigned16LE), KorvanWindow::isBlue), 0);
    QCOMPARE(KorvanWindow::fileBytes(program.path), numberedPage());
    QCOMPARE(KorvanWindow::cellsWith(program.korvan.grab(), KorvanWindow::isBlue), QList<int>());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

// Tab into a row selects its text, so a digit typed replaces the value; a
// re-read while the user is there leaves the row, and its selection, alone.
void tst_e2e_inspector::reReadLeavesTheRowTheUserIsIn()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QByteArray original = numberedPage();
    original[0] = '\x02';
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original) && korvan.pressKeys({QStringLiteral("ctrl+i")}),
             qPrintable(korvan.diagnostics()));
    const QString inspector = waitForInspectorTitled(session, korvan, QStringLiteral("Inspector at 0000"));
    QVERIFY(!inspector.isEmpty());

    QVERIFY2(session.clickAt(inspector, valueArea(kRowCharacter).center()), qPrintable(session.failure()));
    QVERIFY2(session.pressKeys({QStringLiteral("Tab")}), qPrintable(session.failure()));
    const QImage selected = waitForWindowShot(session, inspector, [](const QImage &shot) {
        return KorvanWindow::countPixels(shot, valueArea(kRowUnsigned8), isFieldSelection) > 20;
    });
    QVERIFY2(!selected.isNull(), "Tab left the 8-bit row's text unselected");
    // Another program's byte far from the row: once the page shows it, the page
    // and the inspector have been read again.
    QVERIFY(e2e::writeBytesFromOutside(path, {0x20}, QByteArray("\x55", 1)));
    QVERIFY(!korvan.waitForScreen([](const QImage &shot) {
                       return KorvanWindow::cellsWith(shot, KorvanWindow::isRed).contains(0x20);
                   }).isNull());

    QVERIFY2(session.typeText(QStringLiteral("5")) && session.pressKeys({QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QByteArray expected = original;
    expected[0] = '\x05';
    expected[0x20] = '\x55';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

// The row shows a value read before another program wrote its bytes (the
// re-read waits after a typed byte); an Enter there without an edit must not
// write that stale value back over them.
void tst_e2e_inspector::enterOnARowNotEditedWritesNothing()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    QVERIFY2(program.korvan.typeText(QStringLiteral("11")), qPrintable(program.session.failure()));
    QVERIFY(!waitForInspectorTitled(program.session, program.korvan, QStringLiteral("Inspector at 0001")).isEmpty());
    QVERIFY(e2e::writeBytesFromOutside(program.path, {1, 2, 3, 4}, QByteArray("\xAA\xBB\xCC\xDD", 4)));
    QVERIFY2(program.session.clickAt(program.inspector, valueArea(kRowUnsigned32LE).center())
                 && program.session.pressKeys({QStringLiteral("Return")}),
             qPrintable(program.session.failure()));
    // Then a byte typed in cell 5, so the Enter has surely been handled.
    QVERIFY2(program.session.clickAt(program.korvan.mainWindow(), KorvanWindow::cellRect(5).center())
                 && program.session.typeText(QStringLiteral("77")),
             qPrintable(program.session.failure()));
    QByteArray expected = numberedPage();
    expected.replace(0, 6, QByteArray("\x11\xAA\xBB\xCC\xDD\x77", 6));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path), expected, e2e::kWaitDeadlineMs);
    const QList<int> blue = KorvanWindow::cellsWith(program.korvan.grab(), KorvanWindow::isBlue);
    for (int cell = 1; cell <= 4; ++cell)
        QVERIFY2(!blue.contains(cell), qPrintable(QStringLiteral("cell %1 shows a write of this program").arg(cell)));
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(program.path), expected);
}

void tst_e2e_inspector::placeSurvivesRestart()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    const QPoint movedTo(500, 400);

    KorvanWindow first(session);
    const QString inspector = startWithInspector(session, first, path);
    QVERIFY(!inspector.isEmpty());
    // The first run stores nothing before the close; the window manager placed it.
    QCOMPARE(storedEntry(session, QStringLiteral("frmInspector_LEFT")), QString());
    QVERIFY2(session.moveWindow(inspector, movedTo), qPrintable(session.failure()));
    QVERIFY(QTest::qWaitFor([&] { return isNear(session.frameGeometry(inspector).topLeft(), movedTo); },
                            e2e::kWaitDeadlineMs));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
    QCOMPARE(storedEntry(session, QStringLiteral("frmInspector_LEFT")), QStringLiteral("7500"));
    QCOMPARE(storedEntry(session, QStringLiteral("frmInspector_TOP")), QStringLiteral("6000"));
    // Beside the main window's own entries, not over them.
    QVERIFY(!storedEntry(session, QStringLiteral("frmMain_LEFT")).isEmpty());
    QVERIFY(storedEntry(session, QStringLiteral("frmMain_LEFT")) != QStringLiteral("7500"));

    KorvanWindow second(session);
    const QString again = startWithInspector(session, second, path);
    QVERIFY(!again.isEmpty());
    QPoint seen;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.frameGeometry(again).topLeft();
                     return isNear(seen, movedTo);
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("inspector at (%1, %2)").arg(seen.x()).arg(seen.y())));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

// The groups shown stay shown from one run to the next, with the place.
void tst_e2e_inspector::shown64BitGroupIsKept()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    const int alone = program.session.frameGeometry(program.inspector).height();
    QVERIFY2(program.show64BitRows(), qPrintable(program.session.failure()));
    QCOMPARE(storedEntry(program.session, QStringLiteral("frmInspector_GROUPS")),
             QStringLiteral("8-bit,64-bit"));
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));

    KorvanWindow second(program.session);
    const QString again = startWithInspector(program.session, second, program.path);
    QVERIFY(!again.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(program.session.frameGeometry(again).height(), alone - 4 * 20, e2e::kWaitDeadlineMs);
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

// As in the 32-bit row: the 64-bit row shows a value read before another
// program wrote its last byte; an Enter there without an edit writes nothing.
void tst_e2e_inspector::enterOnA64BitRowNotEditedWritesNothing()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    QVERIFY2(program.show64BitRows(), qPrintable(program.session.failure()));
    QVERIFY2(program.session.clickAt(program.inspector, valueArea(kRowUnsigned64LE).center()),
             qPrintable(program.session.failure()));
    QVERIFY(e2e::writeBytesFromOutside(program.path, {7}, QByteArray("\x11", 1)));
    // Once the page shows it red, the inspector has been read again under the user.
    QVERIFY(!program.korvan.waitForScreen([](const QImage &shot) {
                               return KorvanWindow::cellsWith(shot, KorvanWindow::isRed).contains(7);
                           }).isNull());
    QVERIFY2(program.session.pressKeys({QStringLiteral("Return")}), qPrintable(program.session.failure()));
    // Then a byte typed in cell 9, so the Enter has surely been handled.
    QVERIFY2(program.session.clickAt(program.korvan.mainWindow(), KorvanWindow::cellRect(9).center())
                 && program.session.typeText(QStringLiteral("77")),
             qPrintable(program.session.failure()));
    QByteArray expected = numberedPage();
    expected[7] = '\x11';
    expected[9] = '\x77';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path), expected, e2e::kWaitDeadlineMs);
    const QList<int> blue = KorvanWindow::cellsWith(program.korvan.grab(), KorvanWindow::isBlue);
    QCOMPARE(blue, QList<int>{9});
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(program.path), expected);
}

namespace {

// Waits until the X input focus is in this window.
bool waitForActive(XSession &session, const QString &window)
{
    const bool active = QTest::qWaitFor([&] { return session.activeWindow() == window; }, e2e::kWaitDeadlineMs);
    if (!active)
        qWarning("the active window is %s, not %s", qPrintable(session.activeWindow()), qPrintable(window));
    return active;
}

}

// F6 in the middle of a byte brings up the inspector with the keys in its
// first row, and F6 there gives them back to the same cell. The half-typed
// byte ends as at any move away from the page: it stays written as 04, and the
// next two digits are a byte of their own in the same cell.
void tst_e2e_inspector::f6ToTheInspectorAndBackEndsTheHalfTypedByte()
{
    XSession session;
    KorvanWindow korvan(session);
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY2(korvan.startOnFile(path, numberedPage()) && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path).left(2), QByteArray("\x04\x81"), e2e::kWaitDeadlineMs);

    QVERIFY2(korvan.pressKeys({QStringLiteral("F6")}), qPrintable(session.failure()));
    const QString inspector = waitForInspectorTitled(session, korvan, QStringLiteral("Inspector at 0000"));
    QVERIFY(!inspector.isEmpty());
    QVERIFY(waitForActive(session, inspector));
    QVERIFY2(korvan.pressKeys({QStringLiteral("F6")}), qPrintable(session.failure()));
    QVERIFY(waitForActive(session, korvan.mainWindow()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("23")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x23';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    // The inspector stays up once the keys are back on the page.
    QCOMPARE(shownInspector(session, korvan), inspector);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

// The row F6 reaches holds the value it shows, not an entry: an Enter there
// writes nothing, also after another program changed the byte it was read from.
void tst_e2e_inspector::enterInTheRowF6ReachedWritesNothing()
{
    InspectedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    QVERIFY2(program.korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(program.korvan.diagnostics()));
    QVERIFY(!waitForInspectorTitled(program.session, program.korvan, QStringLiteral("Inspector at 0001")).isEmpty());
    QVERIFY2(program.korvan.pressKeys({QStringLiteral("F6")}), qPrintable(program.session.failure()));
    QVERIFY(waitForActive(program.session, program.inspector));
    QVERIFY(e2e::writeBytesFromOutside(program.path, {1}, QByteArray("\xAA", 1)));
    QVERIFY2(program.korvan.pressKeys({QStringLiteral("Return"), QStringLiteral("F6")}),
             qPrintable(program.session.failure()));
    QVERIFY(waitForActive(program.session, program.korvan.mainWindow()));
    QVERIFY2(program.korvan.waitForFocusedCell(1), qPrintable(program.korvan.diagnostics()));
    // The Enter was handled before the F6 after it.
    QByteArray expected = numberedPage();
    expected[1] = '\xAA';
    QCOMPARE(KorvanWindow::fileBytes(program.path), expected);
    QVERIFY2(program.korvan.typeText(QStringLiteral("77")), qPrintable(program.session.failure()));
    expected[1] = '\x77';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(program.path), expected);
}

QTEST_GUILESS_MAIN(tst_e2e_inspector)
#include "tst_e2e_inspector.moc"
