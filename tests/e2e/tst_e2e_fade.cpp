// The real program under Xvfb with --fade: a byte another program changed
// goes back from red to black some seconds after its last change, while a
// byte that keeps changing stays red and the user's own byte stays blue;
// without the option red stays.
#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeBytesFromOutside;
using e2e::XSession;

namespace {

const QString kFadeSeconds = QStringLiteral("3");
constexpr int kOftenChanged = 20;
constexpr int kChangedOnce = 40;
// Well past the fade time: only the end of a wait that must see nothing happen.
constexpr int kLongPastTheFadeMs = 9000;

// Another program that changes one byte every 200 ms, from a thread of its
// own, so that the test's screenshots never hold it back.
class OftenWriter
{
public:
    OftenWriter(const QString &path, int offset) : offset(offset)
    {
        descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (descriptor >= 0)
            writer = std::thread([this] { writeUntilStopped(); });
    }
    ~OftenWriter() { stop(); }

    bool isWriting() const { return descriptor >= 0 && failures == 0; }

    void stop()
    {
        stopping = true;
        if (writer.joinable())
            writer.join();
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

private:
    void writeUntilStopped()
    {
        for (unsigned char value = 1; !stopping; value = static_cast<unsigned char>(value % 15 + 1)) {
            if (::pwrite(descriptor, &value, 1, offset) != 1)
                ++failures;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    int offset;
    int descriptor = -1;
    std::thread writer;
    std::atomic<bool> stopping{false};
    std::atomic<int> failures{0};
};

bool isRedCell(const QImage &shot, int cell)
{
    return KorvanWindow::cellsWith(shot, KorvanWindow::isRed).contains(cell);
}

bool isBlackCell(const QImage &shot, int cell)
{
    return !isRedCell(shot, cell) && KorvanWindow::cellsWith(shot, KorvanWindow::isBlack).contains(cell);
}

}

class tst_e2e_fade : public QObject
{
    Q_OBJECT

private slots:
    void redFadesAfterTheLastChange();
    void withoutFadeRedStays();
};

void tst_e2e_fade::redFadesAfterTheLastChange()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shared.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage(),
                                {QStringLiteral("--fade"), kFadeSeconds, QStringLiteral("--interval"), QStringLiteral("50")}),
             qPrintable(korvan.diagnostics()));

    // The user's own byte: blue before any other program writes.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path).left(1), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);

    OftenWriter often(path, kOftenChanged);
    QVERIFY(often.isWriting());
    QVERIFY(writeBytesFromOutside(path, {kChangedOnce}, QByteArray("\x11", 1)));
    const QImage marked = korvan.waitForScreen([](const QImage &shot) {
        return isRedCell(shot, kChangedOnce) && isRedCell(shot, kOftenChanged);
    });
    QVERIFY2(!marked.isNull(), qPrintable(korvan.diagnostics()));
    const QByteArray changedText = KorvanWindow::glyphShape(marked, KorvanWindow::cellRect(kChangedOnce));

    // The byte that keeps changing is red in every screenshot until then.
    int oftenSeenNotRed = 0;
    const QImage faded = korvan.waitForScreen([&](const QImage &shot) {
        oftenSeenNotRed += isRedCell(shot, kOftenChanged) ? 0 : 1;
        return isBlackCell(shot, kChangedOnce);
    });
    QVERIFY2(!faded.isNull(), qPrintable(korvan.diagnostics()));
    QVERIFY(often.isWriting());
    QCOMPARE(oftenSeenNotRed, 0);
    // Seen in the same screenshot: the user's byte is blue, and the faded
    // byte shows the text it had in red.
    QCOMPARE(KorvanWindow::cellsWith(faded, KorvanWindow::isBlue), QList<int>{0});
    QCOMPARE(KorvanWindow::glyphShape(faded, KorvanWindow::cellRect(kChangedOnce)), changedText);
    QCOMPARE(KorvanWindow::cellsWith(faded, KorvanWindow::isRed), QList<int>{kOftenChanged});

    // Once it is left alone, the often changed byte fades too; the blue stays.
    often.stop();
    const QImage allFaded = korvan.waitForScreen([](const QImage &shot) { return isBlackCell(shot, kOftenChanged); });
    QVERIFY2(!allFaded.isNull(), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::cellsWith(allFaded, KorvanWindow::isRed), QList<int>{});
    QCOMPARE(KorvanWindow::cellsWith(allFaded, KorvanWindow::isBlue), QList<int>{0});
    QCOMPARE(KorvanWindow::fileBytes(path).left(1), QByteArray("\x12", 1));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_fade::withoutFadeRedStays()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("shared.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage(), {QStringLiteral("--interval"), QStringLiteral("50")}),
             qPrintable(korvan.diagnostics()));
    QVERIFY(writeBytesFromOutside(path, {kChangedOnce}, QByteArray("\x11", 1)));
    QVERIFY2(!korvan.waitForScreen([](const QImage &shot) { return isRedCell(shot, kChangedOnce); }).isNull(),
             qPrintable(korvan.diagnostics()));

    // Every screenshot until well past the fade time still shows it red.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kLongPastTheFadeMs) {
        const QImage shot = korvan.grab();
        QVERIFY2(!shot.isNull() && isRedCell(shot, kChangedOnce), qPrintable(korvan.diagnostics()));
        QTest::qWait(e2e::kPollMs * 4);
    }
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_fade)
#include "tst_e2e_fade.moc"
