// Which start a running Korvan takes and which Korvan takes it, the bus names
// of the instances, and the page starts that GoTo takes.
#include <QtTest>

#include "mainwindow/gotoanswer.h"
#include "remote/steeringrules.h"
#include "support/hexnumbers.h"

using namespace korvan;

// Checks the rules as tables: a _data slot fills columns and named rows, and the slot of the same
// name without the suffix runs once for each row, fetching the columns by the same names and
// types. The rules are called directly with invented values, so no bus and no second process is
// needed; the refusal test does without a table. Both goToPageStart tables feed the same function,
// first for which offsets it takes, then for whether the go-to box's parser gives the start back.
// Column types of the program's own must be declared to Qt's meta-type system, as here, for
// addColumn and QFETCH to carry them.
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(korvan::FileIdentity)
Q_DECLARE_METATYPE(std::vector<korvan::RunningKorvan>)

namespace {

const FileIdentity kFile{0x801, 4711};

RunningKorvan holding(FileIdentity file, std::uint64_t lastUsedMs)
{
    return {file, lastUsedMs, false};
}

RunningKorvan holdingReadOnly(FileIdentity file, std::uint64_t lastUsedMs)
{
    return {file, lastUsedMs, true};
}

}

// QtTest runs the private slots in the order of their declaration, pairing each with its _data
// slot if there is one. A Q_OBJECT class inside a .cpp needs the .moc include at the end of the
// file.
class TestSteeringRules : public QObject
{
    Q_OBJECT

private slots:
    void startForwards_data();
    void startForwards();
    void korvanToTake_data();
    void korvanToTake();
    void instanceBusNames_data();
    void instanceBusNames();
    void goToPageStart_data();
    void goToPageStart();
    void goToPageStartIsTheGoToBoxsReading_data();
    void goToPageStartIsTheGoToBoxsReading();
    void goToRefusalNamesRangeAndValue();
};

void TestSteeringRules::startForwards_data()
{
    QTest::addColumn<bool>("namesFile");
    // Option names go in without their dashes. Among the rows here, offset is the one option that
    // leaves a start forwardable.
    QTest::addColumn<std::vector<std::string>>("options");
    QTest::addColumn<bool>("forwards");

    QTest::newRow("a file") << true << std::vector<std::string>{} << true;
    QTest::newRow("a file at an offset") << true << std::vector<std::string>{"offset"} << true;
    QTest::newRow("no file: a scratch file of its own") << false << std::vector<std::string>{} << false;
    QTest::newRow("--new-window") << true << std::vector<std::string>{"new-window"} << false;
    QTest::newRow("--new-window with --offset") << true << std::vector<std::string>{"offset", "new-window"} << false;
    QTest::newRow("--read-only") << true << std::vector<std::string>{"read-only"} << false;
    QTest::newRow("--interval") << true << std::vector<std::string>{"interval"} << false;
    QTest::newRow("--offset with --interval") << true << std::vector<std::string>{"offset", "interval"} << false;
    // Whatever window property an option sets, the start makes a window of it.
    QTest::newRow("an option added later") << true << std::vector<std::string>{"fade"} << false;
}

void TestSteeringRules::startForwards()
{
    QFETCH(bool, namesFile);
    QFETCH(std::vector<std::string>, options);
    QFETCH(bool, forwards);
    // Qualified, because inside the class the plain name finds this slot, which takes no
    // arguments. korvanToTake and goToPageStart are qualified for the same reason.
    QCOMPARE(korvan::startForwards(namesFile, options), forwards);
}

void TestSteeringRules::korvanToTake_data()
{
    QTest::addColumn<FileIdentity>("file");
    QTest::addColumn<std::vector<RunningKorvan>>("running");
    QTest::addColumn<int>("taker"); // -1: none

    // Near misses: each differs from kFile by 1 in one half, so a match on the inode or the device
    // alone would show.
    const FileIdentity otherInode{kFile.device, kFile.inode + 1};
    const FileIdentity otherDevice{kFile.device + 1, kFile.inode};
    QTest::newRow("none running") << kFile << std::vector<RunningKorvan>{} << -1;
    QTest::newRow("the one holding it") << kFile << std::vector<RunningKorvan>{holding(kFile, 5)} << 0;
    QTest::newRow("the same inode on another device is another file")
        << kFile << std::vector<RunningKorvan>{holding(otherDevice, 9)} << -1;
    QTest::newRow("another inode on the device")
        << kFile << std::vector<RunningKorvan>{holding(otherInode, 9)} << -1;
    QTest::newRow("among others, the one holding it")
        << kFile << std::vector<RunningKorvan>{holding(otherInode, 9), holding(kFile, 2), holding(otherDevice, 8)}
        << 1;
    QTest::newRow("of several holding it, the one used last")
        << kFile << std::vector<RunningKorvan>{holding(kFile, 3), holding(kFile, 7), holding(kFile, 5)} << 1;
    QTest::newRow("used last but holding another file is passed over")
        << kFile << std::vector<RunningKorvan>{holding(kFile, 3), holding(otherInode, 70)} << 0;
    // A later holder has to be strictly newer to displace an earlier one; a scan comparing with >=
    // would give 1.
    QTest::newRow("used at the same moment: the first")
        << kFile << std::vector<RunningKorvan>{holding(kFile, 7), holding(kFile, 7)} << 0;
    // A start handed over asks to edit the file: it is not handed to one that would write nothing.
    QTest::newRow("the one holding it read-only is passed over")
        << kFile << std::vector<RunningKorvan>{holdingReadOnly(kFile, 5)} << -1;
    QTest::newRow("read-only and used last: the one that can write takes it")
        << kFile << std::vector<RunningKorvan>{holding(kFile, 3), holdingReadOnly(kFile, 9)} << 0;
    // The expected 2 is an index into the whole list, the passed-over read-only entry included;
    // counted among the writable ones alone it would be 1.
    QTest::newRow("of several that can write, the one used last")
        << kFile << std::vector<RunningKorvan>{holdingReadOnly(kFile, 9), holding(kFile, 3), holding(kFile, 5)} << 2;
    // A Korvan holding nothing answers 0 and 0; so does a file that was never found.
    QTest::newRow("no file holds nothing")
        << FileIdentity{} << std::vector<RunningKorvan>{holding(FileIdentity{}, 4)} << -1;
}

