/*
 * Answers a pull on Point with both coordinates packed into one integer, pulling Y and X through
 * the consumer's own data value before overwriting it with the result.
 */
#include "elements/draw/zePointXY.h"

#include "elements/ElementClass.h"

void TZEPointXY::Point(TData& data, std::uint16_t) {
    // The consumer's value must not feed X or Y.
    SetNull(data);
    std::int32_t y = PullInteger(data, YLink, Y);
    std::int32_t x = PullInteger(data, XLink, X);
    // Without the mask a negative X would overwrite Y with its sign bits: X -1 and Y 2 give
    // 0x0002FFFF.
    auto packed = (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF);
    SetInteger(data, static_cast<std::int32_t>(packed));
}

namespace {

[[maybe_unused]] const TElementClass& PointClass = RegisterElementClass(
    TClassBuilder<TZEPointXY>("PointXY", "TZEPointXY", "elements/draw/zePointXY.h", TCreateKind::Plain)
        .Integer(ZE_MEMBER(TZEPointXY, X), 0)
        .Integer(ZE_MEMBER(TZEPointXY, Y), 0)
        .Input("X", ZE_MEMBER(TZEPointXY, XLink))
        .Input("Y", ZE_MEMBER(TZEPointXY, YLink))
        .Value(ZE_MEMBER(TZEPointXY, Point))
        .Uses({{"Y", TUse::Always}, {"X", TUse::Always}})
        .Done());

}  // namespace
