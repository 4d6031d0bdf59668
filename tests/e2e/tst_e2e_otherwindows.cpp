// The real program under Xvfb and openbox beside other programs: after a go to
// it takes no key that the user gives another window, and leaves the keyboard
// free for another program to take.
#include <QFile>
#include <QTest>

#include <csignal>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPages;
using e2e::XSession;

namespace {

// Drives korvan with real key and mouse events in a private X session and checks who ends up with
// the keyboard once its go-to box closes. The tests use a two-page file and read results from
// outside the program: the file's bytes, screenshots of the row labels, the active window and the
// log of a second program that records its keys. One test lets a probe ask for the keyboard, one
// turns to the other window in three ways right after Enter, and one leaves korvan between the two
// digits of a byte. Since all programs run on their own, each step is waited for before the next
// one relies on it.
const QString kGoToTitle = QStringLiteral("Go To Offset");
const QString kGrabProbe = QStringLiteral(KORVAN_GRAB_PROBE);
const QString kTypingTarget = QStringLiteral(KORVAN_TYPING_TARGET);
// Away from where openbox puts korvan's window and its go-to box.
constexpr QPoint kTargetPlace(600, 560);
// Counted from the target window's own corner, as mousemove is called with --window. With the
// window at (600, 560) the pointer lands near (720, 580) on the screen.
constexpr QPoint kPointInTarget(120, 20);

// Two pages, so that each go to moves the page and the row labels show it.
QString pageOf(int round)
{
    // The answers are hexadecimal: even rounds go to 0x20 and odd ones to 0x40. Round 0 moves the
    // page too, as the file opens at offset 0.
    return round % 2 ? QStringLiteral("40") : QStringLiteral("20");
}

// One call can chain several xdotool commands, which then run with no process start between them.
// The tests rely on this for what must follow Enter closely.
bool xdotool(XSession &session, const QStringList &arguments, QByteArray *output = nullptr)
{
    return session.run(QStringLiteral("xdotool"), arguments, output);
}

// Leaves the box open with the answer typed but without Enter, so that the caller can send Enter
// together with whatever has to come right after it.
bool openGoToBox(XSession &session, KorvanWindow &korvan, const QString &answer)
{
    return session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")})
           && !korvan.waitForOwnWindow(kGoToTitle).isEmpty() && korvan.typeText(answer);
}

// The keys that the typing target got, one a line.
QString keysGot(const XSession &session)
{
    // The name goes with the "target" that startTypingTarget passes to launch, so change both
    // together. The log is read whole each time and keeps the keys of earlier rounds; a log that
    // can't be opened counts as no keys.
    QFile log(session.filePath(QStringLiteral("target.out")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Describes the difference for a failure message. A 0x99 at offset 32 gives "20 holds 99", both in
// hexadecimal.
QString changedOffsets(const QByteArray &now, const QByteArray &before)
{
    // Has to come first, because the loop below indexes both arrays with one counter.
    if (now.size() != before.size())
        return QStringLiteral("size %1 instead of %2").arg(now.size()).arg(before.size());
    QStringList offsets;
    for (qsizetype i = 0; i < now.size(); ++i) {
        // The cast keeps bytes from 0x80 up from being printed as negative numbers where char is
        // signed.
        if (now[i] != before[i])
            offsets << QStringLiteral("%1 holds %2").arg(i, 0, 16).arg(static_cast<quint8>(now[i]), 2, 16, QLatin1Char('0'));
    }
    return offsets.join(QStringLiteral(", "));
}

// How the user leaves korvan after Enter. The last way is the same click as the first, but sent
// while korvan is held by SIGSTOP.
enum class Switch { Click, WindowManager, ClickWhileKorvanIsStopped };

// Stops a process where it is for as long as it lives: a program that reads
// its events only after the user has done more.
class Stopped
{
public:
    // A pid of 0 means that nothing is to be stopped, so a caller can create the object in every
    // case.
    explicit Stopped(qint64 pid) : pid(pid)
    {
        // The check for 0 matters, as kill with pid 0 would signal the test's own process group.
        // The signal may take effect only after kill returns, hence the wait for the stopped
        // state.
        if (pid != 0 && ::kill(static_cast<pid_t>(pid), SIGSTOP) == 0)
            stopped = QTest::qWaitFor([this] { return e2e::isStopped(this->pid); }, e2e::kWaitDeadlineMs);
    }
    ~Stopped()
    {
        // Sent even when the wait for the stop timed out, so the process isn't left frozen. It
        // also runs when a failed QVERIFY2 returns from the middle of the scope.
        if (pid != 0)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    // A copy would resume the process at the end of its own life, while the original still counts
    // on the stop.
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;

    bool holds() const { return pid == 0 || stopped; }

private:
    qint64 pid;
    bool stopped = false;
};

}

// Starts the typing target; its one window, or empty text when none shows.
QString startTypingTarget(XSession &session)
{
    QProcess *targetProcess = session.launch(kTypingTarget, {}, QStringLiteral("target"));
    QString target;
    const bool shown = QTest::qWaitFor(
        [&] {
            // No window yet and more than one window both keep the wait going.
            const QStringList windows = session.visibleWindowsOf(targetProcess->processId());
            target = windows.size() == 1 ? windows.first() : QString();
            return !target.isEmpty();
        },
        e2e::kStartDeadlineMs);
    return shown ? target : QString();
}

// Lets Qt Test carry a Switch in a data column and hand it to QFETCH. It stands outside the
// unnamed namespace because it specializes a Qt template.
Q_DECLARE_METATYPE(Switch)

class tst_e2e_otherwindows : public QObject
{
    Q_OBJECT

private slots:
    void keyboardFreeAfterGoTo();
    void keysForAnotherWindowReachIt_data();
    void keysForAnotherWindowReachIt();
    void halfTypedByteWaitsThroughAnotherWindow();
};

void tst_e2e_otherwindows::keyboardFreeAfterGoTo()
{
    // Declared before korvan, so that it is destroyed after it.
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const QImage before = korvan.grab();
        QVERIFY2(openGoToBox(session, korvan, pageOf(round)), qPrintable(korvan.diagnostics()));
        // Another program asks for the keyboard 50 ms after Enter, and again
        // once the page has moved.
        QByteArray rightAfterEnter;
        // The pause and the probe run inside the same xdotool call as the key, so the start of
        // another xdotool doesn't add to the 50 ms. With --sync xdotool waits for the probe to
        // end; exec comes last because it takes the remaining arguments as its command.
        QVERIFY2(xdotool(session,
                         {QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("sleep"), QStringLiteral("0.05"),
                          QStringLiteral("exec"), QStringLiteral("--sync"), kGrabProbe},
                         &rightAfterEnter),
                 qPrintable(session.failure()));
        QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
        QByteArray afterPageMoved;
        QVERIFY2(session.run(kGrabProbe, {}, &afterPageMoved), qPrintable(session.failure()));
        // Checked only after both probes have run, so that a failure reports both answers.
        QVERIFY2(rightAfterEnter.trimmed() == "Success" && afterPageMoved.trimmed() == "Success",
                 qPrintable(QStringLiteral("round %1: the keyboard 50 ms after Enter: %2; once the page moved: %3")
                                .arg(round)
                                .arg(QString::fromLatin1(rightAfterEnter.trimmed()),
                                     QString::fromLatin1(afterPageMoved.trimmed()))));
        // The focus must be back on the first cell before the next round's Ctrl+G or the final
        // digit is typed.
        QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    }

    // Korvan still takes the keys given to it, at the last page's start.
    QVERIFY2(korvan.typeText(QStringLiteral("7")), qPrintable(session.failure()));
    QByteArray expected = original;
    // The last round is 4, an even one, so the page starts at 0x20. The single digit 7 is expected
    // there as 0x07.
    expected[pageOf(kRounds - 1).toInt(nullptr, 16)] = '\x07';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_otherwindows::keysForAnotherWindowReachIt_data()
{
    QTest::addColumn<Switch>("switchTo");

    QTest::newRow("a click on the other window") << Switch::Click;
    QTest::newRow("the window manager activates it") << Switch::WindowManager;
    // The focus is the target's before korvan sees the Enter: korvan must not take it back.
    QTest::newRow("a click before korvan sees the Enter") << Switch::ClickWhileKorvanIsStopped;
}

void tst_e2e_otherwindows::keysForAnotherWindowReachIt()
{
    QFETCH(Switch, switchTo);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString target = startTypingTarget(session);
    QVERIFY2(!target.isEmpty(), "the typing target shows no window");
    QVERIFY2(session.moveWindow(target, kTargetPlace), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    // Grows with the log, which isn't emptied between rounds: two lines after round 0, four after
    // round 1.
    QString expectedKeys;
    for (int round = 0; round < 20; ++round) {
        const QImage before = korvan.grab();
        QVERIFY2(openGoToBox(session, korvan, pageOf(round)), qPrintable(korvan.diagnostics()));
        // Right after Enter the user turns to the other window, and types
        // there once it shows as the active one.
        const QStringList turnAway =
            switchTo == Switch::WindowManager ? QStringList{QStringLiteral("windowactivate"), target}
                                              : QStringList{QStringLiteral("click"), QStringLiteral("1")};
        // The pointer is in place before Enter is sent, so the click needs no movement first.
        QVERIFY2(xdotool(session, {QStringLiteral("mousemove"), QStringLiteral("--window"), target,
                                   QString::number(kPointInTarget.x()), QString::number(kPointInTarget.y())}),
                 qPrintable(session.failure()));
        {
            // Korvan resumes at the end of this block, when the target is already the active
            // window and the Enter is still waiting to be handled.
            const Stopped slowKorvan(switchTo == Switch::ClickWhileKorvanIsStopped ? korvan.processId() : 0);
            QVERIFY2(slowKorvan.holds(), "korvan did not stop");
            // A single xdotool call sends Enter and turns away, leaving korvan little time in
            // between.
            QVERIFY2(xdotool(session, QStringList{QStringLiteral("key"), QStringLiteral("Return")} + turnAway),
                     qPrintable(session.failure()));
            QVERIFY2(QTest::qWaitFor([&] { return session.activeWindow() == target; }, e2e::kWaitDeadlineMs),
                     qPrintable(QStringLiteral("round %1: the active window is %2, not the typing target %3")
                                    .arg(round)
                                    .arg(session.activeWindow(), target)));
        }
        // Korvan has handled the Enter before the keys come.
        if (switchTo == Switch::ClickWhileKorvanIsStopped)
            QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
        // Two hexadecimal digits, so keys that went astray to korvan would make a whole byte and
        // show in its file.
        QVERIFY2(session.pressKeys({QStringLiteral("9"), QStringLiteral("9")}), qPrintable(session.failure()));
        expectedKeys += QStringLiteral("9\n9\n");

        // Also ends when the file changes, so stray keys fail the round at once instead of after
        // the deadline.
        const bool arrived = QTest::qWaitFor(
            [&] { return keysGot(session) == expectedKeys || KorvanWindow::fileBytes(path) != original; },
            e2e::kWaitDeadlineMs);
        // Comes before the check of the log, so that a stray write is reported with its offsets
        // and not merely as missing keys.
        QVERIFY2(KorvanWindow::fileBytes(path) == original,
                 qPrintable(QStringLiteral("round %1: korvan wrote the other window's keys: %2")
                                .arg(round)
                                .arg(changedOffsets(KorvanWindow::fileBytes(path), original))));
        QVERIFY2(arrived && keysGot(session) == expectedKeys,
                 qPrintable(QStringLiteral("round %1: the typing target got \"%2\"").arg(round).arg(keysGot(session))));
        // The box's Enter was korvan's: the page moved.
        QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));

        // The next round's Ctrl+G goes to the active window, so korvan has to be that again.
        QVERIFY2(xdotool(session, {QStringLiteral("windowactivate"), korvan.mainWindow()}), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    }
    // Reads the file once more, for a write that came after the last round's check.
    QCOMPARE(KorvanWindow::fileBytes(path), original);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_otherwindows::halfTypedByteWaitsThroughAnotherWindow()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString target = startTypingTarget(session);
    QVERIFY2(!target.isEmpty(), "the typing target shows no window");
    QVERIFY2(session.moveWindow(target, kTargetPlace), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    // Half a byte, a key for the other window, and back for the second digit.
    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));
    QVERIFY2(xdotool(session, {QStringLiteral("windowactivate"), target}), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor([&] { return session.activeWindow() == target; }, e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("the active window is %1, not the typing target").arg(session.activeWindow())));
    QVERIFY2(session.pressKeys({QStringLiteral("x")}), qPrintable(session.failure()));
    // The x must have arrived before the switch back, or it could still be on its way when korvan
    // is activated.
    QTRY_COMPARE_WITH_TIMEOUT(keysGot(session), QStringLiteral("x\n"), e2e::kWaitDeadlineMs);
    QVERIFY2(xdotool(session, {QStringLiteral("windowactivate"), korvan.mainWindow()}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("2")), qPrintable(session.failure()));

    QByteArray expected = original;
    // The 4 typed before the switch is the high digit and the 2 typed after it the low one. Taken
    // as two separate entries they wouldn't give 0x42 in the first byte.
    expected[0] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// The test needs no display of its own, as the windows belong to programs in the session's X
// server.
QTEST_GUILESS_MAIN(tst_e2e_otherwindows)
#include "tst_e2e_otherwindows.moc"
