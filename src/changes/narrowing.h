#pragma once
// Where a value lives, found in steps as memory searches find it: "Mark"
// makes every offset of the copy a candidate and takes its bytes; each
// "Keep" step keeps the candidates whose value of the chosen type (the
// inspector's integer rows) passes against the bytes of the step before,
// then takes the bytes as they are now.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inspector/valuerules.h"

namespace korvan::changes {

enum class Keep { Changed, Unchanged, EqualTo, Increased, Decreased };

// The inspector's rows a value can be narrowed by: the integer ones.
std::vector<inspector::Row> narrowingTypes();

// "1 candidate", "0 candidates", "2 candidates".
std::string candidatesText(std::uint64_t count);

class Narrowing {
public:
    // The bytes of the copy from offset `windowStart`, as they are now.
    void mark(std::int32_t windowStart, const std::vector<std::uint8_t> &bytes);
    bool isMarked() const { return bMarked; }
    // `equalTo` (the value's bytes in file order, as the inspector parses
    // a typed entry) is for Keep::EqualTo only. `bytes` as for mark.
    void keep(Keep rule, inspector::Row type, const std::vector<std::uint8_t> &bytes,
              const inspector::Entry &equalTo = {});
    std::uint64_t count() const { return candidates; }
    // How many Keep steps since the mark.
    std::uint32_t steps() const { return stepsTaken; }
    // The first `most` candidates by offset.
    std::vector<std::int32_t> first(std::size_t most) const;
    void clear();

private:
    bool passes(Keep rule, inspector::Row type, const std::uint8_t *now, const std::uint8_t *before,
                const inspector::Entry &equalTo) const;
    bool isCandidate(std::size_t at) const { return (bits[at / 64] >> (at % 64)) & 1U; }

    bool bMarked = false;
    std::int32_t start = 0;
    std::vector<std::uint8_t> stepBytes;
    std::vector<std::uint64_t> bits; // one for each offset of the copy
    std::uint64_t candidates = 0;
    std::uint32_t stepsTaken = 0;
};

}
