// The real program under Xvfb and openbox with its changes window (Ctrl+J):
// it comes up beside the page without the keys, its place is kept; another program's writes anywhere in a 16 MiB file are listed, exactly
// them, and Enter on a row goes there as a go to does; the narrowing finds
// the one offset a writer counts down; Korvan's own typed bytes are not
// listed; typing while the window is open writes exactly what was typed; and
// in a file past 128 MiB only the 16 MiB near the page are compared.
#include <QFile>
#include <QSettings>
#include <QTest>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;

namespace {

const QString kGoToTitle = QStringLiteral("Go To Offset");
constexpr int kFileBytes = 16 * 1024 * 1024;
// Past the size compared whole (128 MiB): then 16 MiB near the page are.
constexpr qint64 kLargeFileBytes = qint64{256} << 20;

// The changes window's layout in client coordinates: the list of changes
// on the left (x 6 to 446, y 28 to 230), the narrowing's buttons two a row
// from (454, 56), each 147 x 24 with 4 between, the candidates below them
// (x 454 to 754, y 160 to 230). A click low in a list falls below its rows.
const QPoint kBelowChangeRows(220, 215);
const QPoint kMarkButton(527, 68);
const QPoint kKeepUnchangedButton(527, 96);
const QPoint kKeepDecreasedButton(678, 124);
const QPoint kBelowCandidates(600, 220);
// The line above the list that says what of the file is compared.
const QRect kCoveredLine(6, 6, 748, 18);

// Bytes that differ from page to page, so that two pages never look alike.
QByteArray patternedFile()
{
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    quint32 state = 0x9E3779B9u;
    for (int n = 0; n < kFileBytes; ++n) {
        state = state * 1664525u + 1013904223u;
        bytes[n] = static_cast<char>(state >> 24);
    }
    return bytes;
}

char bytesAt(const QString &path, qint64 offset)
{
    QFile file(path);
    char byte = 0;
    return file.open(QIODevice::ReadOnly) && file.seek(offset) && file.getChar(&byte) ? byte : char(0);
}

QString shownChanges(XSession &session, KorvanWindow &korvan, QString *title = nullptr)
{
    for (const QString &window : korvan.visibleWindows()) {
        const QString name = session.windowName(window);
        if (name.startsWith(QLatin1String("Changes"))) {
            if (title != nullptr)
                *title = name;
            return window;
        }
    }
    return {};
}

// Waits until the changes window is shown with this title; its window, or empty text.
QString waitForChangesTitled(XSession &session, KorvanWindow &korvan, const QString &title)
{
    QString window;
    QString seen;
    const bool shown = QTest::qWaitFor(
        [&] {
            window = shownChanges(session, korvan, &seen);
            return !window.isEmpty() && seen == title;
        },
        e2e::kWaitDeadlineMs);
    if (!shown)
        qWarning("no changes window titled \"%s\"; seen \"%s\" among %s", qPrintable(title), qPrintable(seen),
                 qPrintable(korvan.visibleWindows().join(QLatin1Char(' '))));
    return shown ? window : QString();
}

QString storedEntry(const XSession &session, const QString &key)
{
    QSettings store(session.filePath(QStringLiteral("config/Korvan/Korvan.conf")), QSettings::IniFormat);
    return store.value(QStringLiteral("WinStates/") + key).toString();
}

bool isNear(const QPoint &seen, const QPoint &expected)
{
    constexpr int kTolerancePx = 2;
    return std::abs(seen.x() - expected.x()) <= kTolerancePx && std::abs(seen.y() - expected.y()) <= kTolerancePx;
}

bool goToWithBox(XSession &session, KorvanWindow &korvan, const QString &answer)
{
    // The changes window stays shown: the box is gone once the main window is active again.
    const QImage before = korvan.grab();
    return session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")})
           && !korvan.waitForOwnWindow(kGoToTitle).isEmpty() && korvan.typeText(answer)
           && korvan.pressKeys({QStringLiteral("Return")})
           && QTest::qWaitFor([&] { return session.activeWindow() == korvan.mainWindow(); }, e2e::kWaitDeadlineMs)
           && korvan.waitForChange(KorvanWindow::rowLabelsArea(), before) && korvan.waitForFocusedCell(0);
}

}

