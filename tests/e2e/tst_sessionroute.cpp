// Which way a session's keys go: the seed's route, the replay line naming it,
// and the actions each route leaves out of its sessions.
#include <QTest>

#include <set>

#include "sessiongenerator.h"
#include "sessionroute.h"

using sessions::Action;
using sessions::Kind;
using sessions::Route;
using sessions::SessionModel;

// Checks how a route is chosen from a seed, read from a replay line and applied to generated
// sessions. The first two tests call the seed and line functions directly on rows of expected
// values. The third plays a generated session against a model, collects the kinds that came up,
// and holds them and carries() to the same list of left-out names. Route travels through the test
// tables as a column, so it has to be declared as a metatype before the first addColumn<Route>.
Q_DECLARE_METATYPE(sessions::Route)

namespace {

// Fills 512 bytes that count from 0x80 to 0xff and start over every 128: offset 127 holds 0xff,
// offset 128 holds 0x80 again. No byte is zero.
std::vector<std::uint8_t> numbered()
{
    std::vector<std::uint8_t> bytes;
    for (int offset = 0; offset < 0x200; ++offset)
        bytes.push_back(static_cast<std::uint8_t>(0x80 + offset % 0x80));
    return bytes;
}

// The kinds a generated session of the route draws in so many actions.
std::set<Kind> kindsDrawn(std::uint64_t seed, Route route, int count)
{
    sessions::SessionGenerator generator(seed, {}, route);
    SessionModel model(numbered());
    std::set<Kind> kinds;
    for (int n = 0; n < count; ++n) {
        // next() is given the model as the earlier actions left it, so each action must be applied
        // before the next is drawn.
        const Action action = generator.next(model);
        kinds.insert(action.kind);
        model.apply(action);
    }
    return kinds;
}

}

// QtTest runs each slot once per row of the slot with the same name plus _data, so a pair must be
// renamed together.
class tst_sessionroute : public QObject
{
    Q_OBJECT

private slots:
    void seedPicksTheRoute_data();
    void seedPicksTheRoute();
    void replayLineNamesTheRoute_data();
    void replayLineNamesTheRoute();
    void routeLeavesOutWhatItCannotDrive_data();
    void routeLeavesOutWhatItCannotDrive();
};

void tst_sessionroute::seedPicksTheRoute_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<Route>("route");
    QTest::addColumn<quint64>("firstOnWayland");
    // The quint64 casts matter: a row value must have exactly its column's type, and a plain 0 is
    // an int.
    QTest::newRow("0") << quint64(0) << Route::X11 << quint64(1);
    QTest::newRow("1") << quint64(1) << Route::Wayland << quint64(1);
    // Seed 3 is on X11 again, so the search from 2 passes it and stops at 4.
    QTest::newRow("2") << quint64(2) << Route::Reader << quint64(4);
    QTest::newRow("ctest's x11 seed") << quint64(20270103) << Route::X11 << quint64(20270104);
    QTest::newRow("ctest's wayland seed") << quint64(20270104) << Route::Wayland << quint64(20270104);
    QTest::newRow("ctest's reader seed") << quint64(20270105) << Route::Reader << quint64(20270107);
    // UINT64_MAX is divisible by 3, as 0 is, so both are on X11; the search wraps to 0 and ends at
    // 1.
    QTest::newRow("largest, on past it to 0") << quint64(UINT64_MAX) << Route::X11 << quint64(1);
}

void tst_sessionroute::seedPicksTheRoute()
{
    QFETCH(quint64, seed);
    QFETCH(Route, route);
    QFETCH(quint64, firstOnWayland);
    QCOMPARE(sessions::routeOfSeed(seed), route);
    QCOMPARE(sessions::routeOfSeed(seed), sessions::routeOfSeed(seed));
    QCOMPARE(sessions::seedOnRoute(seed, Route::Wayland), firstOnWayland);
    // A seed already on the wanted route comes back unchanged.
    QCOMPARE(sessions::seedOnRoute(seed, route), seed);
}

