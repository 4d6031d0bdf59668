// The real program under Xvfb and openbox: what the cells show and take while
// they have the focus, seen from screenshots, and clicks near the row labels.
#include <QTest>

#include <cstdlib>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

const QString kGoToTitle = QStringLiteral("Go To Offset");

// Ctrl+G, the answer and Enter, as a user gives them; done once the row labels
// show the new page and cell 0 has the focus. A failed step fails the test.
void goToThroughTheBox(XSession &session, KorvanWindow &korvan, const QString &answer)
{
    const QImage before = korvan.grab();
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    QVERIFY2(!korvan.waitForOwnWindow(kGoToTitle).isEmpty(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(answer) && korvan.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
}
// Text drawn over a selection is told by its colour, with no background near it.
constexpr int kInkPixels = 4;
// A selection covers most of a cell's two characters.
constexpr int kSelectedPixels = 40;

// Each channel may be 10 off 177, so 167 to 187 passes; black text, at 0, does not.
bool isGreyInk(QRgb pixel)
{
    const auto near177 = [](int value) { return std::abs(value - 177) <= 10; };
    return near177(qRed(pixel)) && near177(qGreen(pixel)) && near177(qBlue(pixel));
}

// Any ink on the white page: black, grey, red or blue text, and the row labels' grey.
bool isInk(QRgb pixel)
{
    return qGreen(pixel) < 240;
}

// Which pixels of the area are ink.
QByteArray inkShape(const QImage &shot, const QRect &area)
{
    QByteArray shape;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            shape.append(isInk(shot.pixel(x, y)) ? '#' : '.');
    return shape;
}

enum class Before { Nothing, ChangedOutside, TypedAndBack, PastTheEnd };

// Waits until the cell shows its text in the colour and its selection, both at once.
bool waitForSelectedInColour(KorvanWindow &korvan, int cell, e2e::PixelTest colour, QString *seen)
{
    // Every try takes a new screenshot and counts both in that one picture, so ink from one moment
    // cannot be paired with a selection from another. The text in seen is overwritten on each try:
    // after a timeout it tells the last counts.
    return QTest::qWaitFor(
        [&] {
            const QImage shot = korvan.grab();
            const int ink = KorvanWindow::countPixels(shot, KorvanWindow::cellRect(cell), colour);
            const int selection = KorvanWindow::countPixels(shot, KorvanWindow::cellRect(cell), KorvanWindow::isSelection);
            *seen = QStringLiteral("cell %1: %2 pixels of the colour, %3 of the selection").arg(cell).arg(ink).arg(selection);
            return ink >= kInkPixels && selection >= kSelectedPixels;
        },
        e2e::kWaitDeadlineMs);
}

}

// QFETCH and addColumn need these types known to the meta-type system. The macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(e2e::PixelTest)

class tst_e2e_cells : public QObject
{
    Q_OBJECT

private slots:
    void selectedCellShowsItsColour_data();
    void selectedCellShowsItsColour();
    void clickNextToLongRowLabelReachesCell();
    void rowLabelsAtThe32BitEdgeLeaveTheCellsClear_data();
    void rowLabelsAtThe32BitEdgeLeaveTheCellsClear();
    void homeAndEndMoveTheCaretWithAnyModifier_data();
    void homeAndEndMoveTheCaretWithAnyModifier();
};

void tst_e2e_cells::selectedCellShowsItsColour_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("cell");
    QTest::addColumn<e2e::PixelTest>("colour");

    QTest::newRow("a byte of the file, black") << Before::Nothing << 0 << e2e::PixelTest(KorvanWindow::isBlack);
    QTest::newRow("changed by another program, red") << Before::ChangedOutside << 0 << e2e::PixelTest(KorvanWindow::isRed);
    QTest::newRow("typed, blue") << Before::TypedAndBack << 0 << e2e::PixelTest(KorvanWindow::isBlue);
    // The file is cut to 16 bytes here, offsets 0 to 15, which fill the first row. Cell 16, the
    // first of the second row, is then the first one without a byte.
    QTest::newRow("past the end of the file, grey") << Before::PastTheEnd << 16 << e2e::PixelTest(isGreyInk);
}

