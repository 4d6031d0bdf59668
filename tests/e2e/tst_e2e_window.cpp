// The real program under Xvfb and openbox: its caption and its closing, also
// by a signal that comes while typed keys still wait for it.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::isStopped;
using e2e::numberedPage;
using e2e::writeFile;
using e2e::XSession;

namespace {

// A user who sees no effect presses Alt+F4 again; three presses are plenty.
constexpr int kMostAltF4Presses = 3;

// The key presses that reach a window itself, seen by xev. A key that openbox's
// binding takes never reaches the window; one that slipped past openbox does.
class KeyWatch
{
public:
    KeyWatch(XSession &session, const QString &window) : session(session), window(window) {}

    // Starts xev and waits until it reports a change made to the window afterwards.
    bool start()
    {
        QProcess *xev = session.launch(QStringLiteral("xev"),
                                       {QStringLiteral("-id"), window, QStringLiteral("-event"), QStringLiteral("keyboard"),
                                        QStringLiteral("-event"), QStringLiteral("property")},
                                       QStringLiteral("xev"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < e2e::kWaitDeadlineMs && xev->state() == QProcess::Running) {
            if (!session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("-f"),
                                                      QStringLiteral("_KORVAN_KEY_WATCH"), QStringLiteral("8s"),
                                                      QStringLiteral("-set"), QStringLiteral("_KORVAN_KEY_WATCH"),
                                                      QStringLiteral("ready")}))
                return false;
            if (output().contains("PropertyNotify"))
                return true;
            QTest::qWait(e2e::kPollMs);
        }
        return false;
    }

    // How many presses of the key the window got, as "(keysym 0xffc1, F4)".
    int pressesOf(const QString &keysym) const
    {
        // xev's third line of a KeyPress names the key.
        const QRegularExpression press(QStringLiteral("KeyPress event,.*\n.*\n.*\\(keysym 0x[0-9a-f]+, %1\\)")
                                           .arg(QRegularExpression::escape(keysym)));
        int presses = 0;
        for (auto match = press.globalMatch(QString::fromLatin1(output())); match.hasNext(); match.next())
            ++presses;
        return presses;
    }

private:
    QByteArray output() const
    {
        QFile log(session.filePath(QStringLiteral("xev.out")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    XSession &session;
    QString window;
};

}

class tst_e2e_window : public QObject
{
    Q_OBJECT

private slots:
    void captionIsShortenedPath_data();
    void captionIsShortenedPath();
    void closingThroughWindowManagerEndsProgram_data();
    void closingThroughWindowManagerEndsProgram();
    void keysTypedBeforeEndingSignalAreWritten_data();
    void keysTypedBeforeEndingSignalAreWritten();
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
        // Alt is held through F4, as a user's hand does. Under load openbox now
        // and then lets a synthetic F4 through to the window instead of acting
        // on it; the user sees nothing happen and presses again, and so does
        // the test, counting. A press that the window did not get went to
        // openbox, which asked the program to close: then it must end.
        KeyWatch watch(session, korvan.mainWindow());
        QVERIFY2(watch.start(), qPrintable(session.failure()));
        for (int press = 1;; ++press) {
            QVERIFY2(session.pressKeysHolding(QStringLiteral("alt"), {QStringLiteral("F4")}), qPrintable(session.failure()));
            bool slipped = false;
            QElapsedTimer clock;
            clock.start();
            while (!korvan.waitForExit(e2e::kPollMs) && !(slipped = watch.pressesOf(QStringLiteral("F4")) >= press)
                   && clock.elapsed() < e2e::kWaitDeadlineMs) {
            }
            if (!korvan.isRunning())
                break;
            QVERIFY2(slipped, qPrintable(QStringLiteral("Alt+F4 %1 went to openbox, yet korvan did not end: %2")
                                             .arg(press).arg(korvan.diagnostics())));
            QVERIFY2(press < kMostAltF4Presses, "every Alt+F4 reached the window instead of openbox");
            qInfo("Alt+F4 %d reached the window instead of openbox; pressed again, as a user would", press);
        }
    } else {
        QVERIFY2(korvan.closeWithWindowManager(), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    }
    QVERIFY2(korvan.exitedNormally(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());
}

void tst_e2e_window::keysTypedBeforeEndingSignalAreWritten_data()
{
    e2e::addEndingSignalRows();
}

// The keys reach the program while it is stopped, and the signal too: when
// it goes on, the keys wait in its connection to the X server while the
// signal is already there. They are written, then the window closes.
void tst_e2e_window::keysTypedBeforeEndingSignalAreWritten()
{
    QFETCH(int, signalNumber);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const auto pid = static_cast<pid_t>(korvan.processId());

    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(isStopped(pid), e2e::kWaitDeadlineMs);
    // xdotool returns once the X server has taken the keys.
    QVERIFY2(korvan.typeText(QStringLiteral("123456")), qPrintable(session.failure()));
    QCOMPARE(::kill(pid, signalNumber), 0);
    QCOMPARE(::kill(pid, SIGCONT), 0);

    QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitedNormally() && korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
    QByteArray expected = numberedPage();
    expected.replace(0, 3, QByteArray("\x12\x34\x56", 3));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

QTEST_GUILESS_MAIN(tst_e2e_window)
#include "tst_e2e_window.moc"
