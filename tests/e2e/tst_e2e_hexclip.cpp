// The real program under Xvfb: Ctrl+Shift+C copies the page as hex text and
// Ctrl+Shift+V writes the clipboard's hex bytes at the selected cell, with
// xclip reading and setting the clipboard as another program does.
#include <QFile>
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;

namespace {

// These arguments lead the xclip calls here, because xclip works on the primary selection unless
// told otherwise, while copy and paste shortcuts use the clipboard.
const QStringList kClipboard{QStringLiteral("-selection"), QStringLiteral("clipboard")};

// Bytes 41 42 ... of this length.
QByteArray letters(int count)
{
    QByteArray bytes;
    // Counts up from 0x41, so a byte's value tells its offset: letters(20) ends in 0x54, and
    // letters(64) runs to 0x80 without a repeat. A byte written to the wrong place therefore shows
    // up in a comparison.
    for (int n = 0; n < count; ++n)
        bytes.append(static_cast<char>(0x41 + n));
    return bytes;
}

// xclip keeps serving the text until another program takes the clipboard.
bool setClipboard(XSession &session, const QByteArray &text)
{
    const QString file = session.filePath(QStringLiteral("clip.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return false;
    // Closing flushes the buffered text to disk before xclip opens the file by name.
    out.close();
    QByteArray held;
    // The text is read back after it is set, so a true result means that another program asking
    // for the clipboard already gets exactly these bytes. The paste tests can then send their
    // shortcut at once.
    return session.run(QStringLiteral("xclip"), kClipboard + QStringList{QStringLiteral("-i"), file})
           && session.run(QStringLiteral("xclip"), kClipboard + QStringList{QStringLiteral("-o")}, &held) && held == text;
}

QByteArray clipboardText(XSession &session)
{
    // The outcome of the run is not passed on. The copy test calls this from a retry loop, where a
    // read that fails or comes too early is a text that does not match yet.
    QByteArray held;
    session.run(QStringLiteral("xclip"), kClipboard + QStringList{QStringLiteral("-o")}, &held);
    return held;
}

// Sets path for the caller once the session runs, then starts the program on a file holding the
// given bytes. False can come from either step, which is why the callers print both the session's
// failure and the program's diagnostics.
bool start(XSession &session, KorvanWindow &korvan, QString &path, const QByteArray &bytes,
           const QStringList &options = {})
{
    if (!session.start())
        return false;
    path = session.filePath(QStringLiteral("letters.bin"));
    return korvan.startOnFile(path, bytes, options);
}

}

// Qt Test runs a slot once for each row of the _data slot of the same name. Each run builds its
// own session, program and file, so no clipboard text, Caps Lock state or written byte carries
// over to the next row. The session is declared before the window that uses it and so is destroyed
// after it.
class tst_e2e_hexclip : public QObject
{
    Q_OBJECT

private slots:
    void copyGivesThePageAsText_data();
    void copyGivesThePageAsText();
    void pasteWritesAtTheSelectedCell_data();
    void pasteWritesAtTheSelectedCell();
    void pasteRefusedWritesNothing_data();
    void pasteRefusedWritesNothing();
    void ctrlVInACellKeepsItsMeaning();
};

void tst_e2e_hexclip::copyGivesThePageAsText_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("text");

    // 20 bytes fill row 0000 with 41 to 50 and leave four, 51 to 54, for row 0010. The text stops
    // at the last byte, with no padding and no lines for the empty rest of the page.
    QTest::newRow("the end of the file in row 1")
        << 20 << QStringList{}
        << QByteArray("0000  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50\n0010  51 52 53 54\n");
    // The offset is hexadecimal: 10 skips 16 bytes, so the text begins with 0x41 + 0x10 = 51. The
    // last of the 36 bytes is 0x41 + 35 = 64.
    QTest::newRow("a page a row on") << 36 << QStringList{QStringLiteral("--offset"), QStringLiteral("10")}
                                     << QByteArray("0010  51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F 60\n"
                                                   "0020  61 62 63 64\n");
}

void tst_e2e_hexclip::copyGivesThePageAsText()
{
    QFETCH(int, size);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, text);

