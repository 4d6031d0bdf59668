// Opening a file (open call, command line, drops), bad paths, and closing.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "support/testkit.h"

using korvan::tagOf;
using korvan::textColorOf;
using namespace testkit;

namespace {

constexpr int kFirstByte = 0xA0; // cell 0 shows A0

// Paths of the files this process holds open.
QStringList heldPaths()
{
    QStringList paths;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::Files | QDir::System))
        paths.append(entry.symLinkTarget());
    return paths;
}

struct DragResult {
    bool enterAccepted = false;
    bool moveAccepted = false;
};

// Drags `data` over the top-level window at `local` of `target` and drops it.
DragResult dragAndDrop(frmMain &window, QWidget *target, const QPoint &local, QMimeData *data)
{
    QWindow *handle = window.windowHandle();
    const QPoint at = target->mapTo(&window, local);
    DragResult result;
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    result.moveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return result;
}

}

class TestFrmMainOpen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caption_data();
    void caption();
    void openShowsTheFileAtCellZero();
    void secondOpenClosesTheFirst();
    void commandLineAtFirstActivation_data();
    void commandLineAtFirstActivation();
    void laterActivationOpensNothing();
    void dropOntoEachControl_data();
    void dropOntoEachControl();
    void dropOfThreeFilesOpensTheFirst();
    void dropOntoInactiveWindowShowsCellZero();
    void dropWithoutLocalFileIsRefused_data();
    void dropWithoutLocalFileIsRefused();
    void dropOfAFolderOpensAndFails();
    void dropOntoTheScrollBarIsRefused();
    void badPath_data();
    void badPath();
    void permissionBits_data();
    void permissionBits();
    void closingClosesTheFile();
    void closingWithoutAFile();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    // The text with each "%1" standing for the test's folder.
    QString inFolder(QString text) const { return text.replace(QStringLiteral("%1"), base); }
    // The page of a failed open: every cell a grey 00, size 0.
    void verifyEmptyPage(const frmMain &window);

    // A short base ("/tmp/kv-" and six characters) keeps captions predictable.
    std::unique_ptr<QTemporaryDir> folder;
    QString base;
};

void TestFrmMainOpen::init()
{
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kv-XXXXXX"));
    QVERIFY(folder->isValid());
    base = folder->path();
    QCOMPARE(base.size(), 14);
}

void TestFrmMainOpen::cleanup()
{
    folder.reset();
}

QString TestFrmMainOpen::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeFixture(*folder, name, bytes);
}

void TestFrmMainOpen::verifyEmptyPage(const frmMain &window)
{
    QVERIFY(window.picInfo->isHidden());
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 0 bytes"));
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
}

void TestFrmMainOpen::caption_data()
{
    // Names below the 14-character base folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("30 characters unchanged") << "0123456789abcde" << "%1/0123456789abcde";
    QTest::newRow("31 characters shortened") << "0123456789abcdef" << "%1/0123456789ab... /0123456789abcdef";
    QTest::newRow("long name after an early separator grows")
        << "a-very-long-file-name-for-the-caption.bin"
        << "%1/a-very-long-... /a-very-long-file-name-for-the-caption.bin";
    QTest::newRow("nested folders keep the last part")
        << "first-folder/second-folder/dump.bin" << "%1/first-folder... /dump.bin";
}

void TestFrmMainOpen::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    const QString path = base + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    writeFile(name, countingBytes(4, kFirstByte));
    frmMain window(QString{});
    window.openFile(path, false);
    QCOMPARE(window.windowTitle(), inFolder(caption));
}

