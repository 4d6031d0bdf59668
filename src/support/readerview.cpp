#include "support/readerview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QVariant>
#include <QWidget>

namespace korvan {

namespace {

constexpr char kListsShownControls[] = "korvanListsShownControls";
constexpr char kKeptFromReaders[] = "korvanKeptFromReaders";

// Qt's own interface lists every child widget, hidden ones too, and a reader
// walking the tree finds them all: this one lists the controls readers are
// meant to meet, in the order of the window's children.
class ShownControlsWindow : public QAccessibleWidget
{
public:
    explicit ShownControlsWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(shownControls().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> controls = shownControls();
        return index >= 0 && index < controls.size() ? QAccessible::queryAccessibleInterface(controls.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child == nullptr ? -1 : static_cast<int>(shownControls().indexOf(child->object()));
    }

private:
    QList<QWidget *> shownControls() const
    {
        QList<QWidget *> controls;
        for (QObject *child : widget()->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            // Dialogs owned by the window are windows of their own.
            if (control != nullptr && !control->isWindow() && !control->isHidden()
                && !control->property(kKeptFromReaders).toBool())
                controls.append(control);
        }
        return controls;
    }
};

QAccessibleInterface *shownControlsFactory(const QString &className, QObject *object)
{
    // Asked for the most derived class first: the window's own class answers.
    auto *window = qobject_cast<QWidget *>(object);
    if (window == nullptr || !window->property(kListsShownControls).toBool()
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new ShownControlsWindow(window);
}

}

void listShownControlsToReaders(QWidget *window)
{
    window->setProperty(kListsShownControls, true);
    // Installed once; installing it again changes nothing.
    QAccessible::installFactory(shownControlsFactory);
}

void keepFromReaders(QWidget *control)
{
    control->setProperty(kKeptFromReaders, true);
}

void nameToReaders(QWidget *control, const QString &name)
{
    // Qt tells readers of every name set, the same one too.
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
}

void describeToReaders(QWidget *control, const QString &description, bool newsEvenIfSame)
{
    if (control->accessibleDescription() != description) {
        // Qt tells readers of the change itself.
        control->setAccessibleDescription(description);
        return;
    }
    if (!newsEvenIfSame)
        return;
    QAccessibleEvent news(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&news);
}

}
