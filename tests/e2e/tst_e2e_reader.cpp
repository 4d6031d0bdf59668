// The real program as a screen reader finds it. The test runs itself on a
// private session bus (dbus-run-session) with the desktop's accessibility bus
// on it (at-spi-bus-launcher); each Korvan runs on a private X display with
// Qt's accessibility on, and atspi_probe.py (pyatspi, under the system's
// python3) walks what it shows and hears the events it sends, of the page
// and of the inspector's rows.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>

#include "korvanwindow.h"
#include "privatebus.h"
#include "readerprobe.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::ReaderEvents;
using e2e::XSession;

namespace {

const QString kWritten = QStringLiteral("written by you");
const QString kChanged = QStringLiteral("changed by another program");
const QString kPastTheEnd = QStringLiteral("past the end of the file");
const QString kDescriptionChanged = QStringLiteral("object:property-change:accessible-description");

// Korvan's window as the probe finds it; empty, with `error` set, when it finds none.
QJsonObject readerTree(const KorvanWindow &korvan, QString *error)
{
    QProcess probe;
    probe.setProcessEnvironment(e2e::readerProbeEnvironment());
    probe.start(e2e::kReaderPython, {QStringLiteral(KORVAN_ATSPI_PROBE), QStringLiteral("tree"), QString::number(korvan.processId())});
    if (!probe.waitForFinished(e2e::kWaitDeadlineMs)) {
        probe.kill();
        probe.waitForFinished();
        *error = QStringLiteral("the probe did not finish");
        return {};
    }
    const QJsonDocument tree = QJsonDocument::fromJson(probe.readAllStandardOutput());
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 && tree.isObject())
        return tree.object();
    *error = QStringLiteral("the probe found no tree: %1").arg(QString::fromUtf8(probe.readAllStandardError()));
    return {};
}

// What differs from the expectation, or empty text.
using Mismatch = std::function<QString(const QJsonObject &window)>;

// Waits until the window as the probe finds it passes; false, with the last
// mismatch in `seen`, at the deadline.
bool waitForReaders(const KorvanWindow &korvan, const Mismatch &mismatch, QString *seen, QJsonObject *window = nullptr)
{
    QJsonObject last;
    const bool passed = QTest::qWaitFor(
        [&] {
            QString error;
            last = readerTree(korvan, &error);
            *seen = last.isEmpty() ? error : mismatch(last);
            return seen->isEmpty();
        },
        e2e::kWaitDeadlineMs);
    if (window != nullptr)
        *window = last;
    return passed;
}

QString offsetName(int offset)
{
    return QStringLiteral("offset ") + QStringLiteral("%1").arg(offset, 4, 16, QLatin1Char('0')).toUpper();
}

QString hexByte(char byte)
{
    return QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
}

QString describe(const QJsonObject &control)
{
    return QStringLiteral("%1 '%2' '%3' text '%4'")
        .arg(control[QLatin1String("role")].toString(), control[QLatin1String("name")].toString(),
             control[QLatin1String("description")].toString(), control[QLatin1String("text")].toString());
}

QJsonArray controlsOf(const QJsonObject &window)
{
    return window[QLatin1String("children")].toArray();
}

// A page as a reader should find it: 64 cells named by their offsets from
// `top`, holding the file's bytes, described by their state; beside them only
// the scroll bar.
struct ReadablePage {
    int top = 0;
    QByteArray file;
    QHash<int, QString> texts;        // cells whose text is not the file's byte
    QHash<int, QString> descriptions; // cells not plain: neither inside the file nor past its end
    int focusedCell = 0;

