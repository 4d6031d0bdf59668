// The go-to box's answer read as a page start.
#include <QtTest>

#include "mainwindow/gotoanswer.h"

using namespace korvan;

// Checks a table of typed answers against the page start that pageStartFromAnswer is expected to
// return. Each row gives the raw text, whether it yields a number at all, and that number. One
// slot runs per row and calls the function directly, so no window or shared state is involved and
// the rows may stand in any order.
class TestGoToAnswer : public QObject
{
    Q_OBJECT

private slots:
    void pageStartFromAnswer_data();
    void pageStartFromAnswer();
};

void TestGoToAnswer::pageStartFromAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("pageStart");

    QTest::newRow("default 0000") << QByteArray("0000") << true << 0;
    // Text with no digit still counts as readable and gives 0, so an empty answer ends at the same
    // place as the default.
    QTest::newRow("empty or cancelled") << QByteArray("") << true << 0;
    QTest::newRow("xyz") << QByteArray("xyz") << true << 0;
    QTest::newRow("minus sign is no digit") << QByteArray("-5") << true << 0;
    QTest::newRow("5") << QByteArray("5") << true << 5;
    QTest::newRow("1a") << QByteArray("1a") << true << 26;
    QTest::newRow("1A") << QByteArray("1A") << true << 26;
    // The first character that is neither a hex digit nor white space ends the number, and what
    // was read before it stands: here 1.
    QTest::newRow("1G stops at G") << QByteArray("1G") << true << 1;
    // White space is skipped, not taken as an end: "1 0" reads as hex 10, which is 16.
    QTest::newRow("1 blank 0") << QByteArray("1 0") << true << 16;
    QTest::newRow("1 tab 0") << QByteArray("1\t0") << true << 16;
    QTest::newRow("line feeds around") << QByteArray("\n1\n0\n") << true << 16;
    QTest::newRow("leading blanks") << QByteArray("  \t10") << true << 16;
    QTest::newRow("7FFF") << QByteArray("7FFF") << true << 32767;
    QTest::newRow("8000") << QByteArray("8000") << true << 32768;
    QTest::newRow("8 0 0 0 with blanks") << QByteArray(" 8 0 0 0 ") << true << 32768;
    QTest::newRow("FFFF") << QByteArray("FFFF") << true << 65535;
    QTest::newRow("10000") << QByteArray("10000") << true << 65536;
    QTest::newRow("7FFFFFFF") << QByteArray("7FFFFFFF") << true << 2147483647;
    // With the top bit set the result is 65536 above the plain signed reading, wrapped to 32 bits:
    // -2147483648 + 65536 = -2147418112. FFFEFFFF therefore gives -1, and FFFF0000 gives 0.
    QTest::newRow("80000000") << QByteArray("80000000") << true << -2147418112;
    QTest::newRow("FFFEFFFF") << QByteArray("FFFEFFFF") << true << -1;
    QTest::newRow("FFFF0000") << QByteArray("FFFF0000") << true << 0;
    QTest::newRow("FFFF tab 0000") << QByteArray("FFFF\t0000") << true << 0;
    QTest::newRow("FFFF0001") << QByteArray("FFFF0001") << true << 1;
    QTest::newRow("FFFFFFFF") << QByteArray("FFFFFFFF") << true << 65535;
    QTest::newRow("ffffffff") << QByteArray("ffffffff") << true << 65535;
    QTest::newRow("digit after a stop does not count") << QByteArray("12345678x9") << true
                                                      << 305419896;
    // More than eight significant digits give no result. Blanks between them do not lower the
    // count, and leading zeros do not raise it.
    QTest::newRow("nine significant digits") << QByteArray("100000000") << false << 0;
    QTest::newRow("nine F") << QByteArray("FFFFFFFFF") << false << 0;
    QTest::newRow("nine digits with blanks") << QByteArray("1234 5678 9") << false << 0;
    QTest::newRow("many digits") << QByteArray("123456789ABCDEF0123") << false << 0;
    QTest::newRow("leading zeros beyond eight digits") << QByteArray("000000001A") << true << 26;
    QTest::newRow("leading zeros before 80000000") << QByteArray("0000000080000000") << true
                                                   << -2147418112;
    QTest::newRow("leading zeros before FFFFFFFF") << QByteArray("00000000FFFFFFFF") << true
                                                   << 65535;
    QTest::newRow("twelve zeros") << QByteArray("000000000000") << true << 0;
}

void TestGoToAnswer::pageStartFromAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, readable);
    QFETCH(int, pageStart);

    const auto result = korvan::pageStartFromAnswer(answer.toStdString());
    QCOMPARE(result.has_value(), readable);
    // An unreadable answer holds no value to dereference; the 0 in its row is only a filler.
    if (readable)
        QCOMPARE(*result, pageStart);
}

QTEST_APPLESS_MAIN(TestGoToAnswer)
#include "tst_gotoanswer.moc"
