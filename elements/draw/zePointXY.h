// The point element: its Point value output packs X and Y into the one
// integer that the drawing elements decode (X in the low, Y in the high 16
// bits, each keeping only its low 16 bits).
#pragma once

#include <cstdint>

#include "platform/vcl/Classes.h"
#include "runtime/Share.h"

class TZEPointXY : public TObject {
public:
    std::int32_t X = 0;
    std::int32_t Y = 0;
    TPointLink YLink;
    TPointLink XLink;

    // The Point value output. Asks the Y provider first, then the X one.
    void Point(TData& data, std::uint16_t index);
};
