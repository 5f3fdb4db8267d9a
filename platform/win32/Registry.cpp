#include "platform/win32/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/HandleTable.h"

namespace {

// HKEY_CURRENT_USER itself has no row: its subkeys have this parent.
constexpr sqlite3_int64 RootId = 0;
// Kept as the database's user_version, so that a database of another program
// or of a later format is recognised and left alone.
constexpr int SchemaVersion = 1;
// Long enough for another process to finish a save, short enough that a
// store another process keeps locked does not freeze the interface: the
// caller falls back as it does for any failure.
constexpr std::chrono::milliseconds BusyWait{300};
// Short, so that a writer that gives way to a waiting one (see Turns) waits
// only a moment for it to take the store.
constexpr int BusyPollMicroseconds = 1000;

// The end of the wait for other processes' locks, for the call in progress
// on this thread: the whole call waits at most BusyWait, however many
// statements it runs.
thread_local std::chrono::steady_clock::time_point callDeadline;

// Says once per process that the turns below cannot be taken, since saves
// can then be lost without any call failing for a reason of its own.
void SayTurnsCannotBeTaken(const std::string& directory, int error) {
    static std::once_flag once;
    std::call_once(once, [&] {
        std::fprintf(stderr, "zelmo: settings: programs that save at once cannot take turns in %s: %s\n",
                     directory.c_str(), std::strerror(error));
    });
}

std::string DirectoryOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Readers and writers take turns. The store's locks are polled, not queued
// on: a writer that saves in a loop on a connection it keeps takes the store
// again a few microseconds after each save, long before a waiting reader's
// or writer's next poll, and would keep it from the store until its wait
// runs out. So a call kept waiting says so with a shared lock on the store's
// turn file (flock, which SQLite's own locks on the store do not meet), and
// a writer that has just saved gives way while anyone holds one.
class Turns {
public:
    explicit Turns(const std::string& store) : path_(store + "-turn"), directory_(DirectoryOf(store)) {}
    ~Turns() {
        if (fd_ >= 0) close(fd_);
    }
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    // Between these two a call waits for the store, and says so while it does.
    void BeginWait() { beginning_ = true; }
    void EndWait() {
        beginning_ = false;
        if (held_ >= 0) {
            flock(held_, LOCK_UN);
            Release(held_);
        }
        held_ = -1;
    }

    // From the busy handler: the store is locked by another connection.
    void Busy() {
        if (!beginning_ || held_ >= 0) return;
        int fd = Descriptor(true);
        // A writer checking for waiters holds it alone for a moment: the next poll says so again.
        if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0)
            held_ = fd;
        else
            Release(fd);
    }

    // After a save: waits until those waiting have taken the store (they
    // let go of the turn file then), or until the call's own deadline. A
    // fixed short wait is not enough on a busy machine, where a waiter may
    // not run again for longer.
    void GiveWay() {
        int fd = Descriptor(false);
        if (fd < 0) return;
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= callDeadline) {
                Release(fd);
                return;
            }
            usleep(BusyPollMicroseconds);
        }
        flock(fd, LOCK_UN);
        Release(fd);
    }

private:
    // The turn file, opened once. Read-only is enough for flock, and a
    // directory in its place is locked as well as a file. Where the file
    // cannot be opened at all (no permission, a link, which is not
    // followed), everybody fails the same way and takes turns on the
    // store's directory instead, opened each time, since the file may come
    // right. -1 when the file is missing and create is false: then nobody
    // has ever waited.
    int Descriptor(bool create) {
        if (fd_ >= 0) return fd_;
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        fd_ = open(path_.c_str(), flags);
        if (fd_ < 0 && errno == ENOENT && create) {
            fd_ = open(path_.c_str(), flags | O_CREAT, 0600);
            // A directory made there meanwhile.
            if (fd_ < 0 && errno == EISDIR) fd_ = open(path_.c_str(), flags);
        }
        if (fd_ >= 0) return fd_;
        if (errno == ENOENT && !create) return -1;
        int directory = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory < 0) SayTurnsCannotBeTaken(directory_, errno);
        return directory;
    }

    void Release(int fd) {
        if (fd >= 0 && fd != fd_) close(fd);
    }

    std::string path_;
    std::string directory_;
    int fd_ = -1;
    int held_ = -1;  // what this call's shared lock is on, while it waits
    bool beginning_ = false;
};

