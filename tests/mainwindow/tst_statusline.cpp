// The status line: drawn as the design's label, and a new text painting
// again only the columns that changed, with the same pixels as a line that
// showed it from the start.
#include <QtTest>

#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include "mainwindow/statusline.h"
#include "support/controls.h"
#include "support/designfonts.h"

namespace {

const QColor kGrey(128, 128, 128);
// Placed at (9, 11), the line ends at x 425 and y 31, inside the 440 by 40 windows used below, so
// no window edge cuts it.
constexpr QSize kSize(416, 20);

// Every control compared gets its font, colour and place from here, so a difference in pixels can
// come only from how it draws.
void designed(QWidget &control)
{
    control.setFont(korvan::fixedsysFont());
    korvan::setTextColor(&control, kGrey);
    control.setGeometry(QRect(QPoint(9, 11), kSize));
}

// What the window shows of the line: its pixels in the backing store, not
// drawn again for the asking as grab() would.
QImage shownPixels(QWidget &window, const QWidget &line)
{
    // The callers first wait until the window is exposed and process its events. Without that
    // there might be nothing painted to read.
    const QPixmap all = window.screen()->grabWindow(window.winId());
    // geometry() is in the parent's coordinates, which fit the picture only because the line is a
    // direct child of the window.
    return all.copy(line.geometry()).toImage();
}

// Installed as an event filter on a widget, it adds up the areas of the paint events that the
// widget is sent from then on.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    // The base class returns false, which lets the event go on to the widget. Returning true would
    // swallow the paint and leave the old pixels standing.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

}

// The first test compares grabs of widgets never shown. The other two show a window, make the line
// paint a part again, and compare it with a second line that had the final text from the start, so
// stale or cut glyphs show as a difference.
class TestStatusLine : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsTheDesignsLabel_data();
    void drawsAsTheDesignsLabel();
    void newTextPaintsOnlyWhatChanged_data();
    void newTextPaintsOnlyWhatChanged();
    void partPaintedAgainIsAsTheWhole_data();
    void partPaintedAgainIsAsTheWhole();
};

void TestStatusLine::drawsAsTheDesignsLabel_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("the template") << "selected: [off]    file size: [size] bytes";
    QTest::newRow("a cell selected") << "selected: 0005    file size: 20 bytes";
    QTest::newRow("past the edge") << "selected: --------    file size: 2147483648 bytes";
    QTest::newRow("nothing") << "";
}

void TestStatusLine::drawsAsTheDesignsLabel()
{
    QFETCH(QString, text);
    QWidget window;
    window.resize(440, 40);
    QLabel label(&window);
    designed(label);
    // A QLabel centres its text vertically by default, which would move it off the line's top.
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setText(text);
    StatusLine line(&window);
    designed(line);
    line.setText(text);
    QCOMPARE(line.text(), text);
    QCOMPARE(line.grab().toImage(), label.grab().toImage());
}

void TestStatusLine::newTextPaintsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The columns that must be painted again, and how many at most.
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<int>("mostColumns");

    // "selected: " fills columns 0 to 9, so the offset is in 10 to 13 and only its last digit
    // changes. Three columns more than that may be painted.
    QTest::newRow("the offset moved on") << "selected: 0005    file size: 20 bytes"
                                         << "selected: 0006    file size: 20 bytes" << 13 << 13 << 4;
    // 000F to 0010 changes the last two digits, columns 12 and 13, with the same three to spare.
    QTest::newRow("the offset carried") << "selected: 000F    file size: 20 bytes"
                                        << "selected: 0010    file size: 20 bytes" << 12 << 13 << 5;
    // A longer number pushes " bytes" one column on, so the change reaches the end of the new
    // text: 37 characters, columns 0 to 36.
    QTest::newRow("the file grew a digit") << "selected: 0005    file size: 9 bytes"
                                           << "selected: 0005    file size: 10 bytes" << 30 << 36 << 60;
    // The new text ends at column 35, but column 36 still shows the old last letter and has to be
    // cleared.
    QTest::newRow("the file shrank a digit") << "selected: 0005    file size: 10 bytes"
                                             << "selected: 0005    file size: 9 bytes" << 30 << 36 << 60;
    QTest::newRow("all of it") << "" << "selected: 0005    file size: 20 bytes" << 0 << 36 << 60;
}

