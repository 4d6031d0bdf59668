// The session model's own rules, as tables: after the actions, what the file
// holds, where the page starts and which offset is selected; which actions it
// takes; how it reads and writes a replay line.
#include <QTest>

#include "sessiongenerator.h"
#include "sessionmodel.h"

using sessions::Action;
using sessions::SessionModel;

namespace {

// 80 81 82 ... over 0x200 bytes, as the sessions' file.
std::vector<std::uint8_t> numbered()
{
    std::vector<std::uint8_t> bytes;
    // The values run from 80 to ff and then repeat, so offset 85 holds 85 and offset 100 holds 80
    // again. No byte is below 80, so small typed values and zeros stand out.
    for (int offset = 0; offset < 0x200; ++offset)
        bytes.push_back(static_cast<std::uint8_t>(0x80 + offset % 0x80));
    return bytes;
}

std::vector<Action> actionsOf(const QString &lines)
{
    // Actions are separated by semicolons and spaces around them don't matter. An empty string
    // gives an empty list, which the tables use for "nothing happened before".
    std::vector<Action> actions;
    for (const QString &line : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto action = sessions::fromLine(line.trimmed().toStdString());
        // A misspelt action in a table is a mistake in the test itself, so it aborts the whole run
        // instead of being skipped, which would quietly test something else.
        if (!action)
            qFatal("no action: %s", qPrintable(line));
        actions.push_back(*action);
    }
    return actions;
}

// "1a0=4b 3=00": the bytes written at those offsets.
std::vector<std::uint8_t> withWrites(const QString &writes)
{
    // Starts from the numbered file, so a row names just the bytes that differ, and an empty
    // string means the file is unchanged.
    std::vector<std::uint8_t> bytes = numbered();
    for (const QString &write : writes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Offset and bytes are both hexadecimal and several bytes run on from the offset:
        // "10=9977" puts 99 at 10 and 77 at 11.
        const qint64 offset = write.section(QLatin1Char('='), 0, 0).toLongLong(nullptr, 16);
        const QByteArray values = QByteArray::fromHex(write.section(QLatin1Char('='), 1).toLatin1());
        for (int n = 0; n < values.size(); ++n) {
            const auto at = static_cast<std::size_t>(offset + n);
            // A write past the end lengthens the file and fills the gap with zeros. That is how
            // "23f=00" describes a file made 240 long: its last byte is named and the ones before
            // it follow.
            if (at >= bytes.size())
                bytes.resize(at + 1, 0);
            bytes[at] = static_cast<std::uint8_t>(values[n]);
        }
    }
    return bytes;
}

QString hexOf(const std::vector<std::uint8_t> &bytes)
{
    // The files are compared as spaced hex text, so a failing test prints readable bytes.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex(' '));
}

}

// The tables are written as replay lines, so they also exercise sessions::fromLine(). No window is
// opened; SessionModel alone is asked.
class tst_sessionmodel : public QObject
{
    Q_OBJECT

private slots:
    void afterActions_data();
    void afterActions();
    void applicable_data();
    void applicable();
    void entryBytes_data();
    void entryBytes();
    void replayLines_data();
    void replayLines();
    void noSecondStartSoonAfterRename();
};

