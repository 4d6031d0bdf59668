// The real program under Xvfb and openbox, given bad input: odd paths and
// options on the command line, and a damaged settings file. Every row must
// leave the program running with its window on screen, closing normally, and
// must leave every file that the user did not name as it was.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// What a row puts under its name before the program starts.
enum class Kind { Nothing, Page, Folder, Fifo, Sparse4GiB };

// Short, so that paths in it stay within the 30 characters shown unshortened.
const QString kFolderTemplate = QStringLiteral("/tmp/kb-XXXXXX");
constexpr qint64 k4GiB = Q_INT64_C(4294967296);
// Reading a 4 GiB file into memory, or a cache of it, would pass this by far.
constexpr qint64 kMostResidentKiB = 200 * 1024;
// Files above this are compared by size and allocated blocks, not contents.
constexpr qint64 kLargestHashed = 1024 * 1024;
constexpr int kNoPermissionChange = -1;
// A frame of the program's window must keep this much of itself on the screen.
constexpr int kOnScreenPixels = 100;
const QPoint kAnywhereOnScreen(-1, -1);
// What frameTopLeft gives when the tools do not tell: on no screen.
const QPoint kNoFrame(-100000, -100000);

bool isRoot()
{
    return ::geteuid() == 0;
}

QByteArray substituted(QByteArray text, const QByteArray &folder)
{
    return text.replace("%1", folder);
}

bool isUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Calls visit(name, path) for every entry of the folder but "." and "..", by
// raw names; false when the folder cannot be listed.
template <typename Visit>
bool forEachEntry(const QByteArray &folder, Visit visit)
{
    DIR *dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            visit(name, folder + '/' + name);
    }
    ::closedir(dir);
    return true;
}

// What lies in the folder, recursively: name, type, size and contents (or
// allocated blocks for a large file), with names as raw bytes.
void listInto(const QByteArray &folder, const QByteArray &prefix, QByteArrayList &entries)
{
    const bool listed = forEachEntry(folder, [&](const QByteArray &name, const QByteArray &path) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0) {
            entries << prefix + name + " (gone)";
            return;
        }
        QByteArray line = prefix + name + ' ' + QByteArray::number(status.st_mode, 8) + ' '
                          + QByteArray::number(static_cast<qint64>(status.st_size));
        if (S_ISREG(status.st_mode) && status.st_size <= kLargestHashed) {
            // Opened by its raw name: QFile cannot name a file that is not UTF-8.
            QFile file;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                line += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
            else
                line += " (unreadable)";
        } else if (S_ISREG(status.st_mode)) {
            line += " blocks " + QByteArray::number(static_cast<qint64>(status.st_blocks));
        }
        entries << line;
        if (S_ISDIR(status.st_mode))
            listInto(path, prefix + name + '/', entries);
    });
    if (!listed)
        entries << prefix + "(cannot list)";
}