void TestStatusLine::newTextPaintsOnlyWhatChanged()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    QFETCH(int, mostColumns);

    QWidget window;
    window.resize(440, 40);
    StatusLine line(&window);
    designed(line);
    line.setText(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first full paint must be over before the filter goes in, or it would count as part of
    // the change.
    QCoreApplication::processEvents();

    PaintedRegion painted;
    line.installEventFilter(&painted);
    line.setText(after);
    // The repaint may come through the event loop, which this macro keeps running until the region
    // fills or the time is up.
    QTRY_VERIFY(!painted.region.isEmpty());
    const QFontMetricsF metrics(line.font());
    // One advance can stand for every column only in a font whose glyphs are all equally wide.
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    const QRect area = painted.region.boundingRect();
    // With columns of 8 pixels and column 13 changed, the area must start at 104 or before and
    // reach 111. The -1 is there because right() is the last pixel inside a QRect.
    QVERIFY2(area.left() <= firstColumn * column && area.right() >= (lastColumn + 1) * column - 1,
             qPrintable(QStringLiteral("painted x %1 to %2").arg(area.left()).arg(area.right())));
    QVERIFY2(area.width() <= mostColumns * column,
             qPrintable(QStringLiteral("painted %1 px for %2 columns at most").arg(area.width()).arg(mostColumns)));

    QWidget other;
    other.resize(window.size());
    StatusLine fresh(&other);
    designed(fresh);
    fresh.setText(after);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QCoreApplication::processEvents();
    QCOMPARE(shownPixels(window, line), shownPixels(other, fresh));
}

void TestStatusLine::partPaintedAgainIsAsTheWhole_data()
{
    // An area of the line the window system asks for again, in pixels: its
    // edges cut glyphs anywhere, not only where a text's change ends.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");

    const QString status = QStringLiteral("selected: 0005    file size: 2147483648 bytes");
    QTest::newRow("one pixel inside a glyph") << status << 93 << 1;
    QTest::newRow("across two glyphs") << status << 60 << 9;
    QTest::newRow("the start") << status << 0 << 5;
    // 250 + 166 = 416, the full width of the line, so this area ends on its right edge, as does
    // the one below.
    QTest::newRow("the end") << status << 250 << 166;
    QTest::newRow("past the text") << status << 380 << 36;
    // A character of two UTF-16 units is drawn whole or not at all.
    QTest::newRow("a pair of units") << QString::fromUtf8("note: \xF0\x9F\x98\x80\xF0\x9F\x98\x80 here") << 40
                                     << 12;
}

void TestStatusLine::partPaintedAgainIsAsTheWhole()
{
    QFETCH(QString, text);
    QFETCH(int, left);
    QFETCH(int, width);

    QWidget window;
    window.resize(440, 40);
    StatusLine line(&window);
    designed(line);
    line.setText(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The whole line has to be on screen first, so that the repaint of the part falls on finished
    // pixels. repaint() then paints at once, with no events to wait for.
    QCoreApplication::processEvents();
    // The area is painted again from the window's background up: what the
    // part leaves out shows.
    line.repaint(QRect(left, 0, width, line.height()));

    QWidget other;
    other.resize(window.size());
    StatusLine fresh(&other);
    designed(fresh);
    fresh.setText(text);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QCoreApplication::processEvents();
    const QRect area(left, 0, width, line.height());
    QCOMPARE(shownPixels(window, line).copy(area), shownPixels(other, fresh).copy(area));
}

// Widgets need the application object that this macro makes before the first test runs.
QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
