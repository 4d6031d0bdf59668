// The real program steered through the session bus: the test runs itself on a
// private bus (dbus-run-session), and each Korvan on a private X display. A
// start on a file that a running Korvan holds is handed to it and makes no
// window; other programs move its page with gdbus and watch its properties.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

#include "korvanwindow.h"
#include "privatebus.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::writeFile;
using e2e::XSession;

namespace {

const QString kInterface = QStringLiteral("io.github.korvan.Korvan1");
const QString kPath = QStringLiteral("/io/github/korvan/Korvan");
const QString kGoToTitle = QStringLiteral("Go To Offset");
const QString kOutOfRange = QStringLiteral("io.github.korvan.Korvan1.Error.OffsetOutOfRange");
// What the go-to box, --offset and GoTo say of an offset they refuse.
const QString kRangeText = QStringLiteral("an offset is from 0 to 7FFFFFFF (hexadecimal).");
// A start that waits on a Korvan that does not answer gives up long before this.
constexpr qint64 kGenerousStartMs = 10000;

QString busName(const KorvanWindow &korvan)
{
    return QStringLiteral("io.github.korvan.Korvan.instance%1").arg(korvan.processId());
}

struct ToolRun {
    bool succeeded = false;
    QString output;
    QString errors;
};

// gdbus on the test's own session bus, the one the Korvans are given.
ToolRun gdbus(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gdbus"), arguments);
    ToolRun run;
    if (!tool.waitForFinished(e2e::kWaitDeadlineMs)) {
        tool.kill();
        tool.waitForFinished();
        run.errors = QStringLiteral("gdbus %1 did not finish").arg(arguments.join(QLatin1Char(' ')));
        return run;
    }
    run.succeeded = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    run.output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    return run;
}

ToolRun callKorvan(const KorvanWindow &korvan, const QString &method, const QStringList &arguments = {})
{
    return gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                             busName(korvan), QStringLiteral("--object-path"), kPath, QStringLiteral("--method"), method,
                             QStringLiteral("--")}
                 + arguments);
}

ToolRun goTo(const KorvanWindow &korvan, const QString &offset)
{
    return callKorvan(korvan, kInterface + QStringLiteral(".GoTo"), {offset});
}

// As gdbus prints it: "(<int64 32256>,)".
QString busProperty(const KorvanWindow &korvan, const QString &name)
{
    const ToolRun run = callKorvan(korvan, QStringLiteral("org.freedesktop.DBus.Properties.Get"), {kInterface, name});
    return run.succeeded ? run.output : run.errors;
}

