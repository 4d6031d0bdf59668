// The real program under Xvfb and openbox: the go-to-offset box of Ctrl+G and
// the About window of F1, found among the program's windows by their titles.
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;

namespace {

const QString kGoToTitle = QStringLiteral("Go To Offset");
const QString kAboutTitle = QStringLiteral("About Korvan");
// The centre of the About window's "ok" button in its client area.
constexpr QPoint kOkButton(113, 120);

enum class StepKind { Key, GoTo, CancelGoTo };

struct Step
{
    StepKind kind;
    QString text;     // xdotool key name, or what is typed into the box
    int focusedCell;  // the cell that has the focus once the step is handled
    bool pageMoves;   // the row labels change
};
using Steps = QList<Step>;

Step key(const char *name, int focusedCell)
{
    return {StepKind::Key, QLatin1String(name), focusedCell, false};
}

Step keyMovingPage(const char *name, int focusedCell)
{
    return {StepKind::Key, QLatin1String(name), focusedCell, true};
}

// A go to offset always ends with the focus in cell 0.
Step goTo(const char *answer)
{
    return {StepKind::GoTo, QLatin1String(answer), 0, true};
}

Step cancelGoTo(const char *typed)
{
    return {StepKind::CancelGoTo, QLatin1String(typed), 0, true};
}

// Two pages of distinct bytes, 80 81 ... FF: none equals a byte that the tests type.
QByteArray twoPages()
{
    return e2e::numberedPages(2);
}

enum class Dismissal { OkButton, CloseBox };

}

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Dismissal)

class tst_e2e_dialogs : public QObject
{
    Q_OBJECT

private slots:
    void typedByteLandsAfterGoTo_data();
    void typedByteLandsAfterGoTo();
    void answerPastLargestOffsetIsRefused_data();
    void answerPastLargestOffsetIsRefused();
    void aboutWindowComesAndGoes_data();
    void aboutWindowComesAndGoes();
    void halfTypedByteWaitsThroughAbout_data();
    void halfTypedByteWaitsThroughAbout();

private:
    static bool goToOffset(XSession &session, KorvanWindow &korvan, const Step &step);
};

void tst_e2e_dialogs::typedByteLandsAfterGoTo_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("size");

    QTest::newRow("Ctrl+G 20") << Steps{goTo("20")} << "12" << 0x20 << 0x12 << 128;
    QTest::newRow("Right Right, Ctrl+G 20: cell 0 of the new page")
        << Steps{key("Right", 1), key("Right", 2), goTo("20")} << "34" << 0x20 << 0x34 << 128;
    QTest::newRow("Ctrl+G 20, Right Down") << Steps{goTo("20"), key("Right", 1), key("Down", 17)} << "56" << 0x31
                                           << 0x56 << 128;
    QTest::newRow("Ctrl+G 5 starts the rows at 5, Down")
        << Steps{goTo("5"), key("Down", 16)} << "78" << 0x15 << 0x78 << 128;
    QTest::newRow("Ctrl+G 4a, lower case") << Steps{goTo("4a")} << "3d" << 0x4A << 0x3D << 128;
    QTest::newRow("Ctrl+G 30, Up in row 0 moves the page a row back")
        << Steps{goTo("30"), keyMovingPage("Up", 0)} << "1a" << 0x20 << 0x1A << 128;
    QTest::newRow("Ctrl+G twice") << Steps{goTo("40"), key("Down", 16), goTo("10")} << "2c" << 0x10 << 0x2C << 128;
    QTest::newRow("Ctrl+G past the end of the file")
        << Steps{goTo("100")} << "2b" << 0x100 << 0x2B << 0x101;
    QTest::newRow("Ctrl+G 8000 is 32768") << Steps{goTo("8000")} << "4e" << 0x8000 << 0x4E << 0x8001;
    QTest::newRow("Ctrl+G cancelled goes to 0")
        << Steps{goTo("40"), key("Right", 1), cancelGoTo("30")} << "3c" << 0 << 0x3C << 128;
}

