// Where a text shown again differs from the one before.
#include <QtTest>

#include "mainwindow/textchange.h"

using korvan::TextChange;

class TestTextChange : public QObject
{
    Q_OBJECT

private slots:
    void sharedEnds_data();
    void sharedEnds();
};

// Each row gives two texts and the lengths of the start and end they share; what lies between is
// the part that differs.
void TestTextChange::sharedEnds_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("suffix");

    // The prefix is counted first and takes all three units, which leaves none for the suffix.
    QTest::newRow("the same") << "abc" << "abc" << 3 << 0;
    // "selected: " is 10 units and "000" 3 more, so the prefix is 13; the four spaces and "file"
    // make the suffix 8, with one digit between them.
    QTest::newRow("one in the middle") << "selected: 0005    file" << "selected: 0006    file" << 13 << 8;
    QTest::newRow("a longer middle") << "size: 9 bytes" << "size: 10 bytes" << 6 << 6;
    QTest::newRow("a shorter middle") << "size: 10 bytes" << "size: 9 bytes" << 6 << 6;
    QTest::newRow("at the start") << "0005 x" << "1005 x" << 0 << 5;
    QTest::newRow("at the end") << "x 0005" << "x 0006" << 5 << 0;
    QTest::newRow("all of it") << "abc" << "xyz" << 0 << 0;
    QTest::newRow("from nothing") << "" << "abc" << 0 << 0;
    QTest::newRow("to nothing") << "abc" << "" << 0 << 0;
    QTest::newRow("grown at the end") << "ab" << "abc" << 2 << 0;
    // The shared ends never overlap: "aa" is both a prefix and a suffix of "aaa".
    QTest::newRow("a repeat added") << "aa" << "aaa" << 2 << 0;
    // The prefix uses up both units of the shorter text, so the suffix is 0 and one "a" of the
    // longer text is left as the part removed.
    QTest::newRow("a repeat taken away") << "aaa" << "aa" << 2 << 0;
    // U+1F600 and U+1F601 share their first half, U+1F600 and U+10600 their
    // second; a pair is never split.
    QTest::newRow("pairs that share a first half") << QString::fromUtf8("x\U0001F600y") << QString::fromUtf8("x\U0001F601y")
                                                   << 1 << 1;
    // Each text is 4 units: x, two halves, y. Compared unit by unit the suffix would be 2, the
    // shared second half and y; keeping the pair whole makes it 1.
    QTest::newRow("pairs that share a second half") << QString::fromUtf8("x\U0001F600y") << QString::fromUtf8("x\U00010600y")
                                                    << 1 << 1;
}

void TestTextChange::sharedEnds()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, prefix);
    QFETCH(int, suffix);
    // The view owns nothing and points into the QString, so the string passed must outlive it. Its
    // size is in UTF-16 units, which is also what prefix and suffix count.
    const auto units = [](const QString &text) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
    };
    const TextChange change = korvan::textChange(units(before), units(after));
    QCOMPARE(change.prefix, static_cast<std::size_t>(prefix));
    QCOMPARE(change.suffix, static_cast<std::size_t>(suffix));
}

QTEST_APPLESS_MAIN(TestTextChange)
#include "tst_textchange.moc"
