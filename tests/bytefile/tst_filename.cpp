// File names carried as text that gives their bytes back, and where the held
// file is shown to be.
#include <QtTest>

#include "bytefile/filename.h"

using namespace korvan;

namespace {

// Not through QString::fromStdU16String, which drops a leading U+FEFF.
QString qtText(const std::u16string &text)
{
    // QChar and char16_t are both one 16-bit unit, which the cast relies on. The length is passed
    // along, so the text is not cut at a zero unit.
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

QString textOf(const QByteArray &bytes)
{
    return qtText(fileNameText(bytes.toStdString()));
}

QByteArray bytesOf(const QString &text)
{
    return QByteArray::fromStdString(fileNameBytes(text.toStdU16String()));
}

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t unit : list)
        text += QChar(unit);
    return text;
}

}

class TestFileName : public QObject
{
    Q_OBJECT

private slots:
    void textGivesTheBytesBack_data();
    void textGivesTheBytesBack();
    void everyShortNameGoesBothWays();
    void strayHalfOfAPairStandsForNothing();
    void shownName_data();
    void shownName();
    void placeOfHeldFile_data();
    void placeOfHeldFile();
};

// The rows show the rule. Valid UTF-8 becomes the usual UTF-16, and a byte that is not part of it
// becomes the unit DC00 plus the byte, so E9 is carried as DCE9 and FF as DCFF.
void TestFileName::textGivesTheBytesBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("/tmp/a.bin") << QStringLiteral("/tmp/a.bin");
    QTest::newRow("a leading U+FEFF") << QByteArray("\xef\xbb\xbf.bin") << QStringLiteral("\uFEFF.bin");
    QTest::newRow("UTF-8, two bytes") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("UTF-8, three bytes") << QByteArray("\xe2\x82\xac") << QStringLiteral("\u20ac");
    QTest::newRow("UTF-8, four bytes") << QByteArray("\xf0\x9f\x98\x80") << units({0xD83D, 0xDE00});
    // These bytes are U+10080, whose pair is D800 DC80. A lone byte 80 is also carried as DC80, so
    // the way back must look at the unit before it to tell the two apart.
    QTest::newRow("a pair whose low half looks like an escape") << QByteArray("\xf0\x90\x82\x80")
                                                                << units({0xD800, 0xDC80});
    QTest::newRow("the replacement character itself") << QByteArray("a\xef\xbf\xbd") << QStringLiteral("a\uFFFD");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.bin") << QStringLiteral("caf") + units({0xDCE9}) + ".bin";
    QTest::newRow("a lone FF") << QByteArray("\xff") << units({0xDCFF});
    QTest::newRow("a lone continuation byte") << QByteArray("\x80") << units({0xDC80});
    // Decoded loosely, C0 AF would give 2F, the path separator. It has to stay two bad bytes.
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF});
    QTest::newRow("an overlong three-byte form") << QByteArray("\xe0\x80\xaf") << units({0xDCE0, 0xDC80, 0xDCAF});
    QTest::newRow("a surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << units({0xDCED, 0xDCA0, 0xDC80});
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    QTest::newRow("cut short at the end") << QByteArray("a\xe2\x82") << QStringLiteral("a") + units({0xDCE2, 0xDC82});
    // The literal is split because "\x82A" would be read as one longer hex escape.
    QTest::newRow("cut short before ASCII") << QByteArray("\xe2\x82" "A") << units({0xDCE2, 0xDC82}) + "A";
    QTest::newRow("a character after a bad byte") << QByteArray("\xff\xc3\xa9") << units({0xDCFF, 0x00E9});
}

void TestFileName::textGivesTheBytesBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(textOf(bytes), text);
    QCOMPARE(bytesOf(text), bytes);
}