    XSession session;
    KorvanWindow korvan(session);
    QString path;
    QVERIFY2(start(session, korvan, path, letters(size), options), qPrintable(session.failure() + korvan.diagnostics()));
    // A known other text goes in first, so the match below can come only from the program's own
    // copy.
    QVERIFY2(setClipboard(session, "before"), qPrintable(session.failure()));

    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+shift+c")}), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(session), text, e2e::kWaitDeadlineMs);
    QCOMPARE(KorvanWindow::fileBytes(path), letters(size));
}

void tst_e2e_hexclip::pasteWritesAtTheSelectedCell_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<int>("cell");         // clicked before the paste
    QTest::addColumn<QStringList>("before"); // keys before the paste
    QTest::addColumn<QStringList>("after");  // keys after it
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QList<int>>("blue");

    QTest::newRow("bytes with blanks") << QByteArray("c1 c2 c3") << 5 << QStringList{} << QStringList{} << 5
                                       << QByteArray("\xC1\xC2\xC3") << QList<int>{5, 6, 7};
    // The third byte lands at offset 64, just past the 64-byte file, which grows to 65 bytes. No
    // cell on the page stands for it, so two cells turn blue for three bytes written.
    QTest::newRow("0x, commas and lines") << QByteArray("0xC1,0xc2\r\n0xC3\n") << 62 << QStringList{} << QStringList{}
                                          << 62 << QByteArray("\xC1\xC2\xC3") << QList<int>{62, 63};
    // The leading 0000 is the row's offset as the copy writes it, and is dropped rather than
    // pasted as two zero bytes.
    QTest::newRow("a copied row gives its bytes") << QByteArray("0000  C1 C2\n") << 1 << QStringList{} << QStringList{}
                                                  << 1 << QByteArray("\xC1\xC2") << QList<int>{1, 2};
    // The half-typed byte is over: Enter then writes nothing over the paste.
    QTest::newRow("over a half-typed byte, then Enter")
        << QByteArray("c1 c2") << 0 << QStringList{QStringLiteral("b")} << QStringList{QStringLiteral("Return")} << 0
        << QByteArray("\xC1\xC2") << QList<int>{0, 1};
    // Were the b still pending, the 7 would complete it to B7. It starts afresh instead, and the
    // lone digit ends up as 07, while C2 in the next cell stays.
    QTest::newRow("over a half-typed byte, then a digit starts a new byte")
        << QByteArray("c1 c2") << 0 << QStringList{QStringLiteral("b")} << QStringList{QStringLiteral("7")} << 0
        << QByteArray("\x07\xC2") << QList<int>{0, 1};
    // Caps Lock is pressed before the paste and again after it, so the shortcut has to work while
    // the lock is on.
    QTest::newRow("with Caps Lock on") << QByteArray("c1") << 3 << QStringList{QStringLiteral("Caps_Lock")}
                                       << QStringList{QStringLiteral("Caps_Lock")} << 3 << QByteArray("\xC1")
                                       << QList<int>{3};
}

