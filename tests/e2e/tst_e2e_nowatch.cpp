// The real program under Xvfb when it cannot watch its file: another program
// of the same user holds every inotify instance the user may have while
// korvan opens the file. The timer, at its usual second, still shows another
// program's write in red, typing still writes, and korvan says nothing more on
// its error output than when it watches. Once the other program lets the
// instances go, korvan watches its file. Run as root, the other program and
// the korvan it starves are a user of their own, so that no other program on
// the machine (another test run) is short of inotify instances meanwhile.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/inotify.h>
#include <sys/prctl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// As root, the user of the hog and of the korvan it starves: an id without an
// account, made of this test's process id, so that two runs at once never
// share it. Otherwise this very user, which has no instance while the hog runs.
std::optional<uid_t> ownUser()
{
    constexpr uid_t kFirstOwnUser = 2000000000;
    if (::geteuid() != 0)
        return std::nullopt;
    return kFirstOwnUser + static_cast<uid_t>(::getpid());
}

// Only system calls: it runs between fork and exec.
bool becomeUser(uid_t user)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0
           && ::setresuid(user, user, user) == 0;
}

// The program and its arguments, as the own user when there is one.
QStringList asOwnUser(const QString &program, const QStringList &arguments)
{
    const std::optional<uid_t> user = ownUser();
    if (!user)
        return QStringList{program} + arguments;
    const QString id = QString::number(*user);
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                       QStringLiteral("--clear-groups"), program}
           + arguments;
}

// Gives the session's folders and files to the own user, so that korvan as
// that user opens the file for writing and keeps its settings there.
bool giveSessionToOwnUser(const QString &folder)
{
    const std::optional<uid_t> user = ownUser();
    if (!user)
        return true;
    if (::chown(QFile::encodeName(folder).constData(), *user, *user) != 0)
        return false;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (::lchown(QFile::encodeName(entries.next()).constData(), *user, *user) != 0)
            return false;
    }
    return true;
}

// Whether the own user can make no inotify instance: a process of that user
// (this one when there is none) tries.
bool ownUserIsStarved()
{
    const std::optional<uid_t> user = ownUser();
    if (!user) {
        const int probe = ::inotify_init1(IN_CLOEXEC);
        const int probeError = errno;
        if (probe >= 0)
            ::close(probe);
        return probe < 0 && probeError == EMFILE;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool starved = becomeUser(*user) && ::inotify_init1(IN_CLOEXEC) < 0 && errno == EMFILE;
        ::_exit(starved ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether this test program can make an inotify instance.
bool thisUserCanWatch()
{
    const int probe = ::inotify_init1(IN_CLOEXEC);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

// Starts korvan as the own user on the file with these bytes, and waits
// until its window is active with the focus in cell 0.
bool startAsOwnUser(KorvanWindow &korvan, const QString &path, const QByteArray &bytes)
{
    if (!e2e::writeFile(path, bytes) || !giveSessionToOwnUser(QFileInfo(path).absolutePath()))
        return false;
    const QStringList words = asOwnUser(KorvanWindow::builtProgram(), {path});
    return korvan.start(words.mid(1), words.first()) && korvan.waitForWindow() && korvan.waitForFocusedCell(0);
}

// Korvan at its usual interval on a numbered page: another program's byte
// shows in red, then `whenShown` runs, two typed digits are written and the
// window closes cleanly. Its error output goes to `errors`, line by line.
void showWriteAndTakeKeys(XSession &session, const std::function<void()> &whenShown, QStringList *errors)
{
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(startAsOwnUser(korvan, path, numberedPage()), qPrintable(korvan.diagnostics()));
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

// Takes every inotify instance of the own user until it ends; true once it
// holds them all, so that no process of that user can make one, while as root
// this test program still can.
bool startHog(QProcess &hog)
{
    const std::optional<uid_t> user = ownUser();
    hog.setChildProcessModifier([user] {
        if (user && !becomeUser(*user))
            ::_exit(127);
        // After the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    hog.start(QStringLiteral(KORVAN_INOTIFY_HOG), {});
    if (!hog.waitForStarted(e2e::kStartDeadlineMs))
        return false;
    while (!hog.canReadLine() && hog.waitForReadyRead(e2e::kStartDeadlineMs)) {
    }
    return hog.readLine().startsWith("holding ") && ownUserIsStarved() && (!user || thisUserCanWatch());
}

// The inodes that the process's inotify instances watch, as the kernel lists
// them in /proc/PID/fdinfo ("inotify wd:1 ino:5e2c sdev:...", in hexadecimal).
QList<qulonglong> watchedInodes(qint64 pid)
{
    QList<qulonglong> inodes;
    const QString fdinfo = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    for (const QString &descriptor : QDir(fdinfo).entryList(QDir::Files)) {
        QFile info(fdinfo + QLatin1Char('/') + descriptor);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify "))
                continue;
            for (const QByteArray &field : line.split(' ')) {
                if (field.startsWith("ino:"))
                    inodes << field.mid(4).toULongLong(nullptr, 16);
            }
        }
    }
    return inodes;
}

qulonglong inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

}

class tst_e2e_nowatch : public QObject
{
    Q_OBJECT

private slots:
    void unwatchedFileIsShownByTheTimer();
    void fileIsWatchedOnceInstancesAreFree();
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
    QVERIFY2(startHog(hog), "the hog did not take every inotify instance");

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

// Started while it could not watch, at the usual second: a tick after the
// instances are free, the file is watched, as if it had been from the start.
void tst_e2e_nowatch::fileIsWatchedOnceInstancesAreFree()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QProcess hog;
    QVERIFY2(startHog(hog), "the hog did not take every inotify instance");
    KorvanWindow korvan(session);
    QVERIFY2(startAsOwnUser(korvan, path, numberedPage()), qPrintable(korvan.diagnostics()));
    const qulonglong inode = inodeOf(path);
    QVERIFY(inode != 0);
    QVERIFY(!watchedInodes(korvan.processId()).contains(inode));

    hog.terminate();
    QVERIFY(hog.waitForFinished(e2e::kWaitDeadlineMs));
    QTRY_VERIFY2_WITH_TIMEOUT(watchedInodes(korvan.processId()).contains(inode), qPrintable(korvan.diagnostics()),
                              e2e::kWaitDeadlineMs);

    // Watched: another program's write shows, and typing still writes.
    QVERIFY(e2e::writeBytesFromOutside(path, {3}, QByteArray("\x9a", 1)));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{3},
                              e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    expected[3] = '\x9a';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_nowatch)
#include "tst_e2e_nowatch.moc"
