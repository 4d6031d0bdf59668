#pragma once
// A drop on the main window: the file it carries, and where the window takes it.

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;
class QPoint;
class QWidget;

namespace korvan {

// The first URL's path when it is a local file, as a name that gives its
// bytes back (bytefile/qtfilename.h); empty when the data names no local file.
QString droppedFilePath(const QMimeData *data);

// Takes the drags and drops that reach `window` (which must accept drops):
// a drag is accepted only for data that names a local file and only where
// the window takes it, not over `refusing` (the scroll bar); a drop accepted
// hands its file to `open`. Data without a file is refused at the drag, so
// nothing is closed for it.
class DropTarget : public QObject
{
public:
    DropTarget(QWidget &window, const QWidget &refusing, std::function<void(const QString &path)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool acceptsDropAt(const QPoint &position, const QMimeData *data) const;

    QWidget &window;
    const QWidget &refusing;
    std::function<void(const QString &path)> open;
};

}