void tst_sessionmodel::afterActions_data()
{
    // Cells in "click" are decimal, offsets in "goto", "write" and "resize" hexadecimal: click 16
    // selects offset 10. The selected offset counts from the start of the file, not of the page.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("writes");
    QTest::addColumn<qint64>("pageStart");
    QTest::addColumn<qint64>("selected");

    // Digits and the keys of a cell.
    QTest::newRow("a digit is written at once") << "digit 4" << "0=04" << 0LL << 0LL;
    // The first digit is stored as 04, the second pushes it up to make 4a, and the completed byte
    // passes the selection to the next cell.
    QTest::newRow("two digits make a byte and move on") << "digit 4; digit a" << "0=4a" << 0LL << 1LL;
    QTest::newRow("capitals are digits") << "digit A; digit B" << "0=ab" << 0LL << 1LL;
    QTest::newRow("a half-typed byte waits for its digit") << "digit 2; pause 2600; digit 3" << "0=23" << 0LL << 1LL;
    QTest::newRow("a letter past F is refused") << "char g; digit 1; digit 2" << "0=12" << 0LL << 1LL;
    QTest::newRow("a letter outside ASCII between digits") << "digit 1; char \xc3\xa9; digit 2" << "0=12" << 0LL << 1LL;
    QTest::newRow("lone modifiers never move") << "digit 4; modifier shift; modifier ctrl; modifier alt; digit a"
                                               << "0=4a" << 0LL << 1LL;
    // Space ends the byte with its one digit, 04, and moves on, so 2 and a go to offset 1.
    QTest::newRow("Space completes a half-typed byte") << "digit 4; key space; digit 2; digit a" << "0=04 1=2a" << 0LL << 2LL;
    // On bytes that are not half-typed, all four keys just move on: four keys, offset 4.
    QTest::newRow("Space and Enter on bytes not typed") << "key space; key Return; key Escape; key F2" << "" << 0LL << 4LL;
    // Unlike Space, Enter does not end a half-typed byte: 6 still joins the 5.
    QTest::newRow("Enter on a half-typed byte stays") << "digit 5; key Return; digit 6" << "0=56" << 0LL << 1LL;
    QTest::newRow("Backspace on a selected byte writes 00") << "key BackSpace" << "0=00" << 0LL << 0LL;
    QTest::newRow("Backspace then a byte") << "key BackSpace; digit 7; digit e" << "0=7e" << 0LL << 1LL;
    QTest::newRow("Backspace takes back a digit") << "digit 7; key BackSpace; digit 3; digit 1" << "0=31" << 0LL << 1LL;
    QTest::newRow("Delete writes nothing until a digit") << "key Delete; key Left; click 0; digit 4; digit 2" << "0=42" << 0LL << 1LL;
    QTest::newRow("Tab goes to the next cell") << "key Tab; digit 9; digit 9" << "1=99" << 0LL << 2LL;
    // The byte stays half-typed while another cell is selected. Coming back, Enter stays in the
    // cell instead of moving on.
    QTest::newRow("a byte left half-typed stays half-typed") << "digit 4; key Right; key Left; key Return" << "0=04" << 0LL << 0LL;
    // Moves.
    QTest::newRow("Left in cell 0 of the first page") << "key Left" << "" << 0LL << 0LL;
    QTest::newRow("Left in cell 0 of the first page keeps the byte selected") << "key Left; digit e; digit 5"
                                                                              << "0=e5" << 0LL << 1LL;
    QTest::newRow("Left in cell 0 of the first page keeps a half-typed byte") << "digit c; key Left; digit f"
                                                                              << "0=cf" << 0LL << 1LL;
    // The page moves by one row of 16 and the selection goes to the first cell of the last row: 10
    // + 30 = 40.
    QTest::newRow("Right in the last cell moves a row") << "click 63; key Right" << "" << 0x10LL << 0x40LL;
    QTest::newRow("Left in cell 0 moves a row back") << "bus-goto 0x40; key Left" << "" << 0x30LL << 0x3fLL;
    QTest::newRow("Down in the last row moves a row") << "click 50; key Down" << "" << 0x10LL << 0x42LL;
    // There is no earlier page to go to, yet the key ends the half-typed byte, so 5 starts afresh
    // as 05 rather than making 45.
    QTest::newRow("Page Up on the first row of the first page") << "digit 4; key Prior; digit 5" << "0=05" << 0LL << 0LL;
    QTest::newRow("Up on the first row of the first page ends a half-typed byte") << "digit 4; key Up; key Return"
                                                                                   << "0=04" << 0LL << 1LL;
    // Typing past the last cell turns a whole page of 64 bytes, whereas the Right key there moves
    // one row.
    QTest::newRow("the 64th byte moves a whole page") << "click 63; digit 1; digit 2" << "3f=12" << 0x40LL << 0x40LL;
    // The wheel moves the page under a fixed cell: cell 0 now means offset 10, and the 5 starts a
    // new byte there instead of completing the 4.
    QTest::newRow("a wheel step leaves the cell ready") << "digit 4; wheel down; digit 5" << "0=04 10=05" << 0x10LL << 0x10LL;
    QTest::newRow("a wheel step up on the first page") << "wheel up; digit 5" << "0=05" << 0LL << 0LL;
    QTest::newRow("a notch up on the first page keeps a half-typed byte") << "digit b; wheel up; digit 8" << "0=b8" << 0LL << 1LL;
    QTest::newRow("a notch over the page leaves the cell ready") << "digit 4; wheel down page; digit 5"
                                                                 << "0=04 10=05" << 0x10LL << 0x10LL;
    QTest::newRow("a notch up over the first page keeps a half-typed byte") << "digit b; wheel up page; digit 8"
                                                                            << "0=b8" << 0LL << 1LL;
    // Four notches of one row each would lead from 100 to c0. The expected d0 means that one of
    // them moves nothing, because the notches over the page did not change the bar's value.
    QTest::newRow("notches over the page leave the bar's value")
        << "bus-goto 0x100; wheel up page; wheel up page; wheel up; wheel up; digit 1" << "d0=01" << 0xd0LL << 0xd0LL;
    // Three steps up are made from 100, but the page stops at e0, so one moves nothing. The digit
    // is not written because the keys are on the bar.
    QTest::newRow("a step up onto the bar's top end moves nothing") << "bus-goto 0x100; wheel up; bar up; key Prior; digit 1"
                                                                    << "" << 0xe0LL << 0xe0LL;
    // After the click the 5 replaces the typed 4; without it the digits would make 45.
    QTest::newRow("a click selects the cell's text again") << "digit 4; click 0; digit 5; digit 6" << "0=56" << 0LL << 1LL;
    QTest::newRow("typing past the end makes the file longer") << "bus-goto 0x200; digit 1; digit 2" << "200=12" << 0x200LL << 0x201LL;
    // The go-to box and the bus.
    QTest::newRow("keys right after the box's Enter") << "goto 1a0 then 4b" << "1a0=4b" << 0x1a0LL << 0x1a1LL;
    // Read as a signed 16-bit number, 8000 would be negative; it has to stay offset 8000.
    QTest::newRow("four digits keep their meaning") << "goto 8000" << "" << 0x8000LL << 0x8000LL;
    // A refused answer does not leave the page where it was: it returns to 0. The first goto is
    // there so that this can be told from not moving. The next two rows work the same way.
    QTest::newRow("an answer above 7FFFFFFF is refused") << "goto 100; goto 80000000" << "" << 0LL << 0LL;
    QTest::newRow("FFFF0000 goes nowhere") << "goto 40; goto FFFF0000" << "" << 0LL << 0LL;
    QTest::newRow("the box cancelled") << "goto 100; goto-cancel 40" << "" << 0LL << 0LL;
    // The first number is the answer in the box, the second the offset from the bus that arrives
    // while the box is open.
    QTest::newRow("the user's answer wins over the bus") << "goto-busy 100 40 answer" << "" << 0x100LL << 0x100LL;
    QTest::newRow("the bus's go to after a cancel") << "goto-busy 100 40 cancel" << "" << 0x40LL << 0x40LL;
    QTest::newRow("a bus go to") << "click 5; bus-goto 0x40" << "" << 0x40LL << 0x40LL;
    // Unlike a refused answer in the box, a refused offset from the bus changes nothing: cell 5
    // stays selected.
    QTest::newRow("a bus go to refused") << "click 5; bus-goto -1; bus-goto 0x100000000" << "" << 0LL << 5LL;
    // Even a go to that lands on the same page ends the half-typed byte, so the result is 05 and
    // not 45.
    QTest::newRow("a bus go to drops a half-typed byte") << "digit 4; bus-goto 0; digit 5" << "0=05" << 0LL << 0LL;
    // The inspector.
    QTest::newRow("three Tabs from row 9 reach the float row") << "inspector; row 9; key Tab; key Tab; key Tab; entry 300; key Return"
                                                               << "0=00009643" << 0LL << 0LL;
    // Tab leads from row 1 to row 2, the unsigned 8-bit one, so the entry 5 writes a single byte.
    QTest::newRow("Tab into a row, a pause, an entry") << "inspector; row 1; key Tab; pause 1200; entry 5; key Return"
                                                       << "0=05" << 0LL << 0LL;
    // The other program changed the bytes under the row. Enter without an edit must leave aabbccdd
    // alone; writing back what the row held before would restore 81 82 83 84.
    QTest::newRow("Enter on a row not edited") << "digit 1; digit 1; write 1 aabbccdd; inspector; row 10; key Return"
                                               << "0=11 1=aabbccdd" << 0LL << 1LL;
    QTest::newRow("a refused entry writes nothing") << "inspector; row 2; entry 300; key Return" << "" << 0LL << 0LL;
    QTest::newRow("16-bit big-endian") << "inspector; row 5; entry 0x1234; key Return" << "0=1234" << 0LL << 0LL;
    // -2 is fffffffe, stored with its lowest byte first from offset 3 on. An entry does not move
    // the selection.
    QTest::newRow("32-bit signed little-endian") << "click 3; inspector; row 10; entry -2; key Return" << "3=feffffff"
                                                 << 0LL << 3LL;
    QTest::newRow("Escape leaves the row") << "inspector; row 4; entry 1000; key Escape; key Return" << "" << 0LL << 0LL;
    QTest::newRow("a wheel step drops the entry") << "inspector; row 4; entry 1000; wheel down; key Return" << ""
                                                  << 0x10LL << 0x10LL;
    // The entry 7 was never confirmed, so the click discards it and just the 33 typed on the page
    // is written.
    QTest::newRow("back on the page from the inspector") << "inspector; row 2; entry 7; click 9; digit 3; digit 3"
                                                         << "9=33" << 0LL << 0xaLL;
    // The other program, and the program stopped.
    QTest::newRow("writes and stores of another program") << "write 10 99; map 11 77" << "10=9977" << 0LL << 0LL;
    QTest::newRow("a save by rename, then a byte") << "rename 10 99; click 16; digit 4; digit 2" << "10=42" << 0LL << 0x11LL;
    // Offset 200 is now inside the file, so typing replaces a zero there. 23f=00 gives the
    // expected file its length of 240.
    QTest::newRow("a file made longer, then typed into") << "resize 240; bus-goto 0x200; digit 1; digit 2"
                                                         << "200=12 23f=00" << 0x200LL << 0x201LL;
    QTest::newRow("About and back keep a half-typed byte") << "digit 4; about; digit 2" << "0=42" << 0LL << 1LL;
    QTest::newRow("F1 moves on from a byte not typed") << "about; about" << "" << 0LL << 2LL;
    QTest::newRow("Activate from the inspector") << "inspector; row 4; activate; digit 4; digit 2" << "0=42" << 0LL << 1LL;
    // Caps Lock, the clipboard, Home and End.
    QTest::newRow("Caps Lock alone neither writes nor moves") << "digit 4; capslock; digit a; capslock; digit b; digit c"
                                                             << "0=4a 1=bc" << 0LL << 2LL;
    QTest::newRow("ß and é are refused") << "char \xc3\x9f; digit 1; char \xc3\xa9; digit 2" << "0=12" << 0LL << 1LL;
    // With Caps Lock on, the same character acts like Enter: it moves on from a byte not typed,
    // and in the next row it stays in a half-typed one.
    QTest::newRow("ß with Caps Lock on moves on as Enter does") << "capslock; char \xc3\x9f; digit 1; digit 2" << "1=12"
                                                                << 0LL << 2LL;
    QTest::newRow("ß with Caps Lock on keeps a half-typed byte") << "digit 4; capslock; char \xc3\x9f; digit 1"
                                                                 << "0=41" << 0LL << 1LL;
    QTest::newRow("a paste of two digits writes nothing") << "clip 4b; paste" << "" << 0LL << 0LL;
    // The pasted text waits in the cell until an edit key comes. The digit 1 has no room there; it
    // causes 4b to be written and is itself dropped.
    QTest::newRow("a paste of two digits is written by the next digit") << "clip 4b; paste; digit 1" << "0=4b" << 0LL << 1LL;
    // Enter writes the 7 as 07 and stays, as the byte is half-typed. The 3 then completes it to
    // 73.
    QTest::newRow("a paste of one digit is written by Enter") << "clip 7; paste; key Return; digit 3" << "0=73" << 0LL << 1LL;
    QTest::newRow("a paste, then Backspace writes what stays") << "clip 4b; paste; key BackSpace" << "0=04" << 0LL << 0LL;
    // The re-read puts the file's byte back into the cell, so Enter finds a byte not typed and
    // moves on without writing.
    QTest::newRow("a paste put back by the re-read") << "clip 4b; paste; pause 3500; key Return" << "" << 0LL << 1LL;
    QTest::newRow("a paste of one digit after one typed") << "digit 7; clip e; paste; digit 1" << "0=7e" << 0LL << 1LL;
    QTest::newRow("a paste outside the Basic Multilingual Plane is refused")
        << "clip \xf0\x9f\x98\x80; paste; digit 1; digit 2" << "0=12" << 0LL << 1LL;
    // The 4 on its own would be a valid digit, but the text is refused as a whole, so the cell is
    // still whole when 1 and 2 are typed.
    QTest::newRow("a paste of a digit and a character past the plane, into a whole cell, is refused")
        << "clip 4\xf0\x9f\x98\x80; paste; digit 1; digit 2" << "0=12" << 0LL << 1LL;
    QTest::newRow("a paste of a letter past F is refused") << "clip g1; paste; key Return" << "" << 0LL << 1LL;
    QTest::newRow("a byte copied and pasted elsewhere") << "click 5; copy; click 9; paste; key Return" << "9=85" << 0LL << 0xaLL;
    // What is copied is the text in the cell, the single digit 4, not the stored byte 04. That is
    // why the 1 can complete it to 41.
    QTest::newRow("a half-typed byte copied") << "digit 4; click 0; copy; click 3; paste; digit 1" << "0=04 3=41" << 0LL << 4LL;
    QTest::newRow("a cut empties the byte, as Delete does") << "click 12; cut; key Return" << "c=00" << 0LL << 0xcLL;
    // The cut by itself writes nothing: offset 0 keeps its 80, and only the paste at 7 followed by
    // Space changes the file.
    QTest::newRow("a cut byte pasted") << "cut; click 7; paste; key space" << "7=80" << 0LL << 8LL;
    // After a typed digit no text is selected, so the copy leaves the earlier 1 on the clipboard,
    // and that is what gets pasted.
    QTest::newRow("copy with nothing selected copies nothing") << "clip 1; digit 4; copy; key Right; paste; key Return" << "0=04 1=01"
                                                               << 0LL << 1LL;
    QTest::newRow("Home, then a digit before the typed one") << "digit 4; home; digit a" << "0=a4" << 0LL << 1LL;
    // The a completes a4 and moves on to offset 1. There the 5 comes after two digits, finds no
    // room and just moves on to offset 2.
    QTest::newRow("home and end") << "digit 4; home; digit a; end; digit 5" << "0=a4" << 0LL << 2LL;
    QTest::newRow("a digit after End in a whole byte moves on") << "end; digit 5; key Return" << "" << 0LL << 2LL;
    // The byte 80 loses its 0; the remaining 8 is written as 08.
    QTest::newRow("Backspace after End takes the last digit") << "end; key BackSpace" << "0=08" << 0LL << 0LL;
    QTest::newRow("Backspace after Home takes nothing and moves on") << "home; key BackSpace" << "" << 0LL << 1LL;
    // With nothing before the caret, the key acts as Enter does: it moves on from a whole byte, as
    // in the row above, and stays in a half-typed one.
    QTest::newRow("Backspace after Home in a half-typed byte stays") << "digit 4; home; key BackSpace" << "0=04" << 0LL << 0LL;
    QTest::newRow("Delete after Home takes the first digit") << "home; key Delete; key Return" << "0=00" << 0LL << 0LL;
    // Clicks on row labels and the scroll bar.
    QTest::newRow("a row label selects nothing") << "digit 4; label 2; digit 2" << "0=42" << 0LL << 1LL;
    QTest::newRow("a row label from the inspector") << "inspector; row 4; entry 5; label 0; digit 1; digit 2"
                                                    << "0=12" << 0LL << 1LL;
    // Down and trough lead to 20, where the 3 is written; up leads back to 10 for the 5. The
    // clicks are needed because the bar keeps the keys after it is used.
    QTest::newRow("the scroll bar's arrows and trough move a row")
        << "bar down; bar trough; click 0; digit 3; bar up; click 0; digit 5" << "20=03 10=05" << 0x10LL << 0x10LL;
    QTest::newRow("the up arrow on the first page") << "bar up; click 0; digit 5" << "0=05" << 0LL << 0LL;
    QTest::newRow("digits on the scroll bar write nothing") << "bar down; digit 3; char g; digit 4; modifier shift" << ""
                                                            << 0x10LL << 0x10LL;
    // The trough leads to 10, Down to 20, Next to 30 and Up back to 20. Next moves one row here,
    // not a page.
    QTest::newRow("the scroll bar's keys move a row") << "bar trough; key Down; key Next; key Up; digit 1" << ""
                                                      << 0x20LL << 0x20LL;
    QTest::newRow("a click into a cell takes the keys back") << "digit 4; bar down; click 2; digit 3; digit 4"
                                                             << "0=04 12=34" << 0x10LL << 0x13LL;
    // Another program, a second start, another window.
    QTest::newRow("a burst of writes over the selected byte") << "burst 0=11 5=2233 0=55; digit 9" << "0=09 5=2233" << 0LL << 0LL;
    QTest::newRow("a second start with --offset goes there") << "digit 4; start 0x40; digit 1; digit 2" << "0=04 40=12"
                                                             << 0x40LL << 0x41LL;
    QTest::newRow("a second start with a refused --offset") << "click 3; start 80000000" << "" << 0LL << 3LL;
    // The start takes the keys back from the inspector and drops its entry, so Enter acts on the
    // page and moves from 1f0 to 1f1.
    QTest::newRow("a second start from the inspector") << "inspector; row 4; entry 5; start 1F0; key Return" << ""
                                                       << 0x1f0LL << 0x1f1LL;
    QTest::newRow("away and back keep a half-typed byte") << "digit 4; away; digit 2" << "0=42" << 0LL << 1LL;
    // Keys sent while the program is stopped are handled in their order: 0 is written at offset 0
    // before the wheel moves the page, and b then starts a new byte at 10.
    QTest::newRow("a digit and a wheel step queued while stopped") << "stop; digit 0; wheel down; cont; digit b"
                                                                   << "0=00 10=0b" << 0x10LL << 0x10LL;
}

