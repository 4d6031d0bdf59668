// One table of scenarios run over both byte sources, the file in memory that
// the page's tests use and the held file on disk: the page must show and
// write the same over either, so what the page's tests find of the one holds
// for the other.
#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "bytefile/io2.h"
#include "mainwindow/page.h"
#include "support/memorybytes.h"

using namespace korvan;
using testkit::MemoryBytes;

using Bytes = std::vector<std::uint8_t>;
using Probes = std::vector<std::pair<std::int32_t, std::uint8_t>>;

namespace {

// The page under test shows 64 cells in 4 rows, so 16 to a row. The scenario table rests on this:
// cells 48 to 63 are the last row, a row on moves the top by 16 and a whole page by 64.
constexpr std::int16_t kCells = 64;
constexpr std::int16_t kRows = 4;

// Byte n is 0x40 + n.
Bytes twentyBytes()
{
    Bytes bytes(20);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<std::uint8_t>(0x40 + n);
    return bytes;
}

// `base` made `size` long (new bytes 0) with the given bytes put in.
Bytes changed(Bytes base, std::size_t size, const Probes &bytes)
{
    // Resizing comes first so that an offset past the old end has a place: size 31 takes offset 30
    // and leaves zeros at 20 to 29. A smaller size cuts the base, as the truncation scenarios use
    // it. Offsets are not checked here and must be below `size`.
    base.resize(size, 0);
    for (const auto &[offset, value] : bytes)
        base[static_cast<std::size_t>(offset)] = value;
    return base;
}

// What a scenario needs of its file besides the page's own access.
class Source {
public:
    // The test owns its source through a pointer to this base, so the destructor must be virtual
    // for the derived members to be cleaned up.
    virtual ~Source() = default;
    virtual ByteSource &bytes() = 0;
    virtual void otherProgramWrites(std::int32_t offset, std::uint8_t value) = 0;
    virtual void otherProgramTruncates(std::int64_t size) = 0;
    // A new file under the same name, as a save by rename leaves it.
    virtual void otherProgramReplaces(const Bytes &replacement) = 0;
    virtual std::int64_t sizeOnDisk() = 0;
    virtual std::uint8_t byteOnDisk(std::int32_t offset) = 0;
    virtual Bytes contents() = 0;
};

class InMemory : public Source {
public:
    InMemory(const Bytes &initial, bool readOnly) : file(initial) { file.refuseWrites(readOnly); }
    ByteSource &bytes() override { return file; }
    void otherProgramWrites(std::int32_t offset, std::uint8_t value) override
    {
        file.otherProgramWrites(offset, value);
    }
    void otherProgramTruncates(std::int64_t size) override { file.otherProgramTruncates(size); }
    void otherProgramReplaces(const Bytes &replacement) override { file.replaceWith(replacement); }
    // Here the size comes from the same object the page works on, while OnDisk asks the file
    // system apart from the held file.
    std::int64_t sizeOnDisk() override { return file.get_IO_file_size(); }
    std::uint8_t byteOnDisk(std::int32_t offset) override { return file.READ_IO_BYTE(offset); }
    Bytes contents() override { return file.contents(); }

private:
    MemoryBytes file;
};

// Another program's doings go through handles of their own.
class OnDisk : public Source {
public:
    // The file has to be written before it is opened. The check of the hold then stops a scenario
    // from running with another access than it names, which would make its expected cells and
    // bytes meaningless.
    OnDisk(const Bytes &initial, bool readOnly)
        : path(folder.filePath(QStringLiteral("page.bin"))),
          file(readOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite)
    {
        writeWhole(path, initial);
        file.open_IO_FILE(path);
        if (file.hold() != (readOnly ? io2::Hold::ReadOnly : io2::Hold::ReadWrite))
            throw std::runtime_error("the fixture file is not held as asked");
    }
    ByteSource &bytes() override { return file; }
    void otherProgramWrites(std::int32_t offset, std::uint8_t value) override
    {
        // ReadWrite opens the file without emptying it, where WriteOnly alone would truncate it
        // and lose the other bytes. The handle closes at the end of the function, which flushes
        // the byte before the page next re-reads.
        QFile other(path);
        const char byte = static_cast<char>(value);
        if (!other.open(QIODevice::ReadWrite) || !other.seek(offset) || other.write(&byte, 1) != 1)
            throw std::runtime_error("another program's write failed");
    }
    void otherProgramTruncates(std::int64_t size) override
    {
        if (!QFile::resize(path, size))
            throw std::runtime_error("another program's truncation failed");
    }
    void otherProgramReplaces(const Bytes &replacement) override
    {
        // QSaveFile writes to a temporary file and renames it over the path in commit(). A handle
        // opened earlier does not follow the name to the new file, so this differs from a write in
        // place.
        QSaveFile saved(path);
        if (!saved.open(QIODevice::WriteOnly)
            || saved.write(reinterpret_cast<const char *>(replacement.data()), qint64(replacement.size()))
                   != qint64(replacement.size())
            || !saved.commit())
            throw std::runtime_error("another program's save failed");
    }
    std::int64_t sizeOnDisk() override { return QFileInfo(path).size(); }
    std::uint8_t byteOnDisk(std::int32_t offset) override
    {
        QFile reader(path);
        char byte = 0;
        if (!reader.open(QIODevice::ReadOnly) || !reader.seek(offset) || reader.read(&byte, 1) != 1)
            throw std::runtime_error("the byte on disk cannot be read");
        return static_cast<std::uint8_t>(byte);
    }
    Bytes contents() override
    {
        QFile reader(path);
        if (!reader.open(QIODevice::ReadOnly))
            throw std::runtime_error("the file on disk cannot be read");
        const QByteArray all = reader.readAll();
        return Bytes(all.begin(), all.end());
    }

private:
    static void writeWhole(const QString &path, const Bytes &bytes)
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
            throw std::runtime_error("the fixture file cannot be written");
    }