    QString mismatch(const QJsonObject &window) const
    {
        const QJsonArray controls = controlsOf(window);
        QStringList others;
        int cell = 0;
        for (const QJsonValue &value : controls) {
            const QJsonObject control = value.toObject();
            if (control[QLatin1String("role")].toString() != QLatin1String("text")) {
                others << describe(control);
                continue;
            }
            const QString problem = cellMismatch(cell, control);
            if (!problem.isEmpty())
                return problem;
            ++cell;
        }
        if (cell != KorvanWindow::kCells)
            return QStringLiteral("%1 cells").arg(cell);
        if (others != QStringList{QStringLiteral("scroll bar '' '' text ''")})
            return QStringLiteral("beside the cells: %1").arg(others.join(QStringLiteral("; ")));
        return {};
    }

private:
    QString cellMismatch(int cell, const QJsonObject &control) const
    {
        const int offset = top + cell;
        const QString fileText = offset < file.size() ? hexByte(file.at(offset)) : QStringLiteral("00");
        const QString plain = offset < file.size() ? QString() : kPastTheEnd;
        const QString expected = describe(QJsonObject{{QStringLiteral("role"), QStringLiteral("text")},
                                                      {QStringLiteral("name"), offsetName(offset)},
                                                      {QStringLiteral("description"), descriptions.value(cell, plain)},
                                                      {QStringLiteral("text"), texts.value(cell, fileText)}});
        if (describe(control) != expected)
            return QStringLiteral("cell %1 is %2, expected %3").arg(cell).arg(describe(control), expected);
        if (control[QLatin1String("focused")].toBool() != (cell == focusedCell))
            return QStringLiteral("cell %1 focused: %2").arg(cell).arg(control[QLatin1String("focused")].toBool());
        return {};
    }
};

Mismatch windowAndPage(const QString &description, const ReadablePage &page)
{
    return [description, page](const QJsonObject &window) {
        QStringList problems;
        if (window[QLatin1String("role")].toString() != QLatin1String("frame")
            || window[QLatin1String("description")].toString() != description)
            problems << QStringLiteral("window %1").arg(describe(window));
        problems << page.mismatch(window);
        problems.removeAll(QString());
        return problems.join(QStringLiteral("; "));
    };
}

bool isFrom(const QJsonObject &event, const KorvanWindow &korvan)
{
    return event[QLatin1String("pid")].toInteger() == korvan.processId();
}

std::function<bool(const QJsonObject &)> windowDescriptionChangeOf(const KorvanWindow &korvan)
{
    return [&korvan](const QJsonObject &event) {
        return isFrom(event, korvan) && event[QLatin1String("type")].toString() == kDescriptionChanged
               && event[QLatin1String("role")].toString() == QLatin1String("frame");
    };
}

// The names of Korvan's cells whose description changed, and whether its
// focus moved or a control's name changed (a notification's is news, spoken).
QSet<QString> cellsDescribedAgain(const QList<QJsonObject> &events, const KorvanWindow &korvan, bool *focusOrNameMoved)
{
    QSet<QString> cells;
    *focusOrNameMoved = false;
    for (const QJsonObject &event : events) {
        if (!isFrom(event, korvan))
            continue;
        const QString type = event[QLatin1String("type")].toString();
        if (type == kDescriptionChanged && event[QLatin1String("role")].toString() == QLatin1String("text"))
            cells << event[QLatin1String("name")].toString();
        if (type.startsWith(QLatin1String("focus")) || type == QLatin1String("object:state-changed:focused")
            || (type == QLatin1String("object:property-change:accessible-name")
                && event[QLatin1String("role")].toString() != QLatin1String("notification")))
            *focusOrNameMoved = true;
    }
    return cells;
}

// A re-read tells of a cell that turns red by its description; its text is told to no one.
std::function<bool(const QJsonObject &)> descriptionChangeOf(const KorvanWindow &korvan, const QString &name)
{
    return [&korvan, name](const QJsonObject &event) {
        return isFrom(event, korvan) && event[QLatin1String("name")].toString() == name
               && event[QLatin1String("type")].toString() == kDescriptionChanged;
    };
}

// The inspector's rows (not the cells, named by offset) a reader was told the
// text of, once each, sorted.
QStringList inspectorRowsToldOf(const QList<QJsonObject> &events, const KorvanWindow &korvan)
{
    QStringList told;
    for (const QJsonObject &event : events) {
        const QString name = event[QLatin1String("name")].toString();
        if (isFrom(event, korvan) && event[QLatin1String("type")].toString().startsWith(QLatin1String("object:text-changed"))
            && !name.startsWith(QLatin1String("offset ")))
            told << name;
    }
    told.removeDuplicates();
    told.sort();
    return told;
}

bool stop(const KorvanWindow &korvan)
{
    return ::kill(static_cast<pid_t>(korvan.processId()), SIGSTOP) == 0
           && QTest::qWaitFor([&] { return e2e::isStopped(korvan.processId()); }, e2e::kWaitDeadlineMs);
}

bool resume(const KorvanWindow &korvan)
{
    return ::kill(static_cast<pid_t>(korvan.processId()), SIGCONT) == 0;
}

