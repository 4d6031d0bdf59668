/*
 * A negative value gains 65536, so -1 becomes 65535, and others pass unchanged.
 */
#include "support/fixes1.h"

namespace korvan {

std::int32_t fixNegative(std::int32_t value)
{
    return value < 0 ? value + 65536 : value;
}

}