int WaitWhileBusy(void* turns, int) {
    if (std::chrono::steady_clock::now() >= callDeadline) return 0;
    static_cast<Turns*>(turns)->Busy();
    usleep(BusyPollMicroseconds);
    return 1;
}

class Store;

// What a transaction's connection keeps besides its store.
struct Transacted {
    enum class State { Active, Committed, Aborted };
    std::chrono::steady_clock::time_point deadline;
    bool begun = false;  // the store is taken, in a transaction of its own
    State state = State::Active;
};

// The open store of a key handle: the call that opens the key opens the
// file, and the later calls on the key use it while it is still the file
// at the store's place, so that a load of several values opens the store
// once. One call at a time uses it. A transaction is a connection of its
// own, which its keys share.
struct Connection {
    std::mutex mutex;
    std::unique_ptr<Store> store;
    std::unique_ptr<Transacted> transaction;
};

struct Key {
    std::string store;  // the file the key lives in
    sqlite3_int64 id;
    REGSAM access;
    // Null for the predefined key, whose store follows the environment.
    std::shared_ptr<Connection> connection;
};

std::mutex handlesMutex;
HandleTable<Key> handles;
HandleTable<std::shared_ptr<Connection>> transactions;

LONG ResultOf(int sqliteResult) {
    switch (sqliteResult & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Our own statements only fail to compile when the tables are not ours.
    case SQLITE_ERROR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return ERROR_BADDB;
    default:  // the file cannot be opened, read, written or locked in time
        return ERROR_REGISTRY_IO_FAILED;
    }
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME, else the user's password entry, as a login shell would set HOME:
// a program started with an emptied environment still finds its settings.
// Empty when neither names an absolute directory.
std::string HomeDirectory() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

// Empty when there is neither an override nor a home directory.
std::string StorePath() {
    std::string path = Environment("ZELMO_REGISTRY");
    if (!path.empty()) return path;
    // A relative XDG directory is ignored, as the XDG base directory rules ask.
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = HomeDirectory();
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/zelmo/registry.sqlite3";
}

bool MakeParentDirectories(const std::string& file) {
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        std::string directory = file.substr(0, slash);
        // chmod because the umask could have taken the owner's rights.
        if (mkdir(directory.c_str(), 0700) == 0)
            chmod(directory.c_str(), 0700);
        else if (errno != EEXIST)
            return false;
    }
    return true;
}

// SQLite would create the file readable by everyone (less the umask); the
// store is the user's own.
LONG CreateStoreFile(const std::string& path) {
    if (!MakeParentDirectories(path)) return ERROR_REGISTRY_IO_FAILED;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
    bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { status_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, sqlite3_int64 value) { return Keep(sqlite3_bind_int64(stmt_, index, value)); }
    Statement& Bind(int index, std::string_view text) {
        return Keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    Statement& BindBlob(int index, const BYTE* data, DWORD size) {
        // A null pointer would bind NULL instead of an empty blob.
        static const BYTE none = 0;
        return Keep(sqlite3_bind_blob64(stmt_, index, size ? data : &none, size, SQLITE_TRANSIENT));
    }

    // SQLITE_ROW, SQLITE_DONE, or the first error since the statement was made.
    int Step() {
        if (status_ == SQLITE_OK || status_ == SQLITE_ROW) status_ = sqlite3_step(stmt_);
        return status_;
    }
    LONG Result() const { return ResultOf(status_); }

    sqlite3_int64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    const char* Text(int column) const { return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)); }
    std::vector<BYTE> Blob(int column) const {
        auto bytes = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
        int size = sqlite3_column_bytes(stmt_, column);
        return bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>();
    }

