#include "inspector/inspection.h"

#include <cstdio>
#include <utility>

namespace korvan::inspector {

std::string titleFor(std::optional<std::int32_t> offset)
{
    if (!offset)
        return "Inspector";
    char text[32];
    std::snprintf(text, sizeof text, "Inspector at %04X", static_cast<unsigned>(*offset));
    return text;
}

Inspection::Inspection(ByteSource &file, ValueWriter writer) : file(file), writer(std::move(writer)) {}

Inspection::Reading Inspection::readFile() const
{
    Reading reading;
    if (!selected)
        return reading;
    reading.available = bytesAvailable(*selected, file.get_IO_file_size());
    for (std::size_t n = 0; n < reading.available; ++n)
        reading.bytes[n] = file.READ_IO_BYTE(*selected + static_cast<std::int32_t>(n));
    return reading;
}

// Each row's text from the reading; a row whose text differs from the last
// reading's turns red, and the reading becomes the last.
void Inspection::show(const Reading &reading)
{
    for (const Row row : allRows()) {
        RowView &view = rows[static_cast<std::size_t>(row)];
        const std::string text = rowText(row, reading.bytes, reading.available);
        if (text != rowText(row, last.bytes, last.available))
            view.colour = ValueColour::Red;
        view.text = text;
    }
    last = reading;
}

void Inspection::select(std::optional<std::int32_t> offset)
{
    if (offset == selected)
        return;
    selected = offset;
    last = readFile();
    for (const Row row : allRows()) {
        RowView plain;
        plain.text = rowText(row, last.bytes, last.available);
        rows[static_cast<std::size_t>(row)] = plain;
    }
}

void Inspection::readAgain()
{
    show(readFile());
}

void Inspection::noteOwnBytes(std::int32_t offset, std::size_t count)
{
    if (!selected)
        return;
    const Reading now = readFile();
    // The last reading takes this program's bytes as if it had read them, so
    // that only other programs' changes show red.
    for (std::size_t n = 0; n < count; ++n) {
        const std::int64_t at = std::int64_t{offset} + static_cast<std::int64_t>(n) - *selected;
        if (at >= 0 && at < static_cast<std::int64_t>(now.available))
            last.bytes[static_cast<std::size_t>(at)] = now.bytes[static_cast<std::size_t>(at)];
        if (at >= static_cast<std::int64_t>(last.available) && at < static_cast<std::int64_t>(now.available))
            last.available = static_cast<std::size_t>(at) + 1;
    }
    show(now);
}

Outcome Inspection::enter(Row row, const std::string &text)
{
    RowView &view = rows[static_cast<std::size_t>(row)];
    // The selected cell lies past the 32-bit edge, as the status line says.
    if (!selected) {
        view.sNote = "past 7FFFFFFF";
        return Outcome::Refused;
    }
    const Entry entry = parseEntry(row, text, *selected);
    if (entry.count == 0) {
        view.sNote = entry.sRefusal;
        return Outcome::Refused;
    }
    const std::int32_t offset = *selected;
    if (!writer(offset, entry.bytes.data(), entry.count)) {
        // As a typed digit the file did not take: the row shows the file's value.
        readAgain();
        view.sNote = "not written";
        return Outcome::NotWritten;
    }
    // The writer may have moved the selection (the page showed the write).
    if (selected != offset)
        return Outcome::Written;
    noteOwnBytes(offset, entry.count);
    view.colour = ValueColour::Blue;
    view.sNote.clear();
    return Outcome::Written;
}

}
