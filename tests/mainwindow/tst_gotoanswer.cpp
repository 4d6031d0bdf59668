// The go-to box's answer read as a page start.
#include <QtTest>

#include "mainwindow/gotoanswer.h"

#include <vector>

using namespace korvan;

// Both tables below drive their tests row by row: a `_data` function fills typed columns and the
// test fetches them by name. Columns travel as QVariant, so the vector types are made known to the
// meta-type system here; `Events` further down is an alias of the string vector and is covered
// too.
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<int>)

class TestGoToAnswer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // per row, so the two must be renamed together.
    void pageStartFromAnswer_data();
    void pageStartFromAnswer();
    void refusalNamesWhatAndRange();
    void goToFromElsewhere_data();
    void goToFromElsewhere();
};

void TestGoToAnswer::pageStartFromAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("pageStart");

    QTest::newRow("default 0000") << QByteArray("0000") << true << 0;
    QTest::newRow("empty or cancelled") << QByteArray("") << true << 0;
    QTest::newRow("xyz") << QByteArray("xyz") << true << 0;
    // The minus ends the reading before any digit, which leaves 0 rather than 5 or a negative
    // start.
    QTest::newRow("minus sign is no digit") << QByteArray("-5") << true << 0;
    QTest::newRow("5") << QByteArray("5") << true << 5;
    QTest::newRow("1a") << QByteArray("1a") << true << 26;
    QTest::newRow("1A") << QByteArray("1A") << true << 26;
    QTest::newRow("1G stops at G") << QByteArray("1G") << true << 1;
    // Blanks between digits are skipped, not taken as an end: 1 and 0 join to hexadecimal 10,
    // which is 16.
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
    // 7FFFFFC0 + 3F = 7FFFFFFF, so 64 bytes counted from this start end exactly on the largest
    // offset.
    QTest::newRow("7FFFFFC0") << QByteArray("7FFFFFC0") << true << 2147483584;
    // Past the largest offset an answer is refused: none folds onto another page.
    QTest::newRow("80000000") << QByteArray("80000000") << false << 0;
    QTest::newRow("FFFEFFFF") << QByteArray("FFFEFFFF") << false << 0;
    QTest::newRow("FFFF0000") << QByteArray("FFFF0000") << false << 0;
    QTest::newRow("FFFF tab 0000") << QByteArray("FFFF\t0000") << false << 0;
    QTest::newRow("FFFF0001") << QByteArray("FFFF0001") << false << 0;
    QTest::newRow("FFFFFFFF") << QByteArray("FFFFFFFF") << false << 0;
    QTest::newRow("ffffffff") << QByteArray("ffffffff") << false << 0;
    // The letter ends the digits but does not rescue them: the value read so far is already one
    // past 7FFFFFFF.
    QTest::newRow("80000000 stopped by a letter") << QByteArray("80000000xyz") << false << 0;
    // Hexadecimal 12345678 is 305419896. Were the 9 counted, there would be nine significant
    // digits and the answer would be refused.
    QTest::newRow("digit after a stop does not count") << QByteArray("12345678x9") << true
                                                      << 305419896;
    // This is 2 to the power 32, which would wrap to 0 if kept in 32 bits.
    QTest::newRow("nine significant digits") << QByteArray("100000000") << false << 0;
    QTest::newRow("nine F") << QByteArray("FFFFFFFFF") << false << 0;
    QTest::newRow("nine digits with blanks") << QByteArray("1234 5678 9") << false << 0;
    QTest::newRow("many digits") << QByteArray("123456789ABCDEF0123") << false << 0;
    // Only significant digits count towards the limit: ten are typed here, but the value is 1A, or
    // 26.
    QTest::newRow("leading zeros beyond eight digits") << QByteArray("000000001A") << true << 26;
    QTest::newRow("leading zeros before 7FFFFFFF") << QByteArray("000000007FFFFFFF") << true << 2147483647;
    QTest::newRow("leading zeros before 80000000") << QByteArray("0000000080000000") << false << 0;
    QTest::newRow("leading zeros before FFFFFFFF") << QByteArray("00000000FFFFFFFF") << false << 0;
    QTest::newRow("twelve zeros") << QByteArray("000000000000") << true << 0;
}

void TestGoToAnswer::pageStartFromAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, readable);
    QFETCH(int, pageStart);

    const auto result = korvan::pageStartFromAnswer(answer.toStdString());
    // A refusal is an empty optional, so it must be told apart from a start of 0 before the result
    // is dereferenced. The 0 in the refused rows is a filler that is not compared.
    QCOMPARE(result.has_value(), readable);
    if (readable)
        QCOMPARE(*result, pageStart);
}

void TestGoToAnswer::refusalNamesWhatAndRange()
{
    // The message repeats the answer as it was typed and gives the range in hexadecimal, the base
    // the answer is read in.
    QCOMPARE(QString::fromStdString(offsetRefusal("FFFF0000")),
             QStringLiteral("FFFF0000 is refused: an offset is from 0 to 7FFFFFFF (hexadecimal)."));
}

namespace {

// One event of a go to asked from elsewhere: "ask N", "answered" (the user
// answered the go-to box), "take" (the window is free to go).
using Events = std::vector<std::string>;

}

void TestGoToAnswer::goToFromElsewhere_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<std::vector<int>>("taken"); // what each "take" gave, -1 for nothing

    QTest::newRow("nothing asked") << Events{"take"} << std::vector<int>{-1};
    QTest::newRow("one call, taken once") << Events{"ask 64", "take", "take"} << std::vector<int>{64, -1};
    QTest::newRow("a flood: the latest wins")
        << Events{"ask 1", "ask 2", "ask 3", "take", "take"} << std::vector<int>{3, -1};
    QTest::newRow("the user answers the box: dropped")
        << Events{"ask 64", "answered", "take"} << std::vector<int>{-1};
    // A cancelled box is no answer: the window takes the go to after it.
    QTest::newRow("the user cancels the box: it goes ahead") << Events{"ask 64", "take"} << std::vector<int>{64};
    // An answer drops only what is waiting at that moment: 1 goes, and 2, asked later, is taken.
    QTest::newRow("asked after the answer: it goes ahead")
        << Events{"ask 1", "answered", "ask 2", "take"} << std::vector<int>{2};
    QTest::newRow("the largest offset") << Events{"ask 2147483647", "take"} << std::vector<int>{2147483647};
}

void TestGoToAnswer::goToFromElsewhere()
{
    QFETCH(Events, events);
    QFETCH(std::vector<int>, taken);
    GoToFromElsewhere asked;
    std::vector<int> gave;
    for (const std::string &event : events) {
        // `rfind` with position 0 can match only at the start, so this is a prefix test;
        // `substr(4)` then skips "ask " and leaves the number.
        if (event.rfind("ask ", 0) == 0) {
            asked.ask(std::stoi(event.substr(4)));
            QVERIFY(asked.isWaiting());
        } else if (event == "answered") {
            asked.userAnswered();
        } else {
            // Every event that is neither an ask nor "answered" lands here, so a misspelt one in a
            // new row acts as a take. -1 can stand for nothing because no row asks for a negative
            // start.
            gave.push_back(asked.take().value_or(-1));
            // Taking empties the request, whether or not it gave a start, so a second take gives
            // -1.
            QVERIFY(!asked.isWaiting());
        }
    }
    // Comparing whole vectors also checks the number of takes, one entry for each.
    QCOMPARE(gave, taken);
}

// No application object is created, so tests added here cannot rely on widgets or an event loop.
QTEST_APPLESS_MAIN(TestGoToAnswer)
#include "tst_gotoanswer.moc"
