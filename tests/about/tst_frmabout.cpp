// The About window: its design, the address selected on every activation,
// "ok" hiding it, and the close box ending it.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "about/frmAbout.h"
#include "support/designfonts.h"
#include "support/testkit.h"

using testkit::showActive;

namespace {

const QString kAddress = QStringLiteral(KORVAN_HOMEPAGE);

// A main window stand-in: 400 x 300 at 100, 100.
void placeOwner(QWidget &owner)
{
    // centredOnceAndPlaceKept computes its expected positions from this size and place, so a
    // change here has to be carried over there.
    owner.setFixedSize(400, 300);
    owner.move(100, 100);
}

// The owner placed and active, with a new About window active over it; null
// when either does not get active.
frmAbout *showAboutOver(QWidget &owner)
{
    placeOwner(owner);
    if (!showActive(owner))
        return nullptr;
    // The owner is the Qt parent and deletes the window with itself, so a test that stops early
    // leaves nothing behind.
    auto *about = new frmAbout(&owner);
    return showActive(*about) ? about : nullptr;
}

// Turns the control names of the data tables into the members. A name outside the list ends the
// run in qFatal, which does not return, so no value is needed after it.
QWidget *controlNamed(const frmAbout &about, const QString &name)
{
    if (name == QLatin1String("Shape1"))
        return about.Shape1;
    if (name == QLatin1String("Label1"))
        return about.Label1;
    if (name == QLatin1String("Label2"))
        return about.Label2;
    if (name == QLatin1String("Label3"))
        return about.Label3;
    if (name == QLatin1String("txtURL"))
        return about.txtURL;
    if (name == QLatin1String("cmdHide"))
        return about.cmdHide;
    qFatal("no control %s", qPrintable(name));
}

// selectionStart() is -1 without a selection, so an empty line edit does not pass even when the
// expected text is empty too.
bool addressSelectedAndFocused(const frmAbout &about, const QString &text)
{
    return about.txtURL->text() == text && about.txtURL->selectionStart() == 0
           && about.txtURL->selectedText() == text && about.txtURL->hasFocus();
}

// "ok", then back in the owner, where the next F1 comes from. A window
// manager hands the activation back to the owner by itself; offscreen keeps
// it on the hidden window, so the test hands it back.
[[nodiscard]] bool clickOkBackToOwner(frmAbout *about, QWidget *owner)
{
    QTest::mouseClick(about->cmdHide, Qt::LeftButton);
    return !about->isVisible() && showActive(*owner);
}

// Objects marked for deletion normally go when control is back in the event loop. Sending those
// events here makes them go now, so that a QPointer can tell a destroyed window from a hidden one.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

class TestFrmAbout : public QObject {
    Q_OBJECT

private slots:
    void designWindow();
    void ownedToolWindow();
    void geometry_data();
    void geometry();
    void captions_data();
    void captions();
    void faces_data();
    void faces();
    void shownWithAddressSelectedAndFocused();
    void enterAndEscapeDoNotPressOk_data();
    void enterAndEscapeDoNotPressOk();
    void tabNeverReachesOk_data();
    void tabNeverReachesOk();
    void clickOnOkHidesWithoutDestroying();
    void typedTextSurvivesHideAndShow();
    void centredOnceAndPlaceKept();
    void closeBoxDestroysAndNextOneIsFresh();
    void shownOverItsOwnerOnceUntilItsClose();
    void comingBackFromOwnerSelectsAgain();
};

void TestFrmAbout::designWindow()
{
    QWidget owner;
    frmAbout about(&owner);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Korvan"));
    QCOMPARE(about.size(), QSize(226, 142));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(about.minimumSize(), QSize(226, 142));
    QCOMPARE(about.maximumSize(), QSize(226, 142));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    QCOMPARE(about.txtURL->text(), kAddress);
    // An empty macro would still compare equal to itself above, so the address is also checked to
    // have some text.
    QVERIFY(!about.txtURL->text().isEmpty());
    QCOMPARE(about.txtURL->alignment(), Qt::AlignCenter);
    QVERIFY(!about.txtURL->isReadOnly());

    QCOMPARE(about.Shape1->frameShape(), QFrame::Box);
    QCOMPARE(about.Shape1->frameShadow(), QFrame::Plain);
    QCOMPARE(about.Shape1->lineWidth(), 1);

    QCOMPARE(about.cmdHide->text(), QStringLiteral("ok"));
    // Both have to be off: a default button takes Enter from elsewhere in a dialog, an
    // auto-default one takes it while it has the focus. enterAndEscapeDoNotPressOk tries both
    // cases with real keys.
    QVERIFY(!about.cmdHide->isDefault());
    QVERIFY(!about.cmdHide->autoDefault());
    // Tests the tab bit alone; focus by mouse click may stay, and a later test relies on it to put
    // the focus on the button.
    QVERIFY(!(about.cmdHide->focusPolicy() & Qt::TabFocus));
}

void TestFrmAbout::ownedToolWindow()
{
    QWidget owner;
    frmAbout *about = showAboutOver(owner);
    QVERIFY(about);
    QVERIFY(about->isWindow());
    QCOMPARE(about->windowType(), Qt::Tool);
    QCOMPARE(about->parentWidget(), &owner);
    // The native windows compared here exist once the widgets have been shown, which is why this
    // test needs showAboutOver and not the bare pair of designWindow.
    QCOMPARE(about->windowHandle()->transientParent(), owner.windowHandle());
}

// Places are relative to the control's parent, as geometry() reports them, with the size after the
// position: Shape1 at 2, 4 with 222 x 135 covers x 2 to 223 and y 4 to 138.
void TestFrmAbout::geometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::newRow("Shape1") << "Shape1" << QRect(2, 4, 222, 135);
    QTest::newRow("Label1") << "Label1" << QRect(5, 11, 213, 17);
    QTest::newRow("Label3") << "Label3" << QRect(3, 35, 216, 21);
    QTest::newRow("Label2") << "Label2" << QRect(9, 61, 207, 13);
    QTest::newRow("txtURL") << "txtURL" << QRect(9, 83, 209, 19);
    QTest::newRow("cmdHide") << "cmdHide" << QRect(65, 108, 97, 24);
}