void tst_e2e_cells::selectedCellShowsItsColour()
{
    QFETCH(Before, before);
    QFETCH(int, cell);
    QFETCH(e2e::PixelTest, colour);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    const QByteArray bytes = before == Before::PastTheEnd ? numberedPage().left(16) : numberedPage();
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));

    if (before == Before::ChangedOutside) {
        // The focused cell keeps its byte selected across the re-read.
        QVERIFY(e2e::writeBytesFromOutside(path, {0}, QByteArray("\x11", 1)));
    } else if (before == Before::TypedAndBack) {
        // The second digit completes the byte and moves the focus to cell 1. Left is sent only
        // after that has happened, and brings the focus, and with it the selection, back to the
        // changed cell 0.
        QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
        QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
        QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Left"), 0, false), qPrintable(korvan.diagnostics()));
    } else if (before == Before::PastTheEnd) {
        QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Down"), 16, false), qPrintable(korvan.diagnostics()));
    }

    QString seen;
    QVERIFY2(waitForSelectedInColour(korvan, cell, colour, &seen), qPrintable(seen + QStringLiteral("; ") + korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_cells::clickNextToLongRowLabelReachesCell()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // From 100000 on the row labels have six digits and reach into column 0.
    goToThroughTheBox(session, korvan, QStringLiteral("100000"));
    if (QTest::currentTestFailed())
        return;

    for (int cell : {16, 32, 48, 0}) {
        const QRect place = KorvanWindow::cellRect(cell);
        QVERIFY2(session.clickAt(korvan.mainWindow(), QPoint(place.left() + 2, place.center().y())),
                 qPrintable(session.failure()));
        QVERIFY2(korvan.waitForFocusedCell(cell),
                 qPrintable(QStringLiteral("click on cell %1: %2").arg(cell).arg(korvan.diagnostics())));
    }
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_cells::rowLabelsAtThe32BitEdgeLeaveTheCellsClear_data()
{
    QTest::addColumn<QString>("answer");

    // The last row, or more, lies past 7FFFFFFF and has no label; the others have eight digits.
    QTest::newRow("7FFFFFD0") << "7FFFFFD0";
    QTest::newRow("7FFFFFFF") << "7FFFFFFF";
}

void tst_e2e_cells::rowLabelsAtThe32BitEdgeLeaveTheCellsClear()
{
    QFETCH(QString, answer);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // Straight from the start, so the labels have never had the small face before.
    goToThroughTheBox(session, korvan, answer);
    if (QTest::currentTestFailed())
        return;
    // The selection away from column 0 and 2.
    QVERIFY2(korvan.pressKeyAndWait(QStringLiteral("Right"), 1, false), qPrintable(korvan.diagnostics()));

    // Every cell lies past the end of the file and shows a grey 00: the
    // first cell of each row looks as the third does, no label's digits over it.
    const QImage shot = korvan.grab();
    for (int row = 0; row < KorvanWindow::kCells / 16; ++row) {
        const int first = 16 * row;
        QVERIFY2(KorvanWindow::countPixels(shot, KorvanWindow::cellRect(first + 2), isInk) > 0,
                 qPrintable(QStringLiteral("row %1 shows no 00").arg(row)));
        QVERIFY2(inkShape(shot, KorvanWindow::cellRect(first)) == inkShape(shot, KorvanWindow::cellRect(first + 2)),
                 qPrintable(QStringLiteral("row %1: the label reaches into cell %2; %3")
                                .arg(row)
                                .arg(first)
                                .arg(korvan.diagnostics())));
    }
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_cells::homeAndEndMoveTheCaretWithAnyModifier_data()
{
    // The key, then a key that selects the whole text again only from where
    // the first one put the caret.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("selectBack");

    // Home puts the caret before both characters, so shift+End selects the two of them. From
    // between them it would select only one, and from the end none.
    QTest::newRow("Home") << "Home" << "shift+End";
    QTest::newRow("End") << "End" << "shift+Home";
    QTest::newRow("Ctrl+Home") << "ctrl+Home" << "shift+End";
    QTest::newRow("Ctrl+End") << "ctrl+End" << "shift+Home";
    QTest::newRow("Alt+Home") << "alt+Home" << "shift+End";
    QTest::newRow("Ctrl+Alt+End") << "ctrl+alt+End" << "shift+Home";
}

void tst_e2e_cells::homeAndEndMoveTheCaretWithAnyModifier()
{
    QFETCH(QString, key);
    QFETCH(QString, selectBack);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.pressKeys({key}), qPrintable(session.failure()));
    QList<int> selected;
    const bool cleared = QTest::qWaitFor(
        [&] {
            // The cell starts out selected, so the selection has to be seen gone before the second
            // key is sent. Otherwise the old selection could pass for the new one.
            selected = KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isSelection, kSelectedPixels);
            return selected.isEmpty();
        },
        e2e::kWaitDeadlineMs);
    QVERIFY2(cleared, qPrintable(QStringLiteral("%1 left a selection in %2 cell(s), the first %3")
                                     .arg(key)
                                     .arg(selected.size())
                                     .arg(selected.value(0))));
    QVERIFY2(korvan.pressKeys({selectBack}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    // Moving the caret and selecting must not write to the file.
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_cells)
#include "tst_e2e_cells.moc"