QByteArrayList folderListing(const QByteArray &folder)
{
    QByteArrayList entries;
    listInto(folder, {}, entries);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Empties the folder by raw names: QTemporaryDir cannot remove a file whose
// name is not UTF-8, nor look into a folder that its owner may not write.
void removeContents(const QByteArray &folder)
{
    ::chmod(folder.constData(), 0700);
    forEachEntry(folder, [](const QByteArray &, const QByteArray &path) {
        struct stat status {};
        if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            removeContents(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    });
}

// Which node a path names: a file replaced under its name shows a new inode.
QByteArray nodeOf(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return "(missing)";
    return "mode " + QByteArray::number(status.st_mode, 8) + " inode " + QByteArray::number(status.st_ino)
           + " device " + QByteArray::number(status.st_rdev) + " size "
           + QByteArray::number(static_cast<qint64>(status.st_size));
}

bool createNode(const QByteArray &path, Kind kind)
{
    switch (kind) {
    case Kind::Nothing:
        return true;
    case Kind::Folder:
        return ::mkdir(path.constData(), 0755) == 0;
    case Kind::Fifo:
        return ::mkfifo(path.constData(), 0644) == 0;
    case Kind::Page:
    case Kind::Sparse4GiB: {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        const QByteArray page = numberedPage();
        const bool written = kind == Kind::Page ? ::write(fd, page.constData(), page.size()) == page.size()
                                                : ::ftruncate(fd, k4GiB) == 0;
        return ::close(fd) == 0 && written;
    }
    }
    return false;
}

// The unprivileged user that permission rows run as when the test runs as root.
bool handToNobody(const QByteArray &path)
{
    const passwd *user = ::getpwnam("nobody");
    const group *users = ::getgrnam("nogroup");
    return user != nullptr && users != nullptr && ::lchown(path.constData(), user->pw_uid, users->gr_gid) == 0;
}

// Lets nobody use the session's home, settings, data, cache and runtime folders.
bool lendSessionToNobody(XSession &session)
{
    const QByteArray root = QFile::encodeName(QFileInfo(session.filePath(QStringLiteral("home"))).path());
    if (::chmod(root.constData(), 0711) != 0)
        return false;
    for (const char *name : {"home", "config", "data", "cache", "runtime"})
        if (!handToNobody(QFile::encodeName(session.filePath(QLatin1String(name)))))
            return false;
    return true;
}

// Bytes that someone wrote into the FIFO since the reader opened it.
qint64 bytesWaiting(int readerFd)
{
    char buffer[64];
    const ssize_t got = ::read(readerFd, buffer, sizeof buffer);
    return got > 0 ? got : 0;
}

struct Command {
    QString program;
    QStringList arguments;
};

// printf %b turns the escapes back into the raw bytes that QProcess cannot pass.
const QString kDecodeAndRun = QStringLiteral(
    "program=$1; shift; n=$#; "
    "while [ \"$n\" -gt 0 ]; do a=$(printf '%bx' \"$1\"); set -- \"$@\" \"${a%x}\"; shift; n=$((n - 1)); done; "
    "exec \"$program\" \"$@\"");

QString escapedForPrintf(const QByteArray &raw)
{
    QString text;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte == '\\')
            text += QStringLiteral("\\0%1").arg(byte, 3, 8, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    return text;
}

// The built program with these raw arguments; through a shell when an
// argument is not UTF-8, and as nobody when asked for and the test runs as root.
Command commandFor(const QByteArrayList &rawArguments, bool unprivileged)
{
    Command command{KorvanWindow::builtProgram(), {}};
    const bool raw = std::any_of(rawArguments.begin(), rawArguments.end(),
                                 [](const QByteArray &argument) { return !isUtf8(argument); });
    if (raw) {
        command.arguments = {QStringLiteral("-c"), kDecodeAndRun, QStringLiteral("korvan-launcher"), command.program};
        for (const QByteArray &argument : rawArguments)
            command.arguments << escapedForPrintf(argument);
        command.program = QStringLiteral("sh");
    } else {
        for (const QByteArray &argument : rawArguments)
            command.arguments << QString::fromUtf8(argument);
    }
    if (unprivileged && isRoot()) {
        command.arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                        QStringLiteral("--clear-groups"), command.program}
                            + command.arguments;
        command.program = QStringLiteral("setpriv");
    }
    return command;
}

qint64 windowPid(XSession &session, const QString &window)
{
    QByteArray pid;
    if (!session.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window}, &pid))
        return -1;
    bool ok = false;
    const qint64 value = pid.trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

QByteArray procStatusField(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified();
    return {};
}

// The effective user id of a running process, -1 when it cannot be read.
qint64 effectiveUid(qint64 pid)
{
    const QByteArrayList ids = procStatusField(pid, "Uid").split(' ');
    return ids.size() >= 2 ? ids[1].toLongLong() : -1;
}

qint64 residentKiB(qint64 pid)
{
    return procStatusField(pid, "VmRSS").split(' ').value(0).toLongLong();
}