void tst_sessionmodel::afterActions()
{
    QFETCH(QString, actions);
    QFETCH(QString, writes);
    QFETCH(qint64, pageStart);
    QFETCH(qint64, selected);

    SessionModel model(numbered());
    for (const Action &action : actionsOf(actions)) {
        // Whether an action is allowed depends on the state the earlier ones left, so each is
        // checked just before it is applied. A row with a forbidden action fails here and names
        // it.
        QVERIFY2(model.applicable(action), sessions::toLine(action).c_str());
        model.apply(action);
    }
    QCOMPARE(hexOf(model.file()), hexOf(withWrites(writes)));
    QCOMPARE(model.pageStart(), pageStart);
    QCOMPARE(model.selectedOffset(), selected);
}

void tst_sessionmodel::applicable_data()
{
    // The actions in "before" set the state; "action" is then only asked about, never applied.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a write beside a half-typed byte") << "digit 4" << "write 1 99" << true;
    // Whether the re-read came before the next key would decide the outcome.
    QTest::newRow("a write over a half-typed byte") << "digit 4" << "write 0 99" << false;
    // The half-typed byte is no longer the selected one, but its digits still count, so a change
    // from outside is ruled out there too.
    QTest::newRow("a store over a byte left half-typed") << "digit 4; key Right" << "map 0 99" << false;
    // Two bytes from 1ff would reach offset 200, one past the last byte of the file.
    QTest::newRow("a write past the end") << "" << "write 1ff 9999" << false;
    // The 16-bit row needs 1fe and 1ff, which just fits. The 32-bit row below would need bytes up
    // to 201.
    QTest::newRow("an entry at the end of the file") << "bus-goto 0x1fe; inspector; row 4" << "entry 5" << true;
    QTest::newRow("an entry past the end of the file") << "bus-goto 0x1fe; inspector; row 8" << "entry 5" << false;
    QTest::newRow("an entry over a half-typed byte") << "digit 4; inspector; row 4" << "entry 5" << false;
    QTest::newRow("a row with the inspector away") << "" << "row 4" << false;
    QTest::newRow("a digit while in the inspector") << "inspector; row 4" << "digit 5" << false;
    QTest::newRow("Ctrl+G while stopped") << "stop" << "goto 40" << false;
    QTest::newRow("a digit while stopped") << "stop" << "digit 5" << true;
    QTest::newRow("cont while running") << "" << "cont" << false;
    QTest::newRow("a save by rename over a half-typed byte") << "digit 4" << "rename 0 99" << false;
    QTest::newRow("About with the inspector up") << "inspector" << "about" << false;
    QTest::newRow("a paste with nothing on the clipboard") << "" << "paste" << false;
    // The 4 and the pasted 4b would be three digits in a cell of two. Text with a letter past F,
    // in the next row, is allowed because it is refused outright.
    QTest::newRow("a paste of digits that do not fit") << "digit 4; clip 4b" << "paste" << false;
    QTest::newRow("a paste of text that does not fit") << "digit 4; clip g1" << "paste" << true;
    // The a and the 4 at the start of the text would fill the cell. In the next row the cell has
    // room left after the 4, and the paste is allowed.
    QTest::newRow("a paste of text whose start fills the cell") << "digit a; clip 4\xf0\x9f\x98\x80" << "paste" << false;
    QTest::newRow("a paste of text whose start does not fill the cell") << "clip 4\xf0\x9f\x98\x80" << "paste" << true;
    // Until the next edit key or the re-read, a pasted text is neither the file's nor written.
    QTest::newRow("a short pause after a paste") << "clip 4b; paste" << "pause 2600" << false;
    // 3500 is long enough for the re-read, 2600 is not. A typed digit under the paste makes even
    // the long pause forbidden, as the row below shows.
    QTest::newRow("a pause for the re-read after a paste") << "clip 4b; paste" << "pause 3500" << true;
    QTest::newRow("a pause for the re-read after a paste over a typed byte") << "digit 7; clip e; paste" << "pause 3500"
                                                                              << false;
    QTest::newRow("a click after a paste") << "clip 4b; paste" << "click 3" << false;
    QTest::newRow("a digit after the re-read over a paste") << "clip 4b; paste; pause 3500" << "digit 1" << false;
    QTest::newRow("Enter after the re-read over a paste") << "clip 4b; paste; pause 3500" << "key Return" << true;
    QTest::newRow("Ctrl+G with the keys on the scroll bar") << "bar down" << "goto 40" << false;
    QTest::newRow("Tab with the keys on the scroll bar") << "bar down" << "key Tab" << false;
    QTest::newRow("a digit with the keys on the scroll bar") << "bar down" << "digit 1" << true;
    QTest::newRow("a copy of a byte another program changed") << "write 0 99" << "copy" << false;
    // Once the page has moved away and back, the cell surely shows the changed byte, so the copied
    // text is known again.
    QTest::newRow("a copy once the page moved") << "write 0 99; key Down; key Up; wheel down; wheel up" << "copy" << true;
    QTest::newRow("a write over a cell with its caret placed") << "home" << "write 0 99" << false;
    QTest::newRow("a burst with one write over a half-typed byte") << "digit 4" << "burst 5=11 0=22" << false;
    QTest::newRow("a second start while stopped") << "stop" << "start 40" << false;
    // Click 40 is decimal, offset 28; resize 20 is hexadecimal and leaves 32 bytes, so the
    // half-typed byte would be cut off. In the next row offset a stays inside.
    QTest::newRow("a file cut short before a half-typed byte") << "click 40; digit 4" << "resize 20" << false;
    QTest::newRow("a file cut short after a half-typed byte") << "click 10; digit 4" << "resize 20" << true;
}

