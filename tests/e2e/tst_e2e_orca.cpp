// What a blind user hears: Orca itself runs on a private session bus with the
// desktop's accessibility bus, on the session's display, beside the real
// program, and each test reads what it said after an action from its debug file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <csignal>

#include "korvanwindow.h"
#include "orcasession.h"
#include "privatebus.h"
#include "readerprobe.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::OrcaSession;
using e2e::XSession;

namespace {

const QString kChanged = QStringLiteral("changed by another program");

bool stop(const KorvanWindow &korvan)
{
    return ::kill(static_cast<pid_t>(korvan.processId()), SIGSTOP) == 0
           && QTest::qWaitFor([&] { return e2e::isStopped(korvan.processId()); }, e2e::kWaitDeadlineMs);
}

bool resume(const KorvanWindow &korvan)
{
    return ::kill(static_cast<pid_t>(korvan.processId()), SIGCONT) == 0;
}

// Another program's writes, all seen by one re-read.
bool writeWhileStopped(const KorvanWindow &korvan, const QString &path, const QList<int> &offsets,
                       const QByteArray &values)
{
    return stop(korvan) && e2e::writeBytesFromOutside(path, offsets, values) && resume(korvan);
}

qsizetype indexHolding(const QStringList &said, const QString &piece)
{
    const auto found = std::find_if(said.cbegin(), said.cend(), [&](const QString &line) { return line.contains(piece); });
    return found == said.cend() ? -1 : found - said.cbegin();
}

QString heard(const QStringList &said)
{
    return QStringLiteral("Orca said: '%1'").arg(said.join(QStringLiteral("' '")));
}

}

class tst_e2e_orca : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void moveSaysOffsetAndValue_data();
    void moveSaysOffsetAndValue();
    void completedByteIsHeardAsWritten();
    void focusedCellChangedElsewhereIsHeard();
    void otherCellsChangedElsewhereAreCounted_data();
    void otherCellsChangedElsewhereAreCounted();
    void fastWriterIsToldAtMostEveryTwoSeconds();
    void moveIsHeardAfterAWriterChangedEveryCell();
    void inspectorShownIsHeardFromThePage();
    void refusedGoToSaysWhy();
    void f6ToTheInspectorAndBackIsHeard();
    void inspectorRowIsHeardWhenItChanges();

private:
    // Orca first, then Korvan on the page's file (the file watch alone re-reads
    // within a test), focused on its first cell.
    bool start(XSession &session, OrcaSession &orca, KorvanWindow &korvan, const QString &path);

    e2e::AccessibilityBus accessibilityBus;
};

void tst_e2e_orca::initTestCase()
{
    QString failure;
    QVERIFY2(accessibilityBus.start(&failure), qPrintable(failure));
}

bool tst_e2e_orca::start(XSession &session, OrcaSession &orca, KorvanWindow &korvan, const QString &path)
{
    session.setSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!session.start()) {
        qWarning("%s", qPrintable(session.failure()));
        return false;
    }
    if (!orca.start()) {
        qWarning("%s", qPrintable(orca.failure()));
        return false;
    }
    if (!korvan.startOnFile(path, e2e::numberedPage(), {QStringLiteral("--interval"), QStringLiteral("60000")})
        || !korvan.waitForFocusedCell(0)) {
        qWarning("%s", qPrintable(korvan.diagnostics()));
        return false;
    }
    // Orca has met the window once it says the window's description.
    if (!orca.saidAfter(0, QStringLiteral("file size: 64 bytes")).isEmpty() && orca.settle())
        return true;
    qWarning("%s", qPrintable(heard(orca.saidSince(0))));
    return false;
}

void tst_e2e_orca::moveSaysOffsetAndValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QByteArray>("writtenFirst");
    QTest::addColumn<QString>("said");

    QTest::newRow("Right") << QStringLiteral("Right") << 1 << QByteArray() << QStringLiteral("offset 0001, 81");
    QTest::newRow("Down") << QStringLiteral("Down") << 16 << QByteArray() << QStringLiteral("offset 0010, 90");
    QTest::newRow("Right onto a red cell") << QStringLiteral("Right") << 1 << QByteArray("\xAB", 1)
                                           << QStringLiteral("offset 0001, AB, changed by another program");
}

