// The real program under Xvfb with the command line's options: the page starts
// at --offset as after a go to, --read-only writes nothing that is typed, and
// with --interval 50 another program's write shows up red.
#include <QFile>
#include <QUrl>
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::writeBytesFromOutside;
using e2e::writeFile;
using e2e::XSession;

namespace {

// Starts the real program with different command lines on files the tests write, and judges each
// option by the screen, the title and the bytes on disk. The offset test compares the pages of two
// runs, one given the option and one that reaches the same offset through the Go To box. The other
// tests type digits, or write from outside, and then look at the file and at the red or blue
// cells. Each test waits for the window and for the focus in cell 0 before it sends keys or takes
// a screenshot, and ends with a clean close.
const QString kGoToTitle = QStringLiteral("Go To Offset");

// Each row of 16 bytes differs from every other: its row number, then its column.
QByteArray rowNumberedBytes(int size)
{
    QByteArray bytes;
    // Only column 0 tells the rows apart, the other columns hold their own number: offset 0x20
    // gives 2 and offset 0x27 gives 7.
    for (int offset = 0; offset < size; ++offset)
        bytes.append(static_cast<char>(offset % 16 == 0 ? offset / 16 : offset % 16));
    return bytes;
}

}

class tst_e2e_options : public QObject
{
    Q_OBJECT

private slots:
    void pageStartsAtOffsetAsAfterGoTo_data();
    void pageStartsAtOffsetAsAfterGoTo();
    void readOnlyWritesNothingTyped();
    void shortIntervalShowsAnotherProgramsWrite();
    void fileUriOpensItsPath();
};

void tst_e2e_options::pageStartsAtOffsetAsAfterGoTo_data()
{
    // The option is the text after --offset and the answer is what is typed into the box. Both
    // name the same offset, though their spelling may differ.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer");

    // Column 7 of a row within the 0x2000 bytes of the file; the option has the 0x prefix and the
    // answer has not.
    QTest::newRow("inside a row") << "0x1237" << "1237";
    // A page of 64 bytes from here ends exactly at 7FFFFFFF, since 7FFFFFC0 + 3F is 7FFFFFFF.
    QTest::newRow("lower case, past the end") << "7fffffc0" << "7FFFFFC0";
    // No page start is laid down for this offset, only that both ways of reaching it show the same
    // page.
    QTest::newRow("the largest offset") << "7FFFFFFF" << "7FFFFFFF";
}

