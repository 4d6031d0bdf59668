// The real program under Xvfb: the mouse wheel over the page, and over the
// scroll bar, moves the page one row a notch, and a notch with no row to move
// changes nothing.
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPages;
using e2e::XSession;

namespace {

// Where a notch is turned, in client coordinates.
enum class Over { Cell, RowLabels, Bar };

QPoint pointOver(Over over)
{
    switch (over) {
    case Over::Cell:
        return KorvanWindow::cellRect(21).center();
    case Over::RowLabels:
        return KorvanWindow::rowLabelsArea().center();
    case Over::Bar:
        break;
    }
    // Right of the grid.
    return {415, 50};
}

// One notch at the point: X button 4 turns the wheel up, 5 down.
bool turnWheel(XSession &session, const QString &window, Over over, bool down)
{
    const QPoint point = pointOver(over);
    return session.run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
                        QString::number(point.y()), QStringLiteral("click"),
                        down ? QStringLiteral("5") : QStringLiteral("4")});
}

bool startOnPages(XSession &session, KorvanWindow &korvan, QString &path)
{
    if (!session.start())
        return false;
    path = session.filePath(QStringLiteral("pages.bin"));
    return korvan.startOnFile(path, numberedPages(4));
}

}

Q_DECLARE_METATYPE(Over)

class tst_e2e_wheel : public QObject
{
    Q_OBJECT

private slots:
    void notchesMoveOneRowEach_data();
    void notchesMoveOneRowEach();
    void notchUpAtTopKeepsHalfTypedByte_data();
    void notchUpAtTopKeepsHalfTypedByte();
    void notchStartsNewByteAndResetsColours();
};

void tst_e2e_wheel::notchesMoveOneRowEach_data()
{
    QTest::addColumn<Over>("over");
    QTest::addColumn<QList<bool>>("notches"); // true: down
    QTest::addColumn<int>("pageStart");

    QTest::newRow("one down over a cell") << Over::Cell << QList<bool>{true} << 0x10;
    QTest::newRow("three down over a cell") << Over::Cell << QList<bool>{true, true, true} << 0x30;
    QTest::newRow("two down, one up over a cell") << Over::Cell << QList<bool>{true, true, false} << 0x10;
    QTest::newRow("one down over the row labels") << Over::RowLabels << QList<bool>{true} << 0x10;
    QTest::newRow("two down over the scroll bar") << Over::Bar << QList<bool>{true, true} << 0x20;
}

// Each notch is waited for on the row labels, then a byte typed into the
// focused cell 0 shows where the page stands.
void tst_e2e_wheel::notchesMoveOneRowEach()
{
    QFETCH(Over, over);
    QFETCH(QList<bool>, notches);
    QFETCH(int, pageStart);

    XSession session;
    QString path;
    KorvanWindow korvan(session);
    QVERIFY2(startOnPages(session, korvan, path), qPrintable(session.failure() + korvan.diagnostics()));

    for (const bool down : notches) {
        const QImage before = korvan.grab();
        QVERIFY2(turnWheel(session, korvan.mainWindow(), over, down), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    }
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("a5")), qPrintable(session.failure()));

    QByteArray expected = numberedPages(4);
    expected[pageStart] = static_cast<char>(0xA5);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
}

void tst_e2e_wheel::notchUpAtTopKeepsHalfTypedByte_data()
{
    QTest::addColumn<Over>("over");

    QTest::newRow("over a cell") << Over::Cell;
    QTest::newRow("over the scroll bar") << Over::Bar;
}

// Page 0 has no row above: the notch changes nothing, and the next digit
// completes the byte typed half.
void tst_e2e_wheel::notchUpAtTopKeepsHalfTypedByte()
{
    QFETCH(Over, over);

    XSession session;
    QString path;
    KorvanWindow korvan(session);
    QVERIFY2(startOnPages(session, korvan, path), qPrintable(session.failure() + korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("b")), qPrintable(session.failure()));
    QVERIFY2(turnWheel(session, korvan.mainWindow(), over, false), qPrintable(session.failure()));
    QVERIFY2(korvan.typeText(QStringLiteral("8")), qPrintable(session.failure()));

    QByteArray expected = numberedPages(4);
    expected[0] = static_cast<char>(0xB8);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
}

// As after a row move by the keys: the blue marks go, and the focused cell's
// byte is selected, so the next digit starts a byte of its own.
void tst_e2e_wheel::notchStartsNewByteAndResetsColours()
{
    XSession session;
    QString path;
    KorvanWindow korvan(session);
    QVERIFY2(startOnPages(session, korvan, path), qPrintable(session.failure() + korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("e1c")), qPrintable(session.failure()));
    QVERIFY2(!korvan.waitForScreen([](const QImage &shot) {
                     return KorvanWindow::cellsWith(shot, KorvanWindow::isBlue) == QList<int>{0, 1};
                 }).isNull(),
             qPrintable(korvan.diagnostics()));
    const QImage before = korvan.grab();
    QVERIFY2(turnWheel(session, korvan.mainWindow(), Over::Cell, true), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("d")), qPrintable(session.failure()));

    QByteArray expected = numberedPages(4);
    expected[0] = static_cast<char>(0xE1);
    expected[1] = 0x0C;
    expected[0x11] = 0x0D;
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // Only the byte just typed is blue.
    QVERIFY2(!korvan.waitForScreen([](const QImage &shot) {
                     return KorvanWindow::cellsWith(shot, KorvanWindow::isBlue) == QList<int>{1};
                 }).isNull(),
             qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_wheel)
#include "tst_e2e_wheel.moc"
