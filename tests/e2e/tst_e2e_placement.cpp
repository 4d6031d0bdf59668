// The real program under Xvfb and openbox: the window's place is kept in the
// settings from one run to the next and pulled back onto the screen.
#include <QDir>
#include <QSettings>
#include <QTest>

#include <cstdlib>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::writeFile;
using e2e::XSession;

namespace {

// Where the session's korvan keeps its settings (XDG_CONFIG_HOME is "config").
QString settingsPath(const XSession &session)
{
    return session.filePath(QStringLiteral("config/Korvan/Korvan.conf"));
}

QString storedEntry(const XSession &session, const QString &key)
{
    QSettings store(settingsPath(session), QSettings::IniFormat);
    return store.value(QStringLiteral("WinStates/") + key).toString();
}

// Openbox may settle a frame a pixel or two off the requested place.
bool isNear(const QPoint &seen, const QPoint &expected)
{
    constexpr int kTolerancePx = 2;
    return std::abs(seen.x() - expected.x()) <= kTolerancePx && std::abs(seen.y() - expected.y()) <= kTolerancePx;
}

QString pointText(const QPoint &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

bool startAndShow(KorvanWindow &korvan)
{
    return korvan.start({}) && korvan.waitForWindow();
}

}

class tst_e2e_placement : public QObject
{
    Q_OBJECT

private slots:
    void placementSurvivesRestart_data();
    void placementSurvivesRestart();
    void storedPlacementIsPulledOntoScreen_data();
    void storedPlacementIsPulledOntoScreen();

private:
    static bool waitForFrameAt(XSession &session, KorvanWindow &korvan, const QPoint &expected);
};

bool tst_e2e_placement::waitForFrameAt(XSession &session, KorvanWindow &korvan, const QPoint &expected)
{
    QPoint seen;
    const bool arrived = QTest::qWaitFor(
        [&] {
            seen = session.frameGeometry(korvan.mainWindow()).topLeft();
            return isNear(seen, expected);
        },
        e2e::kWaitDeadlineMs);
    if (!arrived)
        qWarning("frame at %s, expected at %s; %s", qPrintable(pointText(seen)), qPrintable(pointText(expected)),
                 qPrintable(korvan.diagnostics()));
    return arrived;
}

void tst_e2e_placement::placementSurvivesRestart_data()
{
    // The screen is 1024 x 768 px, so 15360 x 11520 twips; a top beyond
    // 11520 - 1500 = 10020 twips (668 px) comes back at that limit.
    QTest::addColumn<QPoint>("movedTo");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QPoint>("restoredAt");

    QTest::newRow("(200, 150)") << QPoint(200, 150) << "3000" << "2250" << QPoint(200, 150);
    QTest::newRow("(900, 600), partly off the right edge") << QPoint(900, 600) << "13500" << "9000" << QPoint(900, 600);
    QTest::newRow("(900, 700), below the lowest restored top")
        << QPoint(900, 700) << "13500" << "10500" << QPoint(900, 668);
}

void tst_e2e_placement::placementSurvivesRestart()
{
    QFETCH(QPoint, movedTo);
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QPoint, restoredAt);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));

    KorvanWindow first(session);
    QVERIFY2(startAndShow(first), qPrintable(first.diagnostics()));
    QVERIFY2(session.moveWindow(first.mainWindow(), movedTo), qPrintable(session.failure()));
    QVERIFY(waitForFrameAt(session, first, movedTo));
    // Openbox's frame: 1 px at the sides and bottom, a 20 px title bar, around the 427 x 121 client.
    QCOMPARE(session.frameGeometry(first.mainWindow()).size(), QSize(429, 142));

    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));

    // The frame's position and size in twips, 15 to a pixel.
    QCOMPARE(storedEntry(session, QStringLiteral("frmMain_LEFT")), left);
    QCOMPARE(storedEntry(session, QStringLiteral("frmMain_TOP")), top);
    QCOMPARE(storedEntry(session, QStringLiteral("frmMain_WIDTH")), QStringLiteral("6435"));
    QCOMPARE(storedEntry(session, QStringLiteral("frmMain_HEIGHT")), QStringLiteral("2130"));

    KorvanWindow second(session);
    QVERIFY2(startAndShow(second), qPrintable(second.diagnostics()));
    QVERIFY(waitForFrameAt(session, second, restoredAt));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

void tst_e2e_placement::storedPlacementIsPulledOntoScreen_data()
{
    // On the 1024 x 768 px screen at least 1500 twips (100 px) of the frame's
    // top left region stay on it: the frame's left is at most 924 px, its top
    // at most 668 px, and neither is below 0.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("frameAt");

    QTest::newRow("far right, above the top")
        << QByteArray("[WinStates]\nfrmMain_LEFT=99999\nfrmMain_TOP=-45\n") << QPoint(924, 0);
    QTest::newRow("left of the screen, far below")
        << QByteArray("[WinStates]\nfrmMain_LEFT=-45\nfrmMain_TOP=99999\n") << QPoint(0, 668);
    QTest::newRow("at the limits, unchanged")
        << QByteArray("[WinStates]\nfrmMain_LEFT=13860\nfrmMain_TOP=10020\n") << QPoint(924, 668);
    QTest::newRow("stored size is not applied")
        << QByteArray("[WinStates]\nfrmMain_LEFT=1500\nfrmMain_TOP=3000\nfrmMain_WIDTH=1500\nfrmMain_HEIGHT=1500\n")
        << QPoint(100, 200);
    // A window that was never moved asks for no place: openbox centres its frame.
    QTest::newRow("left not a number: neither is applied")
        << QByteArray("[WinStates]\nfrmMain_LEFT=abc\nfrmMain_TOP=3000\n") << QPoint(297, 313);
    QTest::newRow("top not a number: only the left is applied")
        << QByteArray("[WinStates]\nfrmMain_LEFT=1500\nfrmMain_TOP=abc\n") << QPoint(100, 0);
}

void tst_e2e_placement::storedPlacementIsPulledOntoScreen()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, frameAt);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    QVERIFY(QDir().mkpath(session.filePath(QStringLiteral("config/Korvan"))));
    QVERIFY(writeFile(settingsPath(session), settings));

    KorvanWindow korvan(session);
    QVERIFY2(startAndShow(korvan), qPrintable(korvan.diagnostics()));
    QVERIFY(waitForFrameAt(session, korvan, frameAt));
    QCOMPARE(session.frameGeometry(korvan.mainWindow()).size(), QSize(429, 142));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_placement)
#include "tst_e2e_placement.moc"
