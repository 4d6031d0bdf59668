// Keys that arrive while another key is being handled: posted to the cell, so
// that they are delivered inside the pumps of the key-down and focus handlers
// (the pumps hold back the window system's input, not posted events). Runs
// with QT_NO_GLIB=1: glib's dispatcher delivers posted events only after the
// handler returns.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

void postKey(CellBox *cell, Qt::Key key, const QString &text)
{
    QCoreApplication::postEvent(cell, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// What the window was doing when each key press reached a cell.
struct Arrival {
    int cell;
    bool keyBusy;
    int selected;
    QString text;
    bool textSelected;
    char byteOnDisk;
};

class ArrivalLog : public QObject {
public:
    ArrivalLog(const frmMain &window, const QString &path) : window(window), path(path) {}

    QList<Arrival> arrivals;

    // A key posted to `cell` when it gets the focus: it comes during the focus arrival.
    void postOnFocus(CellBox *cell, Qt::Key key, const QString &text)
    {
        focusTarget = cell;
        focusKey = key;
        focusText = text;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *cell = static_cast<CellBox *>(watched);
        if (event->type() == QEvent::KeyPress) {
            arrivals.append({cell->index(), window.page().isKeyBusy(), window.page().selectedCell(), cell->text(),
                             cell->hasSelectedText(), byteOnDisk(path, cell->index())});
        } else if (event->type() == QEvent::FocusIn && cell == focusTarget) {
            focusTarget = nullptr;
            postKey(cell, focusKey, focusText);
        }
        return false;
    }

private:
    const frmMain &window;
    QString path;
    CellBox *focusTarget = nullptr;
    Qt::Key focusKey = Qt::Key_unknown;
    QString focusText;
};

}

class TestFrmMainFastKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoQueuedKeysWriteOneCompleteByte();
    void moveKeyInsideAnotherKeysPumpOnlyMovesTheCaret();
    void keyDuringNextCellsFocusArrivalIsRefused();
    void releaseInsideThePumpStillShowsTheNewSize();

private:
    // A window started on the fixture at `path` with the page at `startTop`,
    // shown and active, its re-read kept away; empty when it does not come up.
    std::unique_ptr<frmMain> showWithFixture(int startTop);

    QTemporaryDir folder;
    QString path;
};

void TestFrmMainFastKeys::initTestCase()
{
    QVERIFY(folder.isValid());
    QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("1"));
}

std::unique_ptr<frmMain> TestFrmMainFastKeys::showWithFixture(int startTop)
{
    path = writeFixture(folder, QStringLiteral("fast.bin"), fixtureBytes(20));
    return showOnCommandLineFile(path, startTop);
}

void TestFrmMainFastKeys::twoQueuedKeysWriteOneCompleteByte()
{
    const std::unique_ptr<frmMain> started = showWithFixture(0);
    QVERIFY(started);
    const frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    ArrivalLog log(window, path);
    cells[5]->installEventFilter(&log);
    QTest::mouseClick(cells[5], Qt::LeftButton);

    postKey(cells[5], Qt::Key_7, QStringLiteral("7"));
    postKey(cells[5], Qt::Key_F, QStringLiteral("f"));
    QTRY_COMPARE(log.arrivals.size(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), cells[6]);

    // The second key came inside the first one's pump, before anything was written.
    QCOMPARE(log.arrivals[0].keyBusy, false);
    QCOMPARE(log.arrivals[1].keyBusy, true);
    QCOMPARE(log.arrivals[1].text, QStringLiteral("7"));
    QCOMPARE(log.arrivals[1].byteOnDisk, '\x3C');

    QCOMPARE(byteOnDisk(path, 5), '\x7F');
    QCOMPARE(cells[5]->text(), QStringLiteral("7F"));
    QCOMPARE(textColorOf(cells[5]), kBlue);
    QCOMPARE(cells[6]->selectedText(), QStringLiteral("3D"));
    QVERIFY(!window.page().isKeyBusy());
}

