// The real program under Xvfb and openbox: Ctrl+F finds bytes and texts in
// the whole file, across the scan's chunks and up to the last offset the
// page can show; F3 and Shift+F3 go on; Escape stops a long search; and
// typing while a search runs writes every byte where it was typed.
#include <QTest>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;

namespace {

constexpr qint64 kChunk = 1 << 20;        // the scan's chunk
constexpr qint64 kPageLimit = 0x80000000; // past the last offset the page shows

// A file of `length` bytes, holes but for the pieces placed.
bool makeFile(const QString &path, qint64 length, const QList<QPair<qint64, QByteArray>> &pieces)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool written = ::ftruncate(fd, length) == 0;
    for (const auto &piece : pieces)
        written = written
                  && ::pwrite(fd, piece.second.constData(), static_cast<std::size_t>(piece.second.size()), piece.first)
                         == piece.second.size();
    return ::close(fd) == 0 && written;
}

QByteArray bytesAt(const QString &path, qint64 offset, int count)
{
    QByteArray bytes(count, '\0');
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return {};
    const ssize_t got = ::pread(fd, bytes.data(), static_cast<std::size_t>(count), offset);
    ::close(fd);
    return got == count ? bytes : QByteArray();
}

int lastOwnProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            last = cpu;
    return last;
}

// Korvan shares one processor with three programs that never wait: the
// search, which yields to every other program, hardly moves while that lasts.
class BusyProcessor {
public:
    explicit BusyProcessor(XSession &session) : session(session), processor(QString::number(lastOwnProcessor())) {}
    ~BusyProcessor() { end(); }

    bool hold(qint64 pid)
    {
        for (int i = 0; i < 3; ++i)
            loops << session.launch(QStringLiteral("taskset"),
                                    {QStringLiteral("-c"), processor, QStringLiteral("sh"), QStringLiteral("-c"),
                                     QStringLiteral("while :; do :; done")},
                                    QStringLiteral("busy%1").arg(i));
        return session.run(QStringLiteral("taskset"), {QStringLiteral("--all-tasks"), QStringLiteral("--pid"),
                                                       QStringLiteral("--cpu-list"), processor, QString::number(pid)});
    }
    void end()
    {
        for (QProcess *loop : loops) {
            loop->kill();
            loop->waitForFinished();
        }
        loops.clear();
    }

private:
    XSession &session;
    QString processor;
    QList<QProcess *> loops;
};

}

class tst_e2e_search : public QObject
{
    Q_OBJECT

private slots:
    void findsAcrossAChunkBoundary_data();
    void findsAcrossAChunkBoundary();
    void findsUpToThePageLimitOnly_data();
    void findsUpToThePageLimitOnly();
    void notFoundLeavesThePage();
    void nextAndPreviousWrap();
    void closedBoxLeavesKeysToThePage();
    void escapeStopsALongSearch();
    void typingDuringALongSearchIsExact();

private:
    bool startOn(KorvanWindow &korvan, const QString &path);
    // Ctrl+F, the mode (the text toggle pressed when asked), the pattern typed, Enter.
    bool find(XSession &session, const QString &typed, bool asText = false);
};

bool tst_e2e_search::startOn(KorvanWindow &korvan, const QString &path)
{
    return korvan.start({path}) && korvan.waitForWindow() && korvan.waitForFocusedCell(0);
}

bool tst_e2e_search::find(XSession &session, const QString &typed, bool asText)
{
    return session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("f")})
           && (!asText || session.pressKeysHolding(QStringLiteral("alt"), {QStringLiteral("t")}))
           && session.typeText(typed) && session.pressKeys({QStringLiteral("Return")});
}

void tst_e2e_search::findsAcrossAChunkBoundary_data()
{
    QTest::addColumn<QByteArray>("placed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asText");

    QTest::newRow("hex bytes") << QByteArray("\xDE\xAD\xBE\xEF") << QStringLiteral("DE AD BE EF") << false;
    QTest::newRow("hex bytes with ??") << QByteArray("\xDE\xAD\xBE\xEF") << QStringLiteral("de??beef") << false;
    QTest::newRow("text") << QByteArray("Needle") << QStringLiteral("Needle") << true;
    QTest::newRow("text in another case") << QByteArray("Needle") << QStringLiteral("nEEDLE") << true;
}