QString int64Property(qint64 value)
{
    return QStringLiteral("(<int64 %1>,)").arg(value);
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page as the go-to box shows it after going to `answer` (from page 0):
// what a go to through the bus must show too.
bool goToWithBox(XSession &session, KorvanWindow &korvan, const QString &answer)
{
    const QImage before = korvan.grab();
    return session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")})
           && !korvan.waitForOwnWindow(kGoToTitle).isEmpty() && korvan.typeText(answer)
           && korvan.pressKeys({QStringLiteral("Return")}) && korvan.waitForWindow()
           && korvan.waitForChange(KorvanWindow::rowLabelsArea(), before) && korvan.waitForFocusedCell(0);
}

// Every list of managed windows that the window manager announced on the
// root window from now on, one line each; the first line is there on return.
class ClientListSpy
{
public:
    explicit ClientListSpy(XSession &session) : session(session)
    {
        session.launch(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-spy"),
                                                 QStringLiteral("_NET_CLIENT_LIST")},
                       QStringLiteral("clientlist"));
    }
    bool hasStarted() const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < e2e::kWaitDeadlineMs) {
            if (lines().size() > 0)
                return true;
            QTest::qWait(e2e::kPollMs);
        }
        return false;
    }
    QStringList lines() const
    {
        return QString::fromLatin1(fileText(session.filePath(QStringLiteral("clientlist.out"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Two windows are listed as "window id # 0x200007, 0x400007".
    int mostWindowsListed() const
    {
        int most = 0;
        for (const QString &line : lines())
            most = std::max(most, int(line.count(QStringLiteral("0x"))));
        return most;
    }

private:
    XSession &session;
};

// Starts korvan and waits until its window is active with the focus in cell 0.
bool startShown(KorvanWindow &korvan, const QStringList &arguments)
{
    return korvan.start(arguments) && korvan.waitForWindow() && korvan.waitForFocusedCell(0);
}

}

class tst_e2e_remote : public QObject
{
    Q_OBJECT

private slots:
    void startOnHeldFileIsHandedToRunningKorvan_data();
    void startOnHeldFileIsHandedToRunningKorvan();
    void startGoesToKorvanUsedLast();
    void startOnNameThatIsNotUtf8IsHandedOver();
    void windowOptionsOpenSecondWindow_data();
    void windowOptionsOpenSecondWindow();
    void withoutBusStartOpensOwnWindow_data();
    void withoutBusStartOpensOwnWindow();
    void stoppedKorvanDoesNotHoldStartBack();
    void goToThroughBus_data();
    void goToThroughBus();
    void propertyChangesAreSignalled();
    void burstOfMovesIsSignalledSparselyToItsEnd();
    void activateBringsWindowForward_data();
    void activateBringsWindowForward();
    void usersGoToWinsOverOneFromElsewhere_data();
    void usersGoToWinsOverOneFromElsewhere();
    void editingStartIsNotHandedToReadOnlyKorvan_data();
    void editingStartIsNotHandedToReadOnlyKorvan();
    void floodOfGoToKeepsKeysAndClose();
    void secondStartHandsOnTheStartupId();

private:
    bool startSession(XSession &session);
    // The session on the private bus with page.bin holding `pages` numbered
    // pages; its path, or empty when either could not be had.
    QString startWithPageFile(XSession &session, int pages);
    // gdbus monitor on Korvan's name, once it watches; the file it writes to,
    // or empty when it did not start watching.
    QString startMonitor(XSession &session, KorvanWindow &korvan);
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
};

bool tst_e2e_remote::startSession(XSession &session)
{
    session.setSessionBus(bus);
    return session.start();
}

QString tst_e2e_remote::startWithPageFile(XSession &session, int pages)
{
    if (!startSession(session))
        return {};
    const QString path = session.filePath(QStringLiteral("page.bin"));
    return writeFile(path, e2e::numberedPages(pages)) ? path : QString();
}

QString tst_e2e_remote::startMonitor(XSession &session, KorvanWindow &korvan)
{
    session.launch(QStringLiteral("gdbus"), {QStringLiteral("monitor"), QStringLiteral("--session"),
                                             QStringLiteral("--dest"), busName(korvan)},
                   QStringLiteral("monitor"));
    const QString monitorLog = session.filePath(QStringLiteral("monitor.out"));
    const bool watching = QTest::qWaitFor([&] { return fileText(monitorLog).contains("is owned by"); }, e2e::kWaitDeadlineMs);
    return watching ? monitorLog : QString();
}

void tst_e2e_remote::startOnHeldFileIsHandedToRunningKorvan_data()
{
    QTest::addColumn<QString>("name"); // how the second start names the held file
    QTest::addColumn<QString>("offset"); // empty: no --offset
    QTest::addColumn<QString>("answer"); // the go-to box's text for the same page

    QTest::newRow("the same name") << "page.bin" << "" << "";
    QTest::newRow("the same name, --offset") << "page.bin" << "1237" << "1237";
    QTest::newRow("a hard link, --offset") << "hard.bin" << "0x7e00" << "7E00";
    QTest::newRow("a symbolic link, the largest offset") << "soft.bin" << "7fffffff" << "7FFFFFFF";
}

// The first window goes where --offset says, as after a go to; the second
// start ends with 0, and the window manager never manages a second window.
void tst_e2e_remote::startOnHeldFileIsHandedToRunningKorvan()
{
    QFETCH(QString, name);
    QFETCH(QString, offset);
    QFETCH(QString, answer);
    XSession session;
    const QString path = startWithPageFile(session, 0x80);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(session.filePath("hard.bin")).constData()) == 0);
    QVERIFY(QFile::link(path, session.filePath(QStringLiteral("soft.bin"))));

    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));
    const QImage atStart = first.grab();
    ClientListSpy clients(session);
    QVERIFY2(clients.hasStarted(), qPrintable(session.failure()));

    KorvanWindow second(session);
    const QStringList offsetWords = offset.isEmpty() ? QStringList() : QStringList{QStringLiteral("--offset"), offset};
    QVERIFY2(second.start(offsetWords + QStringList{session.filePath(name)}), qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForExit(), qPrintable(second.diagnostics()));
    QVERIFY2(second.exitedNormally() && second.exitCode() == 0, qPrintable(second.diagnostics()));

    if (offset.isEmpty()) {
        QVERIFY2(first.waitForFocusedCell(0), qPrintable(first.diagnostics()));
        QCOMPARE(KorvanWindow::pageInk(first.grab()), KorvanWindow::pageInk(atStart));
    } else {
        QVERIFY2(first.waitForChange(KorvanWindow::rowLabelsArea(), atStart) && first.waitForFocusedCell(0),
                 qPrintable(first.diagnostics()));
    }
    const QByteArrayList forwarded = KorvanWindow::pageInk(first.grab());
    QCOMPARE(busProperty(first, QStringLiteral("PageStart")), int64Property(answer.toLongLong(nullptr, 16)));
    // Before the go-to box, which is a window of its own.
    QVERIFY2(clients.mostWindowsListed() == 1, qPrintable(clients.lines().join(QLatin1Char('\n'))));
    if (!answer.isEmpty()) {
        QVERIFY2(goToWithBox(session, first, QStringLiteral("0")) && goToWithBox(session, first, answer),
                 qPrintable(first.diagnostics()));
        QCOMPARE(KorvanWindow::pageInk(first.grab()), forwarded);
    }
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

