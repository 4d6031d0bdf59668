/*
 * Writes page rows as text and reads hex text back into bytes to paste. Pasted text is taken line
 * by line: a line shaped like a copied row loses its label, then its runs of digits are added to
 * the bytes. One bad run refuses the whole text, so no part of it is planned. planPaste checks the
 * hold first, then the text, then whether the bytes fit at the selected offset.
 */
#include "hexclip/hexclip.h"

#include "support/hexnumbers.h"

namespace korvan::hexclip {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// The file's last byte with a record: none is written at 7FFFFFFF.
constexpr std::int64_t kLastOffset = 0x7FFFFFFE;

bool isParting(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ',';
}

bool isHexRun(std::string_view run)
{
    if (run.empty())
        return false;
    for (const char c : run)
        if (hexDigitValue(c) < 0)
            return false;
    return true;
}

// "0010  41 42": a label of four or more digits, two blanks, then bytes of
// two digits each with one blank between them, as pageText writes a row.
bool isPageLine(std::string_view line)
{
    // Text with CRLF line ends leaves a CR here, as the caller splits at LF only.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::size_t gap = line.find("  ");
    if (gap == std::string_view::npos || gap < 4 || !isHexRun(line.substr(0, gap)))
        return false;
    const std::string_view bytes = line.substr(gap + 2);
    // A row of n bytes takes 3n - 1 characters: "41 42" has 5, and (5 + 1) % 3 is 0.
    if (bytes.empty() || (bytes.size() + 1) % 3 != 0)
        return false;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        if (!isHexRun(bytes.substr(at, 2)) || (at + 2 < bytes.size() && bytes[at + 2] != ' '))
            return false;
    }
    return true;
}

// Adds the runs of one piece of text; false when a run is no bytes or there are too many.
bool addRuns(std::string_view text, Parsed &parsed)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (isParting(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isParting(text[end]))
            ++end;
        std::string_view run = text.substr(at, end - at);
        at = end;
        // A bare "0x" keeps its prefix and is then refused, as x is no digit.
        if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X'))
            run.remove_prefix(2);
        // Digits pair up within one run only: "4142" is two bytes, "4 1" is refused.
        if (!isHexRun(run) || run.size() % 2 != 0) {
            parsed.refusal = Refusal::NotHex;
            return false;
        }
        // Checked before the run is added, so the bytes never grow past the limit, even by one
        // long run.
        if (parsed.bytes.size() + run.size() / 2 > kMostPastedBytes) {
            parsed.refusal = Refusal::TooMany;
            return false;
        }
        for (std::size_t n = 0; n < run.size(); n += 2)
            parsed.bytes.push_back(static_cast<std::uint8_t>(hexDigitValue(run[n]) * 16 + hexDigitValue(run[n + 1])));
    }
    return true;
}

}

std::string pageText(const std::vector<ShownRow> &rows)
{
    std::string text;
    for (const ShownRow &row : rows) {
        if (row.bytes.empty())
            continue;
        text += row.label;
        // With the blank before the first byte, this makes the two that isPageLine looks for.
        text += ' ';
        for (const std::uint8_t byte : row.bytes) {
            text += ' ';
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0x0F];
        }
        text += '\n';
    }
    return text;
}

std::string refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NoFile:
        return "nothing pasted: no file is open";
    case Refusal::ReadOnly:
        return "nothing pasted: the file is held read-only";
    case Refusal::NotHex:
        return "nothing pasted: the clipboard holds no hex bytes";
    case Refusal::Empty:
        return "nothing pasted: the clipboard holds no bytes";
    case Refusal::TooMany:
        return "nothing pasted: more than 65536 bytes";
    case Refusal::PastLast:
        return "nothing pasted: the bytes would reach 7FFFFFFF";
    case Refusal::NotWritten:
        return "nothing pasted: the file took no bytes";
    }
    return {};
}

Parsed parseHexBytes(std::string_view text)
{
    Parsed parsed;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Without this the label 0010 would be pasted as the bytes 00 10.
        if (isPageLine(line))
            line.remove_prefix(line.find("  ") + 2);
        if (!addRuns(line, parsed))
            return {{}, parsed.refusal};
    }
    if (parsed.bytes.empty())
        parsed.refusal = Refusal::Empty;
    return parsed;
}

Paste planPaste(std::string_view text, std::optional<std::int32_t> selectedOffset, Hold hold)
{
    if (hold == Hold::None)
        return {0, {}, Refusal::NoFile};
    if (hold == Hold::ReadOnly)
        return {0, {}, Refusal::ReadOnly};
    Parsed parsed = parseHexBytes(text);
    if (parsed.refusal != Refusal::None)
        return {0, {}, parsed.refusal};
    // The offset of the last byte to write; parsing refused an empty text, so the size is at least
    // 1. Two bytes at 7FFFFFFD end at 7FFFFFFE and fit; at 7FFFFFFE they would end at 7FFFFFFF and
    // are refused.
    std::int64_t last = 0;
    if (!selectedOffset
        || __builtin_add_overflow(std::int64_t{*selectedOffset}, static_cast<std::int64_t>(parsed.bytes.size()) - 1, &last)
        || last > kLastOffset)
        return {0, {}, Refusal::PastLast};
    return {*selectedOffset, std::move(parsed.bytes), Refusal::None};
}

}
