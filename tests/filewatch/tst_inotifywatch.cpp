// The kernel's reports about the one held file: what another program does to
// it is reported, stores through a shared map are not (only a re-read shows
// them), and what happens to other files, or to a file watched before, is not.
#include <QtTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "filewatch/inotifywatch.h"

using korvan::InotifyWatch;

namespace {

// A file of 16 bytes that this test holds open, as Korvan holds its file.
class HeldFile {
public:
    HeldFile(const QTemporaryDir &folder, const char *name) : path(folder.filePath(name).toStdString())
    {
        const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (made < 0 || ::pwrite(made, "0123456789ABCDEF", 16, 0) != 16)
            qFatal("cannot make %s", path.c_str());
        ::close(made);
        descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~HeldFile() { ::close(descriptor); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    const std::string path;
    int descriptor = -1;
};

// What another program does to the file, through its own descriptor or name;
// true when it could.
bool otherProgramDoes(const QString &doing, const std::string &path)
{
    const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (other < 0)
        return false;
    bool done = false;
    if (doing == QLatin1String("pwrite")) {
        done = ::pwrite(other, "\x55", 1, 3) == 1;
    } else if (doing == QLatin1String("truncate")) {
        done = ::ftruncate(other, 8) == 0;
    } else if (doing == QLatin1String("futimens")) {
        done = ::futimens(other, nullptr) == 0;
    } else if (doing.startsWith(QLatin1String("map store"))) {
        void *mapped = ::mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, other, 0);
        if (mapped != MAP_FAILED) {
            static_cast<char *>(mapped)[3] = 'x';
            done = ::munmap(mapped, 16) == 0;
            // As an emulator that syncs its mapped file marks it.
            if (doing.endsWith(QLatin1String("then futimens")))
                done = done && ::futimens(other, nullptr) == 0;
        }
    } else if (doing == QLatin1String("read")) {
        char byte = 0;
        done = ::pread(other, &byte, 1, 3) == 1;
    } else if (doing == QLatin1String("save by rename")) {
        const std::string saved = path + ".new";
        const int fresh = ::open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        done = fresh >= 0 && ::write(fresh, "new", 3) == 3 && ::close(fresh) == 0
               && ::rename(saved.c_str(), path.c_str()) == 0;
    } else if (doing == QLatin1String("delete")) {
        done = ::unlink(path.c_str()) == 0;
    } else if (doing == QLatin1String("move")) {
        done = ::rename(path.c_str(), (path + ".moved").c_str()) == 0;
    } else if (doing == QLatin1String("write a file beside it")) {
        const int beside = ::open((path + ".beside").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        done = beside >= 0 && ::write(beside, "x", 1) == 1 && ::close(beside) == 0;
    } else {
        qFatal("no such doing: %s", qPrintable(doing));
    }
    ::close(other);
    return done;
}

// The descriptor limit put down so that no new descriptor can be had, as
// when every inotify instance is taken; put back when it goes.
class NoFreeDescriptor {
public:
    explicit NoFreeDescriptor(int anyOpen)
    {
        ::getrlimit(RLIMIT_NOFILE, &before);
        const int lowestFree = ::fcntl(anyOpen, F_DUPFD_CLOEXEC, 0);
        ::close(lowestFree);
        rlimit lowered = before;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~NoFreeDescriptor() { ::setrlimit(RLIMIT_NOFILE, &before); }
    NoFreeDescriptor(const NoFreeDescriptor &) = delete;
    NoFreeDescriptor &operator=(const NoFreeDescriptor &) = delete;

private:
    rlimit before{};
};

}

class TestInotifyWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsWhatAnotherProgramDoes_data();
    void reportsWhatAnotherProgramDoes();
    void watchMovesToTheNewFile();
    void aFileThatCannotBeWatchedGivesNoReports();

private:
    QTemporaryDir folder;
};

void TestInotifyWatch::initTestCase()
{
    QVERIFY(folder.isValid());
}

void TestInotifyWatch::reportsWhatAnotherProgramDoes_data()
{
    QTest::addColumn<QString>("doing");
    QTest::addColumn<bool>("reported");
    // The report may mean a new name: the kernel tells a link count changed
    // and times touched alike, as attributes.
    QTest::addColumn<bool>("nameReported");
    QTest::newRow("writes a byte") << "pwrite" << true << false;
    QTest::newRow("makes it shorter") << "truncate" << true << false;
    QTest::newRow("touches its times, as after stores through a map") << "futimens" << true << true;
    QTest::newRow("stores through a shared map") << "map store" << false << false;
    QTest::newRow("stores through a shared map, then touches its times") << "map store then futimens" << true << true;
    QTest::newRow("reads it") << "read" << false << false;
    QTest::newRow("saves a new file over its name") << "save by rename" << true << true;
    QTest::newRow("deletes it") << "delete" << true << true;
    QTest::newRow("gives it another name") << "move" << true << true;
    QTest::newRow("writes another file in its folder") << "write a file beside it" << false << false;
}

void TestInotifyWatch::reportsWhatAnotherProgramDoes()
{
    QFETCH(QString, doing);
    QFETCH(bool, reported);
    QFETCH(bool, nameReported);
    const HeldFile held(folder, QTest::currentDataTag());
    InotifyWatch watch;
    QVERIFY(watch.watch(held.descriptor));
    QVERIFY(watch.reportDescriptor() >= 0);
    QVERIFY(!watch.takeReports());
    QVERIFY(!watch.takeNameReport());

    QVERIFY(otherProgramDoes(doing, held.path));
    QCOMPARE(watch.takeReports(), reported);
    // Every report was read.
    QVERIFY(!watch.takeReports());
    // Kept until asked, across later takes of reports, once.
    QCOMPARE(watch.takeNameReport(), nameReported);
    QVERIFY(!watch.takeNameReport());
}

void TestInotifyWatch::watchMovesToTheNewFile()
{
    const HeldFile first(folder, "first");
    const HeldFile second(folder, "second");
    InotifyWatch watch;
    QVERIFY(watch.watch(first.descriptor));
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), first.path));
    QVERIFY(watch.watch(second.descriptor));

    // What was reported about the file watched before no longer counts.
    QVERIFY(!watch.takeReports());
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), first.path));
    QVERIFY(!watch.takeReports());
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), second.path));
    QVERIFY(watch.takeReports());

    // Watching the same file again keeps it watched.
    QVERIFY(watch.watch(second.descriptor));
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), second.path));
    QVERIFY(watch.takeReports());

    // None: nothing is reported any more.
    QVERIFY(watch.isWatching());
    QVERIFY(!watch.watch(-1));
    QVERIFY(!watch.isWatching());
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), second.path));
    QVERIFY(!watch.takeReports());
}

void TestInotifyWatch::aFileThatCannotBeWatchedGivesNoReports()
{
    const HeldFile held(folder, "unwatched");
    InotifyWatch watch;
    {
        const NoFreeDescriptor noneLeft(held.descriptor);
        QVERIFY(!watch.watch(held.descriptor));
    }
    QVERIFY(!watch.isWatching());
    QCOMPARE(watch.reportDescriptor(), -1);
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), held.path));
    QVERIFY(!watch.takeReports());

    // A later watch, once an instance can be had, watches.
    QVERIFY(watch.watch(held.descriptor));
    QVERIFY(watch.isWatching());
    QVERIFY(otherProgramDoes(QStringLiteral("pwrite"), held.path));
    QVERIFY(watch.takeReports());
}

QTEST_APPLESS_MAIN(TestInotifyWatch)
#include "tst_inotifywatch.moc"