QJsonObject focusedControl(const QJsonObject &window)
{
    for (const QJsonValue &value : controlsOf(window))
        if (value.toObject()[QLatin1String("focused")].toBool())
            return value.toObject();
    return {};
}

}

class tst_e2e_reader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsAreNamedByOffsetAndLabelsAreLeftOut();
    void hintStripIsReadUntilAFileIsOpen();
    void typingAndGoToKeepTheCellsTrue();
    void anotherProgramsWriteIsToldNotShown();
    void inspectorRowIsToldOnlyWhenItsValueChanges();
    void modifierKeysThroughAReaderMoveNothing();
    void inputBehindAKeyTheReaderKeepsGoesOn();
    void hexPasteThroughAReaderComesAfterTheDigitBeforeIt();

private:
    bool startSession(XSession &session);
    e2e::AccessibilityBus accessibilityBus;
};

void tst_e2e_reader::initTestCase()
{
    QString failure;
    QVERIFY2(accessibilityBus.start(&failure), qPrintable(failure));
}

bool tst_e2e_reader::startSession(XSession &session)
{
    session.setSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    return session.start();
}

// The window is a frame described by the status line; in it a reader meets
// the 64 cells, each named by its offset and holding its two digits, and the
// scroll bar: not the row labels, column headers, status line, focus holder,
// hidden arrow buttons or the hint strip that the open hid.
void tst_e2e_reader::cellsAreNamedByOffsetAndLabelsAreLeftOut()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QByteArray bytes = e2e::numberedPage().left(20);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(session.filePath(QStringLiteral("twenty.bin")), bytes), qPrintable(korvan.diagnostics()));

    QString seen;
    const ReadablePage page{0, bytes, {}, {}, 0};
    QVERIFY2(waitForReaders(korvan, windowAndPage(QStringLiteral("selected: 0000    file size: 20 bytes"), page), &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Before a file is open the hint strip is what the window says; typing opens
// the scratch file, and the strip, hidden for good, is gone for readers too.
void tst_e2e_reader::hintStripIsReadUntilAFileIsOpen()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({}, program) && korvan.waitForWindow() && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));

    QString seen;
    // The strip is a panel holding the mascot and the hint.
    const Mismatch hintBesideTheCells = [](const QJsonObject &window) {
        QStringList others;
        for (const QJsonValue &value : controlsOf(window)) {
            const QJsonObject control = value.toObject();
            if (control[QLatin1String("role")].toString() == QLatin1String("text"))
                continue;
            others << describe(control);
            for (const QJsonValue &inner : controlsOf(control))
                others << QStringLiteral("in it ") + describe(inner.toObject());
        }
        const QStringList expected{QStringLiteral("filler '' '' text ''"), QStringLiteral("in it image '' '' text ''"),
                                   QStringLiteral("in it label 'Drag a file onto Korvan to open it...' '' text ''"),
                                   QStringLiteral("scroll bar '' '' text ''")};
        return others == expected ? QString()
                                  : QStringLiteral("beside the cells: %1").arg(others.join(QStringLiteral("; ")));
    };
    QVERIFY2(waitForReaders(korvan, hintBesideTheCells, &seen), qPrintable(seen));

    // A whole byte: a half-typed one shows its one digit until the second comes.
    QVERIFY2(korvan.typeText(QStringLiteral("5a")), qPrintable(korvan.diagnostics()));
    const ReadablePage page{0, QByteArray("\x5A", 1), {}, {{0, kWritten}}, 1};
    QVERIFY2(waitForReaders(korvan, windowAndPage(QStringLiteral("selected: 0001    file size: 1 bytes"), page), &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A typed byte makes the cell the user's, showing the file's two digits, and
// the focus moves on; a go to names every cell by its new offset and clears
// the marks. (A half-typed byte shows its one digit until the second comes.)
void tst_e2e_reader::typingAndGoToKeepTheCellsTrue()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    QByteArray bytes = e2e::numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));

    QString seen;
    ReadablePage page{0, bytes, {}, {}, 0};
    QVERIFY2(waitForReaders(korvan, windowAndPage(QStringLiteral("selected: 0000    file size: 128 bytes"), page), &seen),
             qPrintable(seen));
    QVERIFY2(korvan.typeText(QStringLiteral("41")), qPrintable(korvan.diagnostics()));
    bytes[0] = 0x41;
    page = ReadablePage{0, bytes, {}, {{0, kWritten}}, 1};
    QVERIFY2(waitForReaders(korvan, windowAndPage(QStringLiteral("selected: 0001    file size: 128 bytes"), page), &seen),
             qPrintable(seen));

    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    QVERIFY2(!korvan.waitForOwnWindow(QStringLiteral("Go To Offset")).isEmpty(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("50")) && korvan.pressKeys({QStringLiteral("Return")}),
             qPrintable(korvan.diagnostics()));
    page = ReadablePage{0x50, bytes, {}, {}, 0};
    QVERIFY2(waitForReaders(korvan, windowAndPage(QStringLiteral("selected: 0050    file size: 128 bytes"), page), &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Another program changes three bytes (and writes a fourth with the value it
// has): each changed cell's description changes, no other's, and no name;
// the window's description counts them, and the focused cell keeps its
// focus, caret and selection; the status line on screen stays as it was. A byte
// changed again while red is told by the window's description alone: the
// cell's own stays the same, and a re-read tells no text.
void tst_e2e_reader::anotherProgramsWriteIsToldNotShown()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QByteArray bytes = e2e::numberedPage();
    ReaderEvents events;
    QVERIFY2(events.listen(), qPrintable(events.errors()));
    KorvanWindow korvan(session);
    // Only the file watch re-reads within the test, once for all the bytes
    // written while the program was stopped.
    QVERIFY2(korvan.startOnFile(path, bytes, {QStringLiteral("--interval"), QStringLiteral("60000")}),
             qPrintable(korvan.diagnostics()));
    // The focus on a cell other than the first: a move changes the window's description.
    const qsizetype beforeMove = events.mark();
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(korvan.diagnostics()));
    QVERIFY2(!events.until(beforeMove, windowDescriptionChangeOf(korvan)).isEmpty(), qPrintable(events.errors()));

    QString seen;
    QJsonObject window;
    const QString status = QStringLiteral("selected: 0001    file size: 64 bytes");
    QVERIFY2(waitForReaders(korvan, windowAndPage(status, ReadablePage{0, bytes, {}, {}, 1}), &seen, &window),
             qPrintable(seen));
    const QJsonObject focusedBefore = focusedControl(window);
    const QImage statusBefore = korvan.grab().copy(KorvanWindow::statusArea());

    const qsizetype beforeWrite = events.mark();
    QVERIFY(stop(korvan));
    QVERIFY(e2e::writeBytesFromOutside(path, {5, 6, 40, 9}, QByteArray("\x11\x22\x33", 3) + bytes.at(9)));
    QVERIFY(resume(korvan));
    bytes[5] = 0x11;
    bytes[6] = 0x22;
    bytes[40] = 0x33;
    const ReadablePage changed{0, bytes, {}, {{5, kChanged}, {6, kChanged}, {40, kChanged}}, 1};
    QVERIFY2(waitForReaders(korvan, windowAndPage(status + QStringLiteral("; 3 bytes changed by another program"), changed),
                            &seen, &window),
             qPrintable(seen));
    bool focusOrNameMoved = false;
    const QList<QJsonObject> heard = events.until(beforeWrite, windowDescriptionChangeOf(korvan));
    QCOMPARE(cellsDescribedAgain(heard, korvan, &focusOrNameMoved),
             (QSet<QString>{offsetName(5), offsetName(6), offsetName(40)}));
    QVERIFY(!focusOrNameMoved);
    QVERIFY2(std::none_of(heard.cbegin(), heard.cend(),
                          [&korvan](const QJsonObject &event) {
                              return isFrom(event, korvan)
                                     && event[QLatin1String("type")].toString().startsWith(QLatin1String("object:text"));
                          }),
             "a re-read told a text");
    QCOMPARE(focusedControl(window), focusedBefore);
    QCOMPARE(korvan.grab().copy(KorvanWindow::statusArea()), statusBefore);

    const qsizetype beforeAgain = events.mark();
    QVERIFY(stop(korvan));
    QVERIFY(e2e::writeBytesFromOutside(path, {5}, QByteArray("\x44", 1)));
    QVERIFY(resume(korvan));
    bytes[5] = 0x44;
    QVERIFY2(waitForReaders(korvan,
                            windowAndPage(status + QStringLiteral("; 1 byte changed by another program"),
                                          ReadablePage{0, bytes, {}, changed.descriptions, 1}),
                            &seen),
             qPrintable(seen));
    QCOMPARE(cellsDescribedAgain(events.until(beforeAgain, windowDescriptionChangeOf(korvan)), korvan, &focusOrNameMoved),
             QSet<QString>{});
    QVERIFY(!focusOrNameMoved);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A re-read that finds an inspector row's value as it was tells a reader
// nothing of it, also of the row the user is in; one that changes a value
// tells of the rows whose value changed, and of the row the user is in only
// once they leave it.
void tst_e2e_reader::inspectorRowIsToldOnlyWhenItsValueChanges()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    ReaderEvents events;
    QVERIFY2(events.listen(), qPrintable(events.errors()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, e2e::numberedPage()) && korvan.pressKeys({QStringLiteral("ctrl+i")}),
             qPrintable(korvan.diagnostics()));
    // Its title names the selected offset.
    QString inspector;
    QString title;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QString &window : korvan.visibleWindows()) {
                         title = session.windowName(window);
                         if (title.startsWith(QLatin1String("Inspector at ")))
                             return !(inspector = window).isEmpty();
                     }
                     return false;
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(korvan.diagnostics()));
    bool read = false;
    const int offset = title.mid(13).toInt(&read, 16);
    QVERIFY2(read && offset < 0x20, qPrintable(title));
    // The user is in the 8-bit unsigned row (the third; rows are 20 px from y 6, the field at x 138).
    QVERIFY2(session.clickAt(inspector, QPoint(190, 6 + 2 * 20 + 9)), qPrintable(session.failure()));

    // Bytes far from the selected offset. Each re-read tells of the page's
    // cells first, then of the inspector; a reader hears a program's events in
    // order, so between the first cell told by two re-reads lies all that the
    // first told of the inspector.
    const qsizetype beforeElsewhere = events.mark();
    QVERIFY(e2e::writeBytesFromOutside(path, {0x20}, QByteArray("\x55", 1)));
    const QList<QJsonObject> first = events.until(beforeElsewhere, descriptionChangeOf(korvan, offsetName(0x20)));
    QVERIFY(!first.isEmpty());
    const qsizetype afterFirst =
        beforeElsewhere + (std::find_if(first.begin(), first.end(), descriptionChangeOf(korvan, offsetName(0x20))) - first.begin());
    QVERIFY(e2e::writeBytesFromOutside(path, {0x21, 0x22}, QByteArray("\x66\x77", 2)));
    QList<QJsonObject> between = events.until(afterFirst, descriptionChangeOf(korvan, offsetName(0x21)));
    QVERIFY(!between.isEmpty());
    between.erase(std::find_if(between.begin(), between.end(), descriptionChangeOf(korvan, offsetName(0x21))), between.end());
    QCOMPARE(inspectorRowsToldOf(between, korvan), QStringList());
    const qsizetype afterSecond = afterFirst + between.size();

    // The selected byte for every row, the user's too: all but the user's row are told.
    QVERIFY(e2e::writeBytesFromOutside(path, {offset}, QByteArray("A", 1)));
    QStringList others{"binary", "character", "8-bit signed", "16-bit unsigned LE", "16-bit unsigned BE",
                       "16-bit signed LE", "16-bit signed BE", "32-bit unsigned LE", "32-bit unsigned BE",
                       "32-bit signed LE", "32-bit signed BE", "32-bit float LE", "32-bit float BE"};
    others.sort();
    // Some events of the re-read may come after the window's description.
    QTRY_COMPARE_WITH_TIMEOUT(inspectorRowsToldOf(events.until(afterSecond, descriptionChangeOf(korvan, offsetName(offset))), korvan), others,
                              e2e::kWaitDeadlineMs);

    // The user goes back to the page: the row shows its new value, and is told.
    const qsizetype beforeLeave = events.mark();
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(5).center()), qPrintable(session.failure()));
    const QList<QJsonObject> left = events.until(beforeLeave, [&korvan](const QJsonObject &event) {
        return inspectorRowsToldOf({event}, korvan) == QStringList{QStringLiteral("8-bit unsigned")};
    });
    QVERIFY2(!left.isEmpty(), "the row the user left was not told of its new value");
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// With a reader's keystroke listener, Qt hands the reader each key first and
// the program a copy afterwards, in which a modifier key's own press carries no
// modifier. Shift, Ctrl, Alt, Super and Caps Lock pressed alone, as for a
// capital or a shortcut, neither move the focus nor write.
void tst_e2e_reader::modifierKeysThroughAReaderMoveNothing()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    const QByteArray bytes = e2e::numberedPage();
    ReaderEvents keys;
    QVERIFY2(keys.listenToKeys(), qPrintable(keys.errors()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.pressKeysHolding(QStringLiteral("shift"), {QStringLiteral("a")}), qPrintable(session.failure()));
    QVERIFY2(session.pressKeysHolding(QStringLiteral("shift"), {QStringLiteral("b")}), qPrintable(session.failure()));
    QVERIFY2(korvan.typeText(QStringLiteral("c")), qPrintable(korvan.diagnostics()));
    // Caps Lock twice leaves the lock as it was.
    QVERIFY2(korvan.pressKeys({QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("Super_L"),
                               QStringLiteral("Caps_Lock"), QStringLiteral("Caps_Lock")}),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("56")), qPrintable(korvan.diagnostics()));

    // The keys went the reader's way.
    const auto heardSix = [](const QJsonObject &key) {
        return key[QLatin1String("name")].toString() == QLatin1String("6");
    };
    QVERIFY2(!keys.until(0, heardSix).isEmpty(), qPrintable(keys.errors()));
    QByteArray expected = bytes;
    expected.replace(0, 3, QByteArray("\x4A\xBC\x56", 3));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// A key the reader keeps for itself (Insert, a reader's own modifier) never comes back to
