/*
 * Chooses whether a tool is a window of its own or, on Wayland with an owner, a widget inside that
 * owner. For the second case showBelow and putAwayBelow work as a pair: the caller keeps the size
 * the first returns and hands it to the second.
 */
#include "placement/toolplace.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

namespace korvan {

Qt::WindowFlags toolPlaceFor(const QWidget *owner)
{
    if (owner != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return Qt::Widget;
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

QSize showBelow(QWidget &tool)
{
    // It lies over the main window's controls kept out of sight there.
    QWidget *owner = tool.parentWidget();
    const QSize ownerAlone = owner->size();
    tool.move(0, ownerAlone.height());
    // An owner of 800 by 600 with a tool of 900 by 200 becomes 900 by 800.
    owner->setFixedSize(std::max(ownerAlone.width(), tool.width()), ownerAlone.height() + tool.height());
    tool.setAutoFillBackground(true);
    tool.raise();
    tool.show();
    return ownerAlone;
}

void putAwayBelow(QWidget &tool, const QSize &ownerAlone)
{
    tool.hide();
    tool.parentWidget()->setFixedSize(ownerAlone);
}

}
