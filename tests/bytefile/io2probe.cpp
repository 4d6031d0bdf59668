// Makes a scripted sequence of io2 calls on one path and prints each result,
// so that a test can make the calls as another (unprivileged) user.
//
// Usage: io2probe PATH STEP...
// Steps: euid, number, hold, open, close, size, read:OFFSET, write:OFFSET:VALUE
// Each step prints one line "STEP=RESULT".
#include "bytefile/io2.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <unistd.h>

namespace {

const char *holdName(io2::Hold hold)
{
    switch (hold) {
    case io2::Hold::NeverOpened: return "NeverOpened";
    case io2::Hold::ReadWrite: return "ReadWrite";
    case io2::Hold::ReadOnly: return "ReadOnly";
    case io2::Hold::NotOpen: return "NotOpen";
    }
    return "?";
}

bool toInt32(const QByteArray &text, std::int32_t *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

// The result of one step, or an empty text for a step it does not know.
QByteArray runStep(io2 &file, const QByteArray &path, const QByteArray &step)
{
    const QList<QByteArray> parts = step.split(':');
    const QByteArray &name = parts.first();
    std::int32_t offset = 0;
    std::int32_t value = 0;
    if (step == "euid")
        return QByteArray::number(::geteuid());
    if (step == "number")
        return QByteArray::number(file.get_IO_file_number());
    if (step == "hold")
        return holdName(file.hold());
    if (step == "open") {
        file.open_IO_FILE(QString::fromLocal8Bit(path));
        return "done";
    }
    if (step == "close") {
        file.close_IO_FILE();
        return "done";
    }
    if (step == "size")
        return QByteArray::number(static_cast<qint64>(file.get_IO_file_size()));
    if (name == "read" && parts.size() == 2 && toInt32(parts[1], &offset))
        return QByteArray::number(file.READ_IO_BYTE(offset));
    if (name == "write" && parts.size() == 3 && toInt32(parts[1], &offset) && toInt32(parts[2], &value)
        && value >= 0 && value <= 255)
        return file.WRITE_IO_BYTE(offset, static_cast<std::uint8_t>(value)) ? "true" : "false";
    return {};
}

}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: io2probe PATH STEP...\n");
        return 2;
    }
    io2 file;
    const QByteArray path(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QByteArray step(argv[i]);
        const QByteArray result = runStep(file, path, step);
        if (result.isEmpty()) {
            std::fprintf(stderr, "io2probe: unknown step %s\n", argv[i]);
            return 2;
        }
        std::printf("%s=%s\n", step.constData(), result.constData());
        std::fflush(stdout);
    }
    return 0;
}
