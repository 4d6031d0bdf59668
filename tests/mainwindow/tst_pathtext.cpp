// The caption's shortened path and a folder's trailing separator.
#include <QtTest>

#include "mainwindow/pathtext.h"

using namespace korvan;

// Both functions under test work on UTF-32 strings, while the tables hold QString, which is
// UTF-16. The test bodies convert on the way in and out, so lengths in the tables count code
// points, not bytes or UTF-16 units.
class TestPathText : public QObject
{
    Q_OBJECT

private slots:
    void shortenPath_data();
    void shortenPath();
    void addBackSlash_data();
    void addBackSlash();
};

void TestPathText::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("/tmp/a.bin") << QStringLiteral("/tmp/a.bin");
    QTest::newRow("30 characters unchanged")
        << QStringLiteral("/home/user/data/files/dump.bin")
        << QStringLiteral("/home/user/data/files/dump.bin");
    // Above 30 characters the caption is the first 27, then three dots and a blank, then the path
    // from its last separator on. Here the first 27 end just after "dumps", so the name appears
    // twice.
    QTest::newRow("31 characters shortened")
        << QStringLiteral("/home/user/data/files/dumps.bin")
        << QStringLiteral("/home/user/data/files/dumps... /dumps.bin");
    QTest::newRow("43 characters with separators")
        << QStringLiteral("C:/work/projects/test files/memory dump.bin")
        << QStringLiteral("C:/work/projects/test files... /memory dump.bin");
    // The file name is not cut, so the caption can be longer than the path: 39 characters become
    // 27 + 4 + 31 = 62.
    QTest::newRow("long file name after an early separator grows")
        << QStringLiteral("/var/log/a-very-long-file-name-here.log")
        << QStringLiteral("/var/log/a-very-long-file-n... /a-very-long-file-name-here.log");
    // The last separator is also the last character, so only "/" follows the dots.
    QTest::newRow("separator at the end")
        << QStringLiteral("/home/user/projects/korvan/build/")
        << QStringLiteral("/home/user/projects/korvan/... /");
    // Without a "/" there is no tail to append, and the path is returned whole despite its length.
    QTest::newRow("31 characters without a separator stay whole")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz01234")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz01234");
    QTest::newRow("backslashes are no separator")
        << QStringLiteral("C:\\work\\projects\\test files\\memory dump.bin")
        << QStringLiteral("C:\\work\\projects\\test files\\memory dump.bin");
    QTest::newRow("30 accented characters, 33 bytes, unchanged")
        << QStringLiteral("/home/jürgen/größe/dateien.bin")
        << QStringLiteral("/home/jürgen/größe/dateien.bin");
    QTest::newRow("31 accented characters shortened")
        << QStringLiteral("/home/jürgen/größe/dateien2.bin")
        << QStringLiteral("/home/jürgen/größe/dateien2... /dateien2.bin");
    QTest::newRow("30 CJK characters, 66 bytes, unchanged")
        << QStringLiteral("/srv/日本語のファイル/データ/テスト/記録です.bin")
        << QStringLiteral("/srv/日本語のファイル/データ/テスト/記録です.bin");
    QTest::newRow("31 CJK characters shortened")
        << QStringLiteral("/srv/日本語のファイル/データ/テスト/記録ですよ.bin")
        << QStringLiteral("/srv/日本語のファイル/データ/テスト/記録ですよ... /記録ですよ.bin");
    // Each 𝄞 is one code point but two UTF-16 units. This path has 30 code points and 33 units, so
    // counting units would shorten it.
    QTest::newRow("30 characters beyond 16 bits unchanged")
        << QStringLiteral("/home/user/music/𝄞clef/𝄞𝄞/.bin")
        << QStringLiteral("/home/user/music/𝄞clef/𝄞𝄞/.bin");
    QTest::newRow("31 characters beyond 16 bits cut whole")
        << QStringLiteral("/home/user/music/𝄞clef/𝄞𝄞/a.bin")
        << QStringLiteral("/home/user/music/𝄞clef/𝄞𝄞/a... /a.bin");
}

void TestPathText::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    // The namespace is needed: inside this class the bare name finds the test slot, which takes no
    // arguments.
    QCOMPARE(QString::fromStdU32String(korvan::shortenPath(path.toStdU32String())), caption);
}

void TestPathText::addBackSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withSeparator");

    // An empty path must not become "/", which would name the root folder.
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("root unchanged") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("folder gains one") << QStringLiteral("/opt/korvan")
                                      << QStringLiteral("/opt/korvan/");
    QTest::newRow("folder ending in one unchanged") << QStringLiteral("/opt/korvan/")
                                                    << QStringLiteral("/opt/korvan/");
    QTest::newRow("two at the end unchanged") << QStringLiteral("/opt//") << QStringLiteral("/opt//");
    QTest::newRow("single character") << QStringLiteral("a") << QStringLiteral("a/");
    // Despite the function's name, the separator it looks for and appends is "/", so a path ending
    // in a backslash still gains one.
    QTest::newRow("backslash is no separator") << QStringLiteral("C:\\dir\\")
                                               << QStringLiteral("C:\\dir\\/");
    QTest::newRow("non-ASCII folder") << QStringLiteral("/home/jürgen/𝄞")
                                      << QStringLiteral("/home/jürgen/𝄞/");
}

void TestPathText::addBackSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, withSeparator);
    QCOMPARE(QString::fromStdU32String(Add_BackSlash(path.toStdU32String())), withSeparator);
}

QTEST_APPLESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
