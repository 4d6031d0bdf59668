// The real program under Xvfb: typed hexadecimal digits reach the file at once.
#include <QDir>
#include <QFile>
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeBytesFromOutside;
using e2e::writeFile;
using e2e::XSession;

// Drives a running korvan with key presses and judges it from outside, by the bytes in the file,
// the focused cell and the colours in a screenshot. Each test builds its own session and window,
// so no state passes between them. The usual round is to type two digits, poll the file until it
// matches an expected array, then wait for the focus to reach the next cell before typing again.
// Polling is needed because the program handles keys in its own time.
class tst_e2e_editing : public QObject
{
    Q_OBJECT

private slots:
    void typedDigitsGoStraightIntoTheFile();
    void focusedByteStaysSelectedAcrossReRead();
    void firstKeyWithoutFileStartsScratchFileBesideProgram();
};

void tst_e2e_editing::typedDigitsGoStraightIntoTheFile()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    // Declared after the session it uses, so it is destroyed first, also when a failed check
    // returns early.
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    QByteArray expected = numberedPage();
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // Cell 0 starts as 80. The first digit alone is written as 01, so the comparison below retries
    // until the second digit makes it 12.
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // Digits go to the focused cell, so the focus must have moved on before the next pair is
    // typed.
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("34")), qPrintable(session.failure()));
    expected[1] = '\x34';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(2), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("56")), qPrintable(session.failure()));
    expected[2] = '\x56';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));

    // Written cells are blue; the untouched ones keep their black.
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue), (QList<int>{0, 1, 2}));
    // Compares the whole file once more, after the screenshot, to catch a late write to any byte.
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_editing::focusedByteStaysSelectedAcrossReRead()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // A red cell 5 proves that a re-read has rewritten every cell's text.
    QVERIFY(writeBytesFromOutside(path, {5}, QByteArray("\x05", 1)));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{5},
                              e2e::kWaitDeadlineMs);
    // The focus must still be on cell 0, or the digits typed next would land in another cell.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    // The outside change from 85 to 05 must survive the typing; writing back an older copy of the
    // page would undo it.
    expected[5] = '\x05';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
}

void tst_e2e_editing::firstKeyWithoutFileStartsScratchFileBesideProgram()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    // The scratch file goes into the program's own folder, so run a copy.
    const QString programFolder = session.filePath(QStringLiteral("program"));
    const QString elsewhere = session.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(programFolder));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString program = programFolder + QStringLiteral("/korvan");
    QVERIFY2(QFile::copy(KorvanWindow::builtProgram(), program), qPrintable(KorvanWindow::builtProgram()));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString scratch = programFolder + QStringLiteral("/temp.bin");
    // These 19 bytes make reuse visible: overwriting only the first byte would leave 18 old ones
    // behind it.
    QVERIFY(writeFile(scratch, QByteArrayLiteral("left from last time")));

    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({}, program, elsewhere), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    // The bare title shows that no file is open before the first key.
    QCOMPARE(korvan.title(), QStringLiteral("Korvan"));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // The old scratch file is replaced by a new one that holds just the typed byte.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/temp.bin")), e2e::kWaitDeadlineMs);
    // Rules out a scratch file placed in the other folder given to start().
    QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/temp.bin")));
}

QTEST_GUILESS_MAIN(tst_e2e_editing)
#include "tst_e2e_editing.moc"