// Two Korvans on the file: the start goes to the one the user activated last.
void tst_e2e_remote::startGoesToKorvanUsedLast()
{
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow older(session);
    QVERIFY2(startShown(older, {path}), qPrintable(older.diagnostics()));
    KorvanWindow newer(session);
    QVERIFY2(startShown(newer, {QStringLiteral("--new-window"), path}), qPrintable(newer.diagnostics()));
    // Out of the way of the older one, which opened at the same place.
    QVERIFY2(session.moveWindow(newer.mainWindow(), QPoint(0, 0)), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(session.frameGeometry(newer.mainWindow()).topLeft(), QPoint(0, 0), e2e::kWaitDeadlineMs);

    KorvanWindow toNewer(session);
    QVERIFY2(toNewer.start({QStringLiteral("--offset"), QStringLiteral("40"), path}), qPrintable(toNewer.diagnostics()));
    QVERIFY2(toNewer.waitForExit() && toNewer.exitCode() == 0, qPrintable(toNewer.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(busProperty(newer, QStringLiteral("PageStart")), int64Property(0x40), e2e::kWaitDeadlineMs);
    QCOMPARE(busProperty(older, QStringLiteral("PageStart")), int64Property(0));

    // A click makes the older one the window used last.
    QVERIFY2(session.clickAt(older.mainWindow(), KorvanWindow::cellRect(3).center()), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(session.activeWindow(), older.mainWindow(), e2e::kWaitDeadlineMs);
    KorvanWindow toOlder(session);
    QVERIFY2(toOlder.start({QStringLiteral("--offset"), QStringLiteral("80"), path}), qPrintable(toOlder.diagnostics()));
    QVERIFY2(toOlder.waitForExit() && toOlder.exitCode() == 0, qPrintable(toOlder.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(busProperty(older, QStringLiteral("PageStart")), int64Property(0x80), e2e::kWaitDeadlineMs);
    QCOMPARE(busProperty(newer, QStringLiteral("PageStart")), int64Property(0x40));
    QVERIFY2(newer.closesCleanly(), qPrintable(newer.diagnostics()));
    QVERIFY2(older.closesCleanly(), qPrintable(older.diagnostics()));
}

// The name's bytes find the file, so the start finds the Korvan that holds it.
void tst_e2e_remote::startOnNameThatIsNotUtf8IsHandedOver()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QByteArray path = QFile::encodeName(session.filePath(QStringLiteral("caf"))) + "\xe9.bin";
    QVERIFY(e2e::writeFileAtName(path, e2e::numberedPages(4)));
    KorvanWindow first(session);
    QVERIFY2(first.startNamingBytes({}, path, QStringLiteral("C.UTF-8")) && first.waitForWindow()
                 && first.waitForFocusedCell(0),
             qPrintable(first.diagnostics()));
    ClientListSpy clients(session);
    QVERIFY2(clients.hasStarted(), qPrintable(session.failure()));

    KorvanWindow second(session);
    QVERIFY2(second.startNamingBytes({QStringLiteral("--offset"), QStringLiteral("40")}, path, QStringLiteral("C.UTF-8")),
             qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForExit() && second.exitedNormally() && second.exitCode() == 0, qPrintable(second.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(busProperty(first, QStringLiteral("PageStart")), int64Property(0x40), e2e::kWaitDeadlineMs);
    QVERIFY2(clients.mostWindowsListed() == 1, qPrintable(clients.lines().join(QLatin1Char('\n'))));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

void tst_e2e_remote::windowOptionsOpenSecondWindow_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("--new-window") << QStringList{QStringLiteral("--new-window")};
    QTest::newRow("--new-window, --offset") << QStringList{QStringLiteral("--new-window"), QStringLiteral("--offset"),
                                                           QStringLiteral("40")};
    QTest::newRow("--read-only") << QStringList{QStringLiteral("--read-only")};
    QTest::newRow("--interval") << QStringList{QStringLiteral("--interval"), QStringLiteral("500")};
}

// The first window stays where it was.
void tst_e2e_remote::windowOptionsOpenSecondWindow()
{
    QFETCH(QStringList, options);
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));

    KorvanWindow second(session);
    QVERIFY2(startShown(second, options + QStringList{path}), qPrintable(second.diagnostics()));
    QVERIFY(second.mainWindow() != first.mainWindow());
    QCOMPARE(busProperty(first, QStringLiteral("PageStart")), int64Property(0));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

void tst_e2e_remote::withoutBusStartOpensOwnWindow_data()
{
    QTest::addColumn<QString>("address"); // the second start's DBUS_SESSION_BUS_ADDRESS; empty: unset

    QTest::newRow("no bus named") << "";
    QTest::newRow("a bus that is not there") << "unix:path=/nonexistent/korvan-e2e-bus";
}

// Beside a Korvan on the bus that holds the file: the second start cannot
// reach it, opens its own window as before there was a bus, and says nothing.
void tst_e2e_remote::withoutBusStartOpensOwnWindow()
{
    QFETCH(QString, address);
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));

    session.setSessionBus(address);
    KorvanWindow second(session);
    QVERIFY2(startShown(second, {QStringLiteral("--offset"), QStringLiteral("40"), path}), qPrintable(second.diagnostics()));
    QCOMPARE(busProperty(first, QStringLiteral("PageStart")), int64Property(0));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
    QCOMPARE(fileText(session.filePath(QStringLiteral("korvan.err"))), QByteArray());
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

// A Korvan that holds the file but does not answer (stopped) costs the second
// start its budget for the bus, not the bus's own timeout of 25 s: the second
// opens its own window.
void tst_e2e_remote::stoppedKorvanDoesNotHoldStartBack()
{
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));
    QVERIFY(::kill(static_cast<pid_t>(first.processId()), SIGSTOP) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::isStopped(first.processId()), e2e::kWaitDeadlineMs);

    QElapsedTimer clock;
    clock.start();
    KorvanWindow second(session);
    QVERIFY2(second.start({QStringLiteral("--offset"), QStringLiteral("40"), path}), qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForShownWindow(), qPrintable(second.diagnostics()));
    const qint64 startMs = clock.elapsed();
    QVERIFY2(startMs < kGenerousStartMs, qPrintable(QStringLiteral("the start took %1 ms").arg(startMs)));

    QVERIFY(::kill(static_cast<pid_t>(first.processId()), SIGCONT) == 0);
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

void tst_e2e_remote::goToThroughBus_data()
{
    QTest::addColumn<QString>("offset"); // as gdbus reads it
    QTest::addColumn<QString>("answer"); // the go-to box's text for the same page; empty: refused
    QTest::addColumn<QString>("refusal");

    QTest::newRow("hexadecimal") << "0x7e00" << "7E00" << "";
    QTest::newRow("inside a row") << "4663" << "1237" << "";
    QTest::newRow("the largest offset") << "2147483647" << "7FFFFFFF" << "";
    QTest::newRow("-1") << "-1" << "" << "-1";
    QTest::newRow("one past the largest offset") << "2147483648" << "" << "2147483648";
    QTest::newRow("past 32 bits") << "0x100000000" << "" << "4294967296";
}

// A go to through the bus shows the page as the go-to box does; a refused
// offset is a bus error that names the range, and the page stays.
void tst_e2e_remote::goToThroughBus()
{
    QFETCH(QString, offset);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    XSession session;
    const QString path = startWithPageFile(session, 0x80);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(startShown(korvan, {QStringLiteral("--offset"), QStringLiteral("80"), path}), qPrintable(korvan.diagnostics()));
    const QImage before = korvan.grab();

    const ToolRun run = goTo(korvan, offset);
    if (!answer.isEmpty()) {
        QVERIFY2(run.succeeded && run.output == QStringLiteral("()"), qPrintable(run.errors));
        QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before) && korvan.waitForFocusedCell(0),
                 qPrintable(korvan.diagnostics()));
        const QByteArrayList goneTo = KorvanWindow::pageInk(korvan.grab());
        QCOMPARE(busProperty(korvan, QStringLiteral("PageStart")), int64Property(answer.toLongLong(nullptr, 16)));
        QVERIFY2(goToWithBox(session, korvan, QStringLiteral("80")) && goToWithBox(session, korvan, answer),
                 qPrintable(korvan.diagnostics()));
        QCOMPARE(KorvanWindow::pageInk(korvan.grab()), goneTo);
    } else {
        QVERIFY(!run.succeeded);
        QVERIFY2(run.errors.contains(QStringLiteral("GDBus.Error:%1: %2 is refused: %3").arg(kOutOfRange, refusal, kRangeText)),
                 qPrintable(run.errors));
        QCOMPARE(busProperty(korvan, QStringLiteral("PageStart")), int64Property(0x80));
        QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
        QCOMPARE(KorvanWindow::pageInk(korvan.grab()), KorvanWindow::pageInk(before));
    }
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// The standard signal tells of the page's start and the selected offset, by
// a go to through the bus and by the user's keys alike.
void tst_e2e_remote::propertyChangesAreSignalled()
{
    XSession session;
    const QString path = startWithPageFile(session, 0x10);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(startShown(korvan, {path}), qPrintable(korvan.diagnostics()));
    const QString monitorLog = startMonitor(session, korvan);
    QVERIFY2(!monitorLog.isEmpty(), "gdbus monitor did not start watching Korvan's name");

    const QImage before = korvan.grab();
    const ToolRun run = goTo(korvan, QStringLiteral("0x100"));
    QVERIFY2(run.succeeded, qPrintable(run.errors));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before) && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(korvan.diagnostics()));

    const QByteArray changed = "/io/github/korvan/Korvan: org.freedesktop.DBus.Properties.PropertiesChanged "
                               "('io.github.korvan.Korvan1', ";
    QTRY_VERIFY_WITH_TIMEOUT(fileText(monitorLog).contains(changed + "{'PageStart': <int64 256>, 'SelectedOffset': <int64 256>}, @as [])"),
                             e2e::kWaitDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(fileText(monitorLog).contains(changed + "{'SelectedOffset': <int64 257>}, @as [])"),
                             e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A burst of moves (keys queued while Korvan was held up) is told to the bus
// in far fewer signals than moves: at most one in 50 ms, however fast the
// selection moves; the last one tells where the selection ended.
void tst_e2e_remote::burstOfMovesIsSignalledSparselyToItsEnd()
{
    constexpr int kMoves = 100;
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(startShown(korvan, {path}), qPrintable(korvan.diagnostics()));
    const QString monitorLog = startMonitor(session, korvan);
    QVERIFY2(!monitorLog.isEmpty(), "gdbus monitor did not start watching Korvan's name");
    const qsizetype before = fileText(monitorLog).size();

    const auto pid = static_cast<pid_t>(korvan.processId());
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    QVERIFY(QTest::qWaitFor([pid] { return e2e::isStopped(pid); }, e2e::kWaitDeadlineMs));
    const bool pressed = korvan.pressKeys(QStringList(kMoves, QStringLiteral("Right")));
    QElapsedTimer burst;
    burst.start();
    QVERIFY(::kill(pid, SIGCONT) == 0);
    QVERIFY2(pressed, qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(busProperty(korvan, QStringLiteral("SelectedOffset")), int64Property(kMoves),
                              e2e::kWaitDeadlineMs);
    // Every move had been handled by then: the signals span this at most,
    // and the last one comes within 50 ms of the last move.
    const qint64 burstMs = burst.elapsed();

    const QByteArray changed = "org.freedesktop.DBus.Properties.PropertiesChanged ('io.github.korvan.Korvan1', ";
    const auto signalled = [&] {
        QByteArrayList lines;
        for (const QByteArray &line : fileText(monitorLog).mid(before).split('\n'))
            if (line.contains(changed))
                lines.append(line);
        return lines;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!signalled().isEmpty()
                                 && signalled().constLast().contains("'SelectedOffset': <int64 100>"),
                             e2e::kWaitDeadlineMs);
    const QByteArrayList lines = signalled();
    const qint64 atMost = 2 + burstMs / 50;
    qInfo("%lld signals for %d moves handled within %lld ms", qint64(lines.size()), kMoves, burstMs);
    QVERIFY2(lines.size() < kMoves && lines.size() <= atMost,
             qPrintable(QStringLiteral("%1 signals for %2 moves handled within %3 ms (at most %4):\n%5")
                            .arg(lines.size())
                            .arg(kMoves)
                            .arg(burstMs)
                            .arg(atMost)
                            .arg(QString::fromUtf8(lines.join('\n')))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_remote::activateBringsWindowForward_data()
{
    QTest::addColumn<bool>("waitForTheSelection");
    QTest::newRow("typed once cell 0 shows its selection") << true;
    QTest::newRow("typed at once") << false;
}

// Another window has the focus and the user's last key; Activate gives the
// focus to the Korvan asked, and the keys typed then make one byte in the
// cell left selected, also before it shows its selection again.
void tst_e2e_remote::activateBringsWindowForward()
{
    QFETCH(bool, waitForTheSelection);
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));
    KorvanWindow other(session);
    QVERIFY2(startShown(other, {QStringLiteral("--new-window"), path}), qPrintable(other.diagnostics()));
    // The user's last key went to the other window.
    QVERIFY2(other.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(other.diagnostics()));

    const ToolRun run = callKorvan(first, kInterface + QStringLiteral(".Activate"));
    QVERIFY2(run.succeeded, qPrintable(run.errors));
    QTRY_COMPARE_WITH_TIMEOUT(session.activeWindow(), first.mainWindow(), e2e::kWaitDeadlineMs);
    if (waitForTheSelection)
        QVERIFY2(first.waitForFocusedCell(0), qPrintable(first.diagnostics()));
    QVERIFY2(first.typeText(QStringLiteral("71")), qPrintable(first.diagnostics()));
    QByteArray expected = e2e::numberedPages(4);
    expected[0] = '\x71';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(first.waitForFocusedCell(1), qPrintable(first.diagnostics()));
    QVERIFY2(other.closesCleanly(), qPrintable(other.diagnostics()));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

// A second start given a launcher's startup id hands it on: the window that
// comes forward in its place takes it as its _NET_STARTUP_ID, by which a
// window manager that prevents focus stealing matches it to the start.
void tst_e2e_remote::secondStartHandsOnTheStartupId()
{
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow first(session);
    QVERIFY2(startShown(first, {path}), qPrintable(first.diagnostics()));
    const QString id = QStringLiteral("launcher-7-korvan-e2e_TIME1000");

    KorvanWindow second(session);
    QVERIFY2(second.start({QStringLiteral("DESKTOP_STARTUP_ID=") + id, KorvanWindow::builtProgram(), path},
                          QStringLiteral("env")),
             qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForExit(), qPrintable(second.diagnostics()));
    QVERIFY2(second.exitedNormally() && second.exitCode() == 0, qPrintable(second.diagnostics()));
    QByteArray property;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return session.run(QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), first.mainWindow(), QStringLiteral("_NET_STARTUP_ID")},
                                        &property)
                            && property.contains(QByteArray("\"") + id.toUtf8() + "\"");
                 },
                 e2e::kWaitDeadlineMs),
             property.constData());
    QTRY_COMPARE_WITH_TIMEOUT(session.activeWindow(), first.mainWindow(), e2e::kWaitDeadlineMs);
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
}

void tst_e2e_remote::usersGoToWinsOverOneFromElsewhere_data()
{
    QTest::addColumn<bool>("forwarded"); // a start with --offset; else GoTo over the bus
    QTest::addColumn<bool>("answered"); // the user answers the box; else cancels it
    QTest::addColumn<int>("landsAt"); // where the bytes typed after the box go

    QTest::newRow("GoTo, the user answers") << false << true << 0x100;
    QTest::newRow("--offset, the user answers") << true << true << 0x100;
    QTest::newRow("GoTo, the user cancels") << false << false << 0x40;
}

// While the go-to box is open, a go to from elsewhere waits: the user's answer
// drops it, a cancel lets it happen.
void tst_e2e_remote::usersGoToWinsOverOneFromElsewhere()
{
    QFETCH(bool, forwarded);
    QFETCH(bool, answered);
    QFETCH(int, landsAt);
    XSession session;
    const QString path = startWithPageFile(session, 0x10);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(startShown(korvan, {path}), qPrintable(korvan.diagnostics()));
    const QImage atStart = korvan.grab();
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    const QString box = korvan.waitForOwnWindow(kGoToTitle);
    QVERIFY2(!box.isEmpty(), qPrintable(korvan.diagnostics()));

    if (forwarded) {
        KorvanWindow start(session);
        QVERIFY2(start.start({QStringLiteral("--offset"), QStringLiteral("40"), path}), qPrintable(start.diagnostics()));
        QVERIFY2(start.waitForExit() && start.exitedNormally() && start.exitCode() == 0, qPrintable(start.diagnostics()));
    } else {
        const ToolRun run = goTo(korvan, QStringLiteral("0x40"));
        QVERIFY2(run.succeeded && run.output == QStringLiteral("()"), qPrintable(run.errors));
    }
    QCOMPARE(busProperty(korvan, QStringLiteral("PageStart")), int64Property(0));
    QTRY_COMPARE_WITH_TIMEOUT(session.activeWindow(), box, e2e::kWaitDeadlineMs);

    QVERIFY2(korvan.typeText(QStringLiteral("100"))
                 && korvan.pressKeys({answered ? QStringLiteral("Return") : QStringLiteral("Escape")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForChange(KorvanWindow::rowLabelsArea(), atStart)
                 && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("ab")), qPrintable(session.failure()));
    QByteArray expected = e2e::numberedPages(0x10);
    expected[landsAt] = '\xAB';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(busProperty(korvan, QStringLiteral("PageStart")), int64Property(landsAt));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_remote::editingStartIsNotHandedToReadOnlyKorvan_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pageStart");

    QTest::newRow("a plain start") << QStringList() << 0;
    QTest::newRow("a start at an offset") << QStringList{QStringLiteral("--offset"), QStringLiteral("40")} << 0x40;
}

// A Korvan holding the file read-only cannot write what the start's user
// types: the start opens a window of its own, and the typed byte is written.
void tst_e2e_remote::editingStartIsNotHandedToReadOnlyKorvan()
{
    QFETCH(QStringList, options);
    QFETCH(int, pageStart);
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow readOnly(session);
    QVERIFY2(startShown(readOnly, {QStringLiteral("--read-only"), path}), qPrintable(readOnly.diagnostics()));

    KorvanWindow editing(session);
    QVERIFY2(startShown(editing, options + QStringList{path}), qPrintable(editing.diagnostics()));
    QVERIFY(editing.mainWindow() != readOnly.mainWindow());
    QVERIFY2(editing.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = e2e::numberedPages(4);
    expected[pageStart] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(busProperty(editing, QStringLiteral("PageStart")), int64Property(pageStart));
    QCOMPARE(busProperty(readOnly, QStringLiteral("PageStart")), int64Property(0));
    QVERIFY2(editing.closesCleanly(), qPrintable(editing.diagnostics()));
    QVERIFY2(readOnly.closesCleanly(), qPrintable(readOnly.diagnostics()));
}

// A client sends GoTo(0x40) as fast as the bus takes it, far more calls than
// the test needs: a key typed meanwhile is written at once into cell 0 of that
// page, and a close ends Korvan while the flood still has calls to make.
void tst_e2e_remote::floodOfGoToKeepsKeysAndClose()
{
    XSession session;
    const QString path = startWithPageFile(session, 4);
    QVERIFY2(!path.isEmpty(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(startShown(korvan, {path}), qPrintable(korvan.diagnostics()));
    const QImage atStart = korvan.grab();
    const QString calls = QStringLiteral("20000000");
    QProcess *flood = session.launch(QStringLiteral(KORVAN_GOTO_FLOOD),
                                     {busName(korvan), QStringLiteral("0x40"), QStringLiteral("64"), calls},
                                     QStringLiteral("flood"));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), atStart) && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("5")), qPrintable(session.failure()));
    QByteArray expected = e2e::numberedPages(4);
    expected[0x40] = '\x05';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(flood->state() == QProcess::Running, "the flood ended before the close; make it longer");
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QVERIFY(flood->waitForFinished(e2e::kWaitDeadlineMs));
    const QString told = QString::fromLatin1(fileText(session.filePath(QStringLiteral("flood.out")))).trimmed();
    // It stopped at a call that failed because Korvan had gone, with calls left to make.
    const QStringList count = told.split(QLatin1Char(' '));
    QVERIFY2(count.size() == 4 && count.at(0) == QStringLiteral("answered") && count.at(3) == calls
                 && count.at(1).toLongLong() < calls.toLongLong(),
             qPrintable(told));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

int main(int argc, char *argv[])
{
    if (!e2e::runOnPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    tst_e2e_remote test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_remote.moc"