// A go to the same offset in a program started without the option shows the same page.
void tst_e2e_options::pageStartsAtOffsetAsAfterGoTo()
{
    QFETCH(QString, option);
    QFETCH(QString, answer);
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(writeFile(path, rowNumberedBytes(0x2000)));

    KorvanWindow started(session);
    QVERIFY2(started.start({QStringLiteral("--offset"), option, path}), qPrintable(started.diagnostics()));
    QVERIFY2(started.waitForWindow() && started.waitForFocusedCell(0), qPrintable(started.diagnostics()));
    const QByteArrayList atOffset = KorvanWindow::pageInk(started.grab());
    // The first program is closed before the second starts, so the two do not share the display or
    // the file.
    QVERIFY2(started.closesCleanly(), qPrintable(started.diagnostics()));

    KorvanWindow goneTo(session);
    QVERIFY2(goneTo.start({path}), qPrintable(goneTo.diagnostics()));
    QVERIFY2(goneTo.waitForWindow() && goneTo.waitForFocusedCell(0), qPrintable(goneTo.diagnostics()));
    const QImage atZero = goneTo.grab();
    // Guards the last comparison: if the page at offset 0 already looked like the wanted one, the
    // test would pass without any go to.
    QVERIFY(KorvanWindow::pageInk(atZero) != atOffset);
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    // The digits must wait for the box, or they could reach the page, where typing writes to the
    // file.
    QVERIFY2(!goneTo.waitForOwnWindow(kGoToTitle).isEmpty(), qPrintable(goneTo.diagnostics()));
    QVERIFY2(goneTo.typeText(answer) && goneTo.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    QVERIFY2(goneTo.waitForWindow(), qPrintable(goneTo.diagnostics()));
    // Cell 0 had the focus before the go to as well, so the focus alone cannot show that the page
    // has moved. The changed row labels do, and only then is the page compared.
    QVERIFY2(goneTo.waitForChange(KorvanWindow::rowLabelsArea(), atZero), qPrintable(goneTo.diagnostics()));
    QVERIFY2(goneTo.waitForFocusedCell(0), qPrintable(goneTo.diagnostics()));
    QCOMPARE(KorvanWindow::pageInk(goneTo.grab()), atOffset);
    QVERIFY2(goneTo.closesCleanly(), qPrintable(goneTo.diagnostics()));
}

// Root may write the file, and the file and its folder allow everyone to.
void tst_e2e_options::readOnlyWritesNothingTyped()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("watched.bin"));
    const QByteArray bytes = e2e::numberedPage();
    QVERIFY(writeFile(path, bytes));
    // With write permission for everyone, an unchanged file speaks for the option and not for the
    // file's mode.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                            | QFile::ReadOther | QFile::WriteOther));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({QStringLiteral("--read-only"), path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.title().endsWith(QStringLiteral("/watched.bin [read-only]")), qPrintable(korvan.title()));
    const QByteArrayList before = KorvanWindow::pageInk(korvan.grab());

    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // The focus in cell 1 shows that both digits were handled. Without this wait the file could be
    // compared before the keys arrive, and the check would pass for nothing.
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), bytes);
    // Back in cell 0, the page looks as before the typing: the file's byte, not blue.
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Left"), 0, false), qPrintable(korvan.diagnostics()));
    const QImage after = korvan.grab();
    QCOMPARE(KorvanWindow::cellsWith(after, KorvanWindow::isBlue), QList<int>{});
    QCOMPARE(KorvanWindow::pageInk(after), before);

    // A single digit leaves the byte half-typed. The file is compared again after the close, so a
    // write made while closing would be noticed too.
    QVERIFY2(korvan.typeText(QStringLiteral("3")), qPrintable(session.failure()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), bytes);
}

void tst_e2e_options::shortIntervalShowsAnotherProgramsWrite()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shared.bin"));
    QVERIFY(writeFile(path, e2e::numberedPage()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({QStringLiteral("--interval"), QStringLiteral("50"), path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    // The page starts at offset 0, so offsets 5 and 40 are also the numbers of the cells that must
    // turn red.
    QVERIFY(writeBytesFromOutside(path, {5, 40}, QByteArray("\x11\x22", 2)));
    // Each try takes a new screenshot until exactly these two cells are red. The parentheses
    // around the list keep its comma from splitting the macro's arguments.
    QTRY_VERIFY_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed) == (QList<int>{5, 40}),
                             e2e::kWaitDeadlineMs);

    // The user's own byte is written and stays blue through the quick re-reads.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    // Only the first byte is compared, because offsets 5 and 40 now hold the other program's
    // values.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path).left(1), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue), QList<int>{0});
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A launcher may name the file as a file: URI, its blanks percent-encoded:
// Korvan opens that path, and a typed byte goes into that file.
void tst_e2e_options::fileUriOpensItsPath()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("a b.bin"));
    const QByteArray bytes = e2e::numberedPage();
    QVERIFY(writeFile(path, bytes));
    // The slash is exempt from the encoding, so the folders stay readable as a path, while the
    // blank turns "a b.bin" into "a%20b.bin".
    const QString uri = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({uri}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    // The title must end with the decoded name, with a blank and not %20.
    QVERIFY2(korvan.title().endsWith(QStringLiteral("/a b.bin")), qPrintable(korvan.title()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = bytes;
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_options)
#include "tst_e2e_options.moc"
