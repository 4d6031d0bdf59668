// What the user asks to find, made into bytes and masks, or refused with a reason.
#include <QTest>

#include "filescan/pattern.h"

using namespace korvan::filescan;

namespace {

// Checks parseHexBytes() and parseText() through tables whose rows pair the typed bytes with the
// expected outcome as one string. describe() turns a parse result, Pattern or Refusal, into that
// string, so a single comparison covers bytes, masks and the wording of a refusal. Accepted
// case-sensitive text is compared once more as a whole Pattern with what exact() builds from the
// typed bytes, where the mask is 0xFF throughout.
Pattern exact(std::vector<std::uint8_t> bytes)
{
    return Pattern{bytes, std::vector<std::uint8_t>(bytes.size(), 0xFF)};
}

QString describe(const Parsed &parsed)
{
    // get_if gives null when the result holds a Pattern, so the std::get below cannot throw.
    if (const auto *refusal = std::get_if<Refusal>(&parsed))
        return QStringLiteral("refused: ") + QString::fromStdString(refusal->reason);
    const Pattern &pattern = std::get<Pattern>(parsed);
    QStringList parts;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        parts << QStringLiteral("%1/%2").arg(pattern.value[i], 2, 16, QLatin1Char('0')).arg(pattern.mask[i], 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

}

class tst_pattern : public QObject
{
    Q_OBJECT

private slots:
    void hexBytes_data();
    void hexBytes();
    void text_data();
    void text();
};

void tst_pattern::hexBytes_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("spaced upper case") << QByteArray("DE AD BE EF") << "de/ff ad/ff be/ff ef/ff";
    QTest::newRow("run together, lower case") << QByteArray("deadbeef") << "de/ff ad/ff be/ff ef/ff";
    QTest::newRow("blanks anywhere, tabs too") << QByteArray(" d e\tAD  ") << "de/ff ad/ff";
    // A wildcard is value 00 with mask 00, while a typed zero byte is 00/ff: only the mask tells
    // them apart.
    QTest::newRow("?? any byte") << QByteArray("DE ?? EF") << "de/ff 00/00 ef/ff";
    QTest::newRow("?? first") << QByteArray("??01") << "00/00 01/ff";
    QTest::newRow("zero byte") << QByteArray("00") << "00/ff";
    QTest::newRow("empty") << QByteArray("") << "refused: nothing to find";
    QTest::newRow("blanks only") << QByteArray("   ") << "refused: nothing to find";
    QTest::newRow("odd digits") << QByteArray("DEA") << "refused: each byte takes two digits";
    QTest::newRow("no hex digit") << QByteArray("DG") << "refused: \"G\" is not a hexadecimal digit";
    QTest::newRow("0x prefix") << QByteArray("0xDE") << "refused: \"x\" is not a hexadecimal digit";
    QTest::newRow("half a wildcard") << QByteArray("D?") << "refused: ?? stands for a whole byte";
    QTest::newRow("wildcards only") << QByteArray("?? ??") << "refused: give at least one byte besides ??";
    // Two digits make a byte, so this is 4097 bytes, one more than allowed.
    QTest::newRow("too long") << QByteArray(2 * (kMaxPatternBytes + 1), 'A')
                              << "refused: at most 4096 bytes can be searched for";
}

void tst_pattern::hexBytes()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, expected);
    QCOMPARE(describe(parseHexBytes(typed.toStdString())), expected);
}

void tst_pattern::text_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ASCII with case") << QByteArray("aZ1") << true << "61/ff 5a/ff 31/ff";
    // Mask df drops bit 0x20: a (61) and A (41) both come to 41. The @ keeps ff, as folding it
    // would let 60 match too.
    QTest::newRow("ASCII without case: letters folded") << QByteArray("aZ1@") << false << "41/df 5a/df 31/ff 40/ff";
    QTest::newRow("blanks kept") << QByteArray(" a ") << true << "20/ff 61/ff 20/ff";
    // Only ASCII letters fold: the bytes of é stay as they are.
    QTest::newRow("UTF-8 without case") << QByteArray("\xc3\xa9") << false << "c3/ff a9/ff";
    QTest::newRow("empty") << QByteArray("") << false << "refused: nothing to find";
    QTest::newRow("too long") << QByteArray(kMaxPatternBytes + 1, 'a') << true
                              << "refused: at most 4096 bytes can be searched for";
}

void tst_pattern::text()
{
    QFETCH(QByteArray, typed);
    QFETCH(bool, matchCase);
    QFETCH(QString, expected);
    QCOMPARE(describe(parseText(typed.toStdString(), matchCase)), expected);
    // A refused row holds no Pattern, so std::get would throw. Without matchCase the letters have
    // mask df, which exact() never gives.
    if (!expected.startsWith(QLatin1String("refused")) && matchCase)
        QVERIFY(std::get<Pattern>(parseText(typed.toStdString(), true))
                == exact(std::vector<std::uint8_t>(typed.begin(), typed.end())));
}

QTEST_APPLESS_MAIN(tst_pattern)
#include "tst_pattern.moc"