// A private display with the program on a 16 MiB file of patterned bytes
// and its changes window brought up with Ctrl+J.
struct WatchedProgram {
    XSession session;
    KorvanWindow korvan{session};
    QString path;
    QString changes;

    bool start(const QByteArray &bytes = patternedFile())
    {
        if (!session.start())
            return false;
        path = session.filePath(QStringLiteral("memory.bin"));
        if (!korvan.startOnFile(path, bytes) || !korvan.pressKeys({QStringLiteral("ctrl+j")}))
            return false;
        changes = waitForChangesTitled(session, korvan, QStringLiteral("Changes: 0"));
        return !changes.isEmpty();
    }
    QString failure() const
    {
        return changes.isEmpty() && korvan.isRunning() ? QStringLiteral("Ctrl+J brought up no changes window; ")
                                                             + korvan.diagnostics()
                                                       : session.failure() + QLatin1Char(' ') + korvan.diagnostics();
    }
    // Enter on the list's row `row` (0: the newest), from a click below its rows.
    bool enterOnRow(const QPoint &belowRows, int row)
    {
        // The keys go on once the click gave the window the keys, as a user's would.
        if (!activate(changes, belowRows) || !session.pressKeys({QStringLiteral("Home")}))
            return false;
        for (int n = 0; n < row; ++n)
            if (!session.pressKeys({QStringLiteral("Down")}))
                return false;
        const QImage before = korvan.grab();
        return session.pressKeys({QStringLiteral("Return")}) && korvan.waitForChange(KorvanWindow::rowLabelsArea(), before)
               && korvan.waitForFocusedCell(0);
    }
    // The page that Enter on the row shows is the page a go to the offset shows.
    bool activate(const QString &window, const QPoint &point)
    {
        return session.clickAt(window, point)
               && QTest::qWaitFor([&] { return session.activeWindow() == window; }, e2e::kWaitDeadlineMs);
    }
    bool rowGoesTo(const QPoint &belowRows, int row, qint64 offset, QString *why)
    {
        // The go-to box is the main window's.
        if (!activate(korvan.mainWindow(), KorvanWindow::statusArea().center())) {
            *why = QStringLiteral("a click gave the main window no keys; ") + korvan.diagnostics();
            return false;
        }
        // From another page, so that the row's shows as it comes.
        const QString elsewhere = offset == 0x40 ? QStringLiteral("80") : QStringLiteral("40");
        if (!goToWithBox(session, korvan, elsewhere) || !enterOnRow(belowRows, row)) {
            *why = QStringLiteral("Enter on row %1 moved no page; %2").arg(row).arg(korvan.diagnostics());
            return false;
        }
        const QByteArrayList entered = KorvanWindow::pageInk(korvan.grab());
        if (!goToWithBox(session, korvan, elsewhere) || !goToWithBox(session, korvan, QString::number(offset, 16))) {
            *why = QStringLiteral("the go-to box moved no page; ") + korvan.diagnostics();
            return false;
        }
        if (KorvanWindow::pageInk(korvan.grab()) != entered) {
            *why = QStringLiteral("Enter on row %1 showed another page than a go to %2").arg(row).arg(offset, 0, 16);
            return false;
        }
        return true;
    }
    bool click(const QPoint &button, const QString &titleAfter)
    {
        return session.clickAt(changes, button) && !waitForChangesTitled(session, korvan, titleAfter).isEmpty();
    }
};

class tst_e2e_changes : public QObject
{
    Q_OBJECT

private slots:
    void comesUpBesideThePageWithoutTheKeys();
    void placeSurvivesRestart();
    void anotherProgramsWritesAreListedExactly();
    void narrowingFindsTheCountDown();
    void ownTypedBytesAreNotListed();
    void typingWithTheWindowOpenWritesWhatWasTyped();
    void largeFileIsComparedNearThePageOnly();
};

