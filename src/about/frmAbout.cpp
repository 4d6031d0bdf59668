#include "about/frmAbout.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "support/designfonts.h"
#include "placement/placementrule.h"

using namespace korvan;

namespace {

// The design-time layout in logical pixels: twips / 15, to the nearest pixel.
namespace design {
constexpr QSize client(226, 142);          // 3390 x 2130
constexpr QRect Shape1(2, 4, 222, 135);    // 30, 60, 3330, 2025
constexpr QRect Label1(5, 11, 213, 17);    // 75, 165, 3195, 255
constexpr QRect Label3(3, 35, 216, 21);    // 45, 525, 3240, 315
constexpr QRect Label2(9, 61, 207, 13);    // 135, 915, 3105, 195
constexpr QRect txtURL(9, 83, 209, 19);    // 135, 1245, 3135, 285
constexpr QRect cmdHide(65, 108, 97, 24);  // 968, 1620, 1455, 360
constexpr qreal verdanaSize = 8.25;
}

QLabel *centredLabel(QWidget *parent, const QString &caption, const QFont &font, const QRect &place)
{
    auto *label = new QLabel(caption, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

}

frmAbout::frmAbout(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The close box ends it for good; the owner creates it anew when needed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Korvan"));
    setFixedSize(design::client);
    createDesignControls();
    centreOverOwner(owner);
}

frmAbout *frmAbout::showOver(QWidget *owner)
{
    auto *about = owner->findChild<frmAbout *>(QString(), Qt::FindDirectChildrenOnly);
    if (about == nullptr)
        about = new frmAbout(owner);
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

void frmAbout::createDesignControls()
{
    // Created first, so it lies below the controls it frames.
    Shape1 = new QFrame(this);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setGeometry(design::Shape1);

    const QFont verdana = verdanaFont(design::verdanaSize, false);
    Label1 = centredLabel(this, QStringLiteral("Korvan"), fixedsysFont(), design::Label1);
    Label3 = centredLabel(this, QStringLiteral("Real-Time  Hex-Editor"), verdana, design::Label3);
    Label2 = centredLabel(this, QStringLiteral("created for Vantrel"), verdana, design::Label2);

    txtURL = new QLineEdit(QStringLiteral(KORVAN_HOMEPAGE), this);
    txtURL->setFont(verdana);
    txtURL->setAlignment(Qt::AlignCenter);
    txtURL->setGeometry(design::txtURL);

    cmdHide = new QPushButton(QStringLiteral("ok"), this);
    cmdHide->setFont(verdana);
    // A click still focuses and presses it; Tab never reaches it, and
    // neither Enter nor Escape presses it.
    cmdHide->setFocusPolicy(Qt::ClickFocus);
    cmdHide->setAutoDefault(false);
    cmdHide->setDefault(false);
    cmdHide->setGeometry(design::cmdHide);
    connect(cmdHide, &QPushButton::clicked, this, &frmAbout::cmdHide_Click);
}

void frmAbout::centreOverOwner(const QWidget *owner)
{
    // Before the window is framed its own frame is unknown; the owner's
    // margins stand in for it, so that the client areas share their centre.
    const QPoint ownerMargins = owner->geometry().topLeft() - owner->frameGeometry().topLeft();
    const QPoint centre = owner->geometry().topLeft()
                          + QPoint(owner->width() / 2, owner->height() / 2);
    const QPoint centred = centre - QPoint(width() / 2, height() / 2) - ownerMargins;
    move(keptOnScreen(owner, centred, size() + (owner->frameGeometry().size() - owner->size())));
}

QPoint frmAbout::keptOnScreen(const QWidget *owner, const QPoint &frameTopLeft, const QSize &frameSize)
{
    // Centred over a window at the top of the screen, the title bar would lie
    // above it, out of reach.
    const QScreen *screen = owner->screen();
    if (screen == nullptr)
        return frameTopLeft;
    const QRect area = screen->availableGeometry();
    return {keepInside(frameTopLeft.x(), frameSize.width(), area.x(), area.width()),
            keepInside(frameTopLeft.y(), frameSize.height(), area.y(), area.height())};
}

bool frmAbout::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

void frmAbout::Form_Activate()
{
    txtURL->setSelection(0, txtURL->text().length());
    txtURL->setFocus();
}

void frmAbout::cmdHide_Click()
{
    hide();
}