void tst_sessionmodel::applicable()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(bool, taken);

    SessionModel model(numbered());
    // The earlier actions are applied without asking applicable(), so a row here must itself keep
    // to what the model allows.
    for (const Action &earlier : actionsOf(before))
        model.apply(earlier);
    // A row names a single action: front() needs a list that is not empty, and any further action
    // would be ignored.
    QCOMPARE(model.applicable(actionsOf(action).front()), taken);
}

void tst_sessionmodel::entryBytes_data()
{
    // The row number fixes width, sign and byte order. The rows sit at the edges of each range,
    // with the value just outside beside some of them.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("bytes"); // empty: refused

    QTest::newRow("8-bit 255") << 2 << "255" << "ff";
    QTest::newRow("8-bit 256") << 2 << "256" << "";
    QTest::newRow("8-bit signed -128") << 3 << "-128" << "80";
    QTest::newRow("8-bit signed 128") << 3 << "128" << "";
    // 1000 is 03e8, so with the low byte first it becomes e8 03.
    QTest::newRow("16-bit LE 1000") << 4 << "1000" << "e803";
    QTest::newRow("16-bit unsigned -1") << 4 << "-1" << "";
    QTest::newRow("16-bit BE 0x1234") << 5 << "0x1234" << "1234";
    QTest::newRow("16-bit signed BE -2") << 7 << "-2" << "fffe";
    // 70000 is 00011170, stored from its last byte to its first.
    QTest::newRow("32-bit LE 70000") << 8 << "70000" << "70110100";
    QTest::newRow("32-bit signed largest") << 10 << "2147483647" << "ffffff7f";
    QTest::newRow("float LE 300") << 12 << "300" << "00009643";
    QTest::newRow("float BE -2") << 13 << "-2" << "c0000000";
    // A 32-bit float can't hold 2147483647 exactly; it rounds to 2147483648, which is 4f000000 and
    // is stored in reverse.
    QTest::newRow("float LE 2147483647, rounded") << 12 << "2147483647" << "0000004f";
    // The integer rows accept 0x1234, the float rows do not.
    QTest::newRow("float hexadecimal") << 12 << "0x1234" << "";
    QTest::newRow("float text") << 13 << "lives" << "";
    QTest::newRow("text") << 10 << "lives" << "";
    QTest::newRow("the character row") << 1 << "5" << "";
}

