// The real program under Xvfb and openbox set up as desktops differ: a window
// manager that maps new windows without activating them, one that centres
// the windows it places (also after a run that a signal ended at its start),
// a window at the top of the screen, full screen.
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeFile;
using e2e::XSession;

namespace {

const QString kAboutTitle = QStringLiteral("About Korvan");
constexpr QSize kScreen(1024, 768);
constexpr int kTolerancePx = 2;

// Openbox reads its settings from the session's XDG_CONFIG_HOME ("config");
// what the file leaves out keeps openbox's defaults.
bool configureOpenbox(const XSession &session, const QString &settings)
{
    const QString folder = session.filePath(QStringLiteral("config/openbox"));
    return QDir().mkpath(folder)
           && writeFile(folder + QStringLiteral("/rc.xml"),
                        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">")
                         + settings + QStringLiteral("</openbox_config>\n"))
                            .toUtf8());
}

QString settingsPath(const XSession &session)
{
    return session.filePath(QStringLiteral("config/Korvan/Korvan.conf"));
}

QStringList storedPlacement(const XSession &session)
{
    QSettings store(settingsPath(session), QSettings::IniFormat);
    return store.allKeys();
}

QString pointText(const QPoint &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

// Whether the process has a handler of its own for the signal (SigCgt in /proc).
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool isNumber = false;
            const qulonglong caught = line.mid(7).trimmed().toULongLong(&isNumber, 16);
            return isNumber && (caught & (1ULL << (signalNumber - 1))) != 0;
        }
    }
    return false;
}

// Openbox set to centre a window that it places.
bool startCentringSession(XSession &session)
{
    return configureOpenbox(session, QStringLiteral("<placement><policy>Smart</policy><center>yes</center></placement>"))
           && session.start();
}

// Waits until the window's frame stands at the screen's centre.
bool isCentred(XSession &session, KorvanWindow &korvan)
{
    const QPoint screenCentre(kScreen.width() / 2, kScreen.height() / 2);
    QPoint centre;
    const bool centred = QTest::qWaitFor(
        [&] {
            centre = session.frameGeometry(korvan.mainWindow()).center();
            return (centre - screenCentre).manhattanLength() <= 2 * kTolerancePx;
        },
        e2e::kWaitDeadlineMs);
    if (!centred)
        qWarning("frame centred at %s, the screen's centre is %s", qPrintable(pointText(centre)),
                 qPrintable(pointText(screenCentre)));
    return centred;
}

}

class tst_e2e_desktop : public QObject
{
    Q_OBJECT

private slots:
    void commandLineFileOpensInWindowNotActivated();
    void firstRunLeavesPlacementToWindowManager();
    void endingSignalAtStartStoresNoPlaceNeverHad_data();
    void endingSignalAtStartStoresNoPlaceNeverHad();
    void aboutStaysOnScreenOverWindowAtTop();
    void fullScreenCloseStoresNothing();
};

