#include "runtime/Share.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/kol/Bitmap.h"
#include "platform/kol/Font.h"
#include "platform/kol/Numbers.h"
#include "platform/kol/Stream.h"
#include "platform/win32/Gdi.h"

const char* const DataKindNames[23] = {
    "NULL", "Integer", "String",  "Data", "Combo",  "StrList", "Icon", "Real", "Color",  "Script", "Stream", "Bitmap",
    "Wave", "Array",   "ComboEx", "Font", "Matrix", "Jpeg",    "Menu", "Code", "Object", "Break",  "Type",
};

// ---- Links and dispatch ---------------------------------------------------

void MakeLink(std::uint16_t index, TPointLink& link, THandlerProc handler, void* target) {
    link.Handler = handler;
    link.Target = target;
    link.Index = index;
}

TDispatchHook EventHook = NoDispatch;
TDispatchHook PullHook = NoDispatch;

namespace {

TLinkNamer linkNamer = nullptr;
bool dropSaid = false;

// A chain of pass-through handlers is walked here, one after the other,
// never by nested calls. Inlined into the sends, which call it when the
// dispatcher is the hook. The walk is one level of nesting however many
// handlers it reaches, and reaches at most MaxWalkHops of them.
//
// The usual hop is a handler that only called SetRedirect, so the kind it
// leaves is the kind it was given plus the flag. The loop keeps the kind
// without the flag in a register and, when the handler left exactly that
// kind with the flag, writes the register back: the store that the next
// handler reads then waits neither for this handler's store nor for the
// load of it; only the branch that checks the kind does. Any other kind
// takes the general path.
inline void Walk(const TPointLink* current, TData& data) {
    if (!current->Handler) return;
    if (share_detail::StackHere() < share_detail::StackFloor) [[unlikely]] {
        share_detail::Dropped(*current, share_detail::TDrop::DeepEvent);
        return;
    }
    std::uint8_t plain = static_cast<std::uint8_t>(data.Kind & ~RedirectFlag);
    std::uint32_t hopsLeft = MaxWalkHops;
    do {
        current->Handler(current->Target, data, current->Index);
        std::uint8_t kind = data.Kind;
        if (kind == (plain | RedirectFlag)) [[likely]] {
            data.Kind = plain;
        } else if (kind & RedirectFlag) {
            plain = static_cast<std::uint8_t>(kind - RedirectFlag);
            data.Kind = plain;
        } else {
            return;
        }
        current = data.Redirect;
        if (--hopsLeft == 0) [[unlikely]] {
            if (current && current->Handler) share_detail::Dropped(*current, share_detail::TDrop::LongWalk);
            return;
        }
    } while (current && current->Handler);
}

// A pull through a connected link, one level deeper. A pull too deep gets
// the answer of a provider that declines, so that it falls back as on an
// unconnected link.
inline void PullFrom(const TPointLink& link, TData& data) {
    if (share_detail::StackHere() < share_detail::StackFloor) [[unlikely]] {
        share_detail::Dropped(link, share_detail::TDrop::DeepPull);
        data.Kind = dkBreak;
        return;
    }
    link.Handler(link.Target, data, link.Index);
}

// What a pull hands the provider: the link's handler, directly when the
// dispatcher is the hook.
inline void Pull(const TPointLink& link, TData& data) {
    TDispatchHook hook = PullHook;
    if (hook == DispatchPull) [[likely]]
        PullFrom(link, data);
    else
        hook(link, data);
}

inline void Send(const TPointLink& link, TData& data) {
    TDispatchHook hook = EventHook;
    if (hook == DispatchEvent) [[likely]]
        Walk(&link, data);
    else
        hook(link, data);
}

std::uintptr_t stackRoom = MaxDispatchStack;

// Static initialisation runs near the top of the main thread's stack.
std::uintptr_t FirstStackFloor() {
    std::uintptr_t top = share_detail::StackHere();
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        stackRoom = std::min<std::uintptr_t>(stackRoom, limit.rlim_cur / 4);
    return top > stackRoom ? top - stackRoom : 0;
}

}  // namespace

std::uintptr_t share_detail::StackFloor = FirstStackFloor();

TLinkNamer SetLinkNamer(TLinkNamer namer) {
    TLinkNamer previous = linkNamer;
    linkNamer = namer;
    return previous;
}

void share_detail::Dropped(const TPointLink& link, TDrop why) {
    if (dropSaid) return;
    dropSaid = true;
    std::string where = linkNamer ? linkNamer(link) : std::string();
    const char* what = why == TDrop::DeepPull ? "a pull from" : "an event to";
    if (where.empty()) what = why == TDrop::DeepPull ? "a pull" : "an event";
    std::string bound = why == TDrop::LongWalk
                            ? "one event passed on through more than " + std::to_string(MaxWalkHops) + " handlers"
                            : "events and pulls nested in one another used up the " + std::to_string(stackRoom / 1024) +
                                  " KiB of stack they may take";
    std::fprintf(stderr,
                 "zelmo: dropped %s%s%s: %s (a cycle of links, or a chain too long); later drops are not reported\n",
                 what, where.empty() ? "" : " ", where.c_str(), bound.c_str());
}

