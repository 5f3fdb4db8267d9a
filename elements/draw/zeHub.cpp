#include "elements/draw/zeHub.h"

#include <algorithm>

#include "elements/ElementClass.h"

void TZEHub::SetOutCount(std::uint16_t n) {
    OnEvent.resize(n);
    // OutCount holds at most 255. All n links exist, so a container may fill
    // any of them; Fire serves the first 255. Keeping only the low 8 bits
    // instead would make 256 outputs fire none.
    OutCount = static_cast<std::uint8_t>(std::min<std::uint16_t>(n, 255));
}

void TZEHub::Fire(TData& data, std::uint16_t) {
    const std::size_t count = OutCount;  // read once: a receiver may change it
    // Bounded by the array too, and each link copied, as a receiver may
    // resize the array.
    for (std::size_t i = 0; i < count && i < OnEvent.size(); ++i) {
        TPointLink link = OnEvent[i];
        SendEvent(link, data);
    }
}

namespace {

[[maybe_unused]] const TElementClass& HubClass =
    RegisterElementClass(TClassBuilder<TZEHub>("Hub", "TZEHub", "elements/draw/zeHub.h", TCreateKind::Plain)
                             .Byte("OutCount", ZE_MEMBER(TZEHub, SetOutCount), 2)
                             .Outputs(ZE_MEMBER(TZEHub, OnEvent), "OutCount")
                             .Handler(ZE_MEMBER(TZEHub, Fire))
                             .Uses({{"OnEvent", TUse::Always}})
                             .Done());

}  // namespace