bool tst_e2e_dialogs::goToOffset(XSession &session, KorvanWindow &korvan, const Step &step)
{
    const QImage before = korvan.grab();
    const QPoint windowCorner = session.frameGeometry(korvan.mainWindow()).topLeft();
    // G must be let go while Ctrl is still held.
    if (!session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}))
        return false;
    const QString box = korvan.waitForOwnWindow(kGoToTitle);
    if (box.isEmpty())
        return false;
    // The box comes up with its frame's top left on the window's.
    QPoint boxCorner;
    const bool placed = QTest::qWaitFor(
        [&] {
            boxCorner = session.frameGeometry(box).topLeft();
            return boxCorner == windowCorner;
        },
        e2e::kWaitDeadlineMs);
    if (!placed) {
        qWarning("box at (%d, %d), window at (%d, %d)", boxCorner.x(), boxCorner.y(), windowCorner.x(),
                 windowCorner.y());
        return false;
    }
    // The default answer is selected: what is typed replaces it.
    if (!korvan.typeText(step.text))
        return false;
    const QString confirm = step.kind == StepKind::GoTo ? QStringLiteral("Return") : QStringLiteral("Escape");
    if (!korvan.pressKeys({confirm}) || !korvan.waitForWindow())
        return false;
    return !step.pageMoves || korvan.waitForChange(KorvanWindow::rowLabelsArea(), before);
}

void tst_e2e_dialogs::typedByteLandsAfterGoTo()
{
    QFETCH(Steps, steps);
    QFETCH(QString, digits);
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, size);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));

    // One step at a time: a key that arrives while the previous one is still
    // being handled is not handled by itself.
    for (const Step &step : steps) {
        if (step.kind == StepKind::Key) {
            QVERIFY2(korvan.pressKeyAndWait(step.text, step.focusedCell, step.pageMoves),
                     qPrintable(QStringLiteral("%1: %2").arg(step.text, korvan.diagnostics())));
        } else {
            QVERIFY2(goToOffset(session, korvan, step) && korvan.waitForFocusedCell(step.focusedCell),
                     qPrintable(QStringLiteral("go to %1: %2").arg(step.text, korvan.diagnostics())));
        }
    }

    QVERIFY2(korvan.typeText(digits), qPrintable(session.failure()));
    QByteArray expected = twoPages();
    if (offset >= expected.size())
        expected.append(QByteArray(offset + 1 - expected.size(), '\0'));
    expected[offset] = static_cast<char>(value);
    QCOMPARE(expected.size(), size);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_dialogs::answerPastLargestOffsetIsRefused_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("80000000") << "80000000";
    QTest::newRow("FFFF0000") << "FFFF0000";
    QTest::newRow("ffffffff") << "ffffffff";
    QTest::newRow("nine digits") << "100000000";
}