// A move onto a cell says where the user is, what the cell holds and what its
// colour says.
void tst_e2e_orca::moveSaysOffsetAndValue()
{
    QFETCH(QString, key);
    QFETCH(int, cell);
    QFETCH(QByteArray, writtenFirst);
    QFETCH(QString, said);

    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));
    if (!writtenFirst.isEmpty()) {
        const qsizetype beforeWrite = orca.mark();
        QVERIFY(writeWhileStopped(korvan, path, {cell}, writtenFirst));
        QVERIFY2(!orca.saidAfter(beforeWrite, kChanged).isEmpty(), qPrintable(heard(orca.saidSince(beforeWrite))));
    }

    const qsizetype beforeMove = orca.mark();
    QVERIFY2(korvan.pressKeyAndWait(key, cell, false), qPrintable(korvan.diagnostics()));
    QVERIFY2(!orca.saidAfter(beforeMove, said).isEmpty(), qPrintable(heard(orca.saidSince(beforeMove))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// The second digit completes the byte and moves on: the byte written is heard
// before the next cell, not the half-typed one, and what is written is what was typed, with Orca
// taking every key first.
void tst_e2e_orca::completedByteIsHeardAsWritten()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    const qsizetype beforeTyping = orca.mark();
    QVERIFY2(korvan.typeText(QStringLiteral("42")) && korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    const QStringList said = orca.saidAfter(beforeTyping, QStringLiteral("offset 0001"));
    const qsizetype written = indexHolding(said, QStringLiteral("42 written"));
    QVERIFY2(written >= 0 && written < indexHolding(said, QStringLiteral("offset 0001")),
             qPrintable(heard(orca.saidSince(beforeTyping))));
    // The first digit, written too, is not told as a byte: the byte is half-typed.
    QVERIFY2(indexHolding(said, QStringLiteral("04 written")) < 0, qPrintable(heard(said)));
    QByteArray expected = e2e::numberedPage();
    expected[0] = 0x42;
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Another program writes the cell the user is on: its new value and why.
void tst_e2e_orca::focusedCellChangedElsewhereIsHeard()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    const qsizetype beforeWrite = orca.mark();
    QVERIFY(writeWhileStopped(korvan, path, {0}, QByteArray("\xAB", 1)));
    const QString said = QStringLiteral("AB, changed by another program");
    QVERIFY2(!orca.saidAfter(beforeWrite, said).isEmpty(), qPrintable(heard(orca.saidSince(beforeWrite))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_orca::otherCellsChangedElsewhereAreCounted_data()
{
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QString>("said");

    QTest::newRow("one") << QList<int>{5} << QStringLiteral("1 byte changed by another program: 0005");
    QTest::newRow("three") << QList<int>{5, 6, 40} << QStringLiteral("3 bytes changed by another program: 0005, 0006, 0028");
    QTest::newRow("five") << QList<int>{5, 6, 7, 40, 63}
                          << QStringLiteral("5 bytes changed by another program: 0005, 0006, 0007 and 2 more");
}

// Another program writes cells the user is not on: one message for the
// re-read, how many and where.
void tst_e2e_orca::otherCellsChangedElsewhereAreCounted()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QString, said);

    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    const qsizetype beforeWrite = orca.mark();
    QVERIFY(writeWhileStopped(korvan, path, offsets, QByteArray(offsets.size(), '\xEE')));
    QVERIFY2(!orca.saidAfter(beforeWrite, said).isEmpty(), qPrintable(heard(orca.saidSince(beforeWrite))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A writer a millisecond for five seconds, on one byte: the changes are told,
// and the speech is not flooded: at most one message every two seconds, and
// one after the last change.
void tst_e2e_orca::fastWriterIsToldAtMostEveryTwoSeconds()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    const qsizetype beforeWriter = orca.mark();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    QElapsedTimer writing;
    writing.start();
    for (int write = 0; writing.elapsed() < 5000; ++write) {
        QVERIFY(file.seek(8));
        QVERIFY(file.putChar(static_cast<char>(write)));
        QTest::qSleep(1);
    }
    const qint64 wroteFor = writing.elapsed();
    file.close();
    // The last change is told too; then a move, and a pause longer than the
    // two seconds between messages.
    QVERIFY2(!orca.saidAfter(beforeWriter, kChanged).isEmpty(), qPrintable(heard(orca.saidSince(beforeWriter))));
    const qsizetype beforeMove = orca.mark();
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(korvan.diagnostics()));
    QVERIFY2(!orca.saidAfter(beforeMove, QStringLiteral("offset 0001")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeMove))));
    QTest::qWait(2500);

    const QStringList said = orca.saidSince(beforeWriter);
    const qsizetype told = std::count_if(said.cbegin(), said.cend(),
                                         [](const QString &line) { return line.contains(kChanged); });
    QVERIFY2(told >= 1 && told <= wroteFor / 2000 + 2,
             qPrintable(QStringLiteral("%1 messages for %2 ms of writing; %3").arg(told).arg(wroteFor).arg(heard(said))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A writer that changes all 64 cells every millisecond for five seconds:
// Orca is not flooded with the cells' own events, and a move afterwards is
// still heard.
void tst_e2e_orca::moveIsHeardAfterAWriterChangedEveryCell()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    QElapsedTimer writing;
    writing.start();
    for (int write = 0; writing.elapsed() < 5000; ++write) {
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(QByteArray(64, static_cast<char>(write))), 64);
        QTest::qSleep(1);
    }
    file.close();

    const qsizetype beforeMove = orca.mark();
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(korvan.diagnostics()));
    QVERIFY2(!orca.saidAfter(beforeMove, QStringLiteral("offset 0001")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeMove))));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Ctrl+I shows the inspector at the selected offset; the user stays on the page.
void tst_e2e_orca::inspectorShownIsHeardFromThePage()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));
    for (int cell = 1; cell <= 5; ++cell)
        QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), cell, false), qPrintable(korvan.diagnostics()));
    // As a user would, once Orca has said where the moves led.
    QVERIFY2(!orca.saidAfter(0, QStringLiteral("offset 0005, 85")).isEmpty(), qPrintable(heard(orca.saidSince(0))));

    const qsizetype beforeKey = orca.mark();
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("i")}), qPrintable(session.failure()));
    QVERIFY2(!orca.saidAfter(beforeKey, QStringLiteral("Inspector at 0005 shown")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeKey))));
    QVERIFY2(korvan.waitForFocusedCell(5), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// An answer past the largest offset is refused in the box, and the reason is heard.
void tst_e2e_orca::refusedGoToSaysWhy()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));

    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    QVERIFY2(!korvan.waitForOwnWindow(QStringLiteral("Go To Offset")).isEmpty(), qPrintable(korvan.diagnostics()));
    const qsizetype beforeAnswer = orca.mark();
    QVERIFY2(korvan.typeText(QStringLiteral("80000000")) && korvan.pressKeys({QStringLiteral("Return")}),
             qPrintable(korvan.diagnostics()));
    const QString reason = QStringLiteral("80000000 is refused: an offset is from 0 to 7FFFFFFF (hexadecimal).");
    QVERIFY2(!orca.saidAfter(beforeAnswer, reason).isEmpty(), qPrintable(heard(orca.saidSince(beforeAnswer))));
    QVERIFY2(korvan.pressKeys({QStringLiteral("Escape")}) && korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// F6 from the page: where the keys are now, the row and its value; F6 there:
// the cell again, its offset and value.
void tst_e2e_orca::f6ToTheInspectorAndBackIsHeard()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(start(session, orca, korvan, path));
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Down"), 16, false), qPrintable(korvan.diagnostics()));
    QVERIFY2(!orca.saidAfter(0, QStringLiteral("offset 0010, 90")).isEmpty(), qPrintable(heard(orca.saidSince(0))));
    QVERIFY(orca.settle());

    const qsizetype beforeKey = orca.mark();
    QVERIFY2(korvan.pressKeys({QStringLiteral("F6")}), qPrintable(session.failure()));
    // Orca's own words for the row lack the value's last digit ("14 selected").
    QVERIFY2(!orca.saidAfter(beforeKey, QStringLiteral("Inspector, 8-bit unsigned, 144")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeKey))));
    QVERIFY(orca.settle());

    const qsizetype beforeBack = orca.mark();
    QVERIFY2(korvan.pressKeys({QStringLiteral("F6")}), qPrintable(session.failure()));
    QVERIFY2(!orca.saidAfter(beforeBack, QStringLiteral("offset 0010, 90")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeBack))));
    QVERIFY2(korvan.waitForFocusedCell(16), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// In the inspector's row F6 reached: its value is said again only when it
// changes, not at each re-read; the user's row keeps its value through another
// program's write until Escape shows the file's, said once; an entry refused
// is heard with its reason.
void tst_e2e_orca::inspectorRowIsHeardWhenItChanges()
{
    XSession session;
    OrcaSession orca(session);
    KorvanWindow korvan(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    session.setSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY2(session.start(), qPrintable(session.failure()));
    QVERIFY2(orca.start(), qPrintable(orca.failure()));
    // Read every second, as by default.
    QVERIFY2(korvan.startOnFile(path, e2e::numberedPage()) && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(!orca.saidAfter(0, QStringLiteral("file size: 64 bytes")).isEmpty() && orca.settle(),
             qPrintable(heard(orca.saidSince(0))));
    QVERIFY2(korvan.pressKeys({QStringLiteral("F6")}), qPrintable(session.failure()));
    QVERIFY2(!orca.saidAfter(0, QStringLiteral("8-bit unsigned")).isEmpty() && orca.settle(),
             qPrintable(heard(orca.saidSince(0))));

    // Re-reads that find another program's write: the page's news, and
    // nothing of the row, which still shows 128.
    const qsizetype beforeWrite = orca.mark();
    QVERIFY(e2e::writeBytesFromOutside(path, {0}, QByteArray("\x2A", 1)));
    QVERIFY2(!orca.saidAfter(beforeWrite, kChanged).isEmpty(), qPrintable(heard(orca.saidSince(beforeWrite))));
    QTest::qWait(3500);
    const QStringList afterWrite = orca.saidSince(beforeWrite);
    QVERIFY2(indexHolding(afterWrite, QStringLiteral("128")) < 0 && indexHolding(afterWrite, QStringLiteral("42")) < 0,
             qPrintable(heard(afterWrite)));

    const qsizetype beforeEscape = orca.mark();
    QVERIFY2(korvan.pressKeys({QStringLiteral("Escape")}), qPrintable(session.failure()));
    QVERIFY2(!orca.saidAfter(beforeEscape, QStringLiteral("42")).isEmpty(), qPrintable(heard(orca.saidSince(beforeEscape))));
    QTest::qWait(3500);
    const QStringList afterEscape = orca.saidSince(beforeEscape);
    QVERIFY2(std::count_if(afterEscape.cbegin(), afterEscape.cend(),
                           [](const QString &line) { return line.contains(QLatin1String("42")); })
                 == 1,
             qPrintable(heard(afterEscape)));

    const qsizetype beforeEntry = orca.mark();
    QVERIFY2(korvan.pressKeys({QStringLiteral("ctrl+a")}) && korvan.typeText(QStringLiteral("300"))
                 && korvan.pressKeys({QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QVERIFY2(!orca.saidAfter(beforeEntry, QStringLiteral("does not fit 8-bit unsigned")).isEmpty(),
             qPrintable(heard(orca.saidSince(beforeEntry))));
    QCOMPARE(KorvanWindow::fileBytes(path).left(2), QByteArray("\x2A\x81"));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

int main(int argc, char *argv[])
{
    if (!e2e::runOnPrivateSessionBus(argc, argv))
        return 1;
    // Qt's accessibility is on in every Korvan started, on the accessibility
    // bus of the private session bus, as Orca asks for it on a desktop.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    tst_e2e_orca test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_orca.moc"
