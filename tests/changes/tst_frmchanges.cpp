// The changes window without a desktop: past its bound the list keeps the
// rows changed last, and the window says that older ones were dropped, in
// full, beside what of the file it compares.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "changes/changelist.h"
#include "changes/changewatch.h"
#include "changes/frmChanges.h"

using namespace korvan::changes;

class tst_frmchanges : public QObject {
    Q_OBJECT
private slots:
    void saysOlderChangesWereDropped_data();
    void saysOlderChangesWereDropped();
};

void tst_frmchanges::saysOlderChangesWereDropped_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("covered");
    QTest::newRow("whole file") << qint64{1 << 16} << QStringLiteral("Every offset of the file is compared.");
    QTest::newRow("past the limit, near the page")
        << qint64{kWholeFileLimit + (1 << 20)} << QStringLiteral("Larger than 128 MiB: only 0000 to FFFFFF, near the page, is compared.");
}

void tst_frmchanges::saysOlderChangesWereDropped()
{
    QFETCH(qint64, fileSize);
    QFETCH(QString, covered);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("memory.bin")));
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0);
    QCOMPARE(::ftruncate(held, fileSize), 0);
    QWidget owner;
    owner.resize(400, 200);
    owner.show();
    frmChanges changes(&owner, 20);
    changes.fileHeld(held, 0);
    changes.toggle([] {});
    const auto *label = changes.findChild<QLabel *>(QStringLiteral("lblCovers"));
    QVERIFY(label != nullptr);
    QTRY_COMPARE(label->text(), covered);

    // Every other byte of the first 64 KiB: 32768 rows of one byte each.
    constexpr int kChanged = 1 << 15;
    QByteArray everyOther(2 * kChanged, '\0');
    for (int n = 0; n < kChanged; ++n)
        everyOther[2 * n] = '\x01';
    const int writer = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    QCOMPARE(::pwrite(writer, everyOther.constData(), static_cast<size_t>(everyOther.size()), 0), everyOther.size());
    ::close(writer);
    const QString dropped = QStringLiteral(" Older changes dropped: %1.").arg(kChanged - static_cast<int>(kMostRows));
    QTRY_COMPARE(label->text(), covered + dropped);
    // The rows kept are counted in the title.
    QCOMPARE(changes.windowTitle(), QStringLiteral("Changes: %1").arg(kMostRows));
    // Read in full, not cut off at the window's edge.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
             qPrintable(QStringLiteral("%1 pixels of text in %2").arg(label->fontMetrics().horizontalAdvance(label->text())).arg(label->width())));
    ::close(held);
}

QTEST_MAIN(tst_frmchanges)
#include "tst_frmchanges.moc"