void DispatchEvent(const TPointLink& link, TData& data) { Walk(&link, data); }

void DispatchPull(const TPointLink& link, TData& data) {
    if (link.Handler) PullFrom(link, data);
}

void NoDispatch(const TPointLink&, TData&) {}

void EnableDispatch() {
    EventHook = DispatchEvent;
    PullHook = DispatchPull;
}

void MuteDispatch() {
    EventHook = NoDispatch;
    PullHook = NoDispatch;
}

std::vector<TInitProc> InitProcs;

void AddInitProc(TInitProc proc) { InitProcs.push_back(proc); }

void RunInitProcs() {
    // Each procedure leaves the list before it runs: a procedure added
    // meanwhile still runs, and a procedure that runs the list again (the
    // trace window opening) goes on with the pending ones only, so every
    // procedure runs once.
    while (!InitProcs.empty()) {
        TInitProc proc = InitProcs.front();
        InitProcs.erase(InitProcs.begin());
        if (proc) proc();
    }
}

// ---- Sending and pulling ------------------------------------------------------

void SendEvent(const TPointLink& link, const TData& value) {
    TData copy = value;
    Send(link, copy);
}

void SendInteger(const TPointLink& link, std::int32_t value) {
    TData data;
    data.Kind = dkInteger;
    data.IntValue = value;
    Send(link, data);
}

void SendString(const TPointLink& link, const AnsiString& value) {
    TData data;
    data.Kind = dkString;
    data.StrValue = value;
    Send(link, data);
}

void SendNull(const TPointLink& link) {
    TData data;
    Send(link, data);
}

namespace {

// The delivered value moves on to the next value of its chain, or empties.
void Advance(TData& data) {
    if (data.Next)
        data = *data.Next;
    else
        data.Kind = dkNull;
}

}  // namespace

std::int32_t share_detail::PullIntegerThroughHook(TData& data, const TPointLink& link, std::int32_t defaultValue) {
    if (link.Handler) {
        TData v;
        Pull(link, v);
        if (v.Kind != dkBreak) return DataToInteger(v);
    }
    return PullIntegerFallBack(data, defaultValue);
}

std::int32_t share_detail::PullIntegerFallBack(TData& data, std::int32_t defaultValue) {
    if (defaultValue != 0) return defaultValue;
    if (data.Kind == 0) return 0;
    std::int32_t result = DataToInteger(data);
    Advance(data);
    return result;
}

AnsiString PullString(TData& data, const TPointLink& link, const AnsiString& defaultValue) {
    if (link.Handler) {
        TData v;
        Pull(link, v);
        if (v.Kind != dkBreak) return DataToString(v);
    }
    if (!defaultValue.IsEmpty()) return defaultValue;
    if (data.Kind == 0) return defaultValue;
    AnsiString result = DataToString(data);
    Advance(data);
    return result;
}

kol::TBitmap* PullBitmap(TData& data, const TPointLink& link, kol::TBitmap* defaultValue) {
    if (link.Handler) {
        TData v;
        Pull(link, v);
        if (v.Kind != dkBreak) return v.Kind == dkBitmap ? static_cast<kol::TBitmap*>(v.RefValue) : nullptr;
    }
    if (defaultValue) return defaultValue;
    if (data.Kind != dkBitmap) return nullptr;
    auto* result = static_cast<kol::TBitmap*>(data.RefValue);
    Advance(data);
    return result;
}

std::int32_t PullLinkInteger(const TPointLink& link) {
    TData v;
    // Other hooks get every pull, connected or not.
    TDispatchHook hook = PullHook;
    if (hook == DispatchPull) [[likely]] {
        if (link.Handler) PullFrom(link, v);
    } else {
        hook(link, v);
    }
    if (v.Kind == dkInteger) [[likely]]
        return v.IntValue;
    return DataToInteger(v);
}

// ---- Conversions and builders ---------------------------------------------------

std::int32_t DataToInteger(const TData& value) {
    switch (value.Kind) {
    case dkInteger: return value.IntValue;
    case dkString: return kol::Str2Int(value.StrValue.view());
    // The low 32 bits of the 64-bit rounding; C++20 defines the wrap.
    case dkReal: return static_cast<std::int32_t>(kol::RoundToInt64(value.RealValue));
    default: return 0;
    }
}

AnsiString DataToString(const TData& value) {
    switch (value.Kind) {
    case dkInteger: return kol::Int2Str(value.IntValue);
    case dkString: return value.StrValue;
    case dkReal: return kol::Double2Str(value.RealValue);
    default: return {};
    }
}

void PassOn(TData& data, const TPointLink& link, const TData& saved) {
    data = saved;
    SetRedirect(data, link);
}