void tst_e2e_changes::comesUpBesideThePageWithoutTheKeys()
{
    WatchedProgram program;
    QVERIFY2(program.start(QByteArray(kFileBytes, 0)), qPrintable(program.failure()));
    const QRect page = program.session.frameGeometry(program.korvan.mainWindow());
    const QRect changes = program.session.frameGeometry(program.changes);
    QVERIFY2(!page.intersects(changes),
             qPrintable(QStringLiteral("the changes window at %1,%2 %3x%4 covers the main window at %5,%6 %7x%8")
                            .arg(changes.x()).arg(changes.y()).arg(changes.width()).arg(changes.height())
                            .arg(page.x()).arg(page.y()).arg(page.width()).arg(page.height())));
    QCOMPARE(program.session.activeWindow(), program.korvan.mainWindow());
    QVERIFY2(program.korvan.pressKeys({QStringLiteral("ctrl+j")}), qPrintable(program.session.failure()));
    QVERIFY2(QTest::qWaitFor([&] { return shownChanges(program.session, program.korvan).isEmpty(); }, e2e::kWaitDeadlineMs),
             "Ctrl+J left the changes window shown");
    QVERIFY2(program.korvan.pressKeys({QStringLiteral("ctrl+j")}), qPrintable(program.session.failure()));
    QVERIFY(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 0")).isEmpty());
    QVERIFY2(program.korvan.typeText(QStringLiteral("7")), qPrintable(program.session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(program.path).left(1), QByteArray("\x07"), e2e::kWaitDeadlineMs);
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_changes::placeSurvivesRestart()
{
    WatchedProgram program;
    QVERIFY2(program.start(QByteArray(kFileBytes, 0)), qPrintable(program.failure()));
    const QPoint movedTo(200, 500);
    QCOMPARE(storedEntry(program.session, QStringLiteral("frmChanges_LEFT")), QString());
    QVERIFY2(program.session.moveWindow(program.changes, movedTo), qPrintable(program.session.failure()));
    QVERIFY(QTest::qWaitFor([&] { return isNear(program.session.frameGeometry(program.changes).topLeft(), movedTo); },
                            e2e::kWaitDeadlineMs));
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
    QCOMPARE(storedEntry(program.session, QStringLiteral("frmChanges_LEFT")), QStringLiteral("3000"));
    QCOMPARE(storedEntry(program.session, QStringLiteral("frmChanges_TOP")), QStringLiteral("7500"));

    KorvanWindow second(program.session);
    QVERIFY2(second.startOnFile(program.path, QByteArray(16, 0)) && second.pressKeys({QStringLiteral("ctrl+j")}),
             qPrintable(second.diagnostics()));
    const QString again = waitForChangesTitled(program.session, second, QStringLiteral("Changes: 0"));
    QVERIFY(!again.isEmpty());
    QPoint seen;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = program.session.frameGeometry(again).topLeft();
                     return isNear(seen, movedTo);
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("changes window at (%1, %2)").arg(seen.x()).arg(seen.y())));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

void tst_e2e_changes::anotherProgramsWritesAreListedExactly()
{
    WatchedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    // Far apart, and runs of 2 and 4 bytes; each listed before the next is written.
    const QList<QPair<qint64, QByteArray>> writes{
        {0x10, QByteArray::fromHex("a5")},
        {0x5000A0, QByteArray::fromHex("0102")},
        {0xFFFFF0, QByteArray::fromHex("5a")},
        {0x800000, QByteArray::fromHex("deadbeef")},
    };
    const QByteArray original = QFile::exists(program.path) ? KorvanWindow::fileBytes(program.path) : QByteArray();
    for (int n = 0; n < writes.size(); ++n) {
        QByteArray bytes = writes[n].second;
        // A byte written as it was is no change: make each differ.
        for (int at = 0; at < bytes.size(); ++at)
            if (bytes[at] == original[static_cast<int>(writes[n].first) + at])
                bytes[at] = static_cast<char>(~bytes[at]);
        QVERIFY(KorvanWindow::writeElsewhere(program.path, writes[n].first, bytes));
        QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: %1").arg(n + 1)).isEmpty(),
                 qPrintable(program.failure()));
    }
    // Newest first.
    for (int row = 0; row < writes.size(); ++row) {
        QString why;
        QVERIFY2(program.rowGoesTo(kBelowChangeRows, row, writes[writes.size() - 1 - row].first, &why), qPrintable(why));
    }
    QVERIFY(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 4")).isEmpty());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_changes::narrowingFindsTheCountDown()
{
    WatchedProgram program;
    QVERIFY2(program.start(), qPrintable(program.failure()));
    const qint64 counter = 0xABCDE0;
    const qint64 churn = 0x123450;
    QVERIFY(KorvanWindow::writeElsewhere(program.path, counter, QByteArray(1, char(50))));
    QVERIFY(KorvanWindow::writeElsewhere(program.path, churn, QByteArray(1, char(0))));
    // The list of changes starts again at the mark; each step is seen done before the writer goes on.
    QVERIFY2(program.click(kMarkButton, QStringLiteral("Changes: 0, step 0, candidates: %1").arg(kFileBytes)),
             qPrintable(program.failure()));
    // The churned byte only goes up; the rest of the file stays.
    char churned = 0;
    QVERIFY(KorvanWindow::writeElsewhere(program.path, churn, QByteArray(1, ++churned)));
    QVERIFY2(program.click(kKeepUnchangedButton, QStringLiteral("Changes: 1, step 1, candidates: %1").arg(kFileBytes - 1)),
             qPrintable(program.failure()));
    int step = 1;
    for (char value = 49; value > 46; --value) {
        QVERIFY(KorvanWindow::writeElsewhere(program.path, counter, QByteArray(1, value)));
        QVERIFY(KorvanWindow::writeElsewhere(program.path, churn, QByteArray(1, ++churned)));
        QVERIFY2(program.click(kKeepDecreasedButton, QStringLiteral("Changes: 2, step %1, candidates: 1").arg(++step)),
                 qPrintable(program.failure()));
        QVERIFY(KorvanWindow::writeElsewhere(program.path, churn, QByteArray(1, ++churned)));
        QVERIFY2(program.click(kKeepUnchangedButton, QStringLiteral("Changes: 2, step %1, candidates: 1").arg(++step)),
                 qPrintable(program.failure()));
    }
    QString why;
    QVERIFY2(program.rowGoesTo(kBelowCandidates, 0, counter, &why), qPrintable(why));
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_changes::ownTypedBytesAreNotListed()
{
    WatchedProgram program;
    QVERIFY2(program.start(QByteArray(kFileBytes, 0)), qPrintable(program.failure()));
    QVERIFY(program.korvan.typeText(QStringLiteral("4142")));
    QVERIFY(QTest::qWaitFor([&] { return KorvanWindow::fileBytes(program.path).left(2) == "AB"; }, e2e::kWaitDeadlineMs));
    // Listed once a comparison after the typed bytes has been made.
    QVERIFY(KorvanWindow::writeElsewhere(program.path, 0x100, QByteArray(1, char(7))));
    QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 1")).isEmpty(),
             qPrintable(program.failure()));
    QString why;
    QVERIFY2(program.rowGoesTo(kBelowChangeRows, 0, 0x100, &why), qPrintable(why));
    // The comparison that listed the other program's byte saw the typed ones too.
    QCOMPARE(program.session.windowName(program.changes), QStringLiteral("Changes: 1"));
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

void tst_e2e_changes::typingWithTheWindowOpenWritesWhatWasTyped()
{
    WatchedProgram program;
    QVERIFY2(program.start(QByteArray(kFileBytes, 0)), qPrintable(program.failure()));
    // Another program writing meanwhile keeps the comparisons going.
    QVERIFY(KorvanWindow::writeElsewhere(program.path, 0x4000, QByteArray(1, char(1))));
    const QString typed = QStringLiteral("0123456789abcdeffedcba9876543210");
    QVERIFY(program.korvan.typeText(typed));
    const QByteArray expected = QByteArray::fromHex(typed.toLatin1());
    QVERIFY2(QTest::qWaitFor([&] { return KorvanWindow::fileBytes(program.path).left(expected.size()) == expected; },
                             e2e::kWaitDeadlineMs),
             qPrintable(KorvanWindow::fileBytes(program.path).left(expected.size()).toHex()));
    QByteArray file = KorvanWindow::fileBytes(program.path);
    QCOMPARE(file.size(), kFileBytes);
    file.replace(0, expected.size(), QByteArray(expected.size(), 0));
    file[0x4000] = 0;
    QVERIFY2(file == QByteArray(kFileBytes, 0), "a byte nobody typed was written");
    QVERIFY(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 1")).isEmpty());
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

// A sparse file of 256 MiB: a write near the page is listed, one far from it
// is not; the line above the list tells the part compared, which follows
// the page, and a write there is listed once the page is there.
void tst_e2e_changes::largeFileIsComparedNearThePageOnly()
{
    WatchedProgram program;
    QVERIFY2(program.session.start(), qPrintable(program.session.failure()));
    program.path = program.session.filePath(QStringLiteral("large.bin"));
    {
        QFile file(program.path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kLargeFileBytes));
    }
    QVERIFY2(program.korvan.start({program.path}) && program.korvan.waitForWindow() && program.korvan.waitForFocusedCell(0)
                 && program.korvan.pressKeys({QStringLiteral("ctrl+j")}),
             qPrintable(program.korvan.diagnostics()));
    program.changes = waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 0"));
    QVERIFY2(!program.changes.isEmpty(), qPrintable(program.failure()));
    const QImage nearStart = program.session.grabWindow(program.changes).copy(kCoveredLine);

    const qint64 far = qint64{192} << 20;
    QVERIFY(KorvanWindow::writeElsewhere(program.path, far, QByteArray(1, '\x5A')));
    QVERIFY(KorvanWindow::writeElsewhere(program.path, 0x100, QByteArray(1, '\x07')));
    QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 1")).isEmpty(),
             qPrintable(program.failure()));
    // A comparison after the far write lists the next near one and still not the far one.
    QVERIFY(KorvanWindow::writeElsewhere(program.path, 0x200, QByteArray(1, '\x08')));
    QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 2")).isEmpty(),
             qPrintable(program.failure()));
    QString why;
    QVERIFY2(program.rowGoesTo(kBelowChangeRows, 0, 0x200, &why), qPrintable(why));
    QVERIFY2(program.rowGoesTo(kBelowChangeRows, 1, 0x100, &why), qPrintable(why));
    QCOMPARE(program.session.windowName(program.changes), QStringLiteral("Changes: 2"));

    // At the far page the part compared is there: the line says so, and a write there is listed.
    QVERIFY2(program.activate(program.korvan.mainWindow(), KorvanWindow::statusArea().center()),
             qPrintable(program.korvan.diagnostics()));
    QVERIFY2(goToWithBox(program.session, program.korvan, QString::number(far, 16)), qPrintable(program.korvan.diagnostics()));
    QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 0")).isEmpty(),
             qPrintable(program.failure()));
    QVERIFY2(QTest::qWaitFor([&] { return program.session.grabWindow(program.changes).copy(kCoveredLine) != nearStart; },
                             e2e::kWaitDeadlineMs),
             "the line above the list still tells the part at the start of the file");
    QVERIFY(KorvanWindow::writeElsewhere(program.path, far + 1, QByteArray(1, '\x33')));
    QVERIFY2(!waitForChangesTitled(program.session, program.korvan, QStringLiteral("Changes: 1")).isEmpty(),
             qPrintable(program.failure()));
    // Enter on it from the far page goes to it (a page away, the part compared would move again):
    // the digits typed next are its byte.
    QVERIFY2(program.enterOnRow(kBelowChangeRows, 0), qPrintable(program.korvan.diagnostics()));
    QVERIFY2(program.korvan.typeText(QStringLiteral("44")), qPrintable(program.session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(bytesAt(program.path, far + 1), '\x44', e2e::kWaitDeadlineMs);
    // The other program's bytes and the one typed, no other.
    QFile file(program.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), kLargeFileBytes);
    QList<qint64> written;
    for (qint64 at = 0; at < kLargeFileBytes; at += kFileBytes) {
        const QByteArray block = file.read(kFileBytes);
        QCOMPARE(block.size(), kFileBytes);
        for (int n = 0; n < block.size(); ++n)
            if (block[n] != 0)
                written << at + n;
    }
    QCOMPARE(written, (QList<qint64>{0x100, 0x200, far, far + 1}));
    QCOMPARE(bytesAt(program.path, 0x100), '\x07');
    QCOMPARE(bytesAt(program.path, 0x200), '\x08');
    QCOMPARE(bytesAt(program.path, far), '\x5A');
    QVERIFY2(program.korvan.closesCleanly(), qPrintable(program.korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_changes)
#include "tst_e2e_changes.moc"
