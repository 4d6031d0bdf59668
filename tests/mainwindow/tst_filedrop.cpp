// The file a drop on the main window opens, and where the window takes it.
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include "bytefile/qtfilename.h"
#include "mainwindow/filedrop.h"

using korvan::DropTarget;
using korvan::droppedFilePath;

// Checks which path droppedFilePath takes out of a drop's MIME data, and where a DropTarget lets
// such a drop land. The path checks run from a table of URLs and compare the name's raw bytes, so
// a name that is not UTF-8 counts too. The landing checks build a small window with a strip along
// its right edge as the refusing control, then send it enter, move and drop events in the order of
// a real drag. What the callback has collected at the end shows whether the drop was taken.
class TestFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void pathOfTheFirstLocalFile_data();
    void pathOfTheFirstLocalFile();
    void dataWithoutUrlsNamesNoFile();
    void targetTakesFilesOnlyWhereItShould_data();
    void targetTakesFilesOnlyWhereItShould();
};

void TestFileDrop::pathOfTheFirstLocalFile_data()
{
    QTest::addColumn<QStringList>("urls");
    // The name's bytes; empty: no file.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a file") << QStringList{"file:///tmp/a.bin"} << QByteArray("/tmp/a.bin");
    QTest::newRow("a blank") << QStringList{"file:///tmp/a%20b.bin"} << QByteArray("/tmp/a b.bin");
    QTest::newRow("UTF-8") << QStringList{"file:///tmp/caf%C3%A9.bin"} << QByteArray("/tmp/caf\xC3\xA9.bin");
    // E9 alone is not valid UTF-8, so the byte has to survive the way into a QString and back out
    // through bytesOfFileName.
    QTest::newRow("not UTF-8") << QStringList{"file:///tmp/caf%E9.bin"} << QByteArray("/tmp/caf\xE9.bin");
    QTest::newRow("a percent sign") << QStringList{"file:///tmp/100%25.bin"} << QByteArray("/tmp/100%.bin");
    // The host is kept as the start of the path, in the form //server/share, and not dropped or
    // refused.
    QTest::newRow("a host") << QStringList{"file://server/share/a.bin"} << QByteArray("//server/share/a.bin");
    QTest::newRow("the first of several") << QStringList{"file:///tmp/a.bin", "file:///tmp/b.bin"}
                                          << QByteArray("/tmp/a.bin");
    QTest::newRow("not a local file") << QStringList{"https://example.org/a.bin"} << QByteArray();
    // The first URL alone decides: the local file behind it is not searched for.
    QTest::newRow("the first is not a local file") << QStringList{"https://example.org/a.bin", "file:///tmp/b.bin"}
                                                   << QByteArray();
}

void TestFileDrop::pathOfTheFirstLocalFile()
{
    QFETCH(QStringList, urls);
    QFETCH(QByteArray, bytes);

    QList<QUrl> dropped;
    // StrictMode makes a badly written URL invalid, where the tolerant mode would quietly repair
    // it and test something else.
    for (const QString &url : urls)
        dropped << QUrl(url, QUrl::StrictMode);
    QMimeData data;
    data.setUrls(dropped);
    const QString path = droppedFilePath(&data);
    // Compared first, so that a path that is not empty but encodes to no bytes fails here.
    QCOMPARE(path.isEmpty(), bytes.isEmpty());
    QCOMPARE(korvan::bytesOfFileName(path), bytes);
}

void TestFileDrop::dataWithoutUrlsNamesNoFile()
{
    QCOMPARE(droppedFilePath(nullptr), QString());
    QMimeData text;
    // Text that reads like a path is still text: without a URL there is no file.
    text.setText(QStringLiteral("/tmp/a.bin"));
    QCOMPARE(droppedFilePath(&text), QString());
    QMimeData none;
    none.setUrls({});
    QCOMPARE(droppedFilePath(&none), QString());
}

void TestFileDrop::targetTakesFilesOnlyWhereItShould_data()
{
    QTest::addColumn<bool>("bOverRefusing");
    QTest::addColumn<bool>("bNamesFile");
    QTest::addColumn<bool>("bTaken");

    QTest::newRow("a file on the window") << false << true << true;
    QTest::newRow("a file on the refusing control") << true << true << false;
    QTest::newRow("text on the window") << false << false << false;
    QTest::newRow("text on the refusing control") << true << false << false;
}

void TestFileDrop::targetTakesFilesOnlyWhereItShould()
{
    QFETCH(bool, bOverRefusing);
    QFETCH(bool, bNamesFile);
    QFETCH(bool, bTaken);

    QWidget window;
    window.resize(200, 100);
    window.setAcceptDrops(true);
    auto *bar = new QWidget(&window);
    // The strip covers x from 150 to 199, so the point (170, 50) used below lies on it and (20,
    // 50) beside it.
    bar->setGeometry(150, 0, 50, 100);
    QStringList opened;
    new DropTarget(window, *bar, [&opened](const QString &path) { opened << path; });
    // Showing the window creates its native handle; before that windowHandle() would return null.
    window.show();

    QMimeData data;
    if (bNamesFile)
        data.setUrls({QUrl(QStringLiteral("file:///tmp/a.bin"))});
    else
        data.setText(QStringLiteral("/tmp/a.bin"));
    const QPoint at = bOverRefusing ? QPoint(170, 50) : QPoint(20, 50);

    // Through the window's handle, as the toolkit delivers a drag.
    QWindow *handle = window.windowHandle();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the event has been handled, so its accepted state can be read at
    // once.
    QCoreApplication::sendEvent(handle, &enter);
    QCOMPARE(enter.isAccepted(), bTaken);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QCOMPARE(move.isAccepted(), bTaken);
    // Sent even where enter and move were refused: the callback must stay silent then as well.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    QCOMPARE(opened, bTaken ? QStringList{QStringLiteral("/tmp/a.bin")} : QStringList());
}

QTEST_MAIN(TestFileDrop)
#include "tst_filedrop.moc"