    // The order of these three matters. `path` is built from `folder`, and destruction runs
    // backwards, so `file` goes before the folder removes its directory.
    QTemporaryDir folder;
    QString path;
    io2 file;
};

// The page driven as the window drives it: a key's text, then the key, then
// the focus where the page sends it.
class Driver {
public:
    // Keeps a reference to the source, and the page works on its bytes, so the source must outlive
    // the driver.
    explicit Driver(Source &source) : source(source), page(source.bytes(), kCells, kRows)
    {
        page.openFile(0);
        focus(0);
    }

    void focus(std::int16_t index) { page.txtByte_GotFocus(index); }

    // `textAfter` is the cell's whole text with the new character already in it, so typing 7 and
    // then e passes "7" and then "7e".
    void type(std::int16_t index, char character, const std::string &textAfter)
    {
        startKey();
        page.txtByte_Edited(index, textAfter);
        // Key codes of letters and digits are their upper-case ASCII values: 'e' gives 69, with
        // the typed 'e' still passed as the character. The cast to unsigned char is needed because
        // toupper is undefined for negative values.
        const auto code = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(character)));
        follow(page.txtByte_KeyDown(index, CellKey{code, 0, static_cast<char32_t>(character)}, textAfter));
        page.txtByte_KeyUp(index);
    }

    // For keys that type nothing: there is no edit step, the character is 0 and the cell's present
    // text is passed on unchanged.
    void press(std::int16_t index, std::int16_t keyCode)
    {
        startKey();
        follow(page.txtByte_KeyDown(index, CellKey{keyCode, 0, 0}, page.cell(index).text));
        page.txtByte_KeyUp(index);
    }

    void goTo(const std::string &answer)
    {
        page.goToAnswer(answer);
        focus(1);
        focus(0);
    }

    // Runs the re-read timer's handler directly, so a scenario decides exactly when the page looks
    // at the file again.
    bool reRead() { return page.timerReReadFile_Timer().bCaption; }

    Source &source;
    Page page;

private:
    void startKey()
    {
        if (!page.startKey())
            throw std::logic_error("an earlier key is still being handled");
    }

    // The key is ended before the focus moves, and each startKey() is paired with this one
    // endKey().
    void follow(const PageChanges &changes)
    {
        page.endKey();
        if (changes.focusTarget)
            focus(*changes.focusTarget);
    }
};

struct CellProbe {
    std::int16_t index;
    std::string text;
    CellColour colour;
};
using CellProbes = std::vector<CellProbe>;
using Steps = void (*)(Driver &);