void TestFrmAbout::geometry()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QWidget owner;
    frmAbout about(&owner);
    QCOMPARE(controlNamed(about, control)->geometry(), place);
}

void TestFrmAbout::captions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Label1") << "Label1" << "Korvan";
    // The two spaces inside the caption count, as the comparison is exact.
    QTest::newRow("Label3") << "Label3" << "Real-Time  Hex-Editor";
    QTest::newRow("Label2") << "Label2" << "created for Vantrel";
}

void TestFrmAbout::captions()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QWidget owner;
    frmAbout about(&owner);
    // A control that is no QLabel gives null here, and the row fails at the check instead of
    // crashing.
    auto *label = qobject_cast<QLabel *>(controlNamed(about, control));
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
}

// At 96 dpi the sizes are whole pixels: 8.25 points x 96 / 72 = 11 and 9 points x 96 / 72 = 12.
void TestFrmAbout::faces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("fixedFace");
    QTest::newRow("Label1") << "Label1" << qreal(9) << true;
    QTest::newRow("Label3") << "Label3" << qreal(8.25) << false;
    QTest::newRow("Label2") << "Label2" << qreal(8.25) << false;
    QTest::newRow("txtURL") << "txtURL" << qreal(8.25) << false;
    QTest::newRow("cmdHide") << "cmdHide" << qreal(8.25) << false;
}

void TestFrmAbout::faces()
{
    QFETCH(QString, control);
    QFETCH(qreal, pointSize);
    QFETCH(bool, fixedFace);
    QWidget owner;
    frmAbout about(&owner);
    const QFont font = controlNamed(about, control)->font();
    QCOMPARE(font.pointSizeF(), pointSize);
    QVERIFY(!font.bold());
    // The fixed face is compared as a whole font. For the others family() gives the name that was
    // asked for, so the check also holds on a machine without Verdana.
    if (fixedFace)
        QCOMPARE(font, korvan::fixedsysFont());
    else
        QCOMPARE(font.family(), QStringLiteral("Verdana"));
}

