// Where Enter, F3 and Shift+F3 start the scan, and what the status line says of it.
#include <QTest>

#include "filescan/searchrules.h"

using namespace korvan::filescan;

// Checks the plain functions behind the file search: how a key press and the selected offset
// become a scan request, and how a scan's result becomes text. Qt Test pairs each test with its
// _data function by name and runs it once per row, fetching the columns by name. The enums are
// declared as metatypes because rows are kept type-erased, so they must come before the first
// column that uses them.
Q_DECLARE_METATYPE(SearchStep)
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(Outcome)

class tst_searchrules : public QObject
{
    Q_OBJECT

private slots:
    void whereEachStepStarts_data();
    void whereEachStepStarts();
    void whatTheStatusLineSays_data();
    void whatTheStatusLineSays();
};

void tst_searchrules::whereEachStepStarts_data()
{
    QTest::addColumn<SearchStep>("step");
    QTest::addColumn<qint32>("selected");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<Direction>("direction");

    // A value's type must be exactly its column's: plain 0x40 is an int for the qint32 column, and
    // the LL suffix makes the qint64.
    QTest::newRow("Enter: from the selected offset on") << SearchStep::First << 0x40 << 0x40LL << Direction::Forward;
    QTest::newRow("F3: after it") << SearchStep::Next << 0x40 << 0x41LL << Direction::Forward;
    QTest::newRow("Shift+F3: before it") << SearchStep::Previous << 0x40 << 0x3FLL << Direction::Backward;
    // One before offset 0 is -1, so the start must be signed and may lie outside the file.
    QTest::newRow("Shift+F3 at 0: straight to the wrap") << SearchStep::Previous << 0 << -1LL << Direction::Backward;
    // 0x7FFFFFFF + 1 does not fit in a qint32; the offset has to be widened to 64 bits before the
    // step is added.
    QTest::newRow("F3 at the last offset: no overflow") << SearchStep::Next << 0x7FFFFFFF << 0x80000000LL
                                                        << Direction::Forward;
}

void tst_searchrules::whereEachStepStarts()
{
    QFETCH(SearchStep, step);
    QFETCH(qint32, selected);
    QFETCH(qint64, from);
    QFETCH(Direction, direction);

    // std::get throws if the parser returned a refusal instead, which fails the row.
    const Pattern pattern = std::get<Pattern>(parseHexBytes("DE AD"));
    const ScanRequest request = requestFor(step, selected, pattern);
    QCOMPARE(request.from, from);
    QCOMPARE(request.direction, direction);
    QVERIFY(request.pattern == pattern);
    QCOMPARE(request.chunkBytes, kChunkBytes);
}

void tst_searchrules::whatTheStatusLineSays_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<bool>("fileLonger");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("expected");

    // Offsets are upper-case hex without a prefix, padded to at least four digits: 0x10 below
    // reads 0010.
    QTest::newRow("found") << Outcome::Found << 0x1234LL << false << false << Direction::Forward << "Found at 1234";
    // A longer file changes nothing in the text once there is a hit.
    QTest::newRow("found high") << Outcome::Found << 0x7FFFFF00LL << false << true << Direction::Forward
                                << "Found at 7FFFFF00";
    QTest::newRow("found past the end") << Outcome::Found << 0x10LL << true << false << Direction::Forward
                                        << "Found at 0010, wrapped past the end";
    // Same result as the row above; only the direction picks start or end.
    QTest::newRow("found past the start") << Outcome::Found << 0x10LL << true << false << Direction::Backward
                                          << "Found at 0010, wrapped past the start";
    QTest::newRow("not found") << Outcome::NotFound << -1LL << false << false << Direction::Forward << "Not found";
    QTest::newRow("not found, longer file") << Outcome::NotFound << -1LL << false << true << Direction::Forward
                                            << "Not found up to 7FFFFFFF; the file goes on";
    QTest::newRow("stopped") << Outcome::Cancelled << -1LL << false << false << Direction::Forward << "Search stopped";
    QTest::newRow("unreadable") << Outcome::ReadFailed << -1LL << false << false << Direction::Forward
                                << "The file could not be read";
}

void tst_searchrules::whatTheStatusLineSays()
{
    QFETCH(Outcome, outcome);
    QFETCH(qint64, offset);
    QFETCH(bool, wrapped);
    QFETCH(bool, fileLonger);
    QFETCH(Direction, direction);
    QFETCH(QString, expected);

    // The two bools stand side by side, so swapping them would still compile.
    QCOMPARE(QString::fromStdString(resultText({outcome, offset, wrapped, fileLonger}, direction)), expected);
    // This check and the next use no column and simply repeat with every row.
    QCOMPARE(QString::fromStdString(progressText(42)), QStringLiteral("Searching... 42 % (Escape stops)"));
    QCOMPARE(QString::fromStdString(refusalText(std::get<Refusal>(parseHexBytes("D?")))),
             QStringLiteral("Cannot search: ?? stands for a whole byte"));
}

QTEST_APPLESS_MAIN(tst_searchrules)
#include "tst_searchrules.moc"
