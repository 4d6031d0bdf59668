// The real program under Xvfb: bytes that another program writes show up red.
#include <QElapsedTimer>
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeBytesFromOutside;
using e2e::XSession;

namespace {

// The window's wait for a screenshot that passes, timed for the log only.
bool waitForScreen(KorvanWindow &korvan, const std::function<bool(const QImage &)> &passes, qint64 *elapsedMs)
{
    QElapsedTimer clock;
    // A wait that gives up returns a null image, which becomes false here. The elapsed time is
    // stored either way, and the calling slot does the QVERIFY2, because that macro only returns
    // from the function it stands in.
    clock.start();
    const bool passed = !korvan.waitForScreen(passes).isNull();
    *elapsedMs = clock.elapsed();
    return passed;
}

}

class tst_e2e_reread : public QObject
{
    Q_OBJECT

private slots:
    void outsideChangesTurnCellsRed_data();
    void outsideChangesTurnCellsRed();
    void byteChangedBackStaysRed();
};

void tst_e2e_reread::outsideChangesTurnCellsRed_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("offsets");
    // One byte for each entry of offsets, in the same order. The rows pass an explicit length
    // because a plain C string would end at the 00 of the last row, leaving two bytes for three
    // offsets.
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QList<int>>("redCells");

    QTest::newRow("byte 3") << 64 << QList<int>{3} << QByteArray("\x5a", 1) << QList<int>{3};
    QTest::newRow("bytes 20 and 47") << 64 << QList<int>{20, 47} << QByteArray("\x01\xfe", 2) << QList<int>{20, 47};
    // Cell 42 keeps its text 00, so it keeps its grey.
    QTest::newRow("file grows into grey cells")
        << 40 << QList<int>{40, 41, 42} << QByteArray("\x11\x22\x00", 3) << QList<int>{40, 41};
}

void tst_e2e_reread::outsideChangesTurnCellsRed()
{
    QFETCH(int, size);
    QFETCH(QList<int>, offsets);
    QFETCH(QByteArray, values);
    QFETCH(QList<int>, redCells);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shared.bin"));
    // Declared after the session it uses, so it is destroyed first, while the session still
    // exists.
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage().left(size)), qPrintable(korvan.diagnostics()));
    // No cell may be red before the write, or the wait below could pass on an old mark.
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{});

    QVERIFY(writeBytesFromOutside(path, offsets, values));
    qint64 elapsedMs = 0;
    // The whole list must match, so one red cell too many keeps the wait going just as a missing
    // one does.
    const bool marked = waitForScreen(
        korvan, [&](const QImage &shot) { return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == redCells; },
        &elapsedMs);
    QVERIFY2(marked, qPrintable(korvan.diagnostics()));
    qInfo("red marks seen %lld ms after the write", static_cast<long long>(elapsedMs));
}

void tst_e2e_reread::byteChangedBackStaysRed()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shared.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QRect cell3 = KorvanWindow::cellRect(3);
    const QByteArray firstText = KorvanWindow::glyphShape(korvan.grab(), cell3);
    // Without a drawn pixel in the cell, the shape comparisons below would prove nothing about its
    // text.
    QVERIFY(firstText.contains('#'));

    qint64 elapsedMs = 0;
    QVERIFY(writeBytesFromOutside(path, {3}, QByteArray("\x5a", 1)));
    const bool changed = waitForScreen(
        korvan,
        [&](const QImage &shot) {
            return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{3}
                   && KorvanWindow::glyphShape(shot, cell3) != firstText;
        },
        &elapsedMs);
    // The 5a must be on screen before the next write; otherwise both writes could fall between two
    // re-reads, and the program would see no change at all.
    QVERIFY2(changed, qPrintable(korvan.diagnostics()));
    qInfo("changed byte seen in red %lld ms after the write", static_cast<long long>(elapsedMs));

    // 83 is the byte that numberedPage() has at offset 3.
    QVERIFY(writeBytesFromOutside(path, {3}, QByteArray("\x83", 1)));
    const bool changedBack = waitForScreen(
        korvan,
        [&](const QImage &shot) {
            // Cell 3 is already red from the first write, so only the return of the first text
            // shows that the second one was read.
            return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{3}
                   && KorvanWindow::glyphShape(shot, cell3) == firstText;
        },
        &elapsedMs);
    QVERIFY2(changedBack, qPrintable(korvan.diagnostics()));
    qInfo("byte changed back seen, still red, %lld ms after the write", static_cast<long long>(elapsedMs));
}

// The test process needs no display of its own: it handles screenshots as QImage, which works
// without a GUI application.
QTEST_GUILESS_MAIN(tst_e2e_reread)
#include "tst_e2e_reread.moc"
