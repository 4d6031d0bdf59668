// The values of the command line's --offset, --interval and --fade, and which of its
// words are the toolkit's.
#include <QtTest>

#include "mainwindow/startoptions.h"

using namespace korvan;

// QtTest runs each slot whose name has a _data twin once per row of that twin's table, and QFETCH
// looks the row's columns up by name. The object holds no state, so a row depends on no other and
// can be added or moved freely. The three number readers are compared as one int, the word filter
// as a whole list.
class TestStartOptions : public QObject
{
    Q_OBJECT

private slots:
    void startOffsetFrom_data();
    void startOffsetFrom();
    void reReadIntervalFrom_data();
    void reReadIntervalFrom();
    void fadeSecondsFrom_data();
    void fadeSecondsFrom();
    void wordsWithoutToolkitOptions_data();
    void wordsWithoutToolkitOptions();
};

// A refused value is -1 in the tables: no accepted value is negative.
void TestStartOptions::startOffsetFrom_data()
{
    // The names and types given here must match the QFETCH lines of startOffsetFrom(). They are
    // looked up by string, so a mismatch shows only when the test runs.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset");

    QTest::newRow("0") << QByteArray("0") << 0;
    // Digits are hexadecimal even without a prefix: 1a is 1 * 16 + 10 = 26.
    QTest::newRow("1a") << QByteArray("1a") << 0x1a;
    QTest::newRow("1A") << QByteArray("1A") << 0x1a;
    QTest::newRow("mixed case") << QByteArray("aBcD") << 0xabcd;
    QTest::newRow("0x prefix") << QByteArray("0x1230") << 0x1230;
    QTest::newRow("0X prefix") << QByteArray("0X1230") << 0x1230;
    // The low digit has to survive: 0x1237 comes back whole, not rounded down to 0x1230.
    QTest::newRow("not on a row start") << QByteArray("1237") << 0x1237;
    // Read as written: the go-to box would read FFFF as -1 and fold it.
    QTest::newRow("FFFF is not folded") << QByteArray("FFFF") << 0xffff;
    QTest::newRow("8000 is not folded") << QByteArray("8000") << 0x8000;
    // The limit is on the value, not on the number of digits, so zeros in front cost nothing.
    QTest::newRow("leading zeros") << QByteArray("0000000000001A") << 0x1a;
    QTest::newRow("0x0") << QByteArray("0x0") << 0;
    // 0x7fffffc0 + 0x3f = 0x7fffffff, so 64 bytes counted from here end exactly on the largest
    // int.
    QTest::newRow("a page reaching the 32-bit edge") << QByteArray("7FFFFFC0") << 0x7fffffc0;
    QTest::newRow("the largest offset, as the go-to box takes it") << QByteArray("7FFFFFFF") << 0x7fffffff;
    QTest::newRow("the largest offset, lower case") << QByteArray("0x7fffffff") << 0x7fffffff;

    // Wrapped into 32 bits this would be -2147483648, which differs from -1, so the row tells a
    // refusal from an overflow.
    QTest::newRow("one past the largest offset") << QByteArray("80000000") << -1;
    QTest::newRow("FFFFFFFF") << QByteArray("FFFFFFFF") << -1;
    // The low 32 bits alone are 0x23456789, an offset in range. Overflow therefore has to be
    // noticed while the digits are read, not after the value was cut.
    QTest::newRow("far past 64 bits") << QByteArray("123456789ABCDEF0123456789") << -1;
    // No digits means no value. Neither an empty text nor a bare prefix may pass as offset 0.
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("0x alone") << QByteArray("0x") << -1;
    QTest::newRow("x alone") << QByteArray("x10") << -1;
    QTest::newRow("two prefixes") << QByteArray("0x0x10") << -1;
    QTest::newRow("G") << QByteArray("1G") << -1;
    // strtol and its kin accept a sign and leading blanks, so these rows fail if the text is
    // handed to them unchecked.
    QTest::newRow("minus sign") << QByteArray("-10") << -1;
    QTest::newRow("plus sign") << QByteArray("+10") << -1;
    QTest::newRow("leading blank") << QByteArray(" 10") << -1;
    QTest::newRow("trailing blank") << QByteArray("10 ") << -1;
    QTest::newRow("blank inside") << QByteArray("1 0") << -1;
    QTest::newRow("h suffix") << QByteArray("10h") << -1;
}

void TestStartOptions::startOffsetFrom()
{
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    // The qualification is needed: inside the class the plain name finds the slot, which takes no
    // argument.
    const auto read = korvan::startOffsetFrom(text.toStdString());
    QCOMPARE(read.value_or(-1), offset);
}

void TestStartOptions::reReadIntervalFrom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("interval");

    // Both ends of the range belong to it: 20 and 60000 are accepted, their neighbours 19 and
    // 60001 refused.
    QTest::newRow("shortest") << QByteArray("20") << 20;
    QTest::newRow("50") << QByteArray("50") << 50;
    QTest::newRow("the default") << QByteArray("1000") << 1000;
    QTest::newRow("longest") << QByteArray("60000") << 60000;
    // Decimal in spite of the zero: read as octal, 050 would be 40.
    QTest::newRow("leading zero") << QByteArray("050") << 50;

    QTest::newRow("19") << QByteArray("19") << -1;
    QTest::newRow("0") << QByteArray("0") << -1;
    QTest::newRow("60001") << QByteArray("60001") << -1;
    QTest::newRow("far past 64 bits") << QByteArray("99999999999999999999999") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("negative") << QByteArray("-50") << -1;
    QTest::newRow("plus sign") << QByteArray("+50") << -1;
    // 0x40 is 64 and would lie in the range, but this reader takes decimal digits alone, unlike
    // the one for offsets.
    QTest::newRow("hexadecimal") << QByteArray("0x40") << -1;
    // A reader that stops at the first character that is no digit would return 50 for this row and
    // the two below. The whole text has to be a number.
    QTest::newRow("fraction") << QByteArray("50.5") << -1;
    QTest::newRow("unit") << QByteArray("50ms") << -1;
    QTest::newRow("trailing blank") << QByteArray("50 ") << -1;
}

