/*
 * Manages the shared buffers behind the byte string. Constructors copy bytes into a counted block,
 * assignments share or move that block, and the last Release frees it. An empty string has no
 * block at all, which IsEmpty relies on.
 */
#include "platform/AnsiString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

AnsiString::Rep* AnsiString::Allocate(const char* bytes, std::size_t length) {
    if (length == 0) return nullptr;
    // Keeps header plus bytes within a signed 32-bit count, so the cast to the length field below
    // cannot overflow.
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - sizeof(Rep))
        throw std::length_error("AnsiString too long");
    // Rep already contains one element of bytes, which leaves room for the terminator.
    void* memory = ::operator new(sizeof(Rep) + length);
    Rep* rep = static_cast<Rep*>(memory);
    rep->refs = 1;
    rep->length = static_cast<std::int32_t>(length);
    std::memcpy(rep->bytes, bytes, length);
    rep->bytes[length] = '\0';
    return rep;
}

AnsiString::AnsiString(const char* text) : rep_(text ? Allocate(text, std::strlen(text)) : nullptr) {}
AnsiString::AnsiString(std::string_view bytes) : rep_(Allocate(bytes.data(), bytes.size())) {}
AnsiString::AnsiString(const char* bytes, std::size_t length) : rep_(Allocate(bytes, length)) {}

AnsiString& AnsiString::operator=(const AnsiString& other) noexcept {
    if (other.rep_) ++other.rep_->refs;  // first, so that self-assignment is safe
    Release();
    rep_ = other.rep_;
    return *this;
}

AnsiString& AnsiString::operator=(AnsiString&& other) noexcept {
    if (this != &other) {
        Release();
        rep_ = other.rep_;
        other.rep_ = nullptr;
    }
    return *this;
}

void AnsiString::Release() noexcept {
    // The count is a plain integer, so strings sharing a buffer must stay on one thread.
    if (rep_ && --rep_->refs == 0) ::operator delete(rep_);
    rep_ = nullptr;
}

AnsiString operator+(const AnsiString& a, const AnsiString& b) {
    // With one side empty the result shares the other's buffer and allocates nothing.
    if (b.IsEmpty()) return a;
    if (a.IsEmpty()) return b;
    std::string joined;
    joined.reserve(static_cast<std::size_t>(a.Length()) + static_cast<std::size_t>(b.Length()));
    joined.append(a.view()).append(b.view());
    return AnsiString(joined);
}

AnsiString& AnsiString::operator+=(const AnsiString& tail) {
    *this = *this + tail;
    return *this;
}