// Each written cell is blue, no other; the file changes only where written.
void tst_e2e_hexclip::pasteWritesAtTheSelectedCell()
{
    QFETCH(QByteArray, clip);
    QFETCH(int, cell);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, offset);
    QFETCH(QByteArray, written);
    QFETCH(QList<int>, blue);

    XSession session;
    KorvanWindow korvan(session);
    QString path;
    QVERIFY2(start(session, korvan, path, letters(64)), qPrintable(session.failure() + korvan.diagnostics()));
    QVERIFY2(setClipboard(session, clip), qPrintable(session.failure()));
    // Cell 0 is selected from the start and needs no click. For another cell the focus is waited
    // for, since the paste goes to whichever cell is selected when the keys arrive.
    if (cell != 0) {
        QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(cell).center()), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForFocusedCell(cell), qPrintable(korvan.diagnostics()));
    }
    // A single character is typed as a digit; anything longer, such as Return or Caps_Lock, is a
    // key name to press.
    for (const QString &key : before)
        QVERIFY2(key.size() == 1 ? korvan.typeText(key) : korvan.pressKeys({key}), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+shift+v")}), qPrintable(session.failure()));
    for (const QString &key : after)
        QVERIFY2(key.size() == 1 ? korvan.typeText(key) : korvan.pressKeys({key}), qPrintable(session.failure()));

    QByteArray expected = letters(64);
    // Where the written bytes run past the end, replace takes what is there and the array grows:
    // at offset 62, three bytes replace two, giving 65.
    expected.replace(offset, written.size(), written);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    const QImage shown = korvan.waitForScreen(
        [&blue](const QImage &shot) { return KorvanWindow::cellsWith(shot, KorvanWindow::isBlue) == blue; });
    QVERIFY2(!shown.isNull(), qPrintable(korvan.diagnostics()));
    // And still after the pause, once the page was read again.
    QTest::qWait(3500);
    // A half-typed digit written late, over the pasted bytes, would show up here.
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_hexclip::pasteRefusedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<QStringList>("options");

    // The paste is refused as a whole, although its first byte is good hex.
    QTest::newRow("not hex") << QByteArray("c1 cG") << QStringList{};
    QTest::newRow("an odd digit") << QByteArray("c1 c") << QStringList{};
    QTest::newRow("read-only") << QByteArray("c1 c2") << QStringList{QStringLiteral("--read-only")};
    // The 48 digits without blanks read as 24 bytes, but from 7FFFFFF1 only 15 offsets are left up
    // to 7FFFFFFF.
    QTest::newRow("past 7FFFFFFF") << QByteArray(16 * 3, 'c') << QStringList{QStringLiteral("--offset"), QStringLiteral("7FFFFFF1")};
    // Three characters make one byte, so this is a single byte over the limit.
    QTest::newRow("more than 65536 bytes") << QByteArray("c1 ").repeated(65537) << QStringList{};
}

// Nothing is written, and the cell takes digits as before.
void tst_e2e_hexclip::pasteRefusedWritesNothing()
{
    QFETCH(QByteArray, clip);
    QFETCH(QStringList, options);

    XSession session;
    KorvanWindow korvan(session);
    QString path;
    QVERIFY2(start(session, korvan, path, letters(64), options), qPrintable(session.failure() + korvan.diagnostics()));
    QVERIFY2(setClipboard(session, clip), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+shift+v")}), qPrintable(session.failure()));
    // A digit after it shows that the paste was handled, where one can be written.
    const bool writable = !options.contains(QStringLiteral("--read-only")) && !options.contains(QStringLiteral("--offset"));
    if (writable) {
        QVERIFY2(korvan.typeText(QStringLiteral("e5")), qPrintable(session.failure()));
        QByteArray expected = letters(64);
        // E5 in cell 0 shows that the refused paste left no pending digit and did not move the
        // selection.
        expected[0] = static_cast<char>(0xE5);
        QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
        return;
    }
    // No digit is typed in these rows, so a copy sent after the paste serves as the sign: once the
    // clipboard has changed, the earlier shortcut has been handled too. Comparing the file without
    // that wait could pass before the paste was even seen.
    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+shift+c")}), qPrintable(session.failure()));
    QTRY_VERIFY_WITH_TIMEOUT(clipboardText(session) != clip, e2e::kWaitDeadlineMs);
    QCOMPARE(KorvanWindow::fileBytes(path), letters(64));
    QVERIFY(korvan.closesCleanly());
}

// The cell's own paste puts the text in the cell; Enter writes that one byte.
void tst_e2e_hexclip::ctrlVInACellKeepsItsMeaning()
{
    XSession session;
    KorvanWindow korvan(session);
    QString path;
    QVERIFY2(start(session, korvan, path, letters(64)), qPrintable(session.failure() + korvan.diagnostics()));
    QVERIFY2(setClipboard(session, "7e"), qPrintable(session.failure()));
    // Return is needed because the cell's own paste only fills in the text, unlike Ctrl+Shift+V,
    // which writes to the file by itself.
    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+v"), QStringLiteral("Return")}), qPrintable(session.failure()));

    QByteArray expected = letters(64);
    expected[0] = 0x7E;
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
}

// The test process gets an application object without a GUI, so it needs no display itself; the
// program under test has the session's.
QTEST_GUILESS_MAIN(tst_e2e_hexclip)
#include "tst_e2e_hexclip.moc"