void tst_sessionmodel::entryBytes()
{
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QString, bytes);

    const auto written = SessionModel::entryBytes(row, entry.toStdString());
    // A refused entry becomes an empty string to match the table. An accepted one gives at least
    // one byte in these rows, so the two can't be confused.
    QCOMPARE(written ? hexOf(*written).remove(QLatin1Char(' ')) : QString(), bytes);
}

void tst_sessionmodel::replayLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isAction");

    // Each line also serves as the name of its row, so a failure shows which line it was.
    for (const char *line : {"digit a", "char \xc3\xa9", "key BackSpace", "modifier alt", "click 63", "wheel up", "wheel down page",
                             "goto 1a0", "goto 1a0 then 4b", "goto-cancel 40", "goto-busy 100 40 cancel", "inspector",
                             "row 10", "entry -2", "write 1f aabb", "map 0 ff", "pause 2600", "bus-goto 0x40", "stop", "cont",
                             "about", "activate", "rename 10 00ff", "resize 1c0", "capslock", "clip \xf0\x9f\x98\x80",
                             "copy", "cut", "paste", "home", "end", "label 3", "bar trough", "burst 0=11 3f=2233",
                             "start 0x1a0", "away"})
        QTest::newRow(line) << line << true;
    QTest::newRow("a comment") << "# seed 5" << false;
    QTest::newRow("a digit that is none") << "digit g" << false;
    // Bytes need two hex digits each, so three digits are refused rather than padded.
    QTest::newRow("odd bytes") << "write 1 abc" << false;
    QTest::newRow("a wheel over no place") << "wheel up there" << false;
    QTest::newRow("a burst without writes") << "burst" << false;
    QTest::newRow("no such part of the bar") << "bar middle" << false;
    QTest::newRow("no such action") << "dance 3" << false;
}