// the program; the wheel step behind it still goes on, and before the digit
// typed after it.
void tst_e2e_reader::inputBehindAKeyTheReaderKeepsGoesOn()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray bytes = e2e::numberedPages(2);
    ReaderEvents keys;
    QVERIFY2(keys.listenToKeysKeeping(QStringLiteral("Insert")), qPrintable(keys.errors()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.pressKeys({QStringLiteral("Insert")}), qPrintable(korvan.diagnostics()));
    // Over the scroll bar, right of the grid: one row down.
    QVERIFY2(session.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), korvan.mainWindow(),
                                                     QStringLiteral("415"), QStringLiteral("50"), QStringLiteral("click"),
                                                     QStringLiteral("5")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.typeText(QStringLiteral("d")), qPrintable(korvan.diagnostics()));

    const auto heard = [](const QString &name) {
        return [name](const QJsonObject &key) { return key[QLatin1String("name")].toString() == name; };
    };
    QVERIFY2(!keys.until(0, heard(QStringLiteral("Insert"))).isEmpty(), qPrintable(keys.errors()));
    QVERIFY2(!keys.until(0, heard(QStringLiteral("d"))).isEmpty(), qPrintable(keys.errors()));
    QByteArray expected = bytes;
    expected[0x10] = '\x0D';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Ctrl+Shift+V is a shortcut of the window, which the toolkit may take before
