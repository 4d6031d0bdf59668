#pragma once
// A file in memory for the page's tests: it grows on a write past its end
// (the gap reads as zeros) as a held file does, and a test can make it refuse
// writes, change under the page as another program would, or have been
// replaced by a new file under the same name. Sparse, so that a page near the
// top of the 32-bit range costs nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "bytefile/bytesource.h"

namespace testkit {

class MemoryBytes : public korvan::ByteSource {
public:
    explicit MemoryBytes(const std::vector<std::uint8_t> &initial = {});

    std::uint8_t READ_IO_BYTE(std::int32_t offset) override;
    bool WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value) override;
    bool WRITE_IO_BYTES(std::int32_t offset, const std::uint8_t *bytes, std::size_t count) override;
    std::int64_t get_IO_file_size() const override;
    bool followReplacedFile() override;

    // Every byte written that reached the bytes, in order.
    const std::vector<std::pair<std::int32_t, std::uint8_t>> &writes() const { return accepted; }
    // How many calls wrote them: a value of several bytes is one.
    std::size_t writeCalls() const { return iWriteCalls; }
    // Writes fail, and change nothing, while set.
    void refuseWrites(bool refuse) { bRefuse = refuse; }
    // The next followReplacedFile says so once, and from then on the bytes
    // are these.
    void replaceWith(const std::vector<std::uint8_t> &replacement) { pendingReplacement = replacement; }

    // Another program's doings: not counted among the writes.
    void otherProgramWrites(std::int32_t offset, std::uint8_t value);
    void otherProgramTruncates(std::int64_t size);

    // The whole content; meant for small files.
    std::vector<std::uint8_t> contents() const;

private:
    void store(std::int32_t offset, std::uint8_t value);
    void holdOnly(const std::vector<std::uint8_t> &bytes);

    std::map<std::int32_t, std::uint8_t> nonZero;
    std::int64_t length = 0;
    std::vector<std::pair<std::int32_t, std::uint8_t>> accepted;
    std::size_t iWriteCalls = 0;
    bool bRefuse = false;
    std::optional<std::vector<std::uint8_t>> pendingReplacement;
};

}