// Every name of one or two bytes, and every three-byte name that starts
// with a lead byte: the bytes come back, and UTF-8 reads as Qt reads it.
void TestFileName::everyShortNameGoesBothWays()
{
    // Starts at 1, as a file name cannot contain a zero byte. The loops make 255 + 255 x 255 + 32
    // x 255 x 6 = 114240 names.
    std::vector<QByteArray> names;
    for (int first = 1; first < 256; ++first) {
        names.emplace_back(1, char(first));
        for (int second = 1; second < 256; ++second) {
            names.push_back(QByteArray(1, char(first)) + char(second));
            // The third bytes 80 and BF are the ends of the continuation range, 9F and A0 lie
            // inside it, 41 and C0 outside.
            if (first >= 0xE0)
                for (const int third : {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC0})
                    names.push_back(QByteArray(1, char(first)) + char(second) + char(third));
        }
    }
    for (const QByteArray &name : names) {
        const QString text = textOf(name);
        QCOMPARE(bytesOf(text), name);
        const QString qtText = QString::fromUtf8(name);
        // Qt puts U+FFFD for a bad byte, which does not turn back into that byte, so the round
        // trip tells whether Qt took the name as valid. EF BB BF lands in the other branch too: Qt
        // drops a leading U+FEFF and fileNameText keeps it.
        if (qtText.toUtf8() == name && !qtText.contains(QChar::ReplacementCharacter))
            QCOMPARE(text, qtText);
        else
            QVERIFY2(text != qtText, name.toHex().constData());
    }
}

void TestFileName::strayHalfOfAPairStandsForNothing()
{
    // Neither unit can come from a file name's bytes: D800 lacks its second half, and DE00 lies
    // above DCFF, the highest unit that carries a byte. Both turn into EF BF BD, the replacement
    // character.
    QCOMPARE(bytesOf(units({'a', 0xD800})), QByteArray("a\xef\xbf\xbd"));
    QCOMPARE(bytesOf(units({0xDE00, 'b'})), QByteArray("\xef\xbf\xbd" "b"));
}

void TestFileName::shownName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTF-8 as it is") << QByteArray("/tmp/caf\xc3\xa9.bin") << QStringLiteral("/tmp/caf\u00e9.bin");
    QTest::newRow("four-byte characters kept") << QByteArray("\xf0\x90\x82\x80") << units({0xD800, 0xDC80});
    // One replacement character for each bad byte, two here. The bytes cannot be had back from
    // this text, so it serves for showing and not for opening.
    QTest::newRow("each bad byte replaced") << QByteArray("/tmp/caf\xe9\xff.bin")
                                            << QStringLiteral("/tmp/caf\uFFFD\uFFFD.bin");
}

void TestFileName::shownName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(qtText(shownFileName(textOf(bytes).toStdU16String())), shown);
}

void TestFileName::placeOfHeldFile_data()
{
    QTest::addColumn<bool>("openedAsLeads");
    QTest::addColumn<QString>("nameNow"); // empty: none leads to the file
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("nameless");

    // While the name used for opening still leads to the file, that name is kept as it was given,
    // here the short "a.bin", although the full path is known.
    QTest::newRow("still under its name") << true << "/home/u/a.bin" << "a.bin" << false;
    QTest::newRow("renamed") << false << "/home/u/a-old.bin" << "/home/u/a-old.bin" << false;
    // With no name left, the opening name is shown again and the flag tells that it no longer
    // leads to the file.
    QTest::newRow("deleted") << false << "" << "a.bin" << true;
}

void TestFileName::placeOfHeldFile()
{
    QFETCH(bool, openedAsLeads);
    QFETCH(QString, nameNow);
    QFETCH(QString, name);
    QFETCH(bool, nameless);
    std::optional<std::u16string> now;
    if (!nameNow.isEmpty())
        now = nameNow.toStdU16String();
    const HeldFilePlace place = korvan::placeOfHeldFile(u"a.bin", openedAsLeads, now);
    QCOMPARE(qtText(place.name), name);
    QCOMPARE(place.bNameless, nameless);
}

QTEST_APPLESS_MAIN(TestFileName)
#include "tst_filename.moc"
