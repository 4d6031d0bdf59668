// Ctrl+F in the window: the find box below the page, Enter going to the
// match as a go to does, what the status line says, and Escape giving the
// keys back to the page.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "support/testkit.h"

using namespace testkit;

namespace {

// Ends only a wait that would hang: a search and a re-read take what a busy
// machine gives them.
constexpr int kHangGuardMs = 60000;

QByteArray withNeedleAt(int size, int at)
{
    QByteArray bytes(size, '\0');
    bytes.replace(at, 4, QByteArray("\xDE\xAD\xBE\xEF"));
    return bytes;
}

QWidget *findBox(const frmMain &window)
{
    return window.findChild<QWidget *>(QStringLiteral("findBox"));
}

QLineEdit *findWhat(const frmMain &window)
{
    return window.findChild<QLineEdit *>(QStringLiteral("findWhat"));
}

bool otherProgramWrites(const QString &path, int offset, char byte)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::pwrite(fd, &byte, 1, offset) == 1;
    return ::close(fd) == 0 && written;
}

}

class tst_frmmain_find : public QObject
{
    Q_OBJECT

private slots:
    void boxLiesBelowThePageAndGivesKeysBack();
    void enterGoesToTheMatch_data();
    void enterGoesToTheMatch();
    void escapeStopsTheSearchForGood();
    void matchWaitsForTheGoToBox();
    void noFileNoSearch();
};

void tst_frmmain_find::boxLiesBelowThePageAndGivesKeysBack()
{
    QTemporaryDir folder;
    const auto window = showOnCommandLineFile(writeFixture(folder, QStringLiteral("find.bin"), withNeedleAt(256, 0x40)), 0);
    QVERIFY(window);
    const QSize alone = window->size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);

    QWidget *box = findBox(*window);
    QVERIFY(box != nullptr && box->isVisible());
    QVERIFY(findWhat(*window)->hasFocus());
    QVERIFY(window->height() > alone.height());
    for (const CellBox *cell : txtByte(*window))
        QVERIFY(!box->geometry().intersects(cell->geometry()));
    QVERIFY(!box->geometry().intersects(lblStatus1(*window)->geometry()));

    QTest::keyClicks(findWhat(*window), QStringLiteral("12"));
    QTest::keyClick(findWhat(*window), Qt::Key_Escape);
    QVERIFY(box->isHidden());
    QCOMPARE(window->size(), alone);
    QCOMPARE(QApplication::focusWidget(), txtByte(*window)[0]);
    // Typed into the box, never into the file.
    QCOMPARE(bytesOnDisk(folder.filePath(QStringLiteral("find.bin"))), withNeedleAt(256, 0x40));
}

void tst_frmmain_find::enterGoesToTheMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("boxKeepsFocus");
    QTest::addColumn<QString>("status");

    QTest::newRow("found") << "DE AD BE EF" << 0x1FFE << false << "Found at 1FFE";
    QTest::newRow("found with ??") << "de ?? be" << 0x1FFE << false << "Found at 1FFE";
    QTest::newRow("not found") << "DE AD 00" << 0 << true << "Not found";
    QTest::newRow("refused") << "DE A" << 0 << true << "Cannot search: each byte takes two digits";
}

