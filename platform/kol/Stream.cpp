/*
 * Reads and writes share one position, which SetPosition keeps within the size so that the
 * subtraction in Read does not wrap.
 */
#include "platform/kol/Stream.h"

#include <algorithm>
#include <cstring>

namespace kol {

void TStream::SetPosition(std::uint32_t position) { position_ = std::min(position, Size()); }

std::uint32_t TStream::Write(const void* data, std::uint32_t count) {
    if (count == 0) return 0;
    std::size_t end = static_cast<std::size_t>(position_) + count;
    // With 10 bytes and the position at 8, writing 4 overwrites two and grows the store to 12.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ = static_cast<std::uint32_t>(end);
    return count;
}

std::uint32_t TStream::Read(void* data, std::uint32_t count) {
    std::uint32_t n = std::min(count, Size() - position_);
    if (n) std::memcpy(data, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

TStream* NewMemoryStream() { return new TStream(); }

}  // namespace kol