void TestFrmMainFastKeys::moveKeyInsideAnotherKeysPumpOnlyMovesTheCaret()
{
    const std::unique_ptr<frmMain> started = showWithFixture(0);
    QVERIFY(started);
    const frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    ArrivalLog log(window, path);
    cells[5]->installEventFilter(&log);
    QTest::mouseClick(cells[5], Qt::LeftButton);

    postKey(cells[5], Qt::Key_7, QStringLiteral("7"));
    postKey(cells[5], Qt::Key_Left, QString());
    QTRY_COMPARE(log.arrivals.size(), 2);
    QTRY_VERIFY(!window.page().isKeyBusy());

    // Left came while 7 was being handled: the text box took it, the window did not.
    QCOMPARE(log.arrivals[1].keyBusy, true);
    QCOMPARE(QApplication::focusWidget(), cells[5]);
    QCOMPARE(cells[5]->cursorPosition(), 0);
    QCOMPARE(cells[5]->text(), QStringLiteral("7"));
    QCOMPARE(textColorOf(cells[5]), kBlue);
    QCOMPARE(byteOnDisk(path, 5), '\x07');
    QCOMPARE(window.page().selectedCell(), std::int16_t(5));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0005    file size: 20 bytes"));
}

void TestFrmMainFastKeys::keyDuringNextCellsFocusArrivalIsRefused()
{
    const std::unique_ptr<frmMain> started = showWithFixture(0);
    QVERIFY(started);
    const frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    ArrivalLog log(window, path);
    cells[5]->installEventFilter(&log);
    cells[6]->installEventFilter(&log);
    QTest::mouseClick(cells[5], Qt::LeftButton);
    log.postOnFocus(cells[6], Qt::Key_1, QStringLiteral("1"));

    postKey(cells[5], Qt::Key_7, QStringLiteral("7"));
    postKey(cells[5], Qt::Key_F, QStringLiteral("f"));
    QTRY_COMPARE(log.arrivals.size(), 3);

    // The third key reached cell 6 inside its focus arrival: the first key was
    // still being handled and cell 6 was not yet selected.
    QCOMPARE(log.arrivals[2].cell, 6);
    QCOMPARE(log.arrivals[2].keyBusy, true);
    QCOMPARE(log.arrivals[2].selected, 5);
    QCOMPARE(log.arrivals[2].text, QStringLiteral("3D"));
    QCOMPARE(log.arrivals[2].textSelected, false);

    QCOMPARE(byteOnDisk(path, 5), '\x7F');
    QCOMPARE(byteOnDisk(path, 6), '\x3D');
    QCOMPARE(QApplication::focusWidget(), cells[6]);
    QCOMPARE(cells[6]->text(), QStringLiteral("3D"));
    QCOMPARE(cells[6]->selectedText(), QStringLiteral("3D"));
    QCOMPARE(textColorOf(cells[6]), kBlack);
    QCOMPARE(window.page().selectedCell(), std::int16_t(6));
    QVERIFY(!window.page().isKeyBusy());
}

void TestFrmMainFastKeys::releaseInsideThePumpStillShowsTheNewSize()
{
    // Cell 10 shows offset 26, past the 20-byte end.
    const std::unique_ptr<frmMain> started = showWithFixture(16);
    QVERIFY(started);
    const frmMain &window = *started;
    CellBox *cell = txtByte(window)[10];
    QTest::mouseClick(cell, Qt::LeftButton);
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 001A    file size: 20 bytes"));

    // The release is queued behind the press, so it is handled inside the
    // press's pump, before the byte that extends the file is written.
    postKey(cell, Qt::Key_4, QStringLiteral("4"));
    QCoreApplication::postEvent(cell,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, QStringLiteral("4")));
    QTRY_COMPARE(byteOnDisk(path, 26), '\x04');
    QTRY_VERIFY(!window.page().isKeyBusy());
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 001A    file size: 27 bytes"));
}

QTEST_MAIN(TestFrmMainFastKeys)
#include "tst_frmmain_fastkeys.moc"
