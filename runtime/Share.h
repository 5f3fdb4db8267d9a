// The element runtime: the value that travels along every link, the link
// record, event dispatch, data pulls, and the helpers that elements share.
//
// Elements never call one another. An element fires an output event by
// handing a TData to the handler at the other end of one of its links; it
// reads a data input by asking the element at the other end to fill a TData.
// Both pass through a runtime-wide hook, so the whole graph can be silenced
// before start-up and after close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/Method.h"

namespace kol {
class TBitmap;
class TFont;
class TStream;
}  // namespace kol

// ---- Values -------------------------------------------------------------

enum : std::uint8_t {
    dkNull = 0,
    dkInteger = 1,
    dkString = 2,
    dkData = 3,
    dkCombo = 4,
    dkStrList = 5,
    dkIcon = 6,
    dkReal = 7,
    dkColor = 8,
    dkScript = 9,
    dkStream = 10,
    dkBitmap = 11,
    dkWave = 12,
    dkArray = 13,
    dkComboEx = 14,
    dkFont = 15,
    dkMatrix = 16,
    dkJpeg = 17,
    dkMenu = 18,
    dkCode = 19,
    dkObject = 20,
    dkBreak = 21,
    dkType = 22,
};

// Set in Kind by a handler that wants the dispatcher to pass the value on to
// the link in Redirect.
inline constexpr std::uint8_t RedirectFlag = 0x80;

// Names of the kinds 0 to 22, each at most seven characters.
extern const char* const DataKindNames[23];

struct TPointLink;

// One value. Copying copies every field: the string is shared (no
// allocation), Redirect and Next are copied as references.
//
// The reference kinds (dkStream, dkBitmap, dkArray, dkMatrix, dkType) keep
// their object reference in RefValue, a pointer-sized slot beside IntValue:
// a 32-bit integer cannot hold a pointer on a 64-bit platform. IntValue is
// then 0, so a reference kind still converts to 0 and to the empty string.
struct TData {
    std::uint8_t Kind = dkNull;
    std::int32_t IntValue = 0;
    void* RefValue = nullptr;
    AnsiString StrValue;
    double RealValue = 0;
    const TPointLink* Redirect = nullptr;
    TData* Next = nullptr;
};

// ---- Links --------------------------------------------------------------

// Every handler that a link can reach: an event input or a data provider.
// A provider writes its value into the TData it is given (which arrives as
// dkNull) or sets Kind to dkBreak to decline.
using THandlerProc = void (*)(void* target, TData& data, std::uint16_t index);

// One link, held by value inside the element that fires or reads it.
// Connected when Handler is set.
struct TPointLink {
    THandlerProc Handler = nullptr;
    void* Target = nullptr;
    std::uint16_t Index = 0;
};

namespace share_detail {

template <auto Member>
struct HandlerTraits;

template <class C, void (C::*Member)(TData&, std::uint16_t)>
struct HandlerTraits<Member> {
    using Class = C;
    static void Entry(void* target, TData& data, std::uint16_t index) {
        (static_cast<C*>(target)->*Member)(data, index);
    }
};

}  // namespace share_detail

// The plain entry of a member input handler, void (C::*)(TData&, uint16_t).
template <auto Member>
constexpr THandlerProc HandlerOf() {
    return &share_detail::HandlerTraits<Member>::Entry;
}

// Writes Handler, Target and Index of the link.
void MakeLink(std::uint16_t index, TPointLink& link, THandlerProc handler, void* target);

// The same for a member input handler: the target must be of the handler's
// class or derived from it, and is stored as that class, so that the entry
// finds the right object.
//   MakeLink<&TZEHub::Fire>(0, paintBox->OnRedraw, hub);
template <auto Member, class Target>
void MakeLink(std::uint16_t index, TPointLink& link, Target* target) {
    using Class = typename share_detail::HandlerTraits<Member>::Class;
    static_assert(std::is_base_of_v<Class, Target>, "the handler does not belong to the target's class");
    Class* self = target;
    MakeLink(index, link, HandlerOf<Member>(), self);
}

// ---- Dispatch -----------------------------------------------------------

using TDispatchHook = void (*)(const TPointLink& link, TData& data);