void tst_e2e_desktop::commandLineFileOpensInWindowNotActivated()
{
    XSession session;
    QVERIFY(configureOpenbox(session, QStringLiteral("<focus><focusNew>no</focusNew></focus>")));
    QVERIFY2(session.start(), qPrintable(session.failure()));
    // Short enough to stand in the caption unshortened.
    QTemporaryDir folder(QStringLiteral("/tmp/kd-XXXXXX"));
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("p.bin"));
    QVERIFY(writeFile(path, numberedPage()));

    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForShownWindow(), qPrintable(korvan.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(korvan.title(), path, e2e::kWaitDeadlineMs);
    const auto everyCellBlack = [&] {
        return KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlack).size() == KorvanWindow::kCells;
    };
    QTRY_VERIFY_WITH_TIMEOUT(everyCellBlack(), e2e::kWaitDeadlineMs);
    // What is tested here: the window manager did not activate the window.
    QVERIFY(session.activeWindow() != korvan.mainWindow());

    // Activated later, the window has the file open once, with cell 0 taking bytes.
    QVERIFY2(session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), korvan.mainWindow()}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(korvan.title(), path);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_desktop::firstRunLeavesPlacementToWindowManager()
{
    // Openbox centres a window that it places on the empty screen; a window
    // that asks for a place of its own keeps it.
    XSession session;
    QVERIFY2(startCentringSession(session), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY(isCentred(session, korvan));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_desktop::endingSignalAtStartStoresNoPlaceNeverHad_data()
{
    // Before its handlers exist no program can catch a signal; from then on
    // Korvan closes cleanly whenever it comes.
    QTest::addColumn<int>("afterStartMs");
    QTest::newRow("as soon as the handlers exist") << 0;
    QTest::newRow("50 ms after the start") << 50;
}

void tst_e2e_desktop::endingSignalAtStartStoresNoPlaceNeverHad()
{
    QFETCH(int, afterStartMs);

    XSession session;
    QVERIFY2(startCentringSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(writeFile(path, numberedPage()));
    KorvanWindow signalled(session);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY2(signalled.start({path}), qPrintable(signalled.diagnostics()));
    const qint64 pid = signalled.processId();
    // Looked at every millisecond: the signal comes as soon as it can.
    while (!catches(pid, SIGTERM) && signalled.isRunning() && sinceStart.elapsed() < e2e::kStartDeadlineMs)
        QTest::qSleep(1);
    QVERIFY2(catches(pid, SIGTERM), qPrintable(signalled.diagnostics()));
    while (sinceStart.elapsed() < afterStartMs)
        QTest::qSleep(1);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    QVERIFY2(signalled.waitForExit(), qPrintable(signalled.diagnostics()));
    QVERIFY2(signalled.exitedNormally() && signalled.exitCode() == 0, qPrintable(signalled.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());

    // Nothing is stored, unless the window was placed before the signal came:
    // then its place. The next start comes up where openbox puts a new window.
    const QStringList stored = storedPlacement(session);
    qInfo("stored: %s", qPrintable(stored.join(QStringLiteral(", "))));
    KorvanWindow next(session);
    QVERIFY2(next.start({}), qPrintable(next.diagnostics()));
    QVERIFY2(next.waitForWindow(), qPrintable(next.diagnostics()));
    QVERIFY(isCentred(session, next));
    QVERIFY2(next.closesCleanly(), qPrintable(next.diagnostics()));
}

void tst_e2e_desktop::aboutStaysOnScreenOverWindowAtTop()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    {
        // The window's frame at (300, 0), in twips.
        QSettings store(settingsPath(session), QSettings::IniFormat);
        store.setValue(QStringLiteral("WinStates/frmMain_LEFT"), QStringLiteral("4500"));
        store.setValue(QStringLiteral("WinStates/frmMain_TOP"), QStringLiteral("0"));
    }
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QString mainWindow = korvan.mainWindow();
    QTRY_COMPARE_WITH_TIMEOUT(session.frameGeometry(mainWindow).topLeft(), QPoint(300, 0), e2e::kWaitDeadlineMs);

    QVERIFY2(korvan.pressKeys({QStringLiteral("F1")}), qPrintable(session.failure()));
    const QString about = korvan.waitForOwnWindow(kAboutTitle);
    QVERIFY2(!about.isEmpty(), qPrintable(korvan.diagnostics()));
    // Its title bar on the screen, and otherwise centred over the window.
    const QRect mainFrame = session.frameGeometry(mainWindow);
    const QRect aboutFrame = session.frameGeometry(about);
    QVERIFY2(aboutFrame.top() == 0 && std::abs(aboutFrame.center().x() - mainFrame.center().x()) <= kTolerancePx,
             qPrintable(QStringLiteral("About's frame at %1, %2 x %3; the window's centre at %4")
                            .arg(pointText(aboutFrame.topLeft()))
                            .arg(aboutFrame.width())
                            .arg(aboutFrame.height())
                            .arg(pointText(mainFrame.center()))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_desktop::fullScreenCloseStoresNothing()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    QCOMPARE(storedPlacement(session), QStringList());

    QVERIFY2(session.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), korvan.mainWindow(),
                                                    QStringLiteral("-b"), QStringLiteral("add,fullscreen")}),
             qPrintable(session.failure()));
    // Openbox keeps the fixed size; the state is what tells.
    const auto isFullScreen = [&] {
        QByteArray state;
        return session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), korvan.mainWindow(), QStringLiteral("_NET_WM_STATE")}, &state)
               && state.contains("_NET_WM_STATE_FULLSCREEN");
    };
    QTRY_VERIFY_WITH_TIMEOUT(isFullScreen(), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(storedPlacement(session), QStringList());
}

QTEST_GUILESS_MAIN(tst_e2e_desktop)
#include "tst_e2e_desktop.moc"
