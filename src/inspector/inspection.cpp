#include "inspector/inspection.h"

#include <utility>

#include "support/hexnumbers.h"

namespace korvan::inspector {

std::string titleFor(std::optional<std::int32_t> offset)
{
    if (!offset)
        return "Inspector";
    return "Inspector at " + offsetToHex(*offset);
}

bool RowView::operator==(const RowView &other) const
{
    return text == other.text && colour == other.colour && sNote == other.sNote;
}

namespace {

std::size_t indexOf(Row row)
{
    return static_cast<std::size_t>(row);
}

}

Inspection::Inspection(ByteSource &file, ValueWriter writer) : file(file), writer(std::move(writer))
{
    changed.fill(true);
}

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

const RowView &Inspection::row(Row row) const
{
    return isHeld(row) ? held->shown : rows[indexOf(row)];
}

std::vector<Row> Inspection::takeChanges()
{
    std::vector<Row> taken;
    for (const Row row : allRows())
        if (changed[indexOf(row)])
            taken.push_back(row);
    changed.fill(false);
    return taken;
}

// A row whose view changes is shown again; the row the user is in shows its
// new view only once the user acts there.
void Inspection::setRow(Row row, const RowView &view)
{
    RowView &now = rows[indexOf(row)];
    if (now == view)
        return;
    now = view;
    if (!isHeld(row))
        changed[indexOf(row)] = true;
}

// Each row's text from the reading; a row whose text differs from the last
// reading's turns red, and the reading becomes the last.
void Inspection::show(const Reading &reading)
{
    for (const Row row : allRows()) {
        RowView view = rows[indexOf(row)];
        const std::string text = rowText(row, reading.bytes, reading.available);
        if (text != rowText(row, last.bytes, last.available))
            view.colour = ValueColour::Red;
        view.text = text;
        setRow(row, view);
    }
    last = reading;
}

void Inspection::showFileInHeldRow()
{
    if (!held)
        return;
    held->shown = rows[indexOf(held->row)];
    held->bEdited = false;
    changed[indexOf(held->row)] = true;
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
        rows[indexOf(row)] = plain;
    }
    changed.fill(true);
    // What the user typed was meant for the bytes at the old offset.
    showFileInHeldRow();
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

void Inspection::userEnters(Row row)
{
    if (isHeld(row))
        return;
    if (held)
        userLeaves(held->row);
    held = Held{row, rows[indexOf(row)]};
}

void Inspection::userEdits(Row row, const std::string &text)
{
    userEnters(row);
    // A row that only shows the bytes takes no entry, whatever reaches it.
    if (!isEditable(row))
        return;
    held->shown.text = text;
    held->bEdited = true;
}

void Inspection::userCancels(Row row)
{
    userLeaves(row);
    userEnters(row);
}

void Inspection::userLeaves(Row row)
{
    if (!isHeld(row))
        return;
    held.reset();
    // Shown again even when the file's value is what the row showed: its
    // text may be what the user typed and left.
    changed[indexOf(row)] = true;
}

Outcome Inspection::enter(Row row)
{
    // What the row shows may have been read before another program wrote
    // there: only a value the user typed is written. The row shows what the
    // file holds now instead.
    if (!isHeld(row) || !held->bEdited) {
        userEnters(row);
        readAgain();
        showFileInHeldRow();
        return Outcome::Unedited;
    }
    return write(row, held->shown.text);
}

Outcome Inspection::write(Row row, const std::string &text)
{
    RowView view = rows[indexOf(row)];
    // The selected cell lies past the 32-bit edge, as the status line says.
    const Entry entry = selected ? parseEntry(row, text, *selected) : Entry{{}, 0, "past 7FFFFFFF"};
    if (entry.count == 0) {
        // The entry stays, to be mended.
        view.sNote = entry.sRefusal;
        setRow(row, view);
        held->shown.sNote = entry.sRefusal;
        changed[indexOf(row)] = true;
        return Outcome::Refused;
    }
    const std::int32_t offset = *selected;
    if (!writer(offset, entry.bytes.data(), entry.count)) {
        // As a typed digit the file did not take: the row shows the file's value.
        readAgain();
        view = rows[indexOf(row)];
        view.sNote = "not written";
        setRow(row, view);
        showFileInHeldRow();
        return Outcome::NotWritten;
    }
    // The writer may have moved the selection (the page showed the write).
    if (selected != offset)
        return Outcome::Written;
    noteOwnBytes(offset, entry.count);
    view = rows[indexOf(row)];
    view.colour = ValueColour::Blue;
    view.sNote.clear();
    setRow(row, view);
    showFileInHeldRow();
    return Outcome::Written;
}

}
