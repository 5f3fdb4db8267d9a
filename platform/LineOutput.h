// Whole lines out of the program: to a file, or to standard output.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// A destination opened once: a file opened for appending, created readable
// and writable by its owner only, or standard output for "-". Each line goes
// out with one write call as it is written, so that nothing waits in a
// buffer and lines of several programs appending to one file never mix. A
// write that fails (a full disk, a closed pipe) is dropped; a pipe that is
// full drops the line rather than stopping the program.
class TLineOutput {
public:
    // Null when the destination cannot be opened; error then says why.
    static std::unique_ptr<TLineOutput> Open(const std::string& destination, std::string& error);
    ~TLineOutput();
    TLineOutput(const TLineOutput&) = delete;
    TLineOutput& operator=(const TLineOutput&) = delete;

    // The line must end with its line feed.
    void Write(std::string_view line) const;

private:
    TLineOutput(int fd, bool owned) : fd_(fd), owned_(owned) {}
    int fd_;
    bool owned_;
};

// The local time as "2026-12-22T09:41:07.123+01:00": milliseconds, and the
// offset from UTC in force at that moment.
std::string LocalTimeStamp();