void TestSteeringRules::korvanToTake()
{
    QFETCH(FileIdentity, file);
    QFETCH(std::vector<RunningKorvan>, running);
    QFETCH(int, taker);
    const auto chosen = korvan::korvanToTake(file, running);
    // An empty result becomes -1, which no index can be, so one int column covers both outcomes.
    QCOMPARE(chosen ? static_cast<int>(*chosen) : -1, taker);
}

void TestSteeringRules::instanceBusNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isInstance");

    QTest::newRow("an instance") << QByteArray("io.github.korvan.Korvan.instance4242") << true;
    QTest::newRow("no process id") << QByteArray("io.github.korvan.Korvan.instance") << false;
    QTest::newRow("the application id alone") << QByteArray("io.github.korvan.Korvan") << false;
    // A number parser that stops at the first non-digit would read 42 and accept this name.
    QTest::newRow("letters after the prefix") << QByteArray("io.github.korvan.Korvan.instance42x") << false;
    QTest::newRow("another program's instance") << QByteArray("org.mpris.MediaPlayer2.vlc.instance42") << false;
    QTest::newRow("a unique name") << QByteArray(":1.42") << false;
}

void TestSteeringRules::instanceBusNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, isInstance);
    QCOMPARE(isInstanceBusName(name.toStdString()), isInstance);
}

void TestSteeringRules::goToPageStart_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("taken");

    QTest::newRow("0") << qint64(0) << true;
    QTest::newRow("inside a row") << qint64(0x1237) << true;
    QTest::newRow("a page reaching the 32-bit edge") << qint64(0x7FFFFFC0) << true;
    QTest::newRow("the largest offset") << qint64(0x7FFFFFFF) << true;
    QTest::newRow("one past it") << qint64(0x80000000) << false;
    // Cut to 32 bits this is 0, a valid start, so the range has to be checked before any
    // narrowing. The smallest 64-bit value below has the same zero low half.
    QTest::newRow("past 32 bits") << qint64(0x100000000) << false;
    QTest::newRow("-1") << qint64(-1) << false;
    QTest::newRow("the smallest 64-bit value") << std::numeric_limits<qint64>::min() << false;
}

void TestSteeringRules::goToPageStart()
{
    QFETCH(qint64, offset);
    QFETCH(bool, taken);
    const auto start = korvan::goToPageStart(offset);
    QCOMPARE(start.has_value(), taken);
    if (taken)
        QCOMPARE(qint64(*start), offset);
}

// The window hands GoTo's start to the go-to box's own operation as the box's
// text: each start GoTo takes comes out of it unchanged, also those the box
// reads as negative 16-bit numbers.
void TestSteeringRules::goToPageStartIsTheGoToBoxsReading_data()
{
    QTest::addColumn<int>("offset");

    // Several values lie at the edges of 16 bits: read as signed 16-bit numbers, 8000 is -32768,
    // FFC0 is -64 and FFFF is -1. 10000 is the first that needs five digits.
    for (int offset : {0, 0x40, 0x7FFF, 0x8000, 0xFFC0, 0xFFFF, 0x10000, 0x12345, 0x7FFFFFC0, 0x7FFFFFFF})
        QTest::addRow("%X", offset) << offset;
}

void TestSteeringRules::goToPageStartIsTheGoToBoxsReading()
{
    QFETCH(int, offset);
    const auto start = korvan::goToPageStart(offset);
    QVERIFY(start);
    // The expected value is wrapped in an optional, so an answer the parser refuses fails the
    // comparison instead of being dereferenced.
    QCOMPARE(pageStartFromAnswer(offsetToHex(*start)), std::optional<std::int32_t>(offset));
}

// The go-to box's own refusal, naming the value as the caller gave it.
void TestSteeringRules::goToRefusalNamesRangeAndValue()
{
    QCOMPARE(goToRefusal(-5), offsetRefusal("-5"));
    // 2147483648 is 80000000 in hexadecimal, one past the top: the message keeps the value
    // decimal, while the range is hexadecimal.
    QCOMPARE(QString::fromStdString(goToRefusal(2147483648)),
             QStringLiteral("2147483648 is refused: an offset is from 0 to 7FFFFFFF (hexadecimal)."));
}

QTEST_APPLESS_MAIN(TestSteeringRules)
#include "tst_steeringrules.moc"
