// The debug window's place saved by two programs at once, in a loop, as
// "SP" pressed over and over in two running programs: how many saves are
// lost (none of their values stored) or torn (some stored), and the longest
// one save took. Four rounds: with the store's turn file as it is and with
// a directory in its place, each alone and under load (busy loops on the
// two processors the savers run on).
// The registry is a store of its own in a temporary directory.
//   bench_settings_load [SAVES_PER_PROGRAM]     (default 2000, at most 9999)
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/MainBlock.h"
#include "elements/trace/zeDebug.h"
#include "platform/System.h"
#include "platform/win32/Registry.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A save of program p, number i, puts the window at Left = Top = p * Spread + i.
constexpr int Spread = 10000;

struct Round {
    const char* name;
    bool turnDirectory;
    bool loaded;
};

// The two processors the round runs on, so that the load meets the savers.
cpu_set_t TwoProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 2; --cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    return two;
}

// Every value the store takes is noted beside it, so that the saves that
// arrived can be counted afterwards, whoever wrote them.
bool NoteEveryWrite(const std::string& store) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE noted(name TEXT, data BLOB);"
                           "CREATE TRIGGER noted_insert AFTER INSERT ON key_values BEGIN"
                           " INSERT INTO noted VALUES(new.name, new.data); END;"
                           "CREATE TRIGGER noted_update AFTER UPDATE ON key_values BEGIN"
                           " INSERT INTO noted VALUES(new.name, new.data); END;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The saves (Left or Top values) that reached the store.
std::set<std::int64_t> Noted(const std::string& store, const char* name) {
    std::set<std::int64_t> values;
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM noted WHERE name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
        if (sqlite3_column_bytes(statement, 0) != 4) continue;
        values.insert(static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                                (static_cast<std::uint32_t>(bytes[3]) << 24)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

// One saving program: the debug window, offscreen, saved `saves` times.
// Writes the longest save, in microseconds, to the pipe.
[[noreturn]] void Save(int program, int saves, int gate, int result) {
    char* args[] = {const_cast<char*>("bench_settings_load"), nullptr};
    PlatformStartup(1, args);
    DebugWindow.Open();
    char byte;
    (void)!read(gate, &byte, 1);
    long long longest = 0;
    for (int i = 0; i < saves; ++i) {
        const int place = program * Spread + i;
        DebugWindow.DebugForm->SetLeft(place);
        DebugWindow.DebugForm->SetTop(place);
        const auto start = Clock::now();
        DebugWindow.SavePosition();
        longest = std::max<long long>(
            longest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    (void)!write(result, &longest, sizeof longest);
    _exit(0);
}

void RunRound(const Round& round, int saves, const std::string& directory) {
    const std::string store =
        directory + "/" + (round.turnDirectory ? "d" : "f") + (round.loaded ? "l" : "i") + ".sqlite3";
    setenv("ZELMO_REGISTRY", store.c_str(), 1);
    // The store as the first start leaves it, with the notes beside it.
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, DebugWindowKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS ||
        !NoteEveryWrite(store)) {
        std::printf("%-36s the store could not be made\n", round.name);
        return;
    }
    RegCloseKey(key);
    if (round.turnDirectory) fs::create_directory(store + "-turn");

    const cpu_set_t processors = TwoProcessors();
    sched_setaffinity(0, sizeof processors, &processors);
    std::vector<pid_t> load;
    if (round.loaded) {
        for (int i = 0; i < 4; ++i) {
            pid_t busy = fork();
            if (busy == 0) {
                std::atomic<unsigned> spin{0};
                for (;;) spin.fetch_add(1, std::memory_order_relaxed);
            }
            load.push_back(busy);
        }
    }
    int gate[2], result[2];
    if (pipe(gate) != 0 || pipe(result) != 0) return;
    std::vector<pid_t> savers;
    for (int program = 1; program <= 2; ++program) {
        pid_t saver = fork();
        if (saver == 0) {
            close(gate[1]);
            Save(program, saves, gate[0], result[1]);
        }
        savers.push_back(saver);
    }
    // Both start together once both windows are built.
    usleep(500000);
    close(gate[0]);
    close(gate[1]);
    long long longest = 0;
    for (pid_t saver : savers) {
        long long one = 0;
        if (read(result[0], &one, sizeof one) == sizeof one) longest = std::max(longest, one);
        waitpid(saver, nullptr, 0);
    }
    close(result[0]);
    close(result[1]);
    for (pid_t busy : load) kill(busy, SIGKILL);
    for (pid_t busy : load) waitpid(busy, nullptr, 0);

    const std::set<std::int64_t> lefts = Noted(store, "Left"), tops = Noted(store, "Top");
    int lost = 0, torn = 0;
    for (int program = 1; program <= 2; ++program) {
        for (int i = 0; i < saves; ++i) {
            const int place = program * Spread + i;
            const int arrived = static_cast<int>(lefts.count(place) + tops.count(place));
            lost += arrived == 0;
            torn += arrived == 1;
        }
    }
    std::printf("%-36s %d saves: %d lost, %d torn, longest %.1f ms\n", round.name, 2 * saves, lost, torn,
                static_cast<double>(longest) / 1000);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, Spread - 1) : 2000;
    std::string directory = (fs::temp_directory_path() / "zelmo-bench-settings-XXXXXX").string();
    if (!mkdtemp(directory.data())) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("Two programs saving the debug window's place in a loop, %d saves each:\n", saves);
    const Round rounds[] = {
        {"turn file", false, false},
        {"turn file, under load", false, true},
        {"directory as turn file", true, false},
        {"directory as turn file, under load", true, true},
    };
    for (const Round& round : rounds) RunRound(round, saves, directory);
    std::error_code error;
    fs::remove_all(directory, error);
    return 0;
}
