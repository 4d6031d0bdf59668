// The real program under Xvfb when it cannot watch its file: another program
// of the same user holds every inotify instance the user may have while
// korvan opens the file. The timer, at its usual second, still shows another
// program's write in red, typing still writes, and korvan says nothing more on
// its error output than when it watches.
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/inotify.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// Korvan at its usual interval on a numbered page: another program's byte
// shows in red, then `whenShown` runs, two typed digits are written and the
// window closes cleanly. Its error output goes to `errors`, line by line.
void showWriteAndTakeKeys(XSession &session, const std::function<void()> &whenShown, QStringList *errors)
{
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    // Cell 26 shows 9A.
    const QByteArray text9A = KorvanWindow::glyphShape(korvan.grab(), KorvanWindow::cellRect(26));

    QVERIFY(e2e::writeBytesFromOutside(path, {3}, QByteArray("\x9a", 1)));
    const bool shown = !korvan
                            .waitForScreen([&](const QImage &shot) {
                                return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{3}
                                       && KorvanWindow::glyphShape(shot, KorvanWindow::cellRect(3)) == text9A;
                            })
                            .isNull();
    QVERIFY2(shown, qPrintable(korvan.diagnostics()));
    whenShown();

    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    expected[3] = '\x9a';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QFile errorOutput(session.filePath(QStringLiteral("korvan.err")));
    QVERIFY2(errorOutput.open(QIODevice::ReadOnly), qPrintable(errorOutput.errorString()));
    *errors = QString::fromLocal8Bit(errorOutput.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

class tst_e2e_nowatch : public QObject
{
    Q_OBJECT

private slots:
    void unwatchedFileIsShownByTheTimer();
};

void tst_e2e_nowatch::unwatchedFileIsShownByTheTimer()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    QStringList watchedErrors;
    showWriteAndTakeKeys(session, [] {}, &watchedErrors);
    if (QTest::currentTestFailed())
        return;

    QProcess hog;
    hog.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    hog.start(QStringLiteral(KORVAN_INOTIFY_HOG), {});
    QVERIFY2(hog.waitForStarted(e2e::kStartDeadlineMs), qPrintable(hog.errorString()));
    while (!hog.canReadLine() && hog.waitForReadyRead(e2e::kStartDeadlineMs)) {
    }
    const QByteArray holding = hog.readLine();
    QVERIFY2(holding.startsWith("holding "), holding.constData());
    // The hog holds them all: this test program gets none either.
    const int probe = ::inotify_init1(IN_CLOEXEC);
    const int probeError = errno;
    if (probe >= 0)
        ::close(probe);
    QVERIFY2(probe < 0 && probeError == EMFILE, "an inotify instance was still free");

    QStringList unwatchedErrors;
    showWriteAndTakeKeys(
        session,
        [&hog] {
            hog.terminate();
            hog.waitForFinished(e2e::kWaitDeadlineMs);
        },
        &unwatchedErrors);
    if (QTest::currentTestFailed())
        return;
    for (const QString &line : watchedErrors)
        unwatchedErrors.removeAll(line);
    QCOMPARE(unwatchedErrors, QStringList{});
}

QTEST_GUILESS_MAIN(tst_e2e_nowatch)
#include "tst_e2e_nowatch.moc"
