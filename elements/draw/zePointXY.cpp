#include "elements/draw/zePointXY.h"

void TZEPointXY::Point(TData& Data, std::uint16_t) {
    // The consumer's value must not feed X or Y.
    SetNull(Data);
    std::int32_t y = PullInteger(Data, YLink, Y);
    std::int32_t x = PullInteger(Data, XLink, X);
    auto packed = (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF);
    SetInteger(Data, static_cast<std::int32_t>(packed));
}
