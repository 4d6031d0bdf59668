// Keys posted to a window while a pump runs, as a screen reader's bridge posts
// its copies of the window system's keys, wait for the pump's end and then
// come in the order they were posted.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "support/keycopieshold.h"
#include "support/testkit.h"

using korvan::KeyCopiesHold;

namespace {

// Posts key events while a KeyCopiesHold believes a pump is running, and reads a line edit to see
// which of them got through. Each test makes its own hold, brackets the pump with pumpStarted()
// and pumpEnded(), and turns the event loop by hand in between. Copies are posted to the QWindow,
// not to the edit, because that is the path the hold is expected to stop. The edit must have the
// focus, since a key sent to the window ends up in its focused control. Events are allocated with
// new, as postEvent takes ownership of them.
void postKeyCopy(QWindow *window, Qt::Key key, const QString &text)
{
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

}

class tst_KeyCopiesHold : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh window for every test, so text typed in one cannot reach the next. Without an
    // active window and a focused edit, an empty text would prove nothing about the hold.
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

    // The window owns the edit and its layout, so the edit pointer is stale from here until init()
    // sets it again.
    void cleanup() { window.reset(); }

    void copiesWaitForThePumpsEndInOrder()
    {
        KeyCopiesHold hold;
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        postKeyCopy(window->windowHandle(), Qt::Key_B, QStringLiteral("b"));
        // Posted events are still delivered under this flag, which leaves out the user input of
        // the window system; the empty text below is thus the hold's doing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QString());
        hold.pumpEnded();
        // Posted after the pump's end but before the loop turns again: a and b must still come
        // ahead of it.
        postKeyCopy(window->windowHandle(), Qt::Key_C, QStringLiteral("c"));
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QStringLiteral("abc"));
    }

    void nestedPumpsHoldUntilTheOutermostEnds()
    {
        KeyCopiesHold hold;
        hold.pumpStarted();
        hold.pumpStarted();
        postKeyCopy(window->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Two starts and one end leave one pump running, so the key must stay held through the
        // next turn of the loop.
        hold.pumpEnded();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(edit->text(), QString());
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QStringLiteral("a"));
    }

    // Keys a control hands on to another are sent to that control, and the
    // window system's own keys are Qt's to hold: neither waits here.
    void keysToAControlAndFromTheWindowSystemPass()
    {
        KeyCopiesHold hold;
        hold.pumpStarted();
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // keyClick on a QWindow enters as the window system's input would. The pump is still
        // running when the text is compared, so both keys came through without waiting.
        QTest::keyClick(window->windowHandle(), Qt::Key_Y, Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("xy"));
        hold.pumpEnded();
    }

    void aCopyForAWindowGoneMeanwhileIsDropped()
    {
        KeyCopiesHold hold;
        auto other = std::make_unique<QWidget>();
        // Showing the widget creates its window handle, which the posting below needs.
        other->show();
        hold.pumpStarted();
        postKeyCopy(other->windowHandle(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The window goes after its key was held and before the pump ends. The hold must then
        // neither reach for the dead window nor give the key to the edit.
        other.reset();
        hold.pumpEnded();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QString());
    }

private:
    std::unique_ptr<QWidget> window;
    QLineEdit *edit = nullptr;
};

QTEST_MAIN(tst_KeyCopiesHold)
#include "tst_keycopieshold.moc"
