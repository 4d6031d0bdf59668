// Go tos asked from elsewhere, taken from the event loop when the window may;
// and what the steering is told of the window on its Qt side.
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>

#include "bytefile/io2.h"
#include "mainwindow/gotobox.h"
#include "mainwindow/steeredgotos.h"
#include "mainwindow/steering.h"

using korvan::SteeredGoTos;
using korvan::Steering;

namespace {

// A window's go tos with the starts it was told to show.
struct Fixture {
    // Members are built in this order and destroyed in reverse. The window, box, steering and list
    // must stay above goTos, which is built from box and steering and whose callback writes to
    // shown.
    QWidget window;
    GoToBox box{window};
    Steering steering{0};
    QList<std::int32_t> shown;
    // The callback captures this, so a Fixture must stay where it was built; a copy or move would
    // leave it writing to the old object's list.
    SteeredGoTos goTos{steering, box, [this](std::int32_t pageStart) { shown << pageStart; }};
};

}

class TestSteeredGoTos : public QObject
{
    Q_OBJECT

private slots:
    void fastCallsGoToTheLatestStartOnce();
    void goToWaitsForThePumpToEnd();
    void eachLoopRoundTakesItsOwn();
    void fileHeldIsTheOneIo2Holds_data();
    void fileHeldIsTheOneIo2Holds();
    void activationIsDatedOnTheSteadyClock();
};

void TestSteeredGoTos::fastCallsGoToTheLatestStartOnce()
{
    Fixture fixture;
    fixture.goTos.asked(0x40);
    fixture.goTos.asked(0x80);
    QVERIFY(fixture.shown.isEmpty()); // not inside the caller's handler
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x80});
    // A second round of the loop would append another 0x80 if each of the two calls had queued a
    // go to of its own.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x80});
}

void TestSteeredGoTos::goToWaitsForThePumpToEnd()
{
    Fixture fixture;
    fixture.goTos.pumpStarted();
    fixture.goTos.asked(0x40);
    QCoreApplication::processEvents(); // the handler's own pump
    QVERIFY(fixture.shown.isEmpty());
    // Ending the pump shows nothing by itself. The start kept since asked() appears on the next
    // round of the loop, even though a round has already passed during the pump.
    fixture.goTos.pumpEnded();
    QVERIFY(fixture.shown.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x40});
}

void TestSteeredGoTos::eachLoopRoundTakesItsOwn()
{
    Fixture fixture;
    fixture.goTos.asked(0x40);
    QCoreApplication::processEvents();
    fixture.goTos.asked(0xC0);
    QCoreApplication::processEvents();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(fixture.shown, (QList<std::int32_t>{0x40, 0xC0}));
}

void TestSteeredGoTos::fileHeldIsTheOneIo2Holds_data()
{
    QTest::addColumn<bool>("bReadOnly");
    QTest::addColumn<bool>("bClosed");

    QTest::newRow("held to write") << false << false;
    QTest::newRow("held read-only") << true << false;
    // The name it was opened by stays; no file is held under it.
    QTest::newRow("closed: no file held") << false << true;
}

void TestSteeredGoTos::fileHeldIsTheOneIo2Holds()
{
    QFETCH(bool, bReadOnly);
    QFETCH(bool, bClosed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("held.bin"));
    QFile made(path);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    struct stat status {};
    // The file has to exist by now, as the expected device and inode come from this separate stat
    // of the same path.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);

    Fixture fixture;
    io2 file(bReadOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite);
    file.open_IO_FILE(path);
    if (bClosed)
        file.close_IO_FILE();
    // Called after the optional close, so the "closed" row hands over an io2 that has been opened
    // and closed again: the path is still expected, but device and inode 0.
    fixture.goTos.fileHeld(file);
    const korvan::SteeredState &state = fixture.steering.state();
    QCOMPARE(QString::fromStdString(state.heldPath), path);
    QCOMPARE(state.heldFile.device, bClosed ? 0 : static_cast<std::uint64_t>(status.st_dev));
    QCOMPARE(state.heldFile.inode, bClosed ? 0 : static_cast<std::uint64_t>(status.st_ino));
    QCOMPARE(state.bHeldReadOnly, bReadOnly && !bClosed);
}

void TestSteeredGoTos::activationIsDatedOnTheSteadyClock()
{
    Fixture fixture;
    // The steering starts at 0, so reading the same clock before and after brackets the date: a
    // time left unset or taken from another clock would most likely fall outside.
    const std::uint64_t before = SteeredGoTos::nowMs();
    fixture.goTos.activated();
    QVERIFY(fixture.steering.state().lastUsedMs >= before);
    QVERIFY(fixture.steering.state().lastUsedMs <= SteeredGoTos::nowMs());
}

// Widgets and processEvents() need an application object, which this main creates.
QTEST_MAIN(TestSteeredGoTos)
#include "tst_steeredgotos.moc"