private:
    Statement& Keep(int result) {
        if (status_ == SQLITE_OK) status_ = result;
        return *this;
    }

    sqlite3_stmt* stmt_ = nullptr;
    int status_;
};

// How a call's changes begin, end and are undone: a transaction of its own,
// or a savepoint inside the transaction of the key.
struct TransactionKind {
    const char* begin;
    const char* commit;
    const char* rollback;
};
constexpr TransactionKind WholeWrite{"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
constexpr TransactionKind WholeRead{"BEGIN", "COMMIT", "ROLLBACK"};
constexpr TransactionKind PartOfTransaction{"SAVEPOINT call", "RELEASE call", "ROLLBACK TO call; RELEASE call"};

// Rolls back unless committed: a read has nothing to commit, and a failed
// write must leave the store as it was.
class Transaction {
public:
    Transaction(sqlite3* db, const TransactionKind& kind) : db_(db), kind_(kind) {
        result_ = ResultOf(sqlite3_exec(db, kind.begin, nullptr, nullptr, nullptr));
        open_ = result_ == ERROR_SUCCESS;
    }
    ~Transaction() {
        if (open_) sqlite3_exec(db_, kind_.rollback, nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    LONG Result() const { return result_; }
    LONG Commit() {
        LONG result = ResultOf(sqlite3_exec(db_, kind_.commit, nullptr, nullptr, nullptr));
        if (result == ERROR_SUCCESS) open_ = false;
        return result;
    }

private:
    sqlite3* db_;
    TransactionKind kind_;
    LONG result_;
    bool open_;
};

// A file larger than the process may write must fail the write, not end
// the process: without this, SIGXFSZ kills it (exit code 153 under ulimit -f).
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
    });
}

// Each store file is checked once per process, when it is first opened: a
// damaged file could otherwise accept writes that land in another value's
// row. A file put in its place (another inode) is checked afresh.
struct Checked {
    dev_t device;
    ino_t inode;
    LONG result;
};

std::mutex checkedMutex;
std::map<std::string, Checked> checkedStores;

// integrity_check, not quick_check: only it compares the indexes, through
// which every value is found, with the rows. A store is a few pages.
LONG CheckIntegrity(sqlite3* db) {
    Statement check(db, "PRAGMA integrity_check(1)");
    if (check.Step() != SQLITE_ROW) return check.Result();
    const char* text = check.Text(0);
    return text && std::strcmp(text, "ok") == 0 ? ERROR_SUCCESS : ERROR_BADDB;
}

LONG CheckStore(const std::string& path, const struct stat& status, sqlite3* db) {
    {
        std::lock_guard lock(checkedMutex);
        auto found = checkedStores.find(path);
        if (found != checkedStores.end() && found->second.device == status.st_dev &&
            found->second.inode == status.st_ino)
            return found->second.result;
    }
    LONG result = CheckIntegrity(db);
    // A lock or a read error says nothing about the file: check again next time.
    if (result == ERROR_SUCCESS || result == ERROR_BADDB) {
        std::lock_guard lock(checkedMutex);
        checkedStores[path] = {status.st_dev, status.st_ino, result};
    }
    return result;
}

class Store {
public:
    // A child process never touches the connection it inherited: SQLite
    // forbids carrying one across a fork.
    ~Store() {
        if (getpid() == process_) sqlite3_close_v2(db_);
    }

