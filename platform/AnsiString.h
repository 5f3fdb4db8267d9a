// The byte string of the platform: a reference-counted, copy-on-write byte
// string. Copying one only bumps a counter, so a value that carries a string
// can be copied on every event without touching the heap. Bytes are opaque:
// ANSI text in the layer's code page, no terminator semantics inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class AnsiString {
public:
    AnsiString() noexcept = default;
    AnsiString(const char* text);  // NOLINT: implicit, like a string literal
    AnsiString(std::string_view bytes);
    AnsiString(const char* bytes, std::size_t length);

    // Copies share the buffer; these stay inline because every event copies.
    AnsiString(const AnsiString& other) noexcept : rep_(other.rep_) {
        if (rep_) ++rep_->refs;
    }
    AnsiString(AnsiString&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    AnsiString& operator=(const AnsiString& other) noexcept;
    AnsiString& operator=(AnsiString&& other) noexcept;
    ~AnsiString() {
        if (rep_) Release();
    }

    // Length in bytes.
    std::int32_t Length() const noexcept { return rep_ ? rep_->length : 0; }
    bool IsEmpty() const noexcept { return rep_ == nullptr; }

    // Always a valid pointer; the bytes are followed by a 0 byte.
    const char* c_str() const noexcept { return rep_ ? rep_->bytes : ""; }
    const char* data() const noexcept { return c_str(); }
    std::string_view view() const noexcept { return {c_str(), static_cast<std::size_t>(Length())}; }
    std::string str() const { return std::string(view()); }

    // 0-based byte access without bounds check beyond the terminator.
    char operator[](std::int32_t index) const noexcept { return c_str()[index]; }

    // How many strings share this buffer (0 for the empty string).
    std::int32_t RefCount() const noexcept { return rep_ ? rep_->refs : 0; }

    friend bool operator==(const AnsiString& a, const AnsiString& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const AnsiString& a, const char* b) noexcept { return a.view() == std::string_view(b); }
    friend bool operator==(const AnsiString& a, const std::string& b) noexcept { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const AnsiString& s) { return out << s.view(); }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b);
    AnsiString& operator+=(const AnsiString& tail);

private:
    struct Rep {
        std::int32_t refs;
        std::int32_t length;
        char bytes[1];
    };
    static Rep* Allocate(const char* bytes, std::size_t length);
    void Release() noexcept;

    Rep* rep_ = nullptr;
};
