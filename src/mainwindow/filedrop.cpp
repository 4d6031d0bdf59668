#include "mainwindow/filedrop.h"

#include <QMimeData>
#include <QUrl>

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
    QByteArray bytes = QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1());
    if (!first.host().isEmpty())
        bytes.prepend("//" + first.host(QUrl::FullyEncoded).toLatin1());
    return textOfFileName(bytes);
}

}
