// The go-to box by itself, on a window of two text fields: the answer it
// hands over, and the keys typed after its Enter, which reach the field that
// has the focus once the answer is shown, in order, whether they were
// addressed to the closed box's window or to the window meanwhile.
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <optional>

#include "mainwindow/gotobox.h"
#include "support/testkit.h"

namespace {

// A window whose event filter asks the box first, as the main window's does.
class BoxWindow : public QWidget
{
public:
    BoxWindow() : box(*this)
    {
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit *field : {first, second}) {
            layout->addWidget(field);
            field->installEventFilter(this);
        }
    }

    QLineEdit *const first = new QLineEdit(this);
    QLineEdit *const second = new QLineEdit(this);
    GoToBox box;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return box.takesEvent(watched, event) || QWidget::eventFilter(watched, event);
    }
};

void sendKey(QObject *target, Qt::Key key, const QString &text)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::sendEvent(target, &event);
    }
}

// Once the box is up: types the answer and presses Enter, or Escape when the
// answer is empty; then `afterClose` runs with the closed box.
void answerWhenUp(QTimer &poll, const QString &answer, const std::function<void(QInputDialog *)> &afterClose)
{
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, answer, afterClose] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll.stop();
        box->setTextValue(answer);
        QTest::keyClick(box, answer.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        afterClose(box);
    });
    poll.start(10);
}

}

class TestGoToBox : public QObject
{
    Q_OBJECT

private slots:
    void answerIsHandedOver_data();
    void answerIsHandedOver();
    void keysForTheClosedBoxReachTheFocusedField();
    void keysToTheWindowBeforeTheAnswerIsShownWaitForIt();
};

void TestGoToBox::answerIsHandedOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("handedOver");

    QTest::newRow("Enter") << QStringLiteral("1F0") << std::optional<QString>(QStringLiteral("1F0"));
    QTest::newRow("Escape") << QString() << std::optional<QString>();
}

void TestGoToBox::answerIsHandedOver()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, handedOver);
    BoxWindow window;
    QVERIFY(testkit::showActive(window));
    QTimer poll;
    answerWhenUp(poll, typed, [](QInputDialog *) {});
    std::optional<std::optional<QString>> shown;
    window.box.goTo([&](const std::optional<QString> &answer) {
        QVERIFY(window.box.isGoingTo());
        shown = answer;
    });
    QVERIFY(!window.box.isGoingTo());
    QCOMPARE(shown, std::optional<std::optional<QString>>(handedOver));
}

void TestGoToBox::keysForTheClosedBoxReachTheFocusedField()
{
    BoxWindow window;
    QVERIFY(testkit::showActive(window));
    window.first->setFocus();
    QTimer poll;
    QWindow *closedBox = nullptr;
    answerWhenUp(poll, QStringLiteral("10"), [&](QInputDialog *box) { closedBox = box->windowHandle(); });
    window.box.goTo([&](const std::optional<QString> &) { window.second->setFocus(); });
    QVERIFY(closedBox != nullptr);

    // The X server still gives the keys to the box's window.
    sendKey(closedBox, Qt::Key_1, QStringLiteral("1"));
    sendKey(closedBox, Qt::Key_2, QStringLiteral("2"));
    QCOMPARE(window.second->text(), QStringLiteral("12"));
    QCOMPARE(window.first->text(), QString());
}

void TestGoToBox::keysToTheWindowBeforeTheAnswerIsShownWaitForIt()
{
    BoxWindow window;
    QVERIFY(testkit::showActive(window));
    window.first->setFocus();
    QTimer poll;
    answerWhenUp(poll, QStringLiteral("10"), [&](QInputDialog *) {
        // The window has the keyboard again while the old page shows.
        sendKey(window.first, Qt::Key_7, QStringLiteral("7"));
    });
    window.box.goTo([&](const std::optional<QString> &) {
        QCOMPARE(window.first->text(), QString());
        sendKey(window.first, Qt::Key_8, QStringLiteral("8"));
        window.second->setFocus();
    });
    QCOMPARE(window.first->text(), QString());
    QCOMPARE(window.second->text(), QStringLiteral("78"));
}

QTEST_MAIN(TestGoToBox)
#include "tst_gotobox.moc"