// Whether the descriptor is closed at exec: one that the process inherited
// cannot be, so such a descriptor is one that the process opened itself.
bool closesAtExec(const QByteArray &process, const char *fd)
{
    QFile info(QFile::decodeName(process + "/fdinfo/" + fd));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : info.readAll().split('\n'))
        if (line.startsWith("flags:"))
            return (line.mid(6).trimmed().toLongLong(nullptr, 8) & O_CLOEXEC) != 0;
    return false;
}

// What the descriptors that the process opened itself name, as raw paths.
QByteArrayList pathsOpenedBy(qint64 pid)
{
    QByteArrayList paths;
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    DIR *dir = ::opendir((process + "/fd").constData());
    if (dir == nullptr)
        return {"(cannot list " + process + "/fd)"};
    while (const dirent *entry = ::readdir(dir)) {
        char target[8192];
        const QByteArray link = process + "/fd/" + entry->d_name;
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && closesAtExec(process, entry->d_name))
            paths << QByteArray(target, static_cast<qsizetype>(length));
    }
    ::closedir(dir);
    return paths;
}

QByteArrayList heldInside(const QByteArrayList &held, const QByteArray &folder)
{
    QByteArrayList inside;
    for (const QByteArray &path : held)
        if (path.startsWith(folder + '/'))
            inside << path;
    return inside;
}

// One field of xwininfo's report, such as "Absolute upper-left X".
int windowInfoField(const QByteArray &report, const QByteArray &field)
{
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(field))
                                     + QStringLiteral(":\\s+(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(report));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSize screenSize(XSession &session)
{
    QByteArray report;
    if (!session.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}, &report))
        return {};
    return {windowInfoField(report, "Width"), windowInfoField(report, "Height")};
}

// The top left of the window manager's frame around the window, on the screen.
QPoint frameTopLeft(XSession &session, const QString &window)
{
    const QRect frame = session.frameGeometry(window);
    return frame.isNull() ? kNoFrame : frame.topLeft();
}

QString positionText(const QPoint &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

QByteArray logOf(XSession &session, const QString &name)
{
    QFile log(session.filePath(name));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
}

}

Q_DECLARE_METATYPE(Kind)

class tst_e2e_badinput : public QObject
{
    Q_OBJECT

private slots:
    void commandLinePath_data();
    void commandLinePath();
    void sparseFileOf4GiB();
    void unknownOptionEndsWithUsage_data();
    void unknownOptionEndsWithUsage();
    void damagedSettings_data();
    void damagedSettings();
};