void TestStartOptions::reReadIntervalFrom()
{
    QFETCH(QByteArray, text);
    QFETCH(int, interval);
    const auto read = korvan::reReadIntervalFrom(text.toStdString());
    QCOMPARE(read.value_or(-1), interval);
}

void TestStartOptions::fadeSecondsFrom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("seconds");

    QTest::newRow("shortest") << QByteArray("1") << 1;
    QTest::newRow("2") << QByteArray("2") << 2;
    QTest::newRow("longest") << QByteArray("600") << 600;
    // Ten, not the eight that an octal reading would give.
    QTest::newRow("leading zeros") << QByteArray("0010") << 10;

    // Zero is a valid offset but not a valid fade: the range runs from 1 to 600, both included.
    QTest::newRow("0") << QByteArray("0") << -1;
    QTest::newRow("601") << QByteArray("601") << -1;
    QTest::newRow("far past 64 bits") << QByteArray("99999999999999999999999") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("blank") << QByteArray(" ") << -1;
    QTest::newRow("leading blank") << QByteArray(" 5") << -1;
    QTest::newRow("trailing blank") << QByteArray("5 ") << -1;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+5") << -1;
    QTest::newRow("fraction") << QByteArray("1.5") << -1;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << -1;
    QTest::newRow("unit") << QByteArray("5s") << -1;
}

void TestStartOptions::fadeSecondsFrom()
{
    QFETCH(QByteArray, text);
    QFETCH(int, seconds);
    const auto read = korvan::fadeSecondsFrom(text.toStdString());
    QCOMPARE(read.value_or(-1), seconds);
}

void TestStartOptions::wordsWithoutToolkitOptions_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("own");

    QTest::newRow("none") << QStringList{} << QStringList{};
    // Options the toolkit doesn't know stay together with their values, in the order given.
    QTest::newRow("Korvan's own") << QStringList{"--offset", "10", "--fade", "2", "--read-only", "f.bin"}
                                  << QStringList{"--offset", "10", "--fade", "2", "--read-only", "f.bin"};
    // Read as compacted short options, -reverse would hold -v, the version.
    QTest::newRow("alone") << QStringList{"-reverse", "f.bin", "--testability", "-widgetcount"}
                           << QStringList{"f.bin"};
    // Such an option takes the next word with it, whether written with one dash or two. Three
    // pairs go here, and of seven words only f.bin is left.
    QTest::newRow("with a value") << QStringList{"-platform", "xcb", "--style", "Fusion", "f.bin", "-display", ":1"}
                                  << QStringList{"f.bin"};
    // The value is inside the word, so one word goes. Taking the next as well would swallow f.bin.
    QTest::newRow("value joined by =") << QStringList{"-style=Fusion", "--stylesheet=a.qss", "f.bin"}
                                       << QStringList{"f.bin"};
    // The word after -title is its value whatever it looks like, so --offset goes too and is not
    // read as Korvan's own.
    QTest::newRow("a value that looks like an option") << QStringList{"-title", "--offset", "f.bin"}
                                                       << QStringList{"f.bin"};
    // There is no next word to take, so the filter must not step past the end of the list.
    QTest::newRow("value missing at the end") << QStringList{"f.bin", "-platform"} << QStringList{"f.bin"};
    // Only the first -reverse goes. The "--" itself is kept, so whoever reads the result still
    // sees where options end.
    QTest::newRow("after -- every word stays")
        << QStringList{"-reverse", "--", "-reverse", "-platform", "xcb", "--offset"}
        << QStringList{"--", "-reverse", "-platform", "xcb", "--offset"};
    // The toolkit is given the words before the first "--" alone.
    QTest::newRow("-- is never a value") << QStringList{"-platform", "--", "--", "-title"}
                                         << QStringList{"--", "--", "-title"};
    // Names match whole, after one or two dashes: neither a longer word nor an abbreviation
    // counts. As ---style is not an option, the x behind it is not a value and stays.
    QTest::newRow("near misses stay") << QStringList{"-platforms", "-rev", "-style-x", "---style", "x", "-", "=style"}
                                      << QStringList{"-platforms", "-rev", "-style-x", "---style", "x", "-", "=style"};
}

void TestStartOptions::wordsWithoutToolkitOptions()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, own);
    std::vector<std::string> given;
    for (const QString &word : words)
        given.push_back(word.toStdString());
    QStringList kept;
    for (const std::string &word : korvan::wordsWithoutToolkitOptions(given))
        kept << QString::fromStdString(word);
    // Comparing whole lists checks the order and the number of words as well as their text.
    QCOMPARE(kept, own);
}

// No application object is made, as the functions tested work on plain strings. A case that needs
// a widget would need another main macro.
QTEST_APPLESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
