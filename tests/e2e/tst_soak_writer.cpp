// The real program while another program writes the same file a thousand
// times a second, 30000 operations in all: every typed byte lands, and every
// other byte is what the other program last put there, so korvan writes no
// byte that was not typed. A loaded machine changes how long this takes and
// how many bytes are typed meanwhile, never the outcome.
// The writer also reads its part of the file back as it goes and reports any
// byte there that it did not write, so a stray write is caught even when the
// writer overwrites it later.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <climits>
#include <iterator>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// The bytes are typed into cells 0 to 15 of the page at offset 0; the writer
// keeps to offsets 16 to 255 and lengths 16 to 256, so it never touches a
// typed byte nor cuts one off, and it reaches past the page's end.
constexpr int kRowLength = 16;
constexpr int kTypedCells = kRowLength;
constexpr int kWriterEndOffset = 256;
constexpr int kWriterLargestSize = 256;
// About 30 s at the writer's pace of a thousand a second.
constexpr int kWriterOperations = 30000;
constexpr int kInitialSize = 200;
// After every fourth byte the typing pauses until a re-read shows the writer's work.
constexpr int kBytesBetweenPauses = 4;
constexpr int kLandPollMs = 5;

// One byte a cell; each round differs from the one before it in every cell.
const QByteArray kRounds[] = {
    QByteArray::fromHex("112233445566778899aabbccddeeff01"),
    QByteArray::fromHex("1e2d3c4b5a69788796a5b4c3d2e1f00f"),
    QByteArray::fromHex("a0b1c2d3e4f5061728394a5b6c7d8e9f"),
};

// The writer's cells that never have the focus: a focused cell repaints by itself.
QRect watchedRows()
{
    return KorvanWindow::cellRect(2 * kRowLength).united(KorvanWindow::cellRect(KorvanWindow::kCells - 1));
}

int fileByteAt(const QString &path, int offset)
{
    const QByteArray bytes = KorvanWindow::fileBytes(path);
    return offset < bytes.size() ? static_cast<quint8>(bytes.at(offset)) : -1;
}

void resizeWithZeros(QByteArray &bytes, qsizetype size)
{
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    else
        bytes.truncate(size);
}

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Types the byte into the focused cell, waits until it is in the file and the
// focus has gone on to the next cell; *landedMs is how long the file took,
// reported, never judged.
bool typeByte(KorvanWindow &korvan, const QString &path, int cell, quint8 value, qint64 *landedMs, QString *why)
{
    if (fileByteAt(path, cell) == value) {
        *why = QStringLiteral("offset %1 already holds %2").arg(cell).arg(hexByte(value));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    if (!korvan.typeText(hexByte(value))) {
        *why = korvan.diagnostics();
        return false;
    }
    while (fileByteAt(path, cell) != value) {
        if (clock.elapsed() > e2e::kWaitDeadlineMs || !korvan.isRunning()) {
            *why = QStringLiteral("offset %1 holds %2, not the typed %3, after %4 ms; %5")
                       .arg(cell).arg(hexByte(fileByteAt(path, cell)), hexByte(value))
                       .arg(clock.elapsed()).arg(korvan.diagnostics());
            return false;
        }
        QTest::qWait(kLandPollMs);
    }
    *landedMs = clock.elapsed();
    if (!korvan.waitForFocusedCell(cell + 1)) {
        *why = QStringLiteral("focus did not move on from cell %1: %2").arg(cell).arg(korvan.diagnostics());
        return false;
    }
    return true;
}

// The writer's log replayed over the file as it was before the writer started.
struct Replay {
    QByteArray image;
    qint64 writes = 0;
    qint64 truncations = 0;
    qint64 elapsedMs = 0;
    qint64 lowestOffset = LLONG_MAX;
    qint64 smallestSize = LLONG_MAX;
    // What the writer found in its part of the file that it had not put there.
    QStringList foreign;
    QString error;
};

bool applyLine(const QList<QByteArray> &fields, Replay &replay)
{
    bool ok = false;
    if (fields.size() == 3 && fields[0] == "w") {
        const qint64 offset = fields[1].toLongLong(&ok);
        const int value = ok ? fields[2].toInt(&ok) : 0;
        if (!ok || offset < 0 || value < 0 || value > 255)
            return false;
        if (offset >= replay.image.size())
            resizeWithZeros(replay.image, offset + 1);
        replay.image[offset] = static_cast<char>(value);
        replay.lowestOffset = std::min(replay.lowestOffset, offset);
        ++replay.writes;
        return true;
    }
    if (fields.size() == 2 && fields[0] == "t") {
        const qint64 size = fields[1].toLongLong(&ok);
        if (!ok || size < 0)
            return false;
        resizeWithZeros(replay.image, size);
        replay.smallestSize = std::min(replay.smallestSize, size);
        ++replay.truncations;
        return true;
    }
    return false;
}

Replay replayLog(const QString &logPath, const QByteArray &initial)
{
    Replay replay;
    replay.image = initial;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        replay.error = QStringLiteral("no log: %1").arg(log.errorString());
        return replay;
    }
    bool ended = false;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if ((fields[0] == "f" && fields.size() == 4) || (fields[0] == "l" && fields.size() == 3)) {
            replay.foreign << QString::fromLatin1(line);
            continue;
        }
        const bool endLine = !ended && fields.size() == 3 && fields[0] == "end";
        if (endLine && fields[1].toLongLong() == replay.writes + replay.truncations) {
            replay.elapsedMs = fields[2].toLongLong();
            ended = true;
        } else if (ended || endLine || !applyLine(fields, replay)) {
            replay.error = QStringLiteral("bad log line: %1").arg(QString::fromLatin1(line));
            return replay;
        }
    }
    if (!ended)
        replay.error = QStringLiteral("log has no end line");
    return replay;
}