void TestFrmAbout::shownWithAddressSelectedAndFocused()
{
    QWidget owner;
    frmAbout *about = showAboutOver(owner);
    QVERIFY(about);
    QVERIFY(addressSelectedAndFocused(*about, kAddress));
    QCOMPARE(QApplication::focusWidget(), about->txtURL);
}

void TestFrmAbout::enterAndEscapeDoNotPressOk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusOnOk");
    // Return is the key of the main block and Enter that of the keypad. Qt gives them different
    // codes, so a window that handles one may miss the other.
    QTest::newRow("Return in the address") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter in the address") << int(Qt::Key_Enter) << false;
    QTest::newRow("Escape in the address") << int(Qt::Key_Escape) << false;
    QTest::newRow("Return on ok") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on ok") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape on ok") << int(Qt::Key_Escape) << true;
}

void TestFrmAbout::enterAndEscapeDoNotPressOk()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnOk);
    QWidget owner;
    frmAbout *about = showAboutOver(owner);
    QVERIFY(about);
    QSignalSpy clicks(about->cmdHide, &QPushButton::clicked);
    if (focusOnOk) {
        // Pressed and let go beside it: focused, not clicked.
        QTest::mousePress(about->cmdHide, Qt::LeftButton);
        QTest::mouseRelease(about->cmdHide, Qt::LeftButton, {}, QPoint(-10, -10));
        QVERIFY(about->cmdHide->hasFocus());
    }
    // Sent to the native window and not to a widget, so that Qt picks the receiver by focus and
    // runs its shortcut handling, as for a typed key.
    QTest::keyClick(about->windowHandle(), Qt::Key(key));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(about->isVisible());
    QCOMPARE(about->txtURL->text(), kAddress);
}

void TestFrmAbout::tabNeverReachesOk_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Tab") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestFrmAbout::tabNeverReachesOk()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QWidget owner;
    frmAbout *about = showAboutOver(owner);
    QVERIFY(about);
    // Six presses are as many as controlNamed knows controls, enough to visit them all if they
    // were all tab stops. With the line edit as the single stop, the focus has to be back on it
    // after every press.
    for (int press = 1; press <= 6; ++press) {
        QTest::keyClick(about->windowHandle(), Qt::Key_Tab, modifiers);
        QVERIFY2(!about->cmdHide->hasFocus(), qPrintable(QStringLiteral("press %1").arg(press)));
        QCOMPARE(QApplication::focusWidget(), about->txtURL);
    }
    QVERIFY(about->isVisible());
}

