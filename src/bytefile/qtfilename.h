#pragma once
// File names between the system's bytes and Qt's text, as bytefile/filename.h
// carries them. Never through QString::fromUtf16, which drops a leading U+FEFF
// as a byte order mark.

#include <QByteArray>
#include <QString>

#include "bytefile/filename.h"

namespace korvan {

inline QString textOfFileName(const std::u16string &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

inline QString textOfFileName(const QByteArray &bytes)
{
    return textOfFileName(fileNameText(bytes.toStdString()));
}

inline QByteArray bytesOfFileName(const QString &text)
{
    return QByteArray::fromStdString(fileNameBytes(text.toStdU16String()));
}

inline QString shownFileName(const QString &text)
{
    return textOfFileName(shownFileName(text.toStdU16String()));
}

}