void TestFrmMainOpen::openShowsTheFileAtCellZero()
{
    const QString path = writeFile(QStringLiteral("open.bin"), countingBytes(20, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    window.txtByte[0]->setFocus(); // cell 0 had the focus before: it still gets a new arrival
    window.iSelected = 9;

    window.openFile(path, true);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/open.bin"));
    QVERIFY(window.picInfo->isHidden());
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(20, kFirstByte)));
    QCOMPARE(cellTexts(window)[19], QStringLiteral("B3"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
    QCOMPARE(window.lblOFFSET[1]->text(), QStringLiteral("0010"));
    QVERIFY(window.txtByte[0]->hasFocus());
    QCOMPARE(window.txtByte[0]->selectedText(), QStringLiteral("A0"));
    QCOMPARE(window.iSelected, std::int16_t(0));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    QCOMPARE(window.VScroll1->value(), 2);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("2"));
    QVERIFY(window.timerReReadFile.isActive());
    QCOMPARE(window.file.hold(), io2::Hold::ReadWrite);

    // Gone for good: a failed open after it does not bring the hint back.
    window.openFile(base + QStringLiteral("/missing/x.bin"), true);
    QVERIFY(window.picInfo->isHidden());
}

void TestFrmMainOpen::secondOpenClosesTheFirst()
{
    const QString first = writeFile(QStringLiteral("first.bin"), countingBytes(40, 0x10));
    const QString second = writeFile(QStringLiteral("second.bin"), countingBytes(3, 0x70));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    window.openFile(first, true);
    window.cmdNext_Click();
    window.cmdNext_Click();
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("30"));
    QVERIFY(heldPaths().contains(first));

    window.openFile(second, true);

    QVERIFY(!heldPaths().contains(first));
    QVERIFY(heldPaths().contains(second));
    QCOMPARE(window.lTopOffset, 0);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/second.bin"));
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("70"));
    QCOMPARE(window.txtByte[2]->text(), QStringLiteral("72"));
    QCOMPARE(window.txtByte[3]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(window.txtByte[2]), kBlack);
    QCOMPARE(textColorOf(window.txtByte[3]), kGrey);
    QCOMPARE(window.lblOFFSET[0]->text(), QStringLiteral("0000"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 3 bytes"));
}

void TestFrmMainOpen::commandLineAtFirstActivation_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("folderAfter");
    QTest::addColumn<bool>("opened");
    QTest::newRow("missing file is created empty")
        << "%1/new.bin" << "%1/new.bin" << QStringList{"new.bin"} << true;
    QTest::newRow("blanks are part of the path")
        << "%1/two words.bin" << "%1/two words.bin" << QStringList{"two words.bin"} << true;
    QTest::newRow("quotes are kept and the open fails")
        << "\"%1/q.bin\"" << "\"%1/q.bin\" [cannot open]" << QStringList{} << true;
    QTest::newRow("empty command line opens nothing") << "" << "Korvan" << QStringList{} << false;
}

void TestFrmMainOpen::commandLineAtFirstActivation()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, caption);
    QFETCH(QStringList, folderAfter);
    QFETCH(bool, opened);
    frmMain window(inFolder(commandLine));
    QVERIFY(!window.bActivated);

    QVERIFY(showActive(window));

    QVERIFY(window.bActivated);
    QCOMPARE(window.windowTitle(), inFolder(caption));
    QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folderAfter);
    for (const QString &name : folderAfter)
        QCOMPARE(QFileInfo(base + QLatin1Char('/') + name).size(), qint64(0));
    if (!opened) {
        QVERIFY(!window.picInfo->isHidden());
        QVERIFY(!window.timerReReadFile.isActive());
        QCOMPARE(window.file.hold(), io2::Hold::NeverOpened);
        QCOMPARE(textColorOf(window.txtByte[0]), kLightGrey);
        return;
    }
    verifyEmptyPage(window);
    QVERIFY(window.txtByte[0]->hasFocus());
    QVERIFY(window.timerReReadFile.isActive());
}

void TestFrmMainOpen::laterActivationOpensNothing()
{
    const QString path = writeFile(QStringLiteral("dump.bin"), countingBytes(8, kFirstByte));
    frmMain window(path);
    QVERIFY(showActive(window));
    QCOMPARE(window.windowTitle(), path);
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("A0"));
    QVERIFY(QFile::remove(path));

    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());
    QVERIFY(showActive(window));
    window.Form_Activate();

    QVERIFY(!QFile::exists(path));
    QCOMPARE(window.windowTitle(), path);
}

void TestFrmMainOpen::dropOntoEachControl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hintShown");
    QTest::newRow("cell") << "cell" << true;
    QTest::newRow("row label") << "row label" << true;
    QTest::newRow("column header") << "column header" << true;
    QTest::newRow("status line under the hint") << "status line" << true;
    QTest::newRow("status line after the hint") << "status line" << false;
    QTest::newRow("hint box") << "hint box" << true;
    QTest::newRow("hint label") << "hint label" << true;
    QTest::newRow("mascot") << "mascot" << true;
    QTest::newRow("bare window") << "window" << true;
    QTest::newRow("cell after the hint") << "cell" << false;
}

