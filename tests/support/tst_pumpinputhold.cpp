// Input that reaches a window while a pump runs (a screen reader's bridge
// posts its copies of keys; the application object delivers the clicks and
// wheel steps that waited for them) waits for the pump's end and then comes
// in its order, as it came.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "support/pumpinputhold.h"
#include "support/testkit.h"

using korvan::PumpInputHold;

namespace {

void postKeyCopy(QWindow *window, Qt::Key key, const QString &text)
{
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

}

class tst_PumpInputHold : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new QLineEdit(window.get());
        layout->addWidget(edit);
        QVERIFY(testkit::showActive(*window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
    }

    void cleanup() { window.reset(); }

    void copiesWaitForThePumpsEndInOrder()
    {
        PumpInputHold hold;
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        postKeyCopy(window->windowHandle(), Qt::Key_B, QStringLiteral("b"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QString());
        hold.pumpEnded();
        postKeyCopy(window->windowHandle(), Qt::Key_C, QStringLiteral("c"));
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QStringLiteral("abc"));
    }

    void nestedPumpsHoldUntilTheOutermostEnds()
    {
        PumpInputHold hold;
        hold.pumpStarted();
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        hold.pumpEnded();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QString());
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QStringLiteral("a"));
    }

    // Keys a control hands on to another are sent to that control: they go on.
    void keysToAControlPass()
    {
        PumpInputHold hold;
        hold.pumpStarted();
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QStringLiteral("x"));
        hold.pumpEnded();
    }

    // A click delivered during the pump is not lost: it gives the focus once
    // the pump is over.
    void aClickDeliveredDuringThePumpWaitsThenGivesTheFocus()
    {
        auto *other = new QLineEdit(window.get());
        window->layout()->addWidget(other);
        QCoreApplication::processEvents();
        PumpInputHold hold;
        hold.pumpStarted();
        const QPoint inOther = other->mapTo(window.get(), other->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inOther);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QVERIFY(edit->hasFocus());
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QVERIFY(other->hasFocus());
    }

    // Held again by a pump that runs it, in its place before what came later.
    void inputDeliveredInALaterPumpWaitsForThatPumpsEnd()
    {
        PumpInputHold hold;
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        hold.pumpEnded();
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_B, QStringLiteral("b"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QString());
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QStringLiteral("ab"));
    }

    void aCopyForAWindowGoneMeanwhileIsDropped()
    {
        PumpInputHold hold;
        auto other = std::make_unique<QWidget>();
        other->show();
        hold.pumpStarted();
        postKeyCopy(other->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        other.reset();
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QString());
    }

private:
    std::unique_ptr<QWidget> window;
    QLineEdit *edit = nullptr;
};

QTEST_MAIN(tst_PumpInputHold)
#include "tst_pumpinputhold.moc"
