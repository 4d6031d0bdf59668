// A file named on the command line: a path as given, or a file: URI read as
// its path (percent-decoded, on this host only); other schemes refused.
#include <QtTest>

#include "mainwindow/fileuri.h"

// Runs fileArgumentPath over a table of command-line words, with "here" standing as the name of
// this host. A row expects either the bytes of a path or the text of a refusal, and the test
// checks both sides of the answer. Words and paths are byte arrays because a file name need not be
// UTF-8. The function needs no window or event loop, so the test runs without an application
// object.
class TestFileUri : public QObject {
    Q_OBJECT
private slots:
    void fileArgumentPath_data();
    void fileArgumentPath();
};

void TestFileUri::fileArgumentPath_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("path"); // empty: refused
    // The plain literals in the rows become QStrings here, through QTestData's overload for const
    // char *.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a path") << QByteArray("/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("a relative path") << QByteArray("a.bin") << QByteArray("a.bin") << "";
    // Decoding belongs to URIs: in a plain path %20 stays three characters.
    QTest::newRow("a percent sign in a path stays") << QByteArray("a%20b.bin") << QByteArray("a%20b.bin") << "";
    // A colon alone makes no URI; the refused schemes further down all have :// behind their name.
    QTest::newRow("a colon in a path") << QByteArray("notes:v2.bin") << QByteArray("notes:v2.bin") << "";
    // Without a slash after the colon even the file scheme is read as a plain name.
    QTest::newRow("file: relative is a path") << QByteArray("file:a.bin") << QByteArray("file:a.bin") << "";
    // This holds :// and is still a path, since a scheme name cannot contain a dot and slash at
    // its start.
    QTest::newRow("a path beginning with a dash and colon") << QByteArray("./x://y") << QByteArray("./x://y") << "";
    // The dot ends the hex escape; a hex digit in its place would be read as part of it.
    QTest::newRow("not UTF-8 in a path") << QByteArray("/tmp/\xE9.bin") << QByteArray("/tmp/\xE9.bin") << "";
    QTest::newRow("file:///") << QByteArray("file:///tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("FILE in capitals") << QByteArray("FILE:///tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("file:/ with one slash") << QByteArray("file:/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("a blank encoded") << QByteArray("file:///tmp/a%20b.bin") << QByteArray("/tmp/a b.bin") << "";
    QTest::newRow("lower-case hex") << QByteArray("file:///tmp/%c3%a9.bin") << QByteArray("/tmp/\xC3\xA9.bin") << "";
    QTest::newRow("bytes that are not UTF-8") << QByteArray("file:///tmp/%E9.bin") << QByteArray("/tmp/\xE9.bin")
                                              << "";
    // Decoded once: %25 gives %, and that sign is not read as the start of another escape.
    QTest::newRow("an encoded percent sign") << QByteArray("file:///tmp/100%25.bin") << QByteArray("/tmp/100%.bin")
                                             << "";
    // An encoded hash is part of the name, while a bare one starts a fragment and is refused
    // below.
    QTest::newRow("an encoded hash") << QByteArray("file:///tmp/%23.bin") << QByteArray("/tmp/#.bin") << "";
    // %2F decodes to a slash that separates folders like any other.
    QTest::newRow("an encoded slash") << QByteArray("file:///tmp%2Fa.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("LocalHost") << QByteArray("file://LocalHost/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("this host") << QByteArray("file://here/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    // Host names compare without regard to case, for the given name as for localhost.
    QTest::newRow("this host in capitals") << QByteArray("file://HERE/tmp/a.bin") << QByteArray("/tmp/a.bin") << "";
    QTest::newRow("the root") << QByteArray("file:///") << QByteArray("/") << "";

    QTest::newRow("another host") << QByteArray("file://elsewhere/tmp/a.bin") << QByteArray()
                                  << "a file on another host: elsewhere";
    // The host is accepted but nothing follows it; with a slash behind it, as in the root row,
    // there would be a path.
    QTest::newRow("a host and no path") << QByteArray("file://here") << QByteArray() << "a file URI without a path";
    QTest::newRow("http") << QByteArray("http://example.org/a.bin") << QByteArray() << "not a local file: http URI";
    // The refusal names the scheme in lower case, however it was typed.
    QTest::newRow("sftp") << QByteArray("SFTP://host/a.bin") << QByteArray() << "not a local file: sftp URI";
    QTest::newRow("smb") << QByteArray("smb://server/share/a.bin") << QByteArray() << "not a local file: smb URI";
    QTest::newRow("a query") << QByteArray("file:///tmp/a.bin?x=1") << QByteArray()
                             << "a file URI with a query or fragment";
    QTest::newRow("a fragment") << QByteArray("file:///tmp/a.bin#2") << QByteArray()
                                << "a file URI with a query or fragment";
    // The two characters after the sign are ".b", which are not hex digits.
    QTest::newRow("a lone percent sign") << QByteArray("file:///tmp/100%.bin") << QByteArray()
                                         << "a bad percent sign in the file URI";
    // One digit is left where two are needed, so the decoder must not read past the end.
    QTest::newRow("a percent sign at the end") << QByteArray("file:///tmp/a%2") << QByteArray()
                                               << "a bad percent sign in the file URI";
    QTest::newRow("not hex after the percent sign") << QByteArray("file:///tmp/%G0") << QByteArray()
                                                    << "a bad percent sign in the file URI";
    // A NUL would end the name early in a system call: /tmp/a%00b would open /tmp/a.
    QTest::newRow("an encoded NUL") << QByteArray("file:///tmp/a%00b") << QByteArray() << "a NUL byte in the file URI";
}

void TestFileUri::fileArgumentPath()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, path);
    QFETCH(QString, refusal);
    const korvan::FileArgument argument = korvan::fileArgumentPath(word.toStdString(), "here");
    QCOMPARE(QString::fromStdString(argument.sRefusal), refusal);
    // An empty expected path stands for a refusal, so no row can expect an accepted empty path.
    // This check also guards the dereference below.
    QCOMPARE(argument.path.has_value(), !path.isEmpty());
    if (argument.path)
        QCOMPARE(QByteArray::fromStdString(*argument.path), path);
}

QTEST_APPLESS_MAIN(TestFileUri)
#include "tst_fileuri.moc"