void tst_e2e_search::findsAcrossAChunkBoundary()
{
    QFETCH(QByteArray, placed);
    QFETCH(QString, typed);
    QFETCH(bool, asText);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("three-mib.bin"));
    // Its first bytes in one chunk, the rest in the next.
    const qint64 at = kChunk - 2;
    QVERIFY(makeFile(path, 3 * kChunk, {{at, placed}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    const QImage before = korvan.grab();
    QVERIFY2(find(session, typed, asText), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    // The match's first cell has the focus: a typed byte lands on it.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = placed;
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, at, static_cast<int>(placed.size())), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(bytesAt(path, 0, 4), QByteArray(4, '\0'));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::findsUpToThePageLimitOnly_data()
{
    QTest::addColumn<qint64>("beyond");

    // A match past the last offset shown is not taken: the one below it is.
    QTest::newRow("a match past the limit too") << kPageLimit + 0x10;
    QTest::newRow("one crossing the limit too") << kPageLimit - 2;
}

void tst_e2e_search::findsUpToThePageLimitOnly()
{
    QFETCH(qint64, beyond);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("sparse.bin"));
    const qint64 below = kPageLimit - 0x100;
    const QByteArray needle("\xC0\xFF\xEE\x01");
    // Enter finds the one below the limit; F3 then must not find the other.
    QVERIFY(makeFile(path, kPageLimit + 0x1000, {{below, needle}, {beyond, needle}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    const QImage before = korvan.grab();
    QVERIFY2(find(session, QStringLiteral("C0 FF EE 01")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, below, 4), QByteArray("\x12\xFF\xEE\x01"), e2e::kWaitDeadlineMs);

    // F3 from there: the one past the limit is never found, and the one
    // below it is a match no more: the page stays, the next digits go on.
    QVERIFY2(korvan.pressKeys({QStringLiteral("F3")}), qPrintable(session.failure()));
    QVERIFY2(korvan.typeText(QStringLiteral("34")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, below, 4), QByteArray("\x12\x34\xEE\x01"), e2e::kWaitDeadlineMs);
    QCOMPARE(bytesAt(path, beyond, 4), needle);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::notFoundLeavesThePage()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("plain.bin"));
    QVERIFY(makeFile(path, 3 * kChunk, {{0x40, QByteArray("\xDE\xAD")}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    QVERIFY2(find(session, QStringLiteral("DE AD BE")), qPrintable(session.failure()));
    // Escape puts the box away; the page has stayed at offset 0.
    QVERIFY2(korvan.pressKeys({QStringLiteral("Escape")}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, 0, 2), QByteArray("\x12\x00", 2), e2e::kWaitDeadlineMs);
    QCOMPARE(bytesAt(path, 0x40, 3), QByteArray("\xDE\xAD\x00", 3));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::nextAndPreviousWrap()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("three.bin"));
    // ?? first: a byte typed on a match's first cell leaves it a match.
    const QByteArray tail("\x55\x66");
    QVERIFY(makeFile(path, 3 * kChunk, {{0x101, tail}, {kChunk + 0x301, tail}, {2 * kChunk + 0x501, tail}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    const QList<qint64> matches{0x100, kChunk + 0x300, 2 * kChunk + 0x500};
    // Each step, then the byte typed on the cell it selects.
    const QList<std::tuple<QString, int, QString>> steps{
        {QStringLiteral("Return"), 0, QStringLiteral("a1")},
        {QStringLiteral("F3"), 1, QStringLiteral("a2")},
        {QStringLiteral("F3"), 2, QStringLiteral("a3")},
        {QStringLiteral("F3"), 0, QStringLiteral("a4")},     // wrapped to the first
        {QStringLiteral("Left shift+F3"), 2, QStringLiteral("a5")}, // back from the first: wrapped to the last
        {QStringLiteral("Left shift+F3"), 1, QStringLiteral("a6")},
    };
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("f")})
                 && korvan.typeText(QStringLiteral("?? 55 66")),
             qPrintable(session.failure()));
    QByteArray firsts(3, '\0');
    for (const auto &[keys, match, typed] : steps) {
        const QImage before = korvan.grab();
        QVERIFY2(korvan.pressKeys(keys.split(QLatin1Char(' '))), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
        QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
        QVERIFY2(korvan.typeText(typed), qPrintable(session.failure()));
        firsts[match] = static_cast<char>(typed.toInt(nullptr, 16));
        QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, matches[match], 1), firsts.mid(match, 1), e2e::kWaitDeadlineMs);
    }
    for (int match = 0; match < 3; ++match)
        QCOMPARE(bytesAt(path, matches[match], 3), firsts.mid(match, 1) + tail);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::closedBoxLeavesKeysToThePage()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(makeFile(path, 0x100, {}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    const QImage before = korvan.grab();
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("f")}) && korvan.typeText(QStringLiteral("ab")),
             qPrintable(session.failure()));
    // The box opens below the page, the window growing to hold it: the page still shows whole.
    const QImage open = korvan.waitForScreen([&](const QImage &shot) { return shot.height() > before.height(); });
    QVERIFY2(!open.isNull(), qPrintable(korvan.diagnostics()));
    // All but cell 0, which the focus has left for the box.
    QByteArrayList inkOpen = KorvanWindow::pageInk(open);
    QByteArrayList inkBefore = KorvanWindow::pageInk(before);
    inkOpen.removeAt(2);
    inkBefore.removeAt(2);
    QCOMPARE(inkOpen, inkBefore);
    QCOMPARE(bytesAt(path, 0, 1), QByteArray(1, '\0'));
    QVERIFY2(korvan.pressKeys({QStringLiteral("Escape")}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, 0, 2), QByteArray("\x12\x00", 2), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::escapeStopsALongSearch()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("long.bin"));
    const qint64 far = kPageLimit - 0x100;
    QVERIFY(makeFile(path, kPageLimit, {{far, QByteArray("\xC0\xFF\xEE")}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    BusyProcessor busy(session);
    QVERIFY2(busy.hold(korvan.processId()), qPrintable(session.failure()));
    // Escape stops the search, a second one puts the box away.
    QVERIFY2(find(session, QStringLiteral("C0 FF EE")) && korvan.pressKeys({QStringLiteral("Escape"), QStringLiteral("Escape")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    busy.end();
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, 0, 1), QByteArray("\x12"), e2e::kWaitDeadlineMs);
    // Time enough for a search that went on to end and move the page.
    QTest::qWait(3000);
    QVERIFY2(korvan.typeText(QStringLiteral("34")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, 0, 2), QByteArray("\x12\x34"), e2e::kWaitDeadlineMs);
    QCOMPARE(bytesAt(path, far, 3), QByteArray("\xC0\xFF\xEE"));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_search::typingDuringALongSearchIsExact()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("long.bin"));
    const QByteArray needle("\xC0\xFF\xEE");
    QVERIFY(makeFile(path, kPageLimit + 0x1000, {{0x20, needle}}));
    KorvanWindow korvan(session);
    QVERIFY2(startOn(korvan, path), qPrintable(korvan.diagnostics()));

    const QImage before = korvan.grab();
    QVERIFY2(find(session, QStringLiteral("C0 FF EE")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    // F3: the next match is the same one, past the end and round; the
    // search of the 2 GiB between runs while the user types on.
    BusyProcessor busy(session);
    QVERIFY2(busy.hold(korvan.processId()), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("F3")}), qPrintable(session.failure()));
    const QString typed = QStringLiteral("0102030405060708090a0b0c0d0e0f1011121314");
    QVERIFY2(korvan.typeText(typed), qPrintable(session.failure()));
    const QByteArray expected = QByteArray::fromHex(typed.toLatin1());
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(path, 0x20, static_cast<int>(expected.size())), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.pressKeys({QStringLiteral("Escape")}), qPrintable(session.failure()));
    busy.end();
    QCOMPARE(bytesAt(path, 0, 0x20), QByteArray(0x20, '\0'));
    QCOMPARE(bytesAt(path, 0x20 + expected.size(), 0x40), QByteArray(0x40, '\0'));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_search)
#include "tst_e2e_search.moc"