// ---- Helpers ----------------------------------------------------------------

TFontRec FontRec(const AnsiString& name, std::uint8_t size, std::uint8_t style, std::uint32_t color,
                 std::uint8_t charSet) {
    TFontRec rec;
    rec.Name = name;
    rec.Size = size;
    rec.Style = style;
    rec.Color = color;
    rec.CharSet = charSet;
    return rec;
}

std::int32_t PointsToHeight(std::int32_t points) {
    // Kept for the rest of the process; 0 counts as not read yet.
    static std::int32_t screenPixelsPerInch = 0;
    if (screenPixelsPerInch == 0) {
        HDC dc = GetDC(0);
        screenPixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(0, dc);
    }
    // 32-bit signed arithmetic that wraps instead of overflowing.
    auto product = static_cast<std::uint32_t>(points) * static_cast<std::uint32_t>(screenPixelsPerInch);
    auto numerator = static_cast<std::int32_t>(product + 36u);
    return numerator / -72;
}

void ApplyFontStyle(kol::TFont* font, std::uint8_t style) {
    if (font) font->SetFontStyle(style);
}

namespace {

std::int32_t PosFromView(std::string_view sub, std::string_view s, std::int32_t start) {
    if (sub.empty()) return 0;
    if (start < 1) start = 1;
    auto from = static_cast<std::size_t>(start - 1);
    if (from > s.size()) return 0;
    std::size_t found = s.find(sub, from);
    return found == std::string_view::npos ? 0 : static_cast<std::int32_t>(found + 1);
}

}  // namespace

std::int32_t PosFrom(const AnsiString& sub, const AnsiString& s, std::int32_t start) {
    return PosFromView(sub.view(), s.view(), start);
}

void ReplaceAll(AnsiString& s, const AnsiString& sub, const AnsiString& replacement, TReplaceFilter filter) {
    std::int32_t p = PosFromView(sub.view(), s.view(), 1);
    if (p == 0) return;  // nothing to replace: the string stays shared
    std::string text = s.str();
    bool changed = false;
    while (p > 0) {
        if (!filter || filter(p)) {
            text.replace(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(sub.Length()), replacement.view());
            p += replacement.Length();
            changed = true;
        } else {
            p += 1;
        }
        p = PosFromView(sub.view(), text, p);
    }
    if (changed) s = AnsiString(text);
}

namespace {

std::string Decimal(std::int64_t n) { return std::to_string(n); }

std::int32_t CallOrZero(const TIntMethod& op) { return op ? op() : 0; }

}  // namespace

AnsiString DataToDebugText(const TData& value) {
    switch (KindOf(value)) {
    case dkNull: return "NULL";
    case dkInteger: return kol::Int2Str(value.IntValue);
    case dkString: return AnsiString("\"") + value.StrValue + AnsiString("\"");
    case dkReal: {
        AnsiString text = kol::Double2Str(value.RealValue);
        bool finite = value.RealValue - value.RealValue == 0;
        if (finite && text.view().find('.') == std::string_view::npos) text += ".0";
        return text;
    }
    case dkStream: {
        auto* stream = static_cast<const kol::TStream*>(value.RefValue);
        if (!stream) return "noStream";
        return AnsiString("stSize=" + Decimal(stream->Size()) + ", stPosition=" + Decimal(stream->Position()));
    }
    case dkBitmap: {
        auto* bitmap = static_cast<const kol::TBitmap*>(value.RefValue);
        if (!bitmap) return "noBitmap";
        return AnsiString("bmpSize: " + Decimal(bitmap->Width()) + "x" + Decimal(bitmap->Height()));
    }
    // A missing array or matrix is shown like the other missing references.
    case dkArray: {
        auto* array = static_cast<const TInterfaceRec*>(value.RefValue);
        if (!array) return "noArray";
        return AnsiString("arrCount: " + Decimal(CallOrZero(array->Op3)));
    }
    case dkMatrix: {
        auto* matrix = static_cast<const TInterfaceRec*>(value.RefValue);
        if (!matrix) return "noMatrix";
        return AnsiString("mtxSize: " + Decimal(CallOrZero(matrix->Op4)) + "x" + Decimal(CallOrZero(matrix->Op3)));
    }
    case dkObject: return AnsiString("ID: ") + kol::Double2Str(value.RealValue);
    case dkBreak: return "BREAK";
    case dkType: {
        auto* type = static_cast<const TTypeDescriptor*>(value.RefValue);
        if (!type) return "noType";
        return TypeToDebugText(type);
    }
    default: return {};
    }
}

AnsiString TypeToDebugText(const TTypeDescriptor* type) {
    if (!type || !type->Record) return {};
    const TTypeRecord& record = *type->Record;
    if (record.Name.view() == std::string_view("\0", 1)) return {};
    return AnsiString("Name: \"" + record.Name.str() + "\", Count: " + Decimal(record.Count));
}