    // ERROR_FILE_NOT_FOUND when there is no store yet and create is false.
    LONG Open(const std::string& path, bool create) {
        if (path.empty()) return ERROR_REGISTRY_IO_FAILED;
        // Reads may write as well: a journal left by a crash is rolled back.
        IgnoreFileSizeSignal();
        if (create) {
            LONG result = CreateStoreFile(path);
            if (result != ERROR_SUCCESS) return result;
        }
        struct stat status;
        if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_REGISTRY_IO_FAILED;
        if (!S_ISREG(status.st_mode)) return ERROR_REGISTRY_IO_FAILED;
        // Without SQLITE_OPEN_CREATE: the file made above is the only way a store comes to be.
        int result = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (result != SQLITE_OK) return ResultOf(result);
        turns_ = std::make_unique<Turns>(path);
        sqlite3_busy_handler(db_, WaitWhileBusy, turns_.get());
        path_ = path;
        device_ = status.st_dev;
        inode_ = status.st_ino;
        // The check reads the store: it takes turns as every read does.
        turns_->BeginWait();
        LONG checked = CheckStore(path, status, db_);
        turns_->EndWait();
        return checked;
    }

    // Whether the file at path is still the one this connection has open
    // (checked when it was opened), in the process that opened it. A file
    // put in its place, or one removed, needs a new connection.
    bool Reaches(const std::string& path) const {
        struct stat status;
        return db_ && getpid() == process_ && path == path_ && stat(path.c_str(), &status) == 0 &&
               status.st_dev == device_ && status.st_ino == inode_;
    }

    // Whether this connection, in the process that opened it, is to the store at path.
    bool IsFor(const std::string& path) const { return db_ && getpid() == process_ && path == path_; }

    sqlite3* Db() const { return db_; }
    Turns& StoreTurns() const { return *turns_; }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<Turns> turns_;
    pid_t process_ = getpid();
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The store for one call: the key's connection when it still reaches the
// file, else the file opened afresh, which the key keeps for its next
// calls. The connection's lock is held while the call runs.
class CallStore {
public:
    explicit CallStore(Connection* connection) : connection_(connection) {
        if (connection_) lock_ = std::unique_lock(connection_->mutex);
        // The calls of a transaction share its one deadline.
        if (InTransaction()) callDeadline = connection_->transaction->deadline;
    }

    bool InTransaction() const { return connection_ && connection_->transaction; }

    // In a transaction, the first call takes the store for writing until the transaction ends.
    LONG Open(const std::string& path, bool create) {
        if (InTransaction()) {
            const Transacted& transaction = *connection_->transaction;
            if (transaction.state != Transacted::State::Active) return ERROR_TRANSACTION_NOT_ACTIVE;
            if (transaction.begun) {
                // It stays with the file it began in.
                if (!connection_->store->IsFor(path)) return ERROR_REGISTRY_IO_FAILED;
                store_ = connection_->store.get();
                return ERROR_SUCCESS;
            }
        }
        LONG result = Reach(path, create);
        return result == ERROR_SUCCESS && InTransaction() ? Begin() : result;
    }

    sqlite3* Db() const { return store_->Db(); }
    Turns& StoreTurns() const { return store_->StoreTurns(); }

private:
    LONG Reach(const std::string& path, bool create) {
        if (connection_ && connection_->store && connection_->store->Reaches(path)) {
            store_ = connection_->store.get();
            return ERROR_SUCCESS;
        }
        auto fresh = std::make_unique<Store>();
        LONG result = fresh->Open(path, create);
        if (result != ERROR_SUCCESS) return result;
        store_ = fresh.get();
        if (connection_)
            connection_->store = std::move(fresh);
        else
            own_ = std::move(fresh);
        return ERROR_SUCCESS;
    }