void TestFrmMainOpen::dropOntoEachControl()
{
    QFETCH(QString, target);
    QFETCH(bool, hintShown);
    const QString path = writeFile(QStringLiteral("dropped.bin"), countingBytes(20, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    if (!hintShown)
        window.openFile(writeFile(QStringLiteral("before.bin"), countingBytes(2, 0x01)), true);

    // Each point lies on the named control and on nothing above it.
    QWidget *control = &window;
    QPoint local;
    if (target == "cell") {
        control = window.txtByte[20];
        local = control->rect().center();
    } else if (target == "row label") {
        control = window.lblOFFSET[2];
        local = control->rect().center();
    } else if (target == "column header") {
        control = window.lblOFFSET_UP[7];
        local = control->rect().center();
    } else if (target == "status line") {
        control = window.lblStatus1;
        local = QPoint(100, 19); // the strip left uncovered by the hint
    } else if (target == "hint box") {
        control = window.picInfo;
        local = QPoint(410, 20);
    } else if (target == "hint label") {
        control = window.lblInfo;
        local = control->rect().center();
    } else if (target == "mascot") {
        control = window.Image1;
        local = control->rect().center();
    } else {
        local = QPoint(20, 8);
    }
    const QPoint at = control->mapTo(&window, local);
    if (target == "mascot") // the hint label lies over the mascot
        QCOMPARE(window.childAt(at), window.lblInfo);
    else if (target == "row label" || target == "column header") // labels take no mouse input
        QCOMPARE(window.childAt(at), nullptr);
    else
        QCOMPARE(window.childAt(at), control == &window ? nullptr : control);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DragResult drag = dragAndDrop(window, control, local, &data);

    QVERIFY(drag.enterAccepted);
    QVERIFY(drag.moveAccepted);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/dropped.bin"));
    QVERIFY(window.picInfo->isHidden());
    QCOMPARE(window.file.hold(), io2::Hold::ReadWrite);
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("A0"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    QVERIFY(window.txtByte[0]->hasFocus());
}

void TestFrmMainOpen::dropOntoInactiveWindowShowsCellZero()
{
    const QString before = writeFile(QStringLiteral("before.bin"), countingBytes(40, 0x01));
    const QString dropped = writeFile(QStringLiteral("dropped.bin"), countingBytes(20, kFirstByte));
    frmMain window(before);
    QVERIFY(showActive(window));
    window.txtByte[0x17]->setFocus();
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0017    file size: 40 bytes"));
    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QVERIFY(dragAndDrop(window, window.txtByte[5], QPoint(5, 5), &data).moveAccepted);

    QCOMPARE(window.windowTitle(), dropped);
    QCOMPARE(window.iSelected, 0);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    // Activated, cell 0 has the focus with its byte selected.
    QVERIFY(showActive(window));
    QCOMPARE(QApplication::focusWidget(), window.txtByte[0]);
    QCOMPARE(window.txtByte[0]->selectedText(), QStringLiteral("A0"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
}

void TestFrmMainOpen::dropOfThreeFilesOpensTheFirst()
{
    const QString first = writeFile(QStringLiteral("one.bin"), countingBytes(5, 0x11));
    const QString second = writeFile(QStringLiteral("two.bin"), countingBytes(6, 0x22));
    const QString third = writeFile(QStringLiteral("three.bin"), countingBytes(7, 0x33));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)});

    QVERIFY(dragAndDrop(window, window.txtByte[5], QPoint(5, 5), &data).moveAccepted);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/one.bin"));
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("11"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 5 bytes"));
    QVERIFY(heldPaths().contains(first));
    QVERIFY(!heldPaths().contains(second));
    QVERIFY(!heldPaths().contains(third));
}

void TestFrmMainOpen::dropWithoutLocalFileIsRefused_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("text naming a file") << "text";
    QTest::newRow("empty list of URLs") << "no urls";
    QTest::newRow("remote URL") << "remote";
}

void TestFrmMainOpen::dropWithoutLocalFileIsRefused()
{
    QFETCH(QString, payload);
    const QString held = writeFile(QStringLiteral("held.bin"), countingBytes(40, 0x10));
    const QString other = writeFile(QStringLiteral("other.bin"), countingBytes(4, 0x60));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    window.openFile(held, true);
    window.cmdNext_Click();
    QMimeData data;
    if (payload == "text")
        data.setText(other);
    else if (payload == "no urls")
        data.setUrls({});
    else
        data.setUrls({QUrl(QStringLiteral("https://example.org/other.bin"))});

    const DragResult drag = dragAndDrop(window, window.txtByte[3], QPoint(5, 5), &data);

    QVERIFY(!drag.enterAccepted);
    QVERIFY(!drag.moveAccepted);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/held.bin"));
    QCOMPARE(window.file.hold(), io2::Hold::ReadWrite);
    QVERIFY(heldPaths().contains(held));
    QCOMPARE(window.lTopOffset, 16);
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("20"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0010    file size: 40 bytes"));
}

void TestFrmMainOpen::dropOfAFolderOpensAndFails()
{
    const QString held = writeFile(QStringLiteral("held.bin"), countingBytes(8, kFirstByte));
    const QString sub = base + QStringLiteral("/sub");
    QVERIFY(QDir().mkdir(sub));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    window.openFile(held, true);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sub)});

    QVERIFY(dragAndDrop(window, window.lblOFFSET[1], QPoint(3, 3), &data).moveAccepted);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/sub [cannot open]"));
    QCOMPARE(window.file.hold(), io2::Hold::NotOpen);
    QVERIFY(!heldPaths().contains(held));
    verifyEmptyPage(window);
}

