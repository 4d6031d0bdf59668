// Keys that arrive faster than they are handled: delivered inside the pumps of
// the key-down and focus handlers. Runs with QT_NO_GLIB=1, whose dispatcher
// delivers posted events nested as real input is.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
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
    ArrivalLog(frmMain &window, const QString &path) : window(window), path(path) {}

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
            arrivals.append({cell->index(), window.bKeyBusy, window.iSelected, cell->text(),
                             cell->hasSelectedText(), byteOnDisk(path, cell->index())});
        } else if (event->type() == QEvent::FocusIn && cell == focusTarget) {
            focusTarget = nullptr;
            postKey(cell, focusKey, focusText);
        }
        return false;
    }

private:
    frmMain &window;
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
    void keyDuringNextCellsFocusArrivalIsRefused();
    void releaseInsideThePumpStillShowsTheNewSize();

private:
    // Shown, active, holding the fixture at `path`, the re-read ticked by hand only.
    bool showWithFixture(frmMain &window);

    QTemporaryDir folder;
    QString path;
};

void TestFrmMainFastKeys::initTestCase()
{
    QVERIFY(folder.isValid());
    QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("1"));
}

bool TestFrmMainFastKeys::showWithFixture(frmMain &window)
{
    if (!showActive(window))
        return false;
    path = openFixture(window, folder, QStringLiteral("fast.bin"), fixtureBytes(20));
    window.timerReReadFile.stop();
    return true;
}

void TestFrmMainFastKeys::twoQueuedKeysWriteOneCompleteByte()
{
    frmMain window(QString{});
    QVERIFY(showWithFixture(window));
    ArrivalLog log(window, path);
    window.txtByte[5]->installEventFilter(&log);
    window.txtByte[5]->setFocus();

    postKey(window.txtByte[5], Qt::Key_7, QStringLiteral("7"));
    postKey(window.txtByte[5], Qt::Key_F, QStringLiteral("f"));
    QTRY_COMPARE(log.arrivals.size(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), window.txtByte[6]);

    // The second key came inside the first one's pump, before anything was written.
    QCOMPARE(log.arrivals[0].keyBusy, false);
    QCOMPARE(log.arrivals[1].keyBusy, true);
    QCOMPARE(log.arrivals[1].text, QStringLiteral("7"));
    QCOMPARE(log.arrivals[1].byteOnDisk, '\x3C');

    QCOMPARE(byteOnDisk(path, 5), '\x7F');
    QCOMPARE(window.txtByte[5]->text(), QStringLiteral("7F"));
    QCOMPARE(textColorOf(window.txtByte[5]), kBlue);
    QCOMPARE(window.txtByte[6]->selectedText(), QStringLiteral("3D"));
    QVERIFY(!window.bKeyBusy);
}

void TestFrmMainFastKeys::keyDuringNextCellsFocusArrivalIsRefused()
{
    frmMain window(QString{});
    QVERIFY(showWithFixture(window));
    ArrivalLog log(window, path);
    window.txtByte[5]->installEventFilter(&log);
    window.txtByte[6]->installEventFilter(&log);
    window.txtByte[5]->setFocus();
    log.postOnFocus(window.txtByte[6], Qt::Key_1, QStringLiteral("1"));

    postKey(window.txtByte[5], Qt::Key_7, QStringLiteral("7"));
    postKey(window.txtByte[5], Qt::Key_F, QStringLiteral("f"));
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
    QCOMPARE(QApplication::focusWidget(), window.txtByte[6]);
    QCOMPARE(window.txtByte[6]->text(), QStringLiteral("3D"));
    QCOMPARE(window.txtByte[6]->selectedText(), QStringLiteral("3D"));
    QCOMPARE(textColorOf(window.txtByte[6]), kBlack);
    QCOMPARE(window.iSelected, std::int16_t(6));
    QVERIFY(!window.bKeyBusy);
}

void TestFrmMainFastKeys::releaseInsideThePumpStillShowsTheNewSize()
{
    frmMain window(QString{});
    QVERIFY(showWithFixture(window));
    window.lTopOffset = 16; // cell 10 shows offset 26, past the 20-byte end
    window.showHex();
    window.txtByte[10]->setFocus();
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 001A    file size: 20 bytes"));

    // The release is queued behind the press, so it is handled inside the
    // press's pump, before the byte that extends the file is written.
    postKey(window.txtByte[10], Qt::Key_4, QStringLiteral("4"));
    QCoreApplication::postEvent(window.txtByte[10],
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, QStringLiteral("4")));
    QTRY_COMPARE(byteOnDisk(path, 26), '\x04');
    QTRY_VERIFY(!window.bKeyBusy);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 001A    file size: 27 bytes"));
}

QTEST_MAIN(TestFrmMainFastKeys)
#include "tst_frmmain_fastkeys.moc"