// The box stays, with the answer selected and the reason under the prompt
// (the box grows by its line); the page and the file stay as they were. The
// next answer replaces the refused one.
void tst_e2e_dialogs::answerPastLargestOffsetIsRefused()
{
    QFETCH(QString, answer);
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));
    QVERIFY2(goToOffset(session, korvan, goTo("20")) && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    const QImage atTwenty = korvan.grab();

    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    const QString box = korvan.waitForOwnWindow(kGoToTitle);
    QVERIFY2(!box.isEmpty(), qPrintable(korvan.diagnostics()));
    const QRect asked = session.frameGeometry(box);
    QVERIFY2(korvan.typeText(answer) && korvan.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor([&] { return session.frameGeometry(box).height() > asked.height(); }, e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("the box did not say why: %1").arg(korvan.diagnostics())));
    QCOMPARE(session.activeWindow(), box);
    QCOMPARE(KorvanWindow::fileBytes(path), twoPages());

    QVERIFY2(korvan.typeText(QStringLiteral("40")) && korvan.pressKeys({QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForChange(KorvanWindow::rowLabelsArea(), atTwenty)
                 && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = twoPages();
    expected[0x40] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_dialogs::aboutWindowComesAndGoes_data()
{
    QTest::addColumn<QString>("modifier"); // held while F1 is pressed; empty for none
    QTest::addColumn<Dismissal>("dismissal");
    QTest::addColumn<int>("cellAfterF1");  // F1 alone is a plain key: it moves on a cell

    QTest::newRow("F1, ok") << QString() << Dismissal::OkButton << 1;
    QTest::newRow("Shift+F1, ok") << "shift" << Dismissal::OkButton << 0;
    QTest::newRow("Ctrl+F1, ok") << "ctrl" << Dismissal::OkButton << 0;
    QTest::newRow("F1, close box") << QString() << Dismissal::CloseBox << 1;
    QTest::newRow("Shift+F1, close box") << "shift" << Dismissal::CloseBox << 0;
    QTest::newRow("Alt+F1, close box") << "alt" << Dismissal::CloseBox << 0;
}

void tst_e2e_dialogs::aboutWindowComesAndGoes()
{
    QFETCH(QString, modifier);
    QFETCH(Dismissal, dismissal);
    QFETCH(int, cellAfterF1);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));
    const QString mainWindow = korvan.mainWindow();

    const auto pressF1 = [&] {
        return modifier.isEmpty() ? korvan.pressKeys({QStringLiteral("F1")})
                                  : session.pressKeysHolding(modifier, {QStringLiteral("F1")});
    };
    QVERIFY2(pressF1(), qPrintable(session.failure()));
    const QString about = korvan.waitForOwnWindow(kAboutTitle);
    QVERIFY2(!about.isEmpty(), qPrintable(korvan.diagnostics()));
    // Centred over the main window (both frames have the same margins).
    const QRect mainFrame = session.frameGeometry(mainWindow);
    const QRect aboutFrame = session.frameGeometry(about);
    QVERIFY2((mainFrame.center() - aboutFrame.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("About centred at (%1, %2), window at (%3, %4)")
                            .arg(aboutFrame.center().x())
                            .arg(aboutFrame.center().y())
                            .arg(mainFrame.center().x())
                            .arg(mainFrame.center().y())));

    const bool dismissed = dismissal == Dismissal::OkButton ? session.clickAt(about, kOkButton)
                                                            : session.closeWithWindowManager(about);
    QVERIFY2(dismissed, qPrintable(session.failure()));
    // The main window is the program's only window again, active and alive.
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QCOMPARE(korvan.mainWindow(), mainWindow);
    // "ok" only hides the window; the close box ends it.
    if (dismissal == Dismissal::OkButton)
        QVERIFY2(session.windowExists(about), qPrintable(session.failure()));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!session.windowExists(about), e2e::kWaitDeadlineMs);

    QVERIFY2(korvan.waitForFocusedCell(cellAfterF1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = twoPages();
    expected[cellAfterF1] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(cellAfterF1 + 1), qPrintable(korvan.diagnostics()));

    // The next F1 shows the hidden window again, or a new one after the close box.
    QVERIFY2(pressF1(), qPrintable(session.failure()));
    const QString again = korvan.waitForOwnWindow(kAboutTitle);
    QVERIFY2(!again.isEmpty(), qPrintable(korvan.diagnostics()));
    if (dismissal == Dismissal::OkButton)
        QCOMPARE(again, about);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_dialogs::halfTypedByteWaitsThroughAbout_data()
{
    QTest::addColumn<Dismissal>("dismissal");

    QTest::newRow("ok") << Dismissal::OkButton;
    QTest::newRow("close box") << Dismissal::CloseBox;
}

void tst_e2e_dialogs::halfTypedByteWaitsThroughAbout()
{
    QFETCH(Dismissal, dismissal);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("F1")}), qPrintable(session.failure()));
    const QString about = korvan.waitForOwnWindow(kAboutTitle);
    QVERIFY2(!about.isEmpty(), qPrintable(korvan.diagnostics()));
    const bool dismissed = dismissal == Dismissal::OkButton ? session.clickAt(about, kOkButton)
                                                            : session.closeWithWindowManager(about);
    QVERIFY2(dismissed, qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));

    // The second digit completes the byte the first one began.
    QVERIFY2(korvan.typeText(QStringLiteral("2")), qPrintable(session.failure()));
    QByteArray expected = twoPages();
    expected[0] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_dialogs)
#include "tst_e2e_dialogs.moc"