struct Scenario {
    const char *name;
    Bytes initial;
    bool readOnly;
    Steps steps;
    std::int32_t topAfter;
    CellProbes cells;
    std::int64_t sizeAfter;
    Probes bytesAfter;      // bytes read back from the file
    Bytes contentsAfter;    // the whole file, when it is small
};

// Offset 6 gets the value it already had and must stay black, while offset 9 really changes and
// must turn red. The typed byte stays blue through the re-read.
void typeWhileAnotherProgramWrites(Driver &d)
{
    d.focus(5);
    d.type(5, '7', "7");
    d.type(5, 'e', "7e");
    d.source.otherProgramWrites(9, 0x00);
    d.source.otherProgramWrites(6, 0x46); // the byte it held
    d.reRead();
}

// The file ends at offset 19, so the byte at 30 makes it 31 long. Cells 20 and 29 are still
// expected grey, although their zeros now lie in the file.
void writePastTheEnd(Driver &d)
{
    d.focus(30);
    d.type(30, '1', "1");
    d.type(30, '2', "12");
}

// Down moves the top from 0 to 16, so cell 63 stands for offset 79. Completing that byte moves on
// past the last cell by a page, which gives the expected top of 16 + 64 = 80.
void rowOnThenTypeInTheLastCell(Driver &d)
{
    d.focus(50);
    d.press(50, 40); // Down in the last row: the page moves on
    d.focus(63);
    d.type(63, 'A', "A");
    d.type(63, 'b', "Ab");
}

void anotherProgramShrinksTheFile(Driver &d)
{
    d.source.otherProgramTruncates(8);
    d.reRead();
}

// Unlike the plain shrink, where the lost bytes show red, moving away and back is expected to
// leave cells 8 and 19 grey.
void shrinkThenRowOnAndBack(Driver &d)
{
    d.source.otherProgramTruncates(8);
    d.reRead();
    d.page.cmdNext_Click();
    d.page.cmdPrev_Click();
}

void typeIntoAFileHeldReadOnly(Driver &d)
{
    d.focus(5);
    d.type(5, '7', "7");
    d.type(5, '7', "77");
}

// 7FFFFFF0 is 2147483632, so cell 14 is offset 2147483646 and writing it makes the size
// 2147483647, the largest a signed 32-bit number holds. Cell 15 would need one more, so its digit
// must leave it at "00" in grey.
void typeAtTheTopOfThe32BitRange(Driver &d)
{
    d.goTo("7FFFFFF0");
    d.focus(14);
    d.type(14, '5', "5");
    d.type(14, 'A', "5A");
    d.type(15, '6', "6");
}

void anotherProgramReplacesTheFile(Driver &d)
{
    Bytes replacement = twentyBytes();
    replacement[2] = 0x99;
    d.source.otherProgramReplaces(replacement);
    // Without this check, the byte typed next could go to the old file and the failure would show
    // up far from its cause.
    if (!d.reRead())
        throw std::logic_error("the replaced file was not taken");
    d.focus(4);
    d.type(4, '3', "3");
    d.type(4, '1', "31");
}

