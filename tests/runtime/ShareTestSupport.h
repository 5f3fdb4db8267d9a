// Shared pieces of the runtime tests: values built field by field (so that a
// fault in the runtime's own builders cannot hide behind them), a readable
// form of a value for comparisons, and a fixture with dispatch switched on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/Share.h"

namespace sharetest {

inline TData IntegerValue(std::int32_t value) {
    TData data;
    data.Kind = dkInteger;
    data.IntValue = value;
    return data;
}

// Takes the bytes as they are, embedded NULs included.
inline TData StringValue(std::string_view text) {
    TData data;
    data.Kind = dkString;
    data.StrValue = AnsiString(text);
    return data;
}

inline TData RealValue(double value) {
    TData data;
    data.Kind = dkReal;
    data.RealValue = value;
    return data;
}

inline TData ReferenceValue(std::uint8_t kind, void* reference) {
    TData data;
    data.Kind = kind;
    data.RefValue = reference;
    return data;
}

// A value of the given kind byte whose every slot holds something, so that
// an operation that reads the wrong slot for that kind shows it.
inline TData LoadedValue(std::uint8_t kind) {
    TData data;
    data.Kind = kind;
    data.IntValue = 5;
    data.StrValue = "12";
    data.RealValue = 2.5;
    return data;
}

// Every field, so that a failed comparison says what differs.
inline std::string Show(const TData& data) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "{kind 0x%02X, int %d, ref %p, real %.17g, redirect %p, next %p, str \"",
                  data.Kind, data.IntValue, data.RefValue, data.RealValue, static_cast<const void*>(data.Redirect),
                  static_cast<const void*>(data.Next));
    return buffer + data.StrValue.str() + "\"}";
}

// The same without Redirect, which means nothing once the flag is gone.
inline std::string ShowContent(TData data) {
    data.Redirect = nullptr;
    return Show(data);
}

// Dispatch is on for the test and muted again afterwards, as the process
// has it outside the program's run.
class DispatchOn : public testing::Test {
protected:
    void SetUp() override { EnableDispatch(); }
    void TearDown() override { MuteDispatch(); }
};

}  // namespace sharetest
