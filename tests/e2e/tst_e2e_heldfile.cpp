// The real program under Xvfb while another program truncates, deletes or
// replaces the file that it shows: the page follows the file that it holds,
// a file saved under the same name by rename takes the held one's place, and
// a FIFO put under the name never makes the program wait. A name that is not
// UTF-8 names its file by its bytes.
#include <QFile>
#include <QFileInfo>
#include <QTest>


#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeFile;
using e2e::XSession;

namespace {

// The status line in the client area (design position of lblStatus1).
const QRect kStatusLine(9, 101, 416, 20);

QList<int> cellRange(int first, int last)
{
    QList<int> cells;
    for (int cell = first; cell <= last; ++cell)
        cells << cell;
    return cells;
}

QByteArray contentsOf(QFile &file)
{
    return file.seek(0) ? file.readAll() : QByteArray();
}

QString redCellsText(KorvanWindow &korvan)
{
    QStringList cells;
    for (int cell : KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed))
        cells << QString::number(cell);
    return QStringLiteral("red cells [%1]; %2").arg(cells.join(QStringLiteral(", ")), korvan.diagnostics());
}

}

class tst_e2e_heldfile : public QObject
{
    Q_OBJECT

private slots:
    void fileTruncatedToZeroShowsEmptyPage();
    void deletedFileStaysShownAndWritten();
    void fileReplacedByRenameIsFollowed();
    void renamedFileIsNamedWhereItIs();
    void fifoAndFileSwappedUnderTheNameNeverBlock();
    void nameThatIsNotUtf8OpensItsFile_data();
    void nameThatIsNotUtf8OpensItsFile();
};

void tst_e2e_heldfile::fileTruncatedToZeroShowsEmptyPage()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));

    // What the status line shows for an empty file with cell 0 selected,
    // "selected: 0000    file size: 0 bytes", from a program that opened one.
    const QString emptyPath = session.filePath(QStringLiteral("empty.bin"));
    QImage emptyStatus;
    {
        KorvanWindow reference(session);
        QVERIFY2(reference.startOnFile(emptyPath, {}), qPrintable(reference.diagnostics()));
        emptyStatus = reference.grab().copy(kStatusLine);
        QVERIFY(!emptyStatus.isNull());
        QVERIFY2(reference.closeWithWindowManager(), qPrintable(session.failure()));
        QVERIFY2(reference.waitForExit(), qPrintable(reference.diagnostics()));
    }

    // Cell 1 holds 00 in black: what every cell shows once the file is empty.
    const QString path = session.filePath(QStringLiteral("shown.bin"));
    QByteArray page = numberedPage();
    page[1] = '\0';
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, page), qPrintable(korvan.diagnostics()));
    const QImage before = korvan.grab();
    QVERIFY(before.copy(kStatusLine) != emptyStatus);
    const QByteArray zeroText = KorvanWindow::glyphShape(before, KorvanWindow::cellRect(1));
    QVERIFY(zeroText.contains('#'));

    QVERIFY(QFile::resize(path, 0));
    const bool empty =
        !korvan.waitForScreen([&](const QImage &shot) { return shot.copy(kStatusLine) == emptyStatus; }).isNull();
    QVERIFY2(empty, qPrintable(korvan.diagnostics()));
    const QImage shot = korvan.grab();
    for (int cell = 1; cell < KorvanWindow::kCells; ++cell)
        QVERIFY2(KorvanWindow::glyphShape(shot, KorvanWindow::cellRect(cell)) == zeroText,
                 qPrintable(QStringLiteral("cell %1 does not show 00").arg(cell)));
    // Cell 0 changed too, and shows it through its selection.
    QCOMPARE(KorvanWindow::cellsWith(shot, KorvanWindow::isRed), QList<int>{0} + cellRange(2, KorvanWindow::kCells - 1));

    // Still editing the emptied file: a typed byte makes it one byte long.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("7e")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), QByteArray("\x7e", 1), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_heldfile::deletedFileStaysShownAndWritten()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shown.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // Another program's handle on the same file, to change and read it once it has no name.
    QFile other(path);
    QVERIFY(other.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const QImage before = korvan.grab();
    QVERIFY(QFile::remove(path));

    // A byte changed in the nameless file shows up: the page is still read from it.
    QVERIFY(other.seek(3) && other.write("\x5a", 1) == 1);
    const QRect cell3 = KorvanWindow::cellRect(3);
    const bool changed = !korvan.waitForScreen([&](const QImage &shot) {
        return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{3}
               && KorvanWindow::glyphShape(shot, cell3) != KorvanWindow::glyphShape(before, cell3);
    }).isNull();
    QVERIFY2(changed, qPrintable(redCellsText(korvan)));
    const QImage shot = korvan.grab();
    for (int cell = 1; cell < KorvanWindow::kCells; ++cell)
        if (cell != 3)
            QVERIFY2(KorvanWindow::glyphShape(shot, KorvanWindow::cellRect(cell))
                         == KorvanWindow::glyphShape(before, KorvanWindow::cellRect(cell)),
                     qPrintable(QStringLiteral("cell %1 changed").arg(cell)));
    // Still 64 bytes long.
    QVERIFY(shot.copy(kStatusLine) == before.copy(kStatusLine));

    // A typed byte goes into the held file, and no new file appears under the name.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    expected[3] = '\x5a';
    QTRY_COMPARE_WITH_TIMEOUT(contentsOf(other), expected, e2e::kWaitDeadlineMs);
    QVERIFY(!QFile::exists(path));
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_heldfile::fileReplacedByRenameIsFollowed()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shown.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // The old file stays reachable through a handle once it has lost its name.
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    // Saved the way editors save: a new file, renamed over the shown one.
    QByteArray replacement = numberedPage();
    replacement[3] = '\x5a';
    replacement[17] = '\x01';
    replacement[40] = '\xfe';
    QVERIFY(e2e::saveByRename(path, replacement));

    const bool shown = !korvan.waitForScreen([](const QImage &shot) {
        return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{3, 17, 40};
    }).isNull();
    QVERIFY2(shown, qPrintable(redCellsText(korvan)));

    // A typed byte goes into the new file; the old one keeps its bytes.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = replacement;
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(contentsOf(old), numberedPage());
    QVERIFY2(korvan.isRunning(), qPrintable(korvan.diagnostics()));
}

