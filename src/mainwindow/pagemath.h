#pragma once
// Offset arithmetic of the page: signed 32-bit, failing (empty) on overflow.

#include <cstdint>
#include <optional>

namespace korvan {

constexpr std::int16_t kRowLength = 16;

// Offset shown by a cell: page start + index.
std::optional<std::int32_t> cellOffset(std::int32_t topOffset, std::int32_t index);

// Page start after one row back: 16 less, never below 0.
std::int32_t offsetAfterRowBack(std::int32_t topOffset);

// Page start after one row on: 16 more, unchanged where that would overflow.
std::int32_t offsetAfterRowOn(std::int32_t topOffset);

// Whether an offset names a byte inside a file of the given size.
bool isInsideFile(std::int32_t offset, std::int64_t fileSize);

// 16-bit sums as the grid and the cell indices use them.
std::optional<std::int16_t> add16(std::int16_t a, std::int16_t b);

}