void tst_e2e_badinput::commandLinePath_data()
{
    // In names, arguments, paths and captions %1 stands for the row's own folder.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QByteArrayList>("arguments");
    // The one file the program must hold; none inside the folder when empty.
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("caption");

    const int none = kNoPermissionChange;
    QTest::newRow("folder") << QByteArray("dir") << Kind::Folder << none << false
                            << QByteArrayList{"%1/dir"} << QByteArray() << "%1/dir [cannot open]";
    QTest::newRow("missing folder") << QByteArray() << Kind::Nothing << none << false
                                    << QByteArrayList{"%1/no/f.bin"} << QByteArray()
                                    << "%1/no/f.bin [cannot open]";
    QTest::newRow("no read permission") << QByteArray("wo.bin") << Kind::Page << 0200 << true
                                        << QByteArrayList{"%1/wo.bin"} << QByteArray()
                                        << "%1/wo.bin [cannot open]";
    QTest::newRow("no permission at all") << QByteArray("no.bin") << Kind::Page << 0 << true
                                          << QByteArrayList{"%1/no.bin"} << QByteArray()
                                          << "%1/no.bin [cannot open]";
    QTest::newRow("read-only") << QByteArray("ro.bin") << Kind::Page << 0444 << true
                               << QByteArrayList{"%1/ro.bin"} << QByteArray("%1/ro.bin")
                               << "%1/ro.bin [read-only]";
    QTest::newRow("missing file in a read-only folder")
        << QByteArray("ro") << Kind::Folder << 0555 << true << QByteArrayList{"%1/ro/n.bin"} << QByteArray()
        << "%1/ro/n.bin [cannot open]";
    QTest::newRow("FIFO") << QByteArray("fifo") << Kind::Fifo << none << false << QByteArrayList{"%1/fifo"}
                          << QByteArray("%1/fifo") << "%1/fifo";
    QTest::newRow("FIFO that cannot be written") << QByteArray("fifo") << Kind::Fifo << 0444 << true
                                                 << QByteArrayList{"%1/fifo"} << QByteArray()
                                                 << "%1/fifo [cannot open]";
    QTest::newRow("/dev/zero") << QByteArray() << Kind::Nothing << none << false << QByteArrayList{"/dev/zero"}
                               << QByteArray("/dev/zero") << "/dev/zero";
    QTest::newRow("/dev/null") << QByteArray() << Kind::Nothing << none << false << QByteArrayList{"/dev/null"}
                               << QByteArray("/dev/null") << "/dev/null";
    QTest::newRow("blanks in one argument") << QByteArray("a  b.bin") << Kind::Page << none << false
                                            << QByteArrayList{"%1/a  b.bin"} << QByteArray("%1/a  b.bin")
                                            << "%1/a  b.bin";
    QTest::newRow("newline in the name") << QByteArray("a\nb.bin") << Kind::Page << none << false
                                         << QByteArrayList{"%1/a\nb.bin"} << QByteArray("%1/a\nb.bin")
                                         << "%1/a\nb.bin";
    // The file of the name's bytes is held; the caption shows the byte 0xff as U+FFFD.
    QTest::newRow("name not UTF-8") << QByteArray("a\xff" "b.bin") << Kind::Page << none << false
                                    << QByteArrayList{"%1/a\xff" "b.bin"} << QByteArray("%1/a\xff" "b.bin")
                                    << QStringLiteral("%1/a\uFFFDb.bin");
    // 14 characters of folder, 20 folders of 200 characters and a name of 61: 4096 in all.
    const QByteArray longPath = "%1" + QByteArray("/" + QByteArray(200, 'a')).repeated(20) + '/'
                                + QByteArray(61, 'b');
    QTest::newRow("4096 characters") << QByteArray() << Kind::Nothing << none << false
                                     << QByteArrayList{longPath} << QByteArray()
                                     << QStringLiteral("%1/aaaaaaaaaaaa... /") + QString(61, QLatin1Char('b'))
                                            + QStringLiteral(" [cannot open]");
    QTest::newRow("-- before a name") << QByteArray("-x") << Kind::Page << none << false
                                      << QByteArrayList{"--", "-x"} << QByteArray("%1/-x") << "-x";
    QTest::newRow("-- and no name") << QByteArray() << Kind::Nothing << none << false << QByteArrayList{"--"}
                                    << QByteArray() << "Korvan";
}