void tst_sessionmodel::replayLines()
{
    QFETCH(QString, line);
    QFETCH(bool, isAction);

    const auto action = sessions::fromLine(line.toStdString());
    QCOMPARE(action.has_value(), isAction);
    // Writing the action back must give the very same text, spaces and letter case included, so
    // that a stored line repeats the same action. Lines that are no action have nothing to write
    // back.
    if (action)
        QCOMPARE(QString::fromStdString(sessions::toLine(*action)), line);
}

// A second start comes only once the program surely followed the last save
// by rename: after pauses, one right after the other, long enough for a re-read.
void tst_sessionmodel::noSecondStartSoonAfterRename()
{
    // Both counts are checked at the end: without a start and a rename in some run, the rule would
    // pass untested.
    int starts = 0;
    int renames = 0;
    // Fixed seeds give the generator the same starting points in every run, and the failure
    // message names seed and action.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        sessions::SessionGenerator generator(seed);
        SessionModel model(numbered());
        // Empty means that no rename is waiting to be followed; otherwise it holds the
        // milliseconds of unbroken pauses since the last one.
        std::optional<std::int64_t> quiet;
        for (int n = 0; n < 1500; ++n) {
            const Action action = generator.next(model);
            if (action.kind == sessions::Kind::SecondStart) {
                // The check comes before the count is updated, so it judges the start by the
                // actions ahead of it.
                QVERIFY2(!quiet, qPrintable(QStringLiteral("seed %1, action %2: a start %3 ms after a rename")
                                                .arg(seed).arg(n).arg(quiet.value_or(0))));
                ++starts;
            }
            if (action.kind == sessions::Kind::Rename) {
                quiet = 0;
                ++renames;
            } else if (quiet && action.kind != sessions::Kind::Pause) {
                // Any other action breaks the run of pauses. Two pauses of 2000 with a digit
                // between them count as 2000, not as 4000.
                quiet = 0;
            } else if (quiet && (*quiet += action.number) >= SessionModel::kReReadAfterKeyMs) {
                // Only a pause gets this far with a count, so action.number is its length. The
                // condition has already added it; once the sum reaches the limit, a second start
                // is allowed again.
                quiet.reset();
            }
            // The generator picks the next action from the model's state, so the model has to take
            // each action before the next call.
            model.apply(action);
        }
    }
    QVERIFY(starts > 0);
    QVERIFY(renames > 0);
}

// The model is tested without windows, so a plain application object without a display is enough.
QTEST_GUILESS_MAIN(tst_sessionmodel)
#include "tst_sessionmodel.moc"