const Scenario &scenario(int row)
{
    const auto black = CellColour::Black;
    const auto grey = CellColour::Grey;
    const auto red = CellColour::Red;
    const auto blue = CellColour::Blue;
    // Built once, on the first call, so the references handed out stay valid for the whole run.
    static const std::vector<Scenario> scenarios = {
        {"a typed byte, then another program writes two bytes", twentyBytes(), false,
         typeWhileAnotherProgramWrites, 0,
         {{5, "7E", blue}, {6, "46", black}, {9, "00", red}, {10, "4A", black}}, 20, {{5, 0x7E}, {9, 0x00}},
         changed(twentyBytes(), 20, {{5, 0x7E}, {9, 0x00}})},
        {"a write past the end grows the file with zeros", twentyBytes(), false, writePastTheEnd, 0,
         {{30, "12", blue}, {19, "53", black}, {20, "00", grey}, {29, "00", grey}}, 31, {{30, 0x12}},
         changed(twentyBytes(), 31, {{30, 0x12}})},
        {"a row on, then a byte typed into the last cell", twentyBytes(), false, rowOnThenTypeInTheLastCell, 80,
         {{0, "00", grey}, {63, "00", grey}}, 80, {{79, 0xAB}}, changed(twentyBytes(), 80, {{79, 0xAB}})},
        {"another program shrinks the file", twentyBytes(), false, anotherProgramShrinksTheFile, 0,
         {{7, "47", black}, {8, "00", red}, {19, "00", red}, {20, "00", grey}}, 8, {},
         changed(twentyBytes(), 8, {})},
        {"a shrunk file after a row on and back", twentyBytes(), false, shrinkThenRowOnAndBack, 0,
         {{7, "47", black}, {8, "00", grey}, {19, "00", grey}}, 8, {}, changed(twentyBytes(), 8, {})},
        {"a file held read-only shows its own byte", twentyBytes(), true, typeIntoAFileHeldReadOnly, 0,
         {{5, "45", black}, {6, "46", black}}, 20, {}, twentyBytes()},
        {"the last offset a file holds, and the one after it", twentyBytes(), false, typeAtTheTopOfThe32BitRange,
         2147483632, {{14, "5A", blue}, {15, "00", grey}, {13, "00", grey}}, 2147483647, {{2147483646, 0x5A}}, {}},
        {"a file replaced under its name", twentyBytes(), false, anotherProgramReplacesTheFile, 0,
         {{2, "99", red}, {4, "31", blue}, {3, "43", black}}, 20, {{2, 0x99}, {4, 0x31}},
         changed(twentyBytes(), 20, {{2, 0x99}, {4, 0x31}})},
    };
    return scenarios.at(static_cast<std::size_t>(row));
}

// Must equal the number of entries in the table. Too low a count leaves the last scenarios unrun
// without any failure; too high a one makes at() throw.
constexpr int kScenarioCount = 8;

std::unique_ptr<Source> sourceOf(const QString &kind, const Scenario &s)
{
    if (kind == QLatin1String("memory"))
        return std::make_unique<InMemory>(s.initial, s.readOnly);
    return std::make_unique<OnDisk>(s.initial, s.readOnly);
}

}

class TestPageSources : public QObject
{
    Q_OBJECT

private slots:
    void sameOverBothSources_data();
    void sameOverBothSources();
};

void TestPageSources::sameOverBothSources_data()
{
    // The row carries only the scenario's index, since a column of type Scenario would first have
    // to be declared to Qt's meta-type system.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("source");
    for (int row = 0; row < kScenarioCount; ++row) {
        for (const char *source : {"memory", "disk"})
            QTest::addRow("%s, %s", scenario(row).name, source) << row << QString::fromLatin1(source);
    }
}

void TestPageSources::sameOverBothSources()
{
    QFETCH(int, row);
    QFETCH(QString, source);
    const Scenario &s = scenario(row);

    const std::unique_ptr<Source> file = sourceOf(source, s);
    // Declared after `file`, so it is destroyed first and its reference never dangles.
    Driver driver(*file);
    s.steps(driver);

    QCOMPARE(driver.page.topOffset(), s.topAfter);
    for (const CellProbe &probe : s.cells) {
        const CellView &shown = driver.page.cell(probe.index);
        QVERIFY2(shown.text == probe.text,
                 qPrintable(QStringLiteral("cell %1 shows %2").arg(probe.index).arg(QString::fromStdString(shown.text))));
        QVERIFY2(shown.colour == probe.colour,
                 qPrintable(QStringLiteral("cell %1 has colour %2").arg(probe.index).arg(int(shown.colour))));
    }
    QCOMPARE(file->sizeOnDisk(), s.sizeAfter);
    // Asks the page's own access as well, so that a size it remembers must agree with the one on
    // disk.
    QCOMPARE(file->bytes().get_IO_file_size(), s.sizeAfter);
    for (const auto &[offset, value] : s.bytesAfter)
        QCOMPARE(file->byteOnDisk(offset), value);
    // An empty vector means "do not compare", which spares reading 2 GB in the top-of-range
    // scenario. A scenario that should end with an empty file is checked by its size alone.
    if (!s.contentsAfter.empty())
        QVERIFY(file->contents() == s.contentsAfter);
}

// No application object is made. The scenarios call the page's handlers directly, the timer's
// included, and need no event loop.
QTEST_APPLESS_MAIN(TestPageSources)
#include "tst_page_sources.moc"