// Renamed away, the held file is shown under its new name and typed into;
// back under the name it was opened by, it is shown so again; deleted, the
// caption says so.
void tst_e2e_heldfile::renamedFileIsNamedWhereItIs()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shown.bin"));
    const QString moved = session.filePath(QStringLiteral("moved.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.title().endsWith(QStringLiteral("/shown.bin")), qPrintable(korvan.title()));

    QVERIFY(QFile::rename(path, moved));
    QTRY_VERIFY2_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/moved.bin")), qPrintable(korvan.title()),
                              e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(moved), expected, e2e::kWaitDeadlineMs);
    QVERIFY(!QFile::exists(path));

    QVERIFY(QFile::rename(moved, path));
    QTRY_VERIFY2_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/shown.bin")), qPrintable(korvan.title()),
                              e2e::kWaitDeadlineMs);
    QVERIFY(QFile::remove(path));
    QTRY_VERIFY2_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/shown.bin [deleted]")),
                              qPrintable(korvan.title()), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_heldfile::fifoAndFileSwappedUnderTheNameNeverBlock()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shown.bin"));
    QVERIFY(writeFile(path, numberedPage()));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({QStringLiteral("--read-only"), QStringLiteral("--interval"), QStringLiteral("20"), path}),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    // About 250 re-reads meet the name while it changes under them; on a
    // program that looked at the name before opening it, one of the first
    // ones was enough to leave it waiting for a FIFO's writer.
    QProcess swapper;
    swapper.start(QStringLiteral(KORVAN_NAME_SWAPPER), {path, QStringLiteral("50000000"), QStringLiteral("5")});
    QVERIFY2(swapper.waitForFinished(e2e::kStartDeadlineMs), "the swapper did not end");
    QVERIFY2(swapper.exitStatus() == QProcess::NormalExit && swapper.exitCode() == 0,
             swapper.readAllStandardError().constData());
    qInfo("%s exchanges", swapper.readAllStandardOutput().trimmed().constData());

    // A program waiting in an open would never close.
    QVERIFY2(korvan.closeWithWindowManager(), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.exitedNormally() && korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
}

void tst_e2e_heldfile::nameThatIsNotUtf8OpensItsFile_data()
{
    QTest::addColumn<QByteArray>("name"); // as the shell passes it
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown"); // at the caption's end
    QTest::addColumn<bool>("lookalike"); // a file named as shown is there already
    QTest::addColumn<bool>("missing"); // the named file is not there yet

    const QString replaced = QStringLiteral("caf\uFFFD.bin");
    QTest::newRow("Latin-1 name, C.UTF-8") << QByteArray("caf\xe9.bin") << "C.UTF-8" << replaced << false << false;
    QTest::newRow("Latin-1 name, POSIX") << QByteArray("caf\xe9.bin") << "POSIX" << replaced << false << false;
    QTest::newRow("a lone FF byte, C.UTF-8") << QByteArray("\xff.bin") << "C.UTF-8" << QStringLiteral("\uFFFD.bin")
                                             << false << false;
    QTest::newRow("Latin-1 name beside its look-alike") << QByteArray("caf\xe9.bin") << "C.UTF-8" << replaced << true
                                                        << false;
    QTest::newRow("missing Latin-1 name, created") << QByteArray("caf\xe9.bin") << "C.UTF-8" << replaced << false
                                                   << true;
}

// The caption shows what cannot be read as UTF-8 as replacement characters;
// typing goes into the very file named, never one named as the caption reads.
void tst_e2e_heldfile::nameThatIsNotUtf8OpensItsFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(bool, lookalike);
    QFETCH(bool, missing);
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QByteArray folder = QFile::encodeName(QFileInfo(session.filePath(QStringLiteral("x"))).path()) + '/';
    const QByteArray path = folder + name;
    const QByteArray lookalikePath = folder + shown.toUtf8();
    QVERIFY(missing || e2e::writeFileAtName(path, numberedPage()));
    const QByteArray lookalikeBytes("NOT THE FILE NAMED");
    if (lookalike)
        QVERIFY(e2e::writeFileAtName(lookalikePath, lookalikeBytes));

    KorvanWindow korvan(session);
    QVERIFY2(korvan.startNamingBytes({}, path, locale) && korvan.waitForWindow() && korvan.waitForFocusedCell(0),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.title().endsWith(QLatin1Char('/') + shown), qPrintable(korvan.title()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = missing ? QByteArray(1, '\0') : numberedPage();
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(e2e::bytesAtName(path), expected, e2e::kWaitDeadlineMs);
    if (lookalike)
        QCOMPARE(e2e::bytesAtName(lookalikePath), lookalikeBytes);
    else
        QVERIFY(!e2e::existsAtName(lookalikePath));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_heldfile)
#include "tst_e2e_heldfile.moc"
