#pragma once
// Hexadecimal text of numbers, as every part shows them (the page's row
// labels and status line, the go-to answers, the inspector's title) and reads
// them (a typed digit, a go-to answer, a pattern, a pasted text, a URI).

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvan {

// Upper-case digits of the value, with zeros in front up to `atLeast` digits.
std::string hexDigits(std::uint32_t value, std::size_t atLeast);

// At least four upper-case digits; negative offsets show their 32-bit two's complement.
std::string offsetToHex(std::int32_t offset);

// Value of one hexadecimal digit, or -1.
int hexDigitValue(char c);

}