// a reader has handed on the digit typed just before it: the digit must still
// come first, so the paste is written over the half-typed byte and Enter then
// writes nothing.
void tst_e2e_reader::hexPasteThroughAReaderComesAfterTheDigitBeforeIt()
{
    XSession session;
    QVERIFY2(startSession(session), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    const QByteArray bytes = e2e::numberedPage();
    ReaderEvents keys;
    QVERIFY2(keys.listenToKeys(), qPrintable(keys.errors()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));
    const QString clip = session.filePath(QStringLiteral("clip.txt"));
    QFile out(clip);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write("c1 c2") == 5);
    out.close();
    const QStringList clipboard{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    QVERIFY2(session.run(QStringLiteral("xclip"), clipboard + QStringList{QStringLiteral("-i"), clip}),
             qPrintable(session.failure()));

    // One run of xdotool: the keys come one right after the other.
    QVERIFY2(session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("ctrl+shift+v"),
                                                    QStringLiteral("Return")}),
             qPrintable(session.failure()));

    // The keys went the reader's way.
    const auto heardReturn = [](const QJsonObject &key) {
        return key[QLatin1String("name")].toString() == QLatin1String("Return");
    };
    QVERIFY2(!keys.until(0, heardReturn).isEmpty(), qPrintable(keys.errors()));
    QByteArray expected = bytes;
    expected.replace(0, 2, QByteArray("\xC1\xC2", 2));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QTest::qWait(1000);
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

int main(int argc, char *argv[])
{
    if (!e2e::runOnPrivateSessionBus(argc, argv))
        return 1;
    // Qt's accessibility is on in every Korvan started, whether or not a
    // reader asked for it, on the accessibility bus of the private session bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    tst_e2e_reader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_reader.moc"
