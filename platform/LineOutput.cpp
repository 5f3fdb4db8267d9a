#include "platform/LineOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr char NoReader[] = "No reader on the pipe";

void IgnoreIfDefault(int signalNumber) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(signalNumber, SIG_IGN);
}

// Why a destination could not be opened: a named pipe without a reader
// refuses an open that does not wait, with an error that says nothing of it.
std::string OpenFailure(int cause, const char* path) {
    struct stat info {};
    if (cause == ENXIO && stat(path, &info) == 0 && S_ISFIFO(info.st_mode)) return NoReader;
    return std::strerror(cause);
}

bool Full(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

std::unique_ptr<TLineOutput> TLineOutput::Open(const std::string& destination, std::string& error) {
    // A reader that goes away, or a file at the size limit, must not end
    // the program: the write fails instead, and the line is dropped.
    signal(SIGPIPE, SIG_IGN);
    IgnoreIfDefault(SIGXFSZ);
    int fd = STDOUT_FILENO;
    bool owned = false;
    struct stat info {};
    if (destination == "-") {
        if (fstat(STDOUT_FILENO, &info) != 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        if (!S_ISREG(info.st_mode) && !S_ISSOCK(info.st_mode)) {
            // A pipe or a terminal of its own, not waited on: opened afresh,
            // so that the shell's end of it keeps its own flags.
            int own = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (own < 0 && errno == ENXIO && S_ISFIFO(info.st_mode)) {
                error = NoReader;
                return nullptr;
            }
            if (own >= 0) {
                fd = own;
                owned = true;
            }
        }
    } else {
        fd = open(destination.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd < 0) {
            error = OpenFailure(errno, destination.c_str());
            return nullptr;
        }
        owned = true;
        if (fstat(fd, &info) != 0) info.st_mode = S_IFCHR;
    }
    TKind kind = S_ISREG(info.st_mode) ? TKind::File : S_ISSOCK(info.st_mode) ? TKind::Socket : TKind::Stream;
    return std::unique_ptr<TLineOutput>(new TLineOutput(fd, owned, kind));
}

TLineOutput::~TLineOutput() {
    if (owned_) close(fd_);
}

long TLineOutput::WriteOnce(std::string_view bytes) const {
    for (;;) {
        // A socket of standard output is shared with the shell, whose flags
        // stay as they are: only this call does not wait.
        ssize_t written = kind_ == TKind::Socket ? send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                                 : write(fd_, bytes.data(), bytes.size());
        if (written >= 0 || errno != EINTR) return written;
    }
}

bool TLineOutput::TakeBack(long end, long written) const {
    struct stat info {};
    // Only while the piece is the file's end: a line appended after it by
    // another writer stays whole, and the piece with it.
    if (end < written || fstat(fd_, &info) != 0 || info.st_size != end) return false;
    return ftruncate(fd_, end - written) == 0;
}

int TLineOutput::Write(std::string_view line) {
    if (!rest_.empty()) {
        // The line begun before is finished first; until then nothing else
        // goes out, so that no line is glued into the middle of another.
        long written = WriteOnce(rest_);
        if (written < 0) return Full(errno) ? 0 : errno;
        rest_.erase(0, static_cast<std::size_t>(written));
        if (!rest_.empty()) return 0;
    }
    // One call: a line is appended whole, never in pieces that another
    // writer's line could come between.
    long written = WriteOnce(line);
    if (written == static_cast<long>(line.size())) return 0;
    if (written < 0) return Full(errno) ? 0 : errno;
    if (kind_ != TKind::File) {
        rest_.assign(line.substr(static_cast<std::size_t>(written)));
        return 0;
    }
    // A regular file takes less only when it can take no more: the disk is
    // full, or the file is at the size limit.
    off_t end = lseek(fd_, 0, SEEK_CUR);
    TakeBack(end, written);
    rlimit limit{};
    if (end >= 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(end) >= limit.rlim_cur)
        return EFBIG;
    return ENOSPC;
}

std::string LocalTimeStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The date, the time to the second and the offset change once a second
    // at most (or with the zone): a burst of lines reads the calendar once.
    thread_local time_t second = -1;
    thread_local std::string zone;
    thread_local char date[32];
    thread_local char offset[8];
    const char* tz = std::getenv("TZ");
    if (now.tv_sec != second || zone != (tz ? tz : "")) {
        second = now.tv_sec;
        zone = tz ? tz : "";
        tm local{};
        localtime_r(&now.tv_sec, &local);
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        long east = local.tm_gmtoff / 60;  // minutes east of UTC
        int minutes = static_cast<int>(std::labs(east) % (24 * 60));
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", east < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    int ms = static_cast<int>(now.tv_nsec / 1000000);
    std::string stamp = date;
    stamp += '.';
    stamp += static_cast<char>('0' + ms / 100);
    stamp += static_cast<char>('0' + ms / 10 % 10);
    stamp += static_cast<char>('0' + ms % 10);
    return stamp += offset;
}