void TestFrmAbout::clickOnOkHidesWithoutDestroying()
{
    QWidget owner;
    QPointer<frmAbout> about = showAboutOver(owner);
    QVERIFY(about);
    QTest::mouseClick(about->cmdHide, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    // A window that deleted itself on "ok" would still exist until this call, so the null check
    // has to come after it.
    runDeferredDeletes();
    QVERIFY(!about.isNull());
    QVERIFY(owner.isVisible());
}

void TestFrmAbout::typedTextSurvivesHideAndShow()
{
    QWidget owner;
    QPointer<frmAbout> about = showAboutOver(owner);
    QVERIFY(about);
    // The address is selected as a whole after the activation, so the first typed letter replaces
    // it and the text ends up as just the typed words.
    QTest::keyClicks(about->txtURL, QStringLiteral("my notes"));
    QCOMPARE(about->txtURL->text(), QStringLiteral("my notes"));
    QVERIFY(!about->txtURL->hasSelectedText());

    QVERIFY(clickOkBackToOwner(about, &owner));
    runDeferredDeletes();
    QVERIFY(!about.isNull());

    QVERIFY(showActive(*about));
    // What gets selected on activation is the text as it stands, which here is no longer the
    // address.
    QVERIFY(addressSelectedAndFocused(*about, QStringLiteral("my notes")));
}

void TestFrmAbout::centredOnceAndPlaceKept()
{
    QWidget owner;
    placeOwner(owner);
    QVERIFY(showActive(owner));
    // Offscreen frames every window with 2 px: the owner's client area is
    // 400 x 300 at 102, 102, and the About window's frame is placed so that
    // its client area has the same centre.
    QCOMPARE(owner.geometry(), QRect(102, 102, 400, 300));
    auto *about = new frmAbout(&owner);
    // The owner's client area has its centre at 102 + 200 = 302 and 102 + 150 = 252. Half of 226 x
    // 142 taken off gives 189, 181 for the client area, and the 2 px frame gives 187, 179. The
    // place is already set before the first show.
    QCOMPARE(about->pos(), QPoint(187, 179));
    QVERIFY(showActive(*about));
    QCOMPARE(about->pos(), QPoint(187, 179));
    QCOMPARE(about->geometry(), QRect(189, 181, 226, 142));

    // Both windows are moved, so centring a second time would show: over an owner at 300, 300 the
    // window would land at 387, 379 and not at 30, 40.
    about->move(30, 40);
    QVERIFY(clickOkBackToOwner(about, &owner));
    owner.move(300, 300);
    QVERIFY(showActive(*about));
    QCOMPARE(about->pos(), QPoint(30, 40));
    QCOMPARE(about->geometry(), QRect(32, 42, 226, 142));
}

void TestFrmAbout::closeBoxDestroysAndNextOneIsFresh()
{
    QWidget owner;
    QPointer<frmAbout> about = showAboutOver(owner);
    QVERIFY(about);
    QTest::keyClicks(about->txtURL, QStringLiteral("gone"));
    QVERIFY(about->close());
    runDeferredDeletes();
    QVERIFY(about.isNull());

    about = new frmAbout(&owner);
    QVERIFY(showActive(*about));
    // The typed text went with the destroyed window; the new one starts with the address again.
    QVERIFY(addressSelectedAndFocused(*about, kAddress));
}

void TestFrmAbout::shownOverItsOwnerOnceUntilItsClose()
{
    QWidget owner;
    placeOwner(owner);
    QVERIFY(showActive(owner));
    QPointer<frmAbout> first = frmAbout::showOver(&owner);
    QVERIFY(first);
    // Waited for, so that the selection made on activation is over before the typing starts and
    // cannot fall into the middle of it.
    QVERIFY(QTest::qWaitForWindowActive(first));
    QCOMPARE(first->parentWidget(), &owner);
    QTest::keyClicks(first->txtURL, QStringLiteral("kept"));
    // Put away with ok, it is shown again as it was.
    first->cmdHide_Click();
    QVERIFY(!first->isVisible());
    QCOMPARE(frmAbout::showOver(&owner), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(first->txtURL->text().contains(QStringLiteral("kept")));

    QVERIFY(first->close());
    runDeferredDeletes();
    QVERIFY(first.isNull());
    frmAbout *second = frmAbout::showOver(&owner);
    QVERIFY(second != nullptr);
    QCOMPARE(second->txtURL->text(), kAddress);
    // A single child shows that the closed window has left the owner and that showOver made one
    // new window, not two.
    QCOMPARE(owner.findChildren<frmAbout *>().size(), 1);
}

void TestFrmAbout::comingBackFromOwnerSelectsAgain()
{
    QWidget owner;
    frmAbout *about = showAboutOver(owner);
    QVERIFY(about);
    // The click puts the cursor into the text and drops the selection. The window is active
    // already, so no new activation brings the selection back before the check.
    QTest::mouseClick(about->txtURL, Qt::LeftButton, {}, QPoint(20, 9));
    QVERIFY(!about->txtURL->hasSelectedText());

    QVERIFY(showActive(owner));
    QVERIFY(!about->txtURL->hasFocus());
    QVERIFY(about->isVisible());
    QVERIFY(showActive(*about));
    QVERIFY(addressSelectedAndFocused(*about, kAddress));
}

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
