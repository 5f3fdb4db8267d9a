// Whole lines out of the program: to a file, or to standard output.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// A destination opened once, without waiting: a file opened for appending,
// created readable and writable by its owner only, or standard output for
// "-". Each line goes out with one write call as it is written, so that
// nothing waits in a buffer and lines of several programs appending to one
// file never mix. Nothing here ever stops the program: a line that cannot
// be written at once (a pipe or terminal that is full) is dropped, and a
// reader that goes away ends nothing (SIGPIPE is ignored).
//
// A line is appended whole or not at all. On a regular file a short write
// (a full disk, the file size limit) is taken back by cutting the file to
// where the line began, unless another writer has appended after it, whose
// line is never cut. On a pipe, a terminal or a socket nothing can be taken
// back: the rest of a line written in part goes out before any later line,
// and later lines are dropped until it has.
class TLineOutput {
public:
    // Null when the destination cannot be opened; error then says why. A
    // named pipe that nobody reads cannot be opened without waiting for a
    // reader, so it is not opened.
    static std::unique_ptr<TLineOutput> Open(const std::string& destination, std::string& error);
    ~TLineOutput();
    TLineOutput(const TLineOutput&) = delete;
    TLineOutput& operator=(const TLineOutput&) = delete;

    // The line must end with its line feed. 0 when the line went out, or was
    // dropped only because the destination is full for now; otherwise the
    // error (an errno value) that lost it.
    int Write(std::string_view line);

private:
    enum class TKind { File, Stream, Socket };
    TLineOutput(int fd, bool owned, TKind kind) : fd_(fd), owned_(owned), kind_(kind) {}
    // One write call, as the kind of destination needs it.
    long WriteOnce(std::string_view bytes) const;
    // Cuts off the piece of a line that a short write left at the end of a
    // regular file, which ends at the offset end; false when it stays.
    bool TakeBack(long end, long written) const;
    int fd_;
    bool owned_;
    TKind kind_;
    std::string rest_;  // of a line written in part to a stream
};

// The local time as "2026-12-22T09:41:07.123+01:00": milliseconds, and the
// offset from UTC in force at that moment.
std::string LocalTimeStamp();