void tst_sessionroute::replayLineNamesTheRoute_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("named");
    QTest::addColumn<Route>("route");
    QTest::newRow("x11") << "route x11" << true << Route::X11;
    QTest::newRow("wayland") << "route wayland" << true << Route::Wayland;
    QTest::newRow("reader") << "route reader" << true << Route::Reader;
    QTest::newRow("spaces around") << "  route   wayland \r" << true << Route::Wayland;
    // In the rows that name no route, X11 only fills the column; the test returns before comparing
    // it.
    QTest::newRow("unknown route") << "route mixed" << false << Route::X11;
    QTest::newRow("no route") << "route" << false << Route::X11;
    QTest::newRow("an action") << "digit 4" << false << Route::X11;
    QTest::newRow("a comment") << "# route wayland" << false << Route::X11;
    QTest::newRow("capital") << "Route wayland" << false << Route::X11;
}

void tst_sessionroute::replayLineNamesTheRoute()
{
    QFETCH(QString, line);
    QFETCH(bool, named);
    QFETCH(Route, route);
    const auto found = sessions::routeOfLine(line.toStdString());
    QCOMPARE(found.has_value(), named);
    if (!named)
        return;
    QCOMPARE(*found, route);
    // Written out and parsed again, the route must survive.
    QCOMPARE(sessions::routeOfLine(sessions::routeLine(route)), found);
    // A route line is no action: a replay's actions stay as they were.
    QVERIFY(!sessions::fromLine(line.toStdString()));
}

void tst_sessionroute::routeLeavesOutWhatItCannotDrive_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QStringList>("leftOut");
    QTest::newRow("x11") << Route::X11 << QStringList{};
    // These are the first words of toLine(), not the enum's spellings; a name that matches no kind
    // leaves that kind expected as carried.
    QTest::newRow("wayland") << Route::Wayland
                             << QStringList{QStringLiteral("click"), QStringLiteral("wheel"), QStringLiteral("inspector"),
                                            QStringLiteral("row"), QStringLiteral("entry"), QStringLiteral("stop"),
                                            QStringLiteral("cont"), QStringLiteral("capslock"), QStringLiteral("clip"),
                                            QStringLiteral("copy"), QStringLiteral("cut"), QStringLiteral("paste"),
                                            QStringLiteral("label"), QStringLiteral("bar"), QStringLiteral("burst"),
                                            QStringLiteral("start"), QStringLiteral("home"), QStringLiteral("end"),
                                            QStringLiteral("away")};
    QTest::newRow("reader") << Route::Reader << QStringList{};
}

// The route's sessions draw every kind it carries (in a long enough
// session), and none of the others.
void tst_sessionroute::routeLeavesOutWhatItCannotDrive()
{
    QFETCH(Route, route);
    QFETCH(QStringList, leftOut);
    // Every carried kind must turn up at least once in these 10000 actions, so a rarely drawn kind
    // may need a longer session.
    const std::set<Kind> drawn = kindsDrawn(7, route, 10000);
    // The list is kept by hand: a kind missing here goes unchecked.
    for (const Kind kind : {Kind::Digit, Kind::Character, Kind::Key, Kind::Modifier, Kind::Click, Kind::Wheel, Kind::GoTo,
                            Kind::GoToCancel, Kind::GoToBusy, Kind::Inspector, Kind::Row, Kind::Entry, Kind::Write,
                            Kind::MapStore, Kind::Pause, Kind::BusGoTo, Kind::Stop, Kind::Continue, Kind::About,
                            Kind::Activate, Kind::Rename, Kind::Resize, Kind::CapsLock, Kind::Clip, Kind::Copy,
                            Kind::Cut, Kind::Paste, Kind::Label, Kind::Bar, Kind::Burst, Kind::SecondStart, Kind::Home,
                            Kind::End, Kind::Away}) {
        const QString name = QString::fromStdString(sessions::toLine(Action(kind))).section(QLatin1Char(' '), 0, 0);
        const bool carried = !leftOut.contains(name);
        QVERIFY2(sessions::carries(route, kind) == carried, qPrintable(name));
        // carries() is only the claim; this holds the generator to it in both directions.
        QVERIFY2((drawn.count(kind) == 1) == carried, qPrintable(name));
    }
}

QTEST_APPLESS_MAIN(tst_sessionroute)
#include "tst_sessionroute.moc"