void tst_frmmain_find::enterGoesToTheMatch()
{
    QFETCH(QString, typed);
    QFETCH(int, top);
    QFETCH(bool, boxKeepsFocus);
    QFETCH(QString, status);

    QTemporaryDir folder;
    const auto window = showOnCommandLineFile(writeFixture(folder, QStringLiteral("find.bin"), withNeedleAt(0x3000, 0x1FFE)), 0);
    QVERIFY(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(findWhat(*window), typed);
    QTest::keyClick(findWhat(*window), Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(lblStatus1(*window)->text(), status, kHangGuardMs);
    QCOMPARE(window->page().topOffset(), top);
    QCOMPARE(window->page().selectedCell(), 0);
    QCOMPARE(QApplication::focusWidget(), boxKeepsFocus ? static_cast<QWidget *>(findWhat(*window)) : txtByte(*window)[0]);
    QVERIFY(findBox(*window)->isVisible());

    // A re-read shows another program's byte and leaves the search's word
    // standing until the user moves on.
    QVERIFY(otherProgramWrites(folder.filePath(QStringLiteral("find.bin")), top + 5, '\x5A'));
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(*window)[5]->text(), QStringLiteral("5A"), kHangGuardMs);
    QCOMPARE(lblStatus1(*window)->text(), status);
}

void tst_frmmain_find::escapeStopsTheSearchForGood()
{
    // Sparse, 2 GiB: the match is at the end of a long search.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.bin"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    QVERIFY(::ftruncate(fd, 0x80000000LL) == 0);
    QCOMPARE(::pwrite(fd, "\xDE\xAD\xBE\xEF", 4, 0x7FFFFF00), 4);
    ::close(fd);
    const auto window = showOnCommandLineFile(path, 0);
    QVERIFY(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(findWhat(*window), QStringLiteral("DE AD BE EF"));

    // Stopped at once: whatever the search's thread found meanwhile is dropped.
    QTest::keyClick(findWhat(*window), Qt::Key_Return);
    QTest::keyClick(findWhat(*window), Qt::Key_Escape);
    QCOMPARE(lblStatus1(*window)->text(), QStringLiteral("Search stopped"));
    QVERIFY(findBox(*window)->isVisible());
    // Time enough for a search that went on to end (a pause, not a limit).
    QTest::qWait(1000);
    QCOMPARE(window->page().topOffset(), 0);

    // Not stopped, it goes there.
    QTest::keyClick(findWhat(*window), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(window->page().topOffset(), 0x7FFFFF00, 20000);
    QCOMPARE(lblStatus1(*window)->text(), QStringLiteral("Found at 7FFFFF00"));
}

// A match found while the go-to box is open waits for its answer: the page
// moves only once the box is gone, and then to the match.
void tst_frmmain_find::matchWaitsForTheGoToBox()
{
    QTemporaryDir folder;
    const auto window = showOnCommandLineFile(writeFixture(folder, QStringLiteral("find.bin"), withNeedleAt(0x3000, 0x1FFE)), 0);
    QVERIFY(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(findWhat(*window), QStringLiteral("DE AD BE EF"));
    // Put away, the box keeps its text for F3.
    QTest::keyClick(findWhat(*window), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), txtByte(*window)[0]);
    QShortcut *findNext = nullptr;
    for (QShortcut *shortcut : window->findChildren<QShortcut *>())
        if (shortcut->key() == QKeySequence(Qt::Key_F3))
            findNext = shortcut;
    QVERIFY(findNext != nullptr);

    int topWhileOpen = -1;
    QString statusWhileOpen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll.stop();
        // The box holds the keys: F3 as the window's shortcut would give it.
        emit findNext->activated();
        // Time enough for the search to end (a pause, not a limit).
        QTest::qWait(500);
        topWhileOpen = window->page().topOffset();
        statusWhileOpen = lblStatus1(*window)->text();
        box->reject();
    });
    poll.start(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);

    QCOMPARE(topWhileOpen, 0);
    QVERIFY2(statusWhileOpen != QLatin1String("Found at 1FFE"), qPrintable(statusWhileOpen));
    QTRY_COMPARE(window->page().topOffset(), 0x1FFE);
    QCOMPARE(lblStatus1(*window)->text(), QStringLiteral("Found at 1FFE"));
    QCOMPARE(window->page().selectedCell(), 0);
}

void tst_frmmain_find::noFileNoSearch()
{
    // A name that cannot be opened: the window holds no file.
    QTemporaryDir folder;
    const auto window = showOnCommandLineFile(folder.filePath(QStringLiteral("no-such-folder/find.bin")), 0);
    QVERIFY(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findWhat(*window)->hasFocus());
    QTest::keyClicks(findWhat(*window), QStringLiteral("00"));
    QTest::keyClick(findWhat(*window), Qt::Key_Return);
    QCOMPARE(lblStatus1(*window)->text(), QStringLiteral("No file to search"));
}

QTEST_MAIN(tst_frmmain_find)
#include "tst_frmmain_find.moc"