void tst_e2e_badinput::commandLinePath()
{
    QFETCH(QByteArray, name);
    QFETCH(Kind, kind);
    QFETCH(int, permissions);
    QFETCH(bool, unprivileged);
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, held);
    QFETCH(QString, caption);

    QTemporaryDir data(kFolderTemplate);
    QVERIFY2(data.isValid(), qPrintable(data.errorString()));
    const QByteArray folder = QFile::encodeName(data.path());
    const auto emptyFolder = qScopeGuard([&folder] { removeContents(folder); });
    const QByteArray node = folder + '/' + name;
    QVERIFY2(createNode(node, kind), node.constData());
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    if (unprivileged && isRoot()) {
        QVERIFY(lendSessionToNobody(session));
        QVERIFY(handToNobody(folder));
        QVERIFY(kind == Kind::Nothing || handToNobody(node));
    }
    if (permissions != kNoPermissionChange)
        QVERIFY(::chmod(node.constData(), static_cast<mode_t>(permissions)) == 0);
    // Holding the reading end shows whatever the program writes into a FIFO.
    const int fifoReader = kind == Kind::Fifo ? ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    QVERIFY(kind != Kind::Fifo || fifoReader >= 0);
    const auto closeReader = qScopeGuard([fifoReader] {
        if (fifoReader >= 0)
            ::close(fifoReader);
    });

    for (QByteArray &argument : arguments)
        argument = substituted(argument, folder);
    held = substituted(held, folder);
    caption.replace(QStringLiteral("%1"), data.path());
    const QByteArrayList before = folderListing(folder);
    const QByteArray heldNode = held.isEmpty() ? QByteArray() : nodeOf(held);

    KorvanWindow korvan(session);
    const Command command = commandFor(arguments, unprivileged);
    QVERIFY2(korvan.start(command.arguments, command.program, data.path()), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    const qint64 pid = windowPid(session, korvan.mainWindow());
    QVERIFY2(pid > 0, qPrintable(session.failure()));
    if (unprivileged)
        QVERIFY2(effectiveUid(pid) > 0, "the row must run as an unprivileged user");
    QTRY_COMPARE_WITH_TIMEOUT(korvan.title(), caption, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    const QByteArrayList descriptors = pathsOpenedBy(pid);
    if (held.isEmpty())
        QCOMPARE(heldInside(descriptors, folder), QByteArrayList());
    else
        QCOMPARE(descriptors.count(held), 1);
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(folderListing(folder), before);
    if (!held.isEmpty())
        QCOMPARE(nodeOf(held), heldNode);
    if (fifoReader >= 0)
        QCOMPARE(bytesWaiting(fifoReader), 0);
}

void tst_e2e_badinput::sparseFileOf4GiB()
{
    QTemporaryDir data(kFolderTemplate);
    QVERIFY2(data.isValid(), qPrintable(data.errorString()));
    const QByteArray path = QFile::encodeName(data.filePath(QStringLiteral("big.bin")));
    QVERIFY(createNode(path, Kind::Sparse4GiB));
    const QByteArray node = nodeOf(path);
    const QByteArrayList before = folderListing(QFile::encodeName(data.path()));

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({QFile::decodeName(path)}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    const qint64 pid = windowPid(session, korvan.mainWindow());
    QVERIFY2(pid > 0, qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(korvan.title(), data.path() + QStringLiteral("/big.bin"), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    // Every byte of the page lies inside the file: black 00, none grey, also
    // in the selected cell 0.
    QList<int> blackCells;
    for (int cell = 0; cell < KorvanWindow::kCells; ++cell)
        blackCells << cell;
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlack), blackCells);
    const qint64 resident = residentKiB(pid);
    QVERIFY2(resident > 0 && resident < kMostResidentKiB, qPrintable(QStringLiteral("VmRSS %1 kB").arg(resident)));
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(nodeOf(path), node);
    QCOMPARE(folderListing(QFile::encodeName(data.path())), before);
}

void tst_e2e_badinput::unknownOptionEndsWithUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("-x") << QStringList{"-x"} << QByteArray("korvan: Unknown option 'x'.\n");
    QTest::newRow("--bogus") << QStringList{"--bogus"} << QByteArray("korvan: Unknown option 'bogus'.\n");
    QTest::newRow("-x after a name") << QStringList{"%1/new.bin", "-x"} << QByteArray("korvan: Unknown option 'x'.\n");
}

void tst_e2e_badinput::unknownOptionEndsWithUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, error);

    QTemporaryDir data(kFolderTemplate);
    QVERIFY2(data.isValid(), qPrintable(data.errorString()));
    arguments.replaceInStrings(QStringLiteral("%1"), data.path());
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));

    // The window would keep the program running: ending by itself, it showed none.
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start(arguments, {}, data.path()), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitedNormally(), qPrintable(korvan.diagnostics()));
    QCOMPARE(korvan.exitCode(), 2);
    // The usage names the program korvan, as --help does, whatever path started it.
    const QByteArray usage = "Usage: korvan [options] FILE\n";
    const QByteArray errors = logOf(session, QStringLiteral("korvan.err"));
    QVERIFY2(errors.startsWith(error + usage), errors.constData());
    QCOMPARE(logOf(session, QStringLiteral("korvan.out")), QByteArray());
    QCOMPARE(folderListing(QFile::encodeName(data.path())), QByteArrayList());
}

