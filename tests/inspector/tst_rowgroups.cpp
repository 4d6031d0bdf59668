// The inspector's groups of rows: which group each row is in, the stored
// choice of the groups shown, and where each shown row stands.
#include <QtTest>

#include "inspector/rowgroups.h"

using namespace korvan::inspector;

// QTest keeps column values in QVariant, so both enums must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(korvan::inspector::Row)
Q_DECLARE_METATYPE(korvan::inspector::Group)

class TestRowGroups : public QObject {
    Q_OBJECT
private slots:
    void groupOf_data();
    void groupOf();
    void storedChoice_data();
    void storedChoice();
    void placeOf_data();
    void placeOf();
    void firstRowReached_data();
    void firstRowReached();
};

// Takes samples from each group, mixing byte orders and number kinds, since neither may affect the
// group.
void TestRowGroups::groupOf_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<Group>("group");
    QTest::newRow("binary") << Row::Binary << Group::Byte;
    QTest::newRow("8-bit signed") << Row::Signed8 << Group::Byte;
    QTest::newRow("16-bit unsigned LE") << Row::Unsigned16LE << Group::Bits16;
    QTest::newRow("16-bit signed BE") << Row::Signed16BE << Group::Bits16;
    QTest::newRow("32-bit unsigned LE") << Row::Unsigned32LE << Group::Bits32;
    QTest::newRow("32-bit float BE") << Row::Float32BE << Group::Bits32;
    // Octal is one byte wide yet belongs with the hex rows: the group follows the notation here,
    // not the width.
    QTest::newRow("octal") << Row::Octal8 << Group::Hex;
    QTest::newRow("32-bit hex BE") << Row::Hex32BE << Group::Hex;
    QTest::newRow("64-bit unsigned LE") << Row::Unsigned64LE << Group::Bits64;
    QTest::newRow("64-bit float BE") << Row::Float64BE << Group::Bits64;
    QTest::newRow("UTF-8") << Row::Utf8 << Group::Utf8;
}

void TestRowGroups::groupOf()
{
    QFETCH(Row, row);
    QFETCH(Group, group);
    // The qualified name is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(korvan::inspector::groupOf(row), group);
}

void TestRowGroups::storedChoice_data()
{
    // Kept apart from the text because "nothing stored" and "an empty text stored" give different
    // results.
    QTest::addColumn<bool>("bStored");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // as stored again

    QTest::newRow("none stored: the 8, 16 and 32 bits") << false << "" << "8-bit,16-bit,32-bit";
    QTest::newRow("every group") << true << "8-bit,16-bit,32-bit,hex,64-bit,UTF-8" << "8-bit,16-bit,32-bit,hex,64-bit,UTF-8";
    // An empty text is a real choice of no groups and must not fall back to the default three.
    QTest::newRow("none shown") << true << "" << "";
    // Writing the choice back uses the groups' fixed order, so the order in the stored text is
    // lost.
    QTest::newRow("any order") << true << "UTF-8,64-bit" << "64-bit,UTF-8";
    // Both "128-bit" and the empty name between the two commas are skipped, without spoiling the
    // valid names around them.
    QTest::newRow("unknown names passed over") << true << "128-bit,hex,,32-bit" << "32-bit,hex";
    // The trailing blank makes the name unknown, so no group is left.
    QTest::newRow("names are matched whole") << true << "64-bit " << "";
}

void TestRowGroups::storedChoice()
{
    QFETCH(bool, bStored);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const std::string text = stored.toStdString();
    // A null pointer means nothing was stored. The result goes back through storedText, so one
    // comparison covers both reading and writing.
    QCOMPARE(QString::fromStdString(storedText(shownGroupsFrom(bStored ? &text : nullptr))), shown);
}

void TestRowGroups::placeOf_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Row>("row");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("count");

    // As the inspector has always listed them.
    QTest::newRow("first shown: binary") << "8-bit,16-bit,32-bit" << Row::Binary << 0 << 14;
    // The 8-bit and 16-bit groups hold four rows each, so the 32-bit rows start at place 8 and
    // this second one stands at 9.
    QTest::newRow("first shown: 32-bit unsigned BE") << "8-bit,16-bit,32-bit" << Row::Unsigned32BE << 9 << 14;
    QTest::newRow("first shown: 32-bit float BE") << "8-bit,16-bit,32-bit" << Row::Float32BE << 13 << 14;
    // A row of a hidden group has place -1, while the count still tells how many rows are shown.
    QTest::newRow("first shown: 64-bit hidden") << "8-bit,16-bit,32-bit" << Row::Signed64LE << -1 << 14;
    QTest::newRow("64-bit after the 32") << "8-bit,16-bit,32-bit,64-bit" << Row::Unsigned64LE << 14 << 20;
    // Places count shown rows only: with the other groups hidden, the last of the six 64-bit rows
    // stands at 5 instead of 19.
    QTest::newRow("64-bit alone") << "64-bit" << Row::Float64BE << 5 << 6;
    QTest::newRow("UTF-8 after the hex") << "hex,UTF-8" << Row::Utf8 << 6 << 7;
    // 14 rows of the first three groups, 6 of hex and 6 of 64-bit come before it, which gives
    // place 26 of 27.
    QTest::newRow("all: UTF-8 last") << "8-bit,16-bit,32-bit,hex,64-bit,UTF-8" << Row::Utf8 << 26 << 27;
    QTest::newRow("none: hidden") << "" << Row::Binary << -1 << 0;
}

void TestRowGroups::placeOf()
{
    QFETCH(QString, shown);
    QFETCH(Row, row);
    QFETCH(int, place);
    QFETCH(int, count);
    const std::string text = shown.toStdString();
    const ShownGroups groups = shownGroupsFrom(&text);
    QCOMPARE(korvan::inspector::placeOf(row, groups), place);
    QCOMPARE(shownRowCount(groups), static_cast<std::size_t>(count));
}

void TestRowGroups::firstRowReached_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("bReached");
    QTest::addColumn<Row>("row");

    // Binary and character come first in the list but are passed over, so the first row reached is
    // the third one.
    QTest::newRow("first shown: past binary and character") << "8-bit,16-bit,32-bit" << true << Row::Unsigned8;
    QTest::newRow("16-bit alone") << "16-bit" << true << Row::Unsigned16LE;
    QTest::newRow("64-bit alone") << "64-bit" << true << Row::Unsigned64LE;
    QTest::newRow("hex alone: octal") << "hex" << true << Row::Octal8;
    // This row is reached when it is alone, although it takes no entry.
    QTest::newRow("UTF-8 alone") << "UTF-8" << true << Row::Utf8;
    QTest::newRow("8-bit alone") << "8-bit" << true << Row::Unsigned8;
    // The row given here only fills the column; it is not compared when nothing is reached.
    QTest::newRow("none shown") << "" << false << Row::Binary;
}

void TestRowGroups::firstRowReached()
{
    QFETCH(QString, shown);
    QFETCH(bool, bReached);
    QFETCH(Row, row);
    const std::string text = shown.toStdString();
    const std::optional<Row> reached = korvan::inspector::firstRowReached(shownGroupsFrom(&text));
    // Checked before the value is read: a failed QCOMPARE leaves the function, so an empty
    // optional is never dereferenced below.
    QCOMPARE(reached.has_value(), bReached);
    if (bReached)
        QCOMPARE(*reached, row);
}

QTEST_APPLESS_MAIN(TestRowGroups)
#include "tst_rowgroups.moc"