QString differences(const QByteArray &actual, const QByteArray &expected)
{
    QStringList found;
    if (actual.size() != expected.size())
        found << QStringLiteral("length %1, expected %2").arg(actual.size()).arg(expected.size());
    for (qsizetype offset = 0; offset < std::min(actual.size(), expected.size()) && found.size() < 12; ++offset)
        if (actual.at(offset) != expected.at(offset))
            found << QStringLiteral("offset %1 holds %2, expected %3")
                         .arg(offset)
                         .arg(hexByte(static_cast<quint8>(actual.at(offset))),
                              hexByte(static_cast<quint8>(expected.at(offset))));
    return found.join(QStringLiteral("; "));
}

QString summary(QList<qint64> times)
{
    if (times.isEmpty())
        return QStringLiteral("none");
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1 samples, min %2 ms, median %3 ms, max %4 ms")
        .arg(times.size()).arg(times.first()).arg(times.at(times.size() / 2)).arg(times.last());
}

QString logText(const XSession &session, const QString &name)
{
    QFile log(session.filePath(name));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
}

}

class tst_soak_writer : public QObject
{
    Q_OBJECT

private slots:
    void typedBytesLandWhileAnotherProgramWrites();
};

void tst_soak_writer::typedBytesLandWhileAnotherProgramWrites()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("soak.bin"));
    const QString logPath = session.filePath(QStringLiteral("soak_writer.log"));
    const QByteArray initial = numberedPage().repeated(4).left(kInitialSize);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, initial), qPrintable(korvan.diagnostics()));

    QProcess *writer = session.launch(QStringLiteral(KORVAN_SOAK_WRITER),
                                      {path, logPath, QString::number(kWriterOperations), QString::number(kTypedCells),
                                       QString::number(kWriterEndOffset), QString::number(kTypedCells),
                                       QString::number(kWriterLargestSize)},
                                      QStringLiteral("soak_writer"));
    QVERIFY2(writer->state() == QProcess::Running, qPrintable(session.failure()));

    QByteArray typed = initial.left(kTypedCells);
    QList<qint64> landedMs;
    QList<qint64> reReadMs;
    int cell = 0;
    int typedCount = 0;
    // Typing goes on while the writer writes, and at least one whole round.
    while (writer->state() != QProcess::NotRunning || typedCount < kTypedCells) {
        if (cell == kTypedCells) {
            QVERIFY2(korvan.pressKeys({QStringLiteral("Up")}), qPrintable(session.failure()));
            QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
            cell = 0;
        }
        const auto value = static_cast<quint8>(kRounds[(typedCount / kTypedCells) % std::size(kRounds)].at(cell));
        qint64 ms = 0;
        QString why;
        QVERIFY2(typeByte(korvan, path, cell, value, &ms, &why), qPrintable(why));
        landedMs << ms;
        typed[cell] = static_cast<char>(value);
        ++cell;
        ++typedCount;
        if (typedCount % kBytesBetweenPauses != 0 || writer->state() == QProcess::NotRunning)
            continue;
        // The page shows the writer's bytes again once the re-read resumes after the keys.
        const QImage afterKeys = korvan.grab();
        QElapsedTimer pause;
        pause.start();
        const bool reRead = korvan.waitForChange(watchedRows(), afterKeys);
        QVERIFY2(reRead || writer->state() == QProcess::NotRunning, qPrintable(korvan.diagnostics()));
        if (reRead)
            reReadMs << pause.elapsed();
    }
    QVERIFY2(writer->state() == QProcess::NotRunning || writer->waitForFinished(e2e::kWaitDeadlineMs),
             "the writer did not finish");
    QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
             qPrintable(logText(session, QStringLiteral("soak_writer.err"))));

    // Still answering: one more byte, into the cell that has the focus now.
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));
    const int lastCell = cell;
    const quint8 lastValue = fileByteAt(path, lastCell) == 0x5a ? 0xa5 : 0x5a;
    qint64 responseMs = 0;
    QString why;
    QVERIFY2(typeByte(korvan, path, lastCell, lastValue, &responseMs, &why), qPrintable(why));

    const Replay replay = replayLog(logPath, initial);
    QVERIFY2(replay.error.isEmpty(), qPrintable(replay.error));
    qInfo("writer: %lld single-byte writes and %lld truncations in %lld ms, %.0f writes/s",
          static_cast<long long>(replay.writes), static_cast<long long>(replay.truncations),
          static_cast<long long>(replay.elapsedMs), replay.writes * 1000.0 / std::max<qint64>(replay.elapsedMs, 1));
    // The times include starting xdotool and its 40 ms between the two digits.
    qInfo("typed %d bytes during the writes; typed byte in the file after %s",
          typedCount, qPrintable(summary(landedMs)));
    qInfo("re-read seen after the keys: %s", qPrintable(summary(reReadMs)));
    qInfo("after the writer: typed byte in the file after %lld ms", static_cast<long long>(responseMs));
    QVERIFY2(replay.foreign.isEmpty(), qPrintable(QStringLiteral("foreign bytes in the writer's part: ")
                                                  + replay.foreign.mid(0, 12).join(QStringLiteral("; "))));
    // Every operation of the writer is in its log; both kinds happened.
    QCOMPARE(replay.writes + replay.truncations, qint64(kWriterOperations));
    QVERIFY(replay.writes > 0);
    QVERIFY(replay.truncations > 0);
    QVERIFY(replay.lowestOffset >= kTypedCells);
    QVERIFY(replay.smallestSize >= kTypedCells);
    QByteArray expected = replay.image;
    expected.replace(0, kTypedCells, typed);
    if (lastCell >= expected.size())
        resizeWithZeros(expected, lastCell + 1);
    expected[lastCell] = static_cast<char>(lastValue);
    const QByteArray actual = KorvanWindow::fileBytes(path);
    QVERIFY2(actual == expected, qPrintable(differences(actual, expected)));

    // Every typed cell is blue, also the focused one under its selection: no
    // re-read ever found one showing something else, which would be red.
    const QImage shot = korvan.grab();
    QList<int> blue;
    for (int typedCell = 0; typedCell <= std::max(lastCell, kTypedCells - 1); ++typedCell)
        if (typedCell < kTypedCells || typedCell == lastCell)
            blue << typedCell;
    QCOMPARE(KorvanWindow::cellsWith(shot, KorvanWindow::isBlue), blue);

    QVERIFY2(korvan.closeWithWindowManager(), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitedNormally() && korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_soak_writer)
#include "tst_soak_writer.moc"
