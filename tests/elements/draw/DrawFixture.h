// Providers and probes for the drawing elements: a bitmap to draw into,
// values that note when they are asked, a chain of incoming values, and a
// fixture with dispatch on and the screen at 96 pixels per inch.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainBlock.h"
#include "platform/Layer.h"
#include "platform/kol/Bitmap.h"
#include "platform/vcl/Graphics.h"
#include "runtime/Share.h"
#include "tests/DescribeValue.h"
#include "tests/platform/PixelScan.h"

namespace drawtest {

using pixelscan::Box;
using pixelscan::Runs;

constexpr COLORREF SkyBlue = 0xF0CAA6;
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Yellow = 0x00FFFF;
constexpr COLORREF Teal = 0x808000;

// What the providers and probes of one test saw, in order.
inline std::vector<std::string> Seen;

// A bitmap of its own, cleared to sky blue, handed out through its Bitmap
// value output.
struct TBitmapSource {
    explicit TBitmapSource(int width = 290, int height = 200) : bitmap(kol::NewBitmap(width, height)) { Clear(); }
    void Bitmap(TData& data, std::uint16_t) {
        Seen.push_back("Bitmap");
        SetBitmap(data, bitmap.get());
    }
    void Clear(TColor color = clSkyBlue) {
        bitmap->Canvas()->Brush.Color = color;
        bitmap->Canvas()->FillRect({0, 0, bitmap->Width(), bitmap->Height()});
    }
    auto Pixels() const {
        return [b = bitmap.get()](int x, int y) { return b->Pixels(x, y); };
    }
    Box BoxOf(bool (*matches)(COLORREF)) const {
        return pixelscan::BoxOf(Pixels(), bitmap->Width(), bitmap->Height(), matches);
    }
    int CountOf(bool (*matches)(COLORREF)) const {
        return pixelscan::CountOf(Pixels(), bitmap->Width(), bitmap->Height(), matches);
    }
    // Whether two bitmaps hold the same picture.
    bool SameAs(const TBitmapSource& other) const {
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x)
                if (bitmap->Pixels(x, y) != other.bitmap->Pixels(x, y)) return false;
        return true;
    }
    std::unique_ptr<kol::TBitmap> bitmap;
};

// A value output that notes its name each time it is asked.
struct TValue {
    TValue(std::string name, std::int32_t value) : Name(std::move(name)), Integer(value) {}
    TValue(std::string name, const char* text) : Name(std::move(name)), IsText(true), Text(text) {}
    void Get(TData& data, std::uint16_t) {
        Seen.push_back(Name);
        if (IsText)
            SetString(data, Text);
        else
            SetInteger(data, Integer);
    }
    std::string Name;
    std::int32_t Integer = 0;
    bool IsText = false;
    AnsiString Text;
};

// A provider that fails.
struct TFailing {
    void Get(TData&, std::uint16_t) { throw std::runtime_error("provider failed"); }
};

// An input that notes "name value".
struct TProbe {
    explicit TProbe(std::string name) : Name(std::move(name)) {}
    void Record(TData& data, std::uint16_t) {
        Seen.push_back(Name + " " + DescribeValue(data));
        Last = data;
    }
    std::string Name;
    TData Last;
};

// Incoming values chained one to the next, the first being the head.
class TChain {
public:
    explicit TChain(std::vector<TData> values) : values_(std::move(values)) {
        for (std::size_t i = 0; i + 1 < values_.size(); ++i) values_[i].Next = &values_[i + 1];
    }
    const TData& Head() const { return values_.front(); }
    const TData* At(std::size_t i) const { return &values_[i]; }

private:
    std::vector<TData> values_;
};

inline TData Integer(std::int32_t v) {
    TData d;
    SetInteger(d, v);
    return d;
}

inline TData Text(const char* s) {
    TData d;
    SetString(d, s);
    return d;
}

inline std::int32_t Packed(int x, int y) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF));
}

// Sends the value to an input handler as its sender would, through a link.
template <auto Handler, class Target>
void Send(Target* target, const TData& value) {
    TPointLink link;
    FillLink<Handler>(link, target);
    SendEvent(link, value);
}

inline bool IsRed(COLORREF c) { return c == Red; }
inline bool IsNotSkyBlue(COLORREF c) { return c != SkyBlue; }

class DrawTest : public testing::Test {
protected:
    void SetUp() override {
        Seen.clear();
        SetScreenPixelsPerInch(96, 96);
        EnableDispatch();
    }
    void TearDown() override {
        MuteDispatch();
        SetScreenPixelsPerInch(-1, -1);
    }

    TProbe* Probe(const std::string& name) {
        probes_.push_back(std::make_unique<TProbe>(name));
        return probes_.back().get();
    }
    TValue* Value(const std::string& name, std::int32_t value) {
        values_.push_back(std::make_unique<TValue>(name, value));
        return values_.back().get();
    }
    TValue* Value(const std::string& name, const char* text) {
        values_.push_back(std::make_unique<TValue>(name, text));
        return values_.back().get();
    }

private:
    std::vector<std::unique_ptr<TProbe>> probes_;
    std::vector<std::unique_ptr<TValue>> values_;
};

}  // namespace drawtest
