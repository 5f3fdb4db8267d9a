#include "platform/LineOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

std::unique_ptr<TLineOutput> TLineOutput::Open(const std::string& destination, std::string& error) {
    if (destination == "-") {
        // A reader that goes away must not end the program.
        signal(SIGPIPE, SIG_IGN);
        struct stat info {};
        if (fstat(STDOUT_FILENO, &info) == 0 && S_ISFIFO(info.st_mode)) {
            // A pipe of its own, not waited on: opened afresh, so that the
            // shell's end of it keeps its own flags.
            int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) return std::unique_ptr<TLineOutput>(new TLineOutput(fd, true));
        }
        return std::unique_ptr<TLineOutput>(new TLineOutput(STDOUT_FILENO, false));
    }
    int fd = open(destination.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TLineOutput>(new TLineOutput(fd, true));
}

TLineOutput::~TLineOutput() {
    if (owned_) close(fd_);
}

void TLineOutput::Write(std::string_view line) const {
    // One call: a line is appended whole or not at all, never in pieces that
    // another writer's line could come between.
    ssize_t written = write(fd_, line.data(), line.size());
    (void)written;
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