void TestFrmMainOpen::dropOntoTheScrollBarIsRefused()
{
    const QString path = writeFile(QStringLiteral("dropped.bin"), countingBytes(8, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QCOMPARE(window.childAt(window.VScroll1->geometry().center()), window.VScroll1);

    const DragResult drag = dragAndDrop(window, window.VScroll1, window.VScroll1->rect().center(), &data);

    QVERIFY(!drag.enterAccepted);
    QVERIFY(!drag.moveAccepted);
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QVERIFY(!window.picInfo->isHidden());
    QCOMPARE(window.file.hold(), io2::Hold::NeverOpened);
}

void TestFrmMainOpen::badPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::newRow("folder") << "%1/sub" << "%1/sub [cannot open]";
    QTest::newRow("missing folder") << "%1/none/x.bin" << "%1/none/x.bin [cannot open]";
    QTest::newRow("empty path") << "" << " [cannot open]";
    // Devices open, but have no offsets and no size.
    QTest::newRow("fifo") << "%1/fifo" << "%1/fifo";
    QTest::newRow("/dev/zero") << "/dev/zero" << "/dev/zero";
}

void TestFrmMainOpen::badPath()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QVERIFY(QDir().mkdir(base + QStringLiteral("/sub")));
    QCOMPARE(::mkfifo(qPrintable(base + QStringLiteral("/fifo")), 0600), 0);
    frmMain window(QString{});
    QVERIFY(showActive(window));

    window.openFile(inFolder(path), true); // must return: nothing may wait on the FIFO

    QCOMPARE(window.windowTitle(), inFolder(caption));
    verifyEmptyPage(window);
    window.timerReReadFile_Timer();
    verifyEmptyPage(window);
    QVERIFY(!QFile::exists(base + QStringLiteral("/none")));
}

void TestFrmMainOpen::permissionBits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("cell0");
    QTest::addColumn<QColor>("colour0");
    QTest::newRow("no permission") << 0000 << "%1/locked.bin [cannot open]"
                                   << "selected: 0000    file size: 0 bytes" << "00" << kGrey;
    QTest::newRow("write-only") << 0200 << "%1/locked.bin [cannot open]"
                                << "selected: 0000    file size: 0 bytes" << "00" << kGrey;
    QTest::newRow("read-only") << 0444 << "%1/locked.bin [read-only]"
                               << "selected: 0000    file size: 3 bytes" << "A0" << kBlack;
}

void TestFrmMainOpen::permissionBits()
{
    if (runningAsRoot()) {
        rerunAsNobody(*this);
        return;
    }
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    QFETCH(QString, cell0);
    QFETCH(QColor, colour0);
    const QString path = writeFile(QStringLiteral("locked.bin"), countingBytes(3, kFirstByte));
    QCOMPARE(::chmod(qPrintable(path), static_cast<mode_t>(mode)), 0);
    frmMain window(QString{});
    QVERIFY(showActive(window));

    window.openFile(path, true);

    QCOMPARE(window.windowTitle(), inFolder(caption));
    QCOMPARE(window.lblStatus1->text(), status);
    QCOMPARE(window.txtByte[0]->text(), cell0);
    QCOMPARE(textColorOf(window.txtByte[0]), colour0);
    QCOMPARE(textColorOf(window.txtByte[3]), kGrey);
    QVERIFY(!window.file.WRITE_IO_BYTE(0, 0x55));
    QCOMPARE(QFileInfo(path).size(), qint64(3));
}

void TestFrmMainOpen::closingClosesTheFile()
{
    const QString path = writeFile(QStringLiteral("closed.bin"), countingBytes(8, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    window.openFile(path, true);
    QVERIFY(heldPaths().contains(path));

    QVERIFY(window.close());

    QVERIFY(!window.isVisible());
    QCOMPARE(window.file.hold(), io2::Hold::NotOpen);
    QVERIFY(!heldPaths().contains(path));
    QCOMPARE(window.file.READ_IO_BYTE(0), std::uint8_t(0));
    QCOMPARE(window.file.get_IO_file_size(), std::int64_t(0));
    QVERIFY(!window.file.WRITE_IO_BYTE(0, 0x55));
    QCOMPARE(QFileInfo(path).size(), qint64(8));
}

void TestFrmMainOpen::closingWithoutAFile()
{
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestFrmMainOpen)
#include "tst_frmmain_open.moc"
