/*
 * Turns a drop on the window into a file name and hands it to the open callback. The target
 * filters the window's events; drag and drop alike go through acceptsDropAt, which reads the name
 * from the data anew each time. Events of other kinds pass on untouched.
 */
#include "mainwindow/filedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <utility>

#include "bytefile/qtfilename.h"

namespace korvan {

// The name's bytes as the URL encodes them, which need not be UTF-8 (Qt's
// toLocalFile would read them as UTF-8); a host is kept as toLocalFile does.
QString droppedFilePath(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().first();
    if (!first.isLocalFile())
        return {};
    // Fully encoded, the path is plain ASCII, so toLatin1 loses nothing and "%FF" comes out as the
    // single byte 0xFF.
    QByteArray bytes = QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1());
    // Host "srv" with path "/a.bin" gives "//srv/a.bin".
    if (!first.host().isEmpty())
        bytes.prepend("//" + first.host(QUrl::FullyEncoded).toLatin1());
    return textOfFileName(bytes);
}

DropTarget::DropTarget(QWidget &window, const QWidget &refusing, std::function<void(const QString &path)> open)
    : QObject(&window), window(window), refusing(refusing), open(std::move(open))
{
    window.installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    // A drag enter event is a drag move event by inheritance, so one cast serves both.
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (acceptsDropAt(drag->position().toPoint(), drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!acceptsDropAt(drop->position().toPoint(), drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        open(droppedFilePath(drop->mimeData()));
        return true;
    }
    default:
        return false;
    }
}

bool DropTarget::acceptsDropAt(const QPoint &position, const QMimeData *data) const
{
    // childAt gives null where no child lies, so the window's bare area takes drops too.
    return !droppedFilePath(data).isEmpty() && window.childAt(position) != &refusing;
}

}
