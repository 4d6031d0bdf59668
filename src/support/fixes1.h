#pragma once

#include <cstdint>

namespace korvan {

// Maps the negative values of a 16-bit reading back to 32768..65535.
std::int32_t fixNegative(std::int32_t value);

}
