// The object library's stream: a byte store with a size and a position.
#pragma once

#include <cstdint>
#include <vector>

namespace kol {

class TStream {
public:
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint32_t Position() const { return position_; }
    // Moves the position, at most to the end.
    void SetPosition(std::uint32_t position);
    // Writes at the position, growing the stream as needed; returns the
    // number of bytes written.
    std::uint32_t Write(const void* data, std::uint32_t count);
    // Reads from the position; returns the number of bytes read.
    std::uint32_t Read(void* data, std::uint32_t count);

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t position_ = 0;
};

TStream* NewMemoryStream();

}  // namespace kol