    LONG Begin() {
        Turns& turns = StoreTurns();
        turns.BeginWait();
        LONG result = ResultOf(sqlite3_exec(Db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        turns.EndWait();
        if (result == ERROR_SUCCESS) connection_->transaction->begun = true;
        return result;
    }

    Connection* connection_;
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<Store> own_;
    Store* store_ = nullptr;
};

// A store is ours by its version; an empty database is a store not yet written.
LONG ReadSchema(sqlite3* db, bool* empty) {
    Statement version(db, "PRAGMA user_version");
    if (version.Step() != SQLITE_ROW) return version.Result();
    if (version.Int(0) == SchemaVersion) {
        *empty = false;
        return ERROR_SUCCESS;
    }
    if (version.Int(0) != 0) return ERROR_BADDB;
    Statement tables(db, "SELECT count(*) FROM sqlite_master");
    if (tables.Step() != SQLITE_ROW) return tables.Result();
    if (tables.Int(0) != 0) return ERROR_BADDB;
    *empty = true;
    return ERROR_SUCCESS;
}

LONG CreateSchema(sqlite3* db) {
    const std::string sql =
        "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
        "CREATE TABLE key_values(key_id INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
        " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key_id, name));"
        "PRAGMA user_version = " +
        std::to_string(SchemaVersion) + ";";
    return ResultOf(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
}

// Runs read in a read transaction of the store; a store that does not exist
// yet holds nothing.
template <class Read>
LONG ReadStore(const std::string& path, Connection* connection, Read read) {
    CallStore store(connection);
    LONG result = store.Open(path, false);
    if (result != ERROR_SUCCESS) return result;
    // A transaction's calls read in it, and see its writes.
    std::optional<Transaction> transaction;
    bool empty = false;
    if (store.InTransaction()) {
        result = ReadSchema(store.Db(), &empty);
    } else {
        // The schema's read is the first that needs the store's lock: the reader takes turns for it.
        Turns& turns = store.StoreTurns();
        turns.BeginWait();
        transaction.emplace(store.Db(), WholeRead);
        result = transaction->Result();
        if (result == ERROR_SUCCESS) result = ReadSchema(store.Db(), &empty);
        turns.EndWait();
    }
    if (result != ERROR_SUCCESS) return result;
    if (empty) return ERROR_FILE_NOT_FOUND;
    return read(store.Db());
}

// Runs write in a write transaction of the store, creating the store first
// if needed. IMMEDIATE takes the write lock up front, so two writers queue on
// the busy wait instead of one failing half-way.
// In a transaction, the write is a part of it that fails whole.
template <class Write>
LONG WriteStore(const std::string& path, Connection* connection, Write write) {
    CallStore store(connection);
    LONG result = store.Open(path, true);
    if (result != ERROR_SUCCESS) return result;
    const bool inTransaction = store.InTransaction();
    Turns& turns = store.StoreTurns();
    turns.BeginWait();
    Transaction transaction(store.Db(), inTransaction ? PartOfTransaction : WholeWrite);
    turns.EndWait();
    if (transaction.Result() != ERROR_SUCCESS) return transaction.Result();
    bool empty = false;
    result = ReadSchema(store.Db(), &empty);
    if (result == ERROR_SUCCESS && empty) result = CreateSchema(store.Db());
    if (result == ERROR_SUCCESS) result = write(store.Db());
    if (result == ERROR_SUCCESS) result = transaction.Commit();
    // A transaction gives way when it is committed.
    if (result == ERROR_SUCCESS && !inTransaction) turns.GiveWay();
    return result;
}

// Writes would otherwise leave rows below a key that no longer exists.
LONG CheckKeyExists(sqlite3* db, sqlite3_int64 id) {
    if (id == RootId) return ERROR_SUCCESS;
    Statement key(db, "SELECT 1 FROM keys WHERE id = ?1");
    key.Bind(1, id);
    int step = key.Step();
    if (step == SQLITE_DONE) return ERROR_KEY_DELETED;
    return step == SQLITE_ROW ? ERROR_SUCCESS : key.Result();
}

// Follows names down from parent into *id. A missing key is created when
// created is given (and *created set), else it gives ERROR_FILE_NOT_FOUND.
LONG WalkPath(sqlite3* db, sqlite3_int64 parent, const std::vector<std::string>& names, sqlite3_int64* id,
              bool* created) {
    *id = parent;
    for (const std::string& name : names) {
        Statement child(db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        child.Bind(1, *id).Bind(2, name);
        int step = child.Step();
        if (step == SQLITE_ROW) {
            *id = child.Int(0);
            continue;
        }
        if (step != SQLITE_DONE) return child.Result();
        if (!created) return ERROR_FILE_NOT_FOUND;
        Statement insert(db, "INSERT INTO keys(parent, name) VALUES(?1, ?2)");
        insert.Bind(1, *id).Bind(2, name);
        if (insert.Step() != SQLITE_DONE) return insert.Result();
        *id = sqlite3_last_insert_rowid(db);
        *created = true;
    }
    return ERROR_SUCCESS;
}

// Trailing backslashes are allowed, as Windows allows them; an empty name
// anywhere else is not.
bool SplitPath(const char* path, std::vector<std::string>& names) {
    std::string_view rest = path ? path : "";
    if (!rest.empty() && rest.find_first_not_of('\\') != std::string_view::npos)
        rest.remove_suffix(rest.size() - 1 - rest.find_last_not_of('\\'));
    while (!rest.empty()) {
        std::size_t end = rest.find('\\');
        std::string_view name = rest.substr(0, end);
        if (name.empty()) return false;
        names.emplace_back(name);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

std::optional<Key> Resolve(HKEY handle) {
    // The predefined key follows the environment of the moment.
    if (handle == HKEY_CURRENT_USER) return Key{StorePath(), RootId, KEY_ALL_ACCESS, nullptr};
    std::lock_guard lock(handlesMutex);
    Key* key = handles.Find(handle);
    if (!key) return std::nullopt;
    return *key;
}

// A key opened in a transaction has the transaction's connection; a key
// opened below another shares its store connection (and so its
// transaction); one opened below the predefined key gets its own.
std::shared_ptr<Connection> ConnectionFor(const Key& parent, std::shared_ptr<Connection> transaction) {
    if (transaction) return transaction;
    return parent.connection ? parent.connection : std::make_shared<Connection>();
}

// Null for a handle that is not an open transaction's.
std::shared_ptr<Connection> FindTransaction(HANDLE handle) {
    std::lock_guard lock(handlesMutex);
    std::shared_ptr<Connection>* found = transactions.Find(handle);
    return found ? *found : nullptr;
}

HKEY AddHandle(Key key) {
    std::lock_guard lock(handlesMutex);
    return handles.Add(std::move(key));
}

template <class Call>
LONG Guarded(Call call) noexcept {
    callDeadline = std::chrono::steady_clock::now() + BusyWait;
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_REGISTRY_IO_FAILED;
    }
}

}  // namespace

namespace {

// transaction is null outside a transaction.
LONG OpenKey(HKEY key, const char* subKey, REGSAM samDesired, HKEY* result, std::shared_ptr<Connection> transaction) {
    // A bad handle leaves *result as it was, as on Windows.
    std::optional<Key> parent = Resolve(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    // Windows gives the predefined key itself for an empty path; a
    // transaction needs a key of its own.
    if (key == HKEY_CURRENT_USER && (!subKey || !*subKey) && !transaction) {
        *result = HKEY_CURRENT_USER;
        return ERROR_SUCCESS;
    }
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return ERROR_BAD_PATHNAME;
    sqlite3_int64 id = parent->id;
    std::shared_ptr<Connection> connection = ConnectionFor(*parent, std::move(transaction));
    if (!names.empty()) {
        LONG found = ReadStore(parent->store, connection.get(),
                               [&](sqlite3* db) { return WalkPath(db, parent->id, names, &id, nullptr); });
        if (found != ERROR_SUCCESS) return found;
    }
    *result = AddHandle({parent->store, id, samDesired, std::move(connection)});
    return ERROR_SUCCESS;
}

LONG CreateKey(HKEY key, const char* subKey, REGSAM samDesired, HKEY* result, DWORD* disposition,
               std::shared_ptr<Connection> transaction) {
    // No version of Windows checks the parent handle's create right.
    std::optional<Key> parent = Resolve(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return ERROR_BAD_PATHNAME;
    sqlite3_int64 id = parent->id;
    bool created = false;
    std::shared_ptr<Connection> connection = ConnectionFor(*parent, std::move(transaction));
    // An existing key opens without a write, so a store that can only
    // be read still gives its keys.
    LONG found = ERROR_SUCCESS;
    if (!names.empty()) {
        found = ReadStore(parent->store, connection.get(),
                          [&](sqlite3* db) { return WalkPath(db, parent->id, names, &id, nullptr); });
    }
    if (found == ERROR_FILE_NOT_FOUND) {
        // Walk again inside the write: another process may have made part of it meanwhile.
        found = WriteStore(parent->store, connection.get(), [&](sqlite3* db) {
            LONG exists = CheckKeyExists(db, parent->id);
            return exists != ERROR_SUCCESS ? exists : WalkPath(db, parent->id, names, &id, &created);
        });
    }
    if (found != ERROR_SUCCESS) return found;
    *result = AddHandle({parent->store, id, samDesired, std::move(connection)});
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Ends an open transaction by running end (COMMIT or ROLLBACK) on its store.
// FALSE when it is not open, or when end fails; the transaction is then
// rolled back.
BOOL EndTransaction(HANDLE handle, const char* end) noexcept {
    try {
        std::shared_ptr<Connection> connection = FindTransaction(handle);
        if (!connection) return FALSE;
        std::lock_guard lock(connection->mutex);
        Transacted& transaction = *connection->transaction;
        if (transaction.state != Transacted::State::Active) return FALSE;
        if (!transaction.begun) {
            transaction.state =
                std::strcmp(end, "COMMIT") == 0 ? Transacted::State::Committed : Transacted::State::Aborted;
            return TRUE;
        }
        callDeadline = transaction.deadline;
        sqlite3* db = connection->store->Db();
        LONG result = ResultOf(sqlite3_exec(db, end, nullptr, nullptr, nullptr));
        if (result != ERROR_SUCCESS) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        transaction.begun = false;
        const bool committed = result == ERROR_SUCCESS && std::strcmp(end, "COMMIT") == 0;
        transaction.state = committed ? Transacted::State::Committed : Transacted::State::Aborted;
        connection->store->StoreTurns().GiveWay();
        return result == ERROR_SUCCESS ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM samDesired, HKEY* result) {
    return Guarded([&] { return OpenKey(key, subKey, samDesired, result, nullptr); });
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM samDesired, const void*, HKEY* result,
                     DWORD* disposition) {
    return Guarded([&] { return CreateKey(key, subKey, samDesired, result, disposition, nullptr); });
}

LONG RegOpenKeyTransactedA(HKEY key, const char* subKey, DWORD, REGSAM samDesired, HKEY* result, HANDLE transaction,
                           void*) {
    return Guarded([&]() -> LONG {
        std::shared_ptr<Connection> connection = FindTransaction(transaction);
        if (!connection) return ERROR_INVALID_HANDLE;
        return OpenKey(key, subKey, samDesired, result, std::move(connection));
    });
}

LONG RegCreateKeyTransactedA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM samDesired, const void*,
                             HKEY* result, DWORD* disposition, HANDLE transaction, void*) {
    return Guarded([&]() -> LONG {
        std::shared_ptr<Connection> connection = FindTransaction(transaction);
        if (!connection) return ERROR_INVALID_HANDLE;
        return CreateKey(key, subKey, samDesired, result, disposition, std::move(connection));
    });
}

HANDLE CreateTransaction(void*, void*, DWORD, DWORD, DWORD, DWORD timeout, wchar_t*) {
    try {
        auto connection = std::make_shared<Connection>();
        connection->transaction = std::make_unique<Transacted>();
        const std::chrono::milliseconds wait = timeout ? std::chrono::milliseconds(timeout) : BusyWait;
        connection->transaction->deadline = std::chrono::steady_clock::now() + wait;
        std::lock_guard lock(handlesMutex);
        return transactions.Add(std::move(connection));
    } catch (...) {
        return INVALID_HANDLE_VALUE;
    }
}

BOOL CommitTransaction(HANDLE transaction) { return EndTransaction(transaction, "COMMIT"); }

BOOL RollbackTransaction(HANDLE transaction) { return EndTransaction(transaction, "ROLLBACK"); }

BOOL CloseHandle(HANDLE object) {
    std::shared_ptr<Connection> connection = FindTransaction(object);
    if (!connection) return FALSE;
    RollbackTransaction(object);
    std::lock_guard lock(handlesMutex);
    return transactions.Remove(object) ? TRUE : FALSE;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    return Guarded([&]() -> LONG {
        std::optional<Key> owner = Resolve(key);
        if (!owner) return ERROR_INVALID_HANDLE;
        if (!(owner->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
        if (data && !dataSize) return ERROR_INVALID_PARAMETER;
        // Read before *type is written: callers may pass one variable for both.
        const DWORD given = dataSize ? *dataSize : 0;
        DWORD storedType = REG_NONE;
        std::vector<BYTE> bytes;
        LONG found = ReadStore(owner->store, owner->connection.get(), [&](sqlite3* db) -> LONG {
            // Only what a write of ours leaves is a value: a hand-edited row with a
            // number or text for its data would read as the bytes of its text.
            Statement value(db,
                            "SELECT type, data FROM key_values WHERE key_id = ?1 AND name = ?2"
                            " AND typeof(type) = 'integer' AND type BETWEEN 0 AND 4294967295"
                            " AND typeof(data) = 'blob'");
            value.Bind(1, owner->id).Bind(2, valueName ? valueName : "");
            int step = value.Step();
            if (step == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
            if (step != SQLITE_ROW) return value.Result();
            storedType = static_cast<DWORD>(value.Int(0));
            bytes = value.Blob(1);
            return ERROR_SUCCESS;
        });
        // Windows reports a missing value's size as 0 only to a query of the size alone.
        if (found == ERROR_FILE_NOT_FOUND && dataSize && !data) *dataSize = 0;
        if (found != ERROR_SUCCESS) return found;
        if (type) *type = storedType;
        auto size = static_cast<DWORD>(bytes.size());
        if (data && given < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        if (data && size) std::memcpy(data, bytes.data(), size);
        // A string stored without its terminator gets one when there is room;
        // the size stays the stored one.
        bool text = storedType == REG_SZ || storedType == REG_EXPAND_SZ;
        if (data && text && (size == 0 || bytes[size - 1] != 0) && given > size) data[size] = 0;
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    return Guarded([&]() -> LONG {
        std::optional<Key> owner = Resolve(key);
        if (!owner) return ERROR_INVALID_HANDLE;
        if (!(owner->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
        if (!data && dataSize) return ERROR_INVALID_PARAMETER;
        // Windows also counts the terminator of a string whose size leaves it
        // out when a NUL follows the data; that reads past what the caller
        // gave, so the string is stored as given, and a query adds the NUL.
        return WriteStore(owner->store, owner->connection.get(), [&](sqlite3* db) -> LONG {
            LONG exists = CheckKeyExists(db, owner->id);
            if (exists != ERROR_SUCCESS) return exists;
            // The name keeps the case it was first stored with.
            Statement value(db,
                            "INSERT INTO key_values(key_id, name, type, data) VALUES(?1, ?2, ?3, ?4)"
                            " ON CONFLICT(key_id, name) DO UPDATE SET type = excluded.type,"
                            " data = excluded.data");
            value.Bind(1, owner->id)
                .Bind(2, valueName ? valueName : "")
                .Bind(3, sqlite3_int64{type})
                .BindBlob(4, data, dataSize);
            return value.Step() == SQLITE_DONE ? ERROR_SUCCESS : value.Result();
        });
    });
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    std::lock_guard lock(handlesMutex);
    return handles.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
