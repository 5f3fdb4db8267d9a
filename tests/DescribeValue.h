// The short text tests note for a value that reached a probe.
#pragma once

#include <string>

#include "runtime/Share.h"

inline std::string DescribeValue(const TData& data) {
    switch (data.Kind) {
    case dkNull: return "null";
    case dkInteger: return std::to_string(data.IntValue);
    case dkString: return "\"" + data.StrValue.str() + "\"";
    case dkBitmap: return "bitmap";
    default: return "kind " + std::to_string(data.Kind);
    }
}
