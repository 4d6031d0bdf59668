// The real program under Xvfb and openbox: its caption and its closing.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeFile;
using e2e::XSession;

namespace {
constexpr int kAltF4RetryMs = 8000;
}

class tst_e2e_window : public QObject
{
    Q_OBJECT

private slots:
    void captionIsShortenedPath_data();
    void captionIsShortenedPath();
    void closingThroughWindowManagerEndsProgram_data();
    void closingThroughWindowManagerEndsProgram();
};

void tst_e2e_window::captionIsShortenedPath_data()
{
    // XXXXXX becomes six random characters; %1 stands for the folder made from the template.
    QTest::addColumn<QString>("folderTemplate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("caption");

    QTest::newRow("long path") << "/tmp/korvan-e2e-window-title-XXXXXX" << "memory dump.bin" << true
                               << "/tmp/korvan-e2e-window-titl... /memory dump.bin";
    QTest::newRow("30 characters, missing file") << "/tmp/kv30-XXXXXX" << "abcdefghi.bin" << false
                                                 << "%1/abcdefghi.bin";
    QTest::newRow("31 characters") << "/tmp/kv31-XXXXXX" << "abcdefghij.bin" << true
                                   << "%1/abcdefghij... /abcdefghij.bin";
}

void tst_e2e_window::captionIsShortenedPath()
{
    QFETCH(QString, folderTemplate);
    QFETCH(QString, name);
    QFETCH(bool, fileExists);
    QFETCH(QString, caption);

    QTemporaryDir folder(folderTemplate);
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    const QString path = folder.filePath(name);
    if (fileExists)
        QVERIFY(writeFile(path, numberedPage()));

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(korvan.title(), caption.replace(QStringLiteral("%1"), folder.path()),
                              e2e::kWaitDeadlineMs);
    // A missing file is created, empty; an existing one keeps its bytes.
    QCOMPARE(KorvanWindow::fileBytes(path), fileExists ? numberedPage() : QByteArray());
    QVERIFY(QFile::exists(path));
}

void tst_e2e_window::closingThroughWindowManagerEndsProgram_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("altF4");

    QTest::newRow("close request, file open") << true << false;
    QTest::newRow("Alt+F4, file open") << true << true;
    QTest::newRow("close request, no file") << false << false;
}

void tst_e2e_window::closingThroughWindowManagerEndsProgram()
{
    QFETCH(bool, withFile);
    QFETCH(bool, altF4);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(writeFile(path, numberedPage()));

    KorvanWindow korvan(session);
    QVERIFY2(korvan.start(withFile ? QStringList{path} : QStringList{}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    if (withFile)
        QTRY_VERIFY_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/page.bin")), e2e::kWaitDeadlineMs);

    if (altF4) {
        // Under load openbox now and then drops a synthetic Alt+F4 (seen with
        // the program idle and still answering keys); a user presses again.
        bool exited = false;
        for (int attempt = 0; attempt < 3 && !exited; ++attempt) {
            QVERIFY2(session.pressKeysHolding(QStringLiteral("alt"), {QStringLiteral("F4")}), qPrintable(session.failure()));
            exited = korvan.waitForExit(kAltF4RetryMs);
        }
        QVERIFY2(exited, qPrintable(korvan.diagnostics()));
    } else {
        QVERIFY2(korvan.closeWithWindowManager(), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    }
    QVERIFY2(korvan.exitedNormally(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());
}

QTEST_GUILESS_MAIN(tst_e2e_window)
#include "tst_e2e_window.moc"