void tst_e2e_badinput::damagedSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    // The frame's top left when the stored values give one, else kAnywhereOnScreen.
    QTest::addColumn<QPoint>("frame");

    QTest::newRow("every entry missing") << QByteArray("[Other]\nname=1\n") << kAnywhereOnScreen;
    QTest::newRow("not numbers") << QByteArray("[WinStates]\nfrmMain_LEFT=left\nfrmMain_TOP=0x10\n"
                                               "frmMain_WIDTH=wide\nfrmMain_HEIGHT=\n")
                                 << kAnywhereOnScreen;
    QTest::newRow("nan") << QByteArray("[WinStates]\nfrmMain_LEFT=nan\nfrmMain_TOP=nan\n") << kAnywhereOnScreen;
    QTest::newRow("infinite") << QByteArray("[WinStates]\nfrmMain_LEFT=inf\nfrmMain_TOP=-inf\n")
                              << kAnywhereOnScreen;
    QTest::newRow("beyond single precision") << QByteArray("[WinStates]\nfrmMain_LEFT=1e39\nfrmMain_TOP=-1e39\n")
                                             << kAnywhereOnScreen;
    // Pulled back to the screen's width (height) less 1500 twips, 100 px.
    QTest::newRow("huge") << QByteArray("[WinStates]\nfrmMain_LEFT=1e30\nfrmMain_TOP=1e30\n") << QPoint(924, 668);
    QTest::newRow("negative") << QByteArray("[WinStates]\nfrmMain_LEFT=-45\nfrmMain_TOP=-1e30\n") << QPoint(0, 0);
    QTest::newRow("cut in a value") << QByteArray("[WinStates]\nfrmMain_LEFT=3000\nfrmMain_TOP=45") << QPoint(200, 3);
    QTest::newRow("cut in a key") << QByteArray("[WinStates]\nfrmMain_LEFT=3000\nfrmMain_TO") << QPoint(200, 0);
    QTest::newRow("cut in the section") << QByteArray("[WinSta") << kAnywhereOnScreen;

    QByteArray noise(4096, '\0');
    QRandomGenerator generator(20261220);
    for (char &byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    noise[0] = '\0';
    noise[100] = '\0';
    QTest::newRow("random bytes") << noise << kAnywhereOnScreen;
    QTest::newRow("random bytes after the section")
        << QByteArray("[WinStates]\nfrmMain_LEFT=1500\n") + noise << kAnywhereOnScreen;
}

void tst_e2e_badinput::damagedSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, frame);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString folder = session.filePath(QStringLiteral("config/Korvan"));
    QVERIFY(QDir().mkpath(folder));
    QFile store(folder + QStringLiteral("/Korvan.conf"));
    QVERIFY(store.open(QIODevice::WriteOnly) && store.write(settings) == settings.size());
    store.close();
    const QSize screen = screenSize(session);
    QVERIFY2(screen.isValid(), qPrintable(session.failure()));

    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    const QString window = korvan.mainWindow();
    QCOMPARE(korvan.title(), QStringLiteral("Korvan"));
    if (frame != kAnywhereOnScreen)
        QTRY_COMPARE_WITH_TIMEOUT(frameTopLeft(session, window), frame, e2e::kWaitDeadlineMs);
    const QPoint topLeft = frameTopLeft(session, window);
    QVERIFY2(topLeft.x() >= 0 && topLeft.x() <= screen.width() - kOnScreenPixels && topLeft.y() >= 0
                 && topLeft.y() <= screen.height() - kOnScreenPixels,
             qPrintable(positionText(topLeft)));
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_badinput)
#include "tst_e2e_badinput.moc"