// Every event passes EventHook, every pull PullHook. Both start as
// NoDispatch: nothing reaches anybody until EnableDispatch.
extern TDispatchHook EventHook;
extern TDispatchHook PullHook;

void DispatchEvent(const TPointLink& link, TData& data);
void DispatchPull(const TPointLink& link, TData& data);
void NoDispatch(const TPointLink& link, TData& data);

void EnableDispatch();
void MuteDispatch();

// Deferred start-up procedures.
using TInitProc = TMethod<void()>;
extern std::vector<TInitProc> InitProcs;
void AddInitProc(TInitProc proc);
// Runs and empties InitProcs; a procedure added during the run runs too.
void RunInitProcs();

// ---- Bounds ---------------------------------------------------------------

// Events and pulls running inside one another, and the handlers that one
// send may reach through redirects: a cycle of links would otherwise
// overflow the stack or walk for ever. Past a bound the event or pull is
// dropped as on an unconnected link (the pull falls back to its default and
// the delivered value), and the first drop of the process is said in one
// line on standard error.
//
// Nesting is bounded by the stack it takes, whatever the elements on the
// way: at most MaxDispatchStack below where the process's static
// initialisation ran, or a quarter of a smaller stack limit. A level of a hub takes some 160 bytes,
// 550 in the sanitizer build: about 13,000 levels, or 3,800; the deepest
// handler still has three quarters of the usual 8 MiB to run in.
inline constexpr std::size_t MaxDispatchStack = std::size_t{2} << 20;
inline constexpr std::uint32_t MaxWalkHops = 65536;

// Names the handler at the other end of a link ("H1.Fire") for that line;
// the layers above know the elements and their handlers, the runtime does
// not. An empty name, or no namer, leaves the place out.
using TLinkNamer = std::string (*)(const TPointLink& link);
// Returns the namer it replaces.
TLinkNamer SetLinkNamer(TLinkNamer namer);

namespace share_detail {

// The lowest stack address from which the dispatcher still calls a
// handler, on the main thread, where every handler runs. Set during static
// initialisation; 0 (no bound) before.
extern std::uintptr_t StackFloor;

// Where the stack is now: the stack pointer where it reads in one
// instruction (no frame pointer needed), else the frame's address.
inline std::uintptr_t StackHere() {
    std::uintptr_t here;
#if defined(__x86_64__)
    asm("mov %%rsp, %0" : "=r"(here));
#elif defined(__aarch64__)
    asm("mov %0, sp" : "=r"(here));
#else
    here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
    return here;
}

enum class TDrop : std::uint8_t { DeepEvent, DeepPull, LongWalk };
// Says the first drop of the process; out of the dispatcher's way.
[[gnu::cold]] void Dropped(const TPointLink& link, TDrop why);

}  // namespace share_detail

// ---- Sending, pulling, building values -----------------------------------

void SendEvent(const TPointLink& link, const TData& value);
void SendInteger(const TPointLink& link, std::int32_t value);
void SendString(const TPointLink& link, const AnsiString& value);
void SendNull(const TPointLink& link);

// A data input: the link's provider first; then the default when it is not
// 0 (empty, null); then the value the current event delivered, which is
// consumed (it advances along its chain, or becomes dkNull).
inline std::int32_t PullInteger(TData& data, const TPointLink& link, std::int32_t defaultValue);
AnsiString PullString(TData& data, const TPointLink& link, const AnsiString& defaultValue);
kol::TBitmap* PullBitmap(TData& data, const TPointLink& link, kol::TBitmap* defaultValue);
// The link alone: unconnected, muted and declining links give 0.
std::int32_t PullLinkInteger(const TPointLink& link);

std::int32_t DataToInteger(const TData& value);
AnsiString DataToString(const TData& value);

namespace share_detail {
// PullInteger through any hook, and its steps after the link.
std::int32_t PullIntegerThroughHook(TData& data, const TPointLink& link, std::int32_t defaultValue);
std::int32_t PullIntegerFallBack(TData& data, std::int32_t defaultValue);
}  // namespace share_detail

