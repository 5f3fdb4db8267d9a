// The hub element: fans one event out to its outputs in order, each output's
// whole run (with every redirect its receivers make) ending before the next
// output fires.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Classes.h"
#include "runtime/Share.h"

class TZEHub : public TObject {
public:
    std::uint8_t OutCount = 0;        // outputs that Fire serves
    std::vector<TPointLink> OnEvent;  // the output events, index 0 first

    // Gives OnEvent n links; links that exist keep their connections.
    void SetOutCount(std::uint16_t n);
    // Every output gets its own copy of the value as it arrived, whatever the
    // link's Index.
    void Fire(TData& data, std::uint16_t index);
};
