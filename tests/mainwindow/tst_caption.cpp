// The main window's caption of the held file.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "bytefile/io2.h"
#include "mainwindow/caption.h"
#include "support/testkit.h"

using korvan::captionOf;

class TestCaption : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void howTheFileIsHeld_data();
    void howTheFileIsHeld();
    void deletedFile();
    void longPathIsShortened();
    void nothingOpenedYet();

private:
    // A short base ("/tmp/kv-" and six characters) keeps captions whole.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestCaption::init()
{
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kv-XXXXXX"));
    QVERIFY(folder->isValid());
}

void TestCaption::cleanup()
{
    folder.reset();
}

void TestCaption::howTheFileIsHeld_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("read-write") << QStringLiteral("a.bin") << false << QString();
    QTest::newRow("--read-only") << QStringLiteral("a.bin") << true << QStringLiteral(" [read-only]");
    QTest::newRow("a missing folder") << QStringLiteral("none/a.bin") << false << QStringLiteral(" [cannot open]");
    QTest::newRow("a missing file, read-only") << QStringLiteral("b.bin") << true << QStringLiteral(" [cannot open]");
}

void TestCaption::howTheFileIsHeld()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(QString, suffix);

    testkit::writeFixture(*folder, QStringLiteral("a.bin"), QByteArray("abc"));
    const QString path = folder->filePath(name);
    io2 file(readOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite);
    file.open_IO_FILE(path);
    QCOMPARE(captionOf(file), path + suffix);
}

void TestCaption::deletedFile()
{
    const QString path = testkit::writeFixture(*folder, QStringLiteral("gone.bin"), QByteArray("abc"));
    io2 file;
    file.open_IO_FILE(path);
    QVERIFY(QFile::remove(path));
    QCOMPARE(captionOf(file), path + QStringLiteral(" [deleted]"));
}

void TestCaption::longPathIsShortened()
{
    const QString name = QStringLiteral("a-very-long-file-name-for-the-caption.bin");
    const QString path = testkit::writeFixture(*folder, name, QByteArray("abc"));
    io2 file(io2::Access::ReadOnly);
    file.open_IO_FILE(path);
    QCOMPARE(captionOf(file), path.left(27) + QStringLiteral("... /") + name + QStringLiteral(" [read-only]"));
}

void TestCaption::nothingOpenedYet()
{
    QCOMPARE(captionOf(io2()), QString());
}

QTEST_GUILESS_MAIN(TestCaption)
#include "tst_caption.moc"