// Inline for the usual pull, a connected link with the dispatcher on and an
// integer provider: one indirect call, to the provider.
inline std::int32_t PullInteger(TData& data, const TPointLink& link, std::int32_t defaultValue) {
    if (link.Handler && PullHook == DispatchPull) {
        if (share_detail::StackHere() >= share_detail::StackFloor) [[likely]] {
            TData v;
            link.Handler(link.Target, v, link.Index);
            if (v.Kind == dkInteger) return v.IntValue;
            if (v.Kind != dkBreak) return DataToInteger(v);
        } else {
            share_detail::Dropped(link, share_detail::TDrop::DeepPull);
        }
        return share_detail::PullIntegerFallBack(data, defaultValue);
    }
    return share_detail::PullIntegerThroughHook(data, link, defaultValue);
}

// Inline: every provider ends with one of these, inside every pull.
inline void SetNull(TData& data) {
    data.Kind = dkNull;
    data.Redirect = nullptr;
    data.Next = nullptr;
}

inline void SetInteger(TData& data, std::int32_t value) {
    data.Kind = dkInteger;
    data.IntValue = value;
    data.Redirect = nullptr;
    data.Next = nullptr;
}

inline void SetString(TData& data, const AnsiString& value) {
    data.Kind = dkString;
    data.StrValue = value;
    data.Redirect = nullptr;
    data.Next = nullptr;
}

inline void SetBitmap(TData& data, kol::TBitmap* bitmap) {
    data.Kind = dkBitmap;
    data.IntValue = 0;
    data.RefValue = bitmap;
    data.Redirect = nullptr;
    data.Next = nullptr;
}

inline bool IsNull(const TData& value) { return value.Kind == 0; }
inline std::uint8_t KindOf(const TData& value) { return value.Kind; }

// Marks the value to be passed on to the link once the handler returns. The
// link is referenced, not copied: it must outlive the dispatch (in practice
// an output link of the handler's own element).
inline void SetRedirect(TData& data, const TPointLink& link) {
    data.Kind = static_cast<std::uint8_t>(data.Kind + RedirectFlag);  // modulo 256
    data.Redirect = &link;
}
// data := saved, then SetRedirect.
void PassOn(TData& data, const TPointLink& link, const TData& saved);

// ---- Helpers --------------------------------------------------------------

struct TFontRec {
    AnsiString Name;
    std::uint8_t Size = 0;    // points
    std::uint8_t Style = 0;   // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    std::uint32_t Color = 0;  // 0x00BBGGRR, or a system colour (high byte 0xFF)
    std::uint8_t CharSet = 0;
};

TFontRec FontRec(const AnsiString& name, std::uint8_t size, std::uint8_t style, std::uint32_t color,
                 std::uint8_t charSet);

// Character height in pixels for a size in points at the screen's vertical
// resolution, negative for positive sizes. The resolution is read once.
std::int32_t PointsToHeight(std::int32_t points);

void ApplyFontStyle(kol::TFont* font, std::uint8_t style);

// 1-based position of sub in s at or after start, or 0. A start below 1
// counts as 1.
std::int32_t PosFrom(const AnsiString& sub, const AnsiString& s, std::int32_t start);

// Decides whether the occurrence at a 1-based position is replaced.
using TReplaceFilter = TMethod<bool(std::int32_t)>;
// Replaces every occurrence from left to right; inserted text is not
// searched again, and after a declined occurrence the search resumes one
// character further on.
void ReplaceAll(AnsiString& s, const AnsiString& sub, const AnsiString& replacement, TReplaceFilter filter = {});

// The objects that the diagnostic text reads from the reference kinds.

// A parameterless function bound to an object, returning an integer.
using TIntMethod = TMethod<std::int32_t()>;

// An array or a matrix as four operations in a fixed order. For an array the
// third gives the number of items; for a matrix the third and the fourth
// each give one dimension.
struct TInterfaceRec {
    TIntMethod Op1, Op2, Op3, Op4;
};

struct TTypeRecord {
    AnsiString Name;
    std::uint16_t Count = 0;
};

// A type descriptor: its first field refers to the type record.
struct TTypeDescriptor {
    TTypeRecord* Record = nullptr;
};

AnsiString DataToDebugText(const TData& value);
AnsiString TypeToDebugText(const TTypeDescriptor* type);
