// The real program on sway (native Wayland) and a private session bus: a
// second start on the held file, given a launcher's activation token
// (XDG_ACTIVATION_TOKEN), hands it to the running Korvan, whose window then
// comes forward with it while another program's window has the keyboard.
// sway is told to focus a window activated with a valid token (its own
// default marks it urgent); a token comes from activationtoken, a launcher's
// half of xdg-activation.
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

#include "korvanwindow.h"
#include "privatebus.h"
#include "waylandsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::SwayWindow;
using e2e::WaylandKorvan;
using e2e::WaylandSession;

class tst_e2e_activation : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOnTheActivationToken_data();
    void secondStartHandsOnTheActivationToken();

private:
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
};

void tst_e2e_activation::secondStartHandsOnTheActivationToken_data()
{
    QTest::addColumn<bool>("waitForTheSelection");
    // wtype's keyboard is there only while it types; a user's is there
    // throughout, and the compositor gives it to the window as it activates it.
    QTest::addColumn<bool>("keyboardThroughout");
    QTest::newRow("typed once cell 0 shows its selection") << true << false;
    QTest::newRow("typed at once") << false << false;
    QTest::newRow("typed at once, a keyboard throughout") << false << true;
}

void tst_e2e_activation::secondStartHandsOnTheActivationToken()
{
    QFETCH(bool, waitForTheSelection);
    QFETCH(bool, keyboardThroughout);
    WaylandSession session;
    session.setSessionBus(bus);
    QVERIFY2(session.start(), qPrintable(session.failure()));
    // A keyboard that types nothing while the test runs (the session stops it).
    if (keyboardThroughout) {
        QProcess *keyboard = session.launch(
            QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("600000"), QStringLiteral("-k"), QStringLiteral("Shift_L")},
            QStringLiteral("keyboard"));
        QVERIFY2(keyboard->waitForStarted(e2e::kWaitDeadlineMs), "wtype did not start");
    }
    QVERIFY2(session.run(QStringLiteral("swaymsg"), {QStringLiteral("focus_on_window_activation focus")}),
             qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QString title = korvan.window().title;

    // Another program's window takes the keyboard.
    QProcess *other = session.launch(QStringLiteral(KORVAN_TYPING_TARGET), {}, QStringLiteral("target"));
    QVERIFY2(session.waitForFocusedWindow(other->processId(), QStringLiteral("Typing target")),
             qPrintable(session.failure()));

    QByteArray token;
    QVERIFY2(session.run(QStringLiteral(KORVAN_ACTIVATION_TOKEN), {}, &token), qPrintable(session.failure()));
    token = token.trimmed();
    QVERIFY2(!token.isEmpty(), "the compositor gave no activation token");
    QProcess *second = session.launch(
        QStringLiteral("env"),
        {QStringLiteral("XDG_ACTIVATION_TOKEN=") + QString::fromLatin1(token), KorvanWindow::builtProgram(), path},
        QStringLiteral("second"));
    QVERIFY2(second->waitForFinished(e2e::kWaitDeadlineMs), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(session.waitForFocusedWindow(korvan.processId(), title), qPrintable(session.failure()));
    // The keys go to the page again, to the cell left selected, also
    // before it shows its selection: the activation does not end a digit
    // typed before it.
    if (waitForTheSelection)
        QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("71")}), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x71';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

int main(int argc, char *argv[])
{
    if (!e2e::runOnPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    tst_e2e_activation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_activation.moc"
