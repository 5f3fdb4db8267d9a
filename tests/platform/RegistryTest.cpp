#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Registry.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;

// A file that cannot be opened reads as an empty string, so callers that compare contents must
// first know that the file was there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type, so the result
// compares with a plain octal mode. On a failed stat the mode is 0 and the test has already
// failed.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Two equal numbers before and after a call show that the file was not replaced by a new one with
// the same bytes.
ino_t InodeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// An absent value unsets the variable, which differs from setting it to an empty string; the tests
// of the store's place rely on both states.
void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// The same bytes on every run, with no structure a reader could take for a database.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 0x2545F491;
    for (char& byte : bytes) {
        // The 32-bit state wraps around on overflow, which is defined for unsigned numbers. The
        // top byte is taken because the low bits of such a sequence repeat after a short period.
        state = state * 1664525 + 1013904223;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Opens or makes the key with all rights and returns its handle, which the caller closes. A
// failure is recorded without stopping the test, and the handle is then whatever the call left in
// key, 0 at the start.
HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr) {
    HKEY key = 0;
    EXPECT_EQ(
        RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, disposition),
        ERROR_SUCCESS)
        << path;
    return key;
}

// Returns the result instead of checking it, since many tests expect the open to fail; without an
// access argument the handle can both query and set.
LONG Open(HKEY parent, const char* path, HKEY* key, REGSAM access = KEY_READ | KEY_WRITE) {
    return RegOpenKeyExA(parent, path, 0, access, key);
}

// Passes the number's own four bytes in memory order; the tests check separately that they are
// stored little-endian.
LONG SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Offers exactly four bytes of room. Type and size are checked only on success, so a caller may
// expect an error without a second failure, while a value of another type that happens to fit is
// still noticed.
LONG GetDword(HKEY key, const char* name, DWORD* value) {
    DWORD type = REG_NONE;
    DWORD size = sizeof *value;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (result == ERROR_SUCCESS) {
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(size, sizeof *value);
    }
    return result;
}

// The stored names in creation order, read from the store itself, since no
// call of the registry tells a name's case.
std::vector<std::string> StoredNames(const std::string& store, const char* sql) {
    // sql must select text in its first column. The read-only open cannot create a store, so a
    // missing one fails the test instead of appearing by accident.
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    // The text SQLite returns lasts only until the next step, so emplace_back copies it into a
    // string here.
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return names;
}

// Runs SQL on the store as another program (or a user with sqlite3) would.
void Exec(const std::string& store, const std::string& sql) {
    // Uses a connection of its own, closed before returning, so the registry's next call meets the
    // change as one made from outside.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    // Freeing a null pointer does nothing, so the path without an error needs no test.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every test has a store of its own in a fresh directory; the environment
// the store's place comes from is put back afterwards.
class RegistryTest : public testing::Test {
protected:
    // Saves the three variables first, then makes the directory and names a store in it. The store
    // itself is not created, which lets tests check which calls bring it into being.
    void SetUp() override {
        for (std::size_t i = 0; i < std::size(variables_); ++i) {
            const char* value = std::getenv(variables_[i]);
            // An unset variable is saved as nullopt and not as an empty string, so that TearDown
            // can unset it again.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::string pattern = (fs::temp_directory_path() / "zelmo-registry-XXXXXX").string();
        // mkdtemp writes the real name over the X's in pattern, which is why the path is held in a
        // changeable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        store_ = dir_ + "/registry.sqlite3";
        // Tests may set this variable again midway; the registry call after that is expected to
        // use the new place.
        setenv("ZELMO_REGISTRY", store_.c_str(), 1);
    }

    void TearDown() override {
        // A test may have taken rights away that removal needs.
        std::error_code error;
        // The directory comes first, since its entries cannot be walked without rights on it. The
        // calls take an error code so that a failure here does not throw out of TearDown.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
        // An entry gets the owner's rights before the increment that descends into it, so a
        // directory left without write permission, such as the locked one below, can still be
        // walked and emptied.
        for (auto it = fs::recursive_directory_iterator(dir_, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(dir_, error);
        for (std::size_t i = 0; i < std::size(variables_); ++i) SetEnvironment(variables_[i], saved_[i]);
    }

    std::string dir_;
    std::string store_;

private:
    // saved_ runs parallel to this array by index, so a variable added here is saved and restored
    // without further changes.
    static constexpr const char* variables_[] = {"ZELMO_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    std::optional<std::string> saved_[std::size(variables_)];
};

using RegistryKeys = RegistryTest;
using RegistryValues = RegistryTest;
using RegistryAccess = RegistryTest;
using RegistryStore = RegistryTest;
using RegistryConcurrency = RegistryTest;

TEST_F(RegistryKeys, MissingKeysDoNotOpen) {
    for (const char* path : {"Software", "Software\\Zelmo\\Debug"}) {
        SCOPED_TRACE(path);
        // Starts with a number that is no result, so the check for 0 proves that a failed open
        // clears the variable. With a bad parent handle it is left alone instead, as
        // HandlesThatAreNotOpenAreRejected shows.
        HKEY key = 12345;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, path, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(key, 0u);
    }
    // Reading never brings a store into being.
    EXPECT_FALSE(fs::exists(store_));

    // From here on a store exists, so the same error has to come from a lookup in it and no longer
    // from the store being absent.
    HKEY software = Create(HKEY_CURRENT_USER, "Software");
    HKEY key = 0;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(software, "Zelmo", &key), ERROR_FILE_NOT_FOUND);
    DWORD value = 0;
    EXPECT_EQ(GetDword(software, "Left", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
}

// The path is created in one call, then each of its prefixes is opened to show that the keys
// between were made too. Disposition tells about the last key of the path only:
// Software\Other\Debug counts as new although Software was there.
TEST_F(RegistryKeys, CreateMakesEveryKeyOfThePathAndTellsWhetherItWasNew) {
    DWORD disposition = 0;
    HKEY debug = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The value marks this key: any handle that later reads 17 leads to the same key, whichever
    // path and parent it was opened by.
    ASSERT_EQ(SetDword(debug, "Left", 17), ERROR_SUCCESS);

    for (const char* path : {"Software", "Software\\Zelmo", "Software\\Zelmo\\Debug"}) {
        HKEY key = 0;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS) << path;
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS) << path;
    }

    HKEY again = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    HKEY software = Create(HKEY_CURRENT_USER, "Software", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Resolved from the Software handle, so it must reach the key that the full path from the
    // current user names.
    HKEY relative = Create(software, "Zelmo\\Debug", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    for (HKEY key : {again, relative}) {
        DWORD left = 0;
        EXPECT_EQ(GetDword(key, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 17u);
    }

    // The same name below another parent is another key.
    HKEY other = Create(software, "Other\\Debug", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    DWORD left = 0;
    EXPECT_EQ(GetDword(other, "Left", &left), ERROR_FILE_NOT_FOUND);

    // Neither the disposition nor the path is required.
    HKEY self = Create(debug, nullptr);
    EXPECT_EQ(GetDword(self, "Left", &left), ERROR_SUCCESS);
    EXPECT_EQ(left, 17u);

    for (HKEY key : {debug, again, software, relative, other, self}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// An empty name at the start or between two others makes a path bad for opening and creating
// alike, while trailing backslashes are dropped. A path of one backslash alone is rejected, not
// read as an empty path.
TEST_F(RegistryKeys, PathsWithEmptyNamesAreRejected) {
    for (const char* path : {"\\Software", "Software\\\\Zelmo", "\\"}) {
        SCOPED_TRACE(path);
        HKEY key = 0;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, path, &key), ERROR_BAD_PATHNAME);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_BAD_PATHNAME);
        EXPECT_EQ(key, 0u);
    }
    // The rejected creates did not make a store either, so the path is checked before anything is
    // written.
    EXPECT_FALSE(fs::exists(store_));

    // Trailing backslashes name the key before them, as on Windows.
    DWORD disposition = 0;
    HKEY created = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Again a mark to recognise the key by: 5 must come back through each of the three spellings.
    ASSERT_EQ(SetDword(created, "Top", 5), ERROR_SUCCESS);
    for (const char* path : {"Software\\Zelmo", "Software\\Zelmo\\", "Software\\Zelmo\\\\"}) {
        SCOPED_TRACE(path);
        HKEY opened = 0;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, path, &opened), ERROR_SUCCESS);
        DWORD top = 0;
        EXPECT_EQ(GetDword(opened, "Top", &top), ERROR_SUCCESS);
        EXPECT_EQ(top, 5u);
        EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
        HKEY again = Create(HKEY_CURRENT_USER, path, &disposition);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    }
    // Two rows after all the opens and creates: no spelling with trailing backslashes added a key
    // with an empty name. Ordering by id gives the order of creation.
    EXPECT_EQ(StoredNames(store_, "SELECT name FROM keys ORDER BY id"),
              (std::vector<std::string>{"Software", "Zelmo"}));
    EXPECT_EQ(RegCloseKey(created), ERROR_SUCCESS);
}

// The same empty path gives two different things. Below the predefined key it returns that key's
// own constant, for null and for an empty string; below an opened key it returns a fresh handle
// that must be closed by itself.
TEST_F(RegistryKeys, AnEmptyPathBelowTheCurrentUserGivesThePredefinedKeyItself) {
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 8), ERROR_SUCCESS);
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(path ? "empty" : "null");
        HKEY key = 0;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, path, &key, KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(key, HKEY_CURRENT_USER);
        // Closing the predefined key reports success but leaves it usable, as the query after it
        // shows.
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 8u);
    }
    // Below an opened key, an empty path is a new handle to the same key.
    HKEY software = Create(HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(SetDword(software, "Top", 9), ERROR_SUCCESS);
    HKEY self = 0;
    ASSERT_EQ(Open(software, "", &self), ERROR_SUCCESS);
    // Each open hands out a handle of its own, so closing one of the two leaves the other valid;
    // both are closed below.
    EXPECT_NE(self, software);
    EXPECT_NE(self, HKEY_CURRENT_USER);
    DWORD top = 0;
    EXPECT_EQ(GetDword(self, "Top", &top), ERROR_SUCCESS);
    EXPECT_EQ(top, 9u);
    for (HKEY key : {self, software}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Lookups ignore case for keys and for value names. The handles carry three different spellings,
// so a value written through one must be seen through another, and the store must still hold the
// first spelling with no second row.
TEST_F(RegistryKeys, NamesAreCaseInsensitiveAndKeepTheCaseTheyWereCreatedWith) {
    HKEY debug = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug");
    ASSERT_EQ(SetDword(debug, "Left", 1), ERROR_SUCCESS);

    HKEY upper = 0;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\zelmo\\DEBUG", &upper), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(GetDword(upper, "LEFT", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);

    DWORD disposition = 0;
    HKEY lower = Create(HKEY_CURRENT_USER, "software\\ZELMO\\debug", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Overwrites the value stored as Left: the new number is read back through the first handle,
    // and the name check below finds one row with the old spelling.
    ASSERT_EQ(SetDword(lower, "lEfT", 2), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(debug, "Left", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);

    EXPECT_EQ(StoredNames(store_, "SELECT name FROM keys ORDER BY id"),
              (std::vector<std::string>{"Software", "Zelmo", "Debug"}));
    EXPECT_EQ(StoredNames(store_, "SELECT name FROM key_values"), std::vector<std::string>{"Left"});
    for (HKEY key : {debug, upper, lower}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

struct ValueCase {
    const char* name;
    DWORD type;
    Bytes data;
};

// Each value is queried with no buffer, with one byte too many and with one byte too few. All
// three report the needed size, so a caller can ask first, allocate, and then read.
TEST_F(RegistryValues, KeepTheirTypeAndBytesAndReportTheSizeTheyNeed) {
    // The cases take in zero bytes inside the data, a value of no bytes and a value of no type. An
    // empty vector may pass a null data pointer, which has to be accepted along with size 0.
    const ValueCase cases[] = {
        {"Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Text", REG_SZ, {'Z', 'e', 'l', 'm', 'o', 0}},
        {"Blob", REG_BINARY, {0x00, 0xFF, 0x00, 0x80, 0x7F}},
        {"Empty", REG_BINARY, {}},
        {"Typeless", REG_NONE, {0x01}},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Values");
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<DWORD>(c.data.size());

        // 999 is neither a type nor a size used here, so an output that the call did not write
        // would fail the checks.
        DWORD type = 999, needed = 999;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &needed), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(needed, size);

        // One byte more than needed shows that only the value's bytes are written.
        constexpr BYTE untouched = 0xA5;
        // For the four-byte Number the buffer has five bytes: the call must set the size to 4 and
        // leave the fifth at 0xA5.
        Bytes buffer(size + 1, untouched);
        DWORD given = size + 1;
        type = 999;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buffer.data(), &given), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(given, size);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), c.data);
        EXPECT_EQ(buffer[size], untouched);

        // An empty value is skipped, since no buffer can be too small for it and size - 1 would
        // wrap around to a huge number.
        if (size > 0) {
            given = size - 1;
            type = 999;
            // With too little room the call still gives the type and the full size, so the caller
            // can retry with a larger buffer.
            EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buffer.data(), &given), ERROR_MORE_DATA);
            EXPECT_EQ(given, size);
            EXPECT_EQ(type, c.type);
        }
        // Neither the type nor the size is required.
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Read through the raw call and not GetDword, because comparing numbers would hide the byte order:
// 0x12345678 must come back as 78 56 34 12.
TEST_F(RegistryValues, DwordIsStoredAsFourLittleEndianBytes) {
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Number", 0x12345678), ERROR_SUCCESS);
    std::array<BYTE, 4> bytes{};
    DWORD size = bytes.size();
    DWORD type = REG_NONE;
    ASSERT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Number", nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(bytes, (std::array<BYTE, 4>{0x78, 0x56, 0x34, 0x12}));
}

// Null and the empty string name one value: 3 written under null is read under the empty name,
// then 4 goes the other way round.
TEST_F(RegistryValues, EmptyAndNullNamesAreTheDefaultValue) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelmo");
    ASSERT_EQ(SetDword(key, nullptr, 3), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(GetDword(key, "", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    ASSERT_EQ(SetDword(key, "", 4), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, nullptr, &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The string takes five bytes with its NUL and the number four. GetDword checks both type and
// size, so a write that replaced only the data would be noticed.
TEST_F(RegistryValues, StoringAgainReplacesTheTypeToo) {
    const BYTE text[] = "wide";
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Width", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Width", 250), ERROR_SUCCESS);
    DWORD width = 0;
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Width", &width), ERROR_SUCCESS);
    EXPECT_EQ(width, 250u);
}

// The handle is closed and the key opened again by its path, so 335 has to come from the store and
// not from anything tied to the old handle.
TEST_F(RegistryValues, PersistAcrossAFreshOpen) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug");
    ASSERT_EQ(SetDword(key, "Height", 335), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", &key), ERROR_SUCCESS);
    DWORD height = 0;
    EXPECT_EQ(GetDword(key, "Height", &height), ERROR_SUCCESS);
    EXPECT_EQ(height, 335u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryValues, MissingPointersAreRejected) {
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    BYTE buffer[4];
    // A buffer without a size variable is refused, since the call could not know how much room it
    // has.
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Left", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    // Null data is refused together with a size of 4. The query below then finds the old value 1,
    // so the refused write changed nothing.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Left", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
    DWORD left = 0;
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
    EXPECT_EQ(left, 1u);
    // The result pointer is required even for the empty path, which would need no lookup.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
}

struct StringCase {
    const char* name;
    DWORD type;
    std::string given;  // the caller's bytes, a NUL after them
    DWORD size;         // the size passed
    DWORD stored;       // the size a query reports
};

// A size that leaves out the terminator stores the string without it, even
// where a NUL follows (Windows reads that byte past the given size); a query
// with room for it adds the NUL.
TEST_F(RegistryValues, StringsWithoutTheirTerminatorAreStoredAsGivenAndReadTerminated) {
    // Zelmo has five characters and a NUL, so size 6 counts the terminator, 5 leaves it out and 3
    // stores only Zel. The binary case uses the same bytes to show that terminating is for string
    // types only.
    const StringCase cases[] = {
        {"terminator counted", REG_SZ, "Zelmo", 6, 6},
        {"terminator left out, NUL follows", REG_SZ, "Zelmo", 5, 5},
        {"expandable, terminator left out", REG_EXPAND_SZ, "%HOME%", 6, 6},
        {"cut short, no NUL follows", REG_SZ, "Zelmo", 3, 3},
        {"empty", REG_SZ, "", 0, 0},
        {"binary is taken as given", REG_BINARY, "Zelmo", 5, 5},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Strings");
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.given.c_str()), c.size),
                  ERROR_SUCCESS);
        DWORD type = REG_NONE, size = 0;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.stored);

        constexpr BYTE untouched = 0xA5;
        // Holds the characters without a terminator. For size 6 the given string has only five
        // characters, so the smaller number keeps the range inside it.
        const Bytes expected(c.given.begin(), c.given.begin() + std::min<DWORD>(c.stored, c.given.size()));
        // Exactly the stored size: no room for a NUL, none written.
        Bytes buffer(c.stored + 2, untouched);
        size = c.stored;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.stored);
        EXPECT_EQ(buffer[c.stored], untouched);
        // Room for one more: a string stored without a terminator gets one.
        size = c.stored + 1;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.stored);
        // True when the size passed covers characters only. For size 5 expected also has five
        // bytes, so a NUL is due at index 5; for size 6 expected still has five, the stored NUL is
        // at index 5, and index 6 stays untouched.
        bool unterminated = c.type != REG_BINARY && c.stored == c.size && c.size == expected.size();
        EXPECT_EQ(buffer[c.stored], unterminated ? 0 : untouched);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + expected.size()), expected);
        // Even where a NUL is added, the byte past the offered room is not written, and the
        // reported size stays the stored one.
        EXPECT_EQ(buffer[c.stored + 1], untouched);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The size variable of a query after it: the stored size, except for a
// missing value, whose size is 0 to a query of the size alone and is left
// as it was by a query with a buffer.
struct QuerySizeCase {
    const char* name;
    bool existing;    // the value is there
    bool buffer;      // a data buffer is given
    bool typeToo;     // a type variable is given
    bool oneForBoth;  // the type and the size are one variable (with a buffer)
    LONG result;
    DWORD size;
};

void PrintTo(const QuerySizeCase& c, std::ostream* out) { *out << c.name; }

class RegistryQuerySize : public RegistryTest, public testing::WithParamInterface<QuerySizeCase> {};

// A string, so that its type (1) differs from its size; the buffer is
// larger than it, so that a size left as it was differs from both.
const BYTE queriedText[] = "Zelmo";
constexpr DWORD queryBuffer = 9;

TEST_P(RegistryQuerySize, AsWindowsReportsIt) {
    const QuerySizeCase& c = GetParam();
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Name", 0, REG_SZ, queriedText, sizeof queriedText), ERROR_SUCCESS);
    const char* value = c.existing ? "Name" : "Title";
    BYTE buffer[queryBuffer] = {};
    DWORD size = c.buffer ? queryBuffer : 0xDEADBEEF;
    DWORD type = 0xDEADBEEF;
    DWORD* typeVariable = c.oneForBoth ? &size : c.typeToo ? &type : nullptr;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, value, nullptr, typeVariable, c.buffer ? buffer : nullptr, &size),
              c.result);
    EXPECT_EQ(size, c.size);
    if (c.existing && c.buffer) {
        EXPECT_EQ(Bytes(buffer, buffer + sizeof queriedText), Bytes(queriedText, queriedText + sizeof queriedText));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryQuerySize,
    testing::Values(QuerySizeCase{"MissingSizeOnly", false, false, false, false, ERROR_FILE_NOT_FOUND, 0},
                    QuerySizeCase{"MissingSizeAndType", false, false, true, false, ERROR_FILE_NOT_FOUND, 0},
                    QuerySizeCase{"MissingWithBuffer", false, true, false, false, ERROR_FILE_NOT_FOUND, queryBuffer},
                    QuerySizeCase{"MissingWithBufferAndType", false, true, true, false, ERROR_FILE_NOT_FOUND,
                                  queryBuffer},
                    // The size is read before the type would be written.
                    QuerySizeCase{"MissingWithBufferOneVariableForBoth", false, true, false, true, ERROR_FILE_NOT_FOUND,
                                  queryBuffer},
                    QuerySizeCase{"ExistingSizeOnly", true, false, false, false, ERROR_SUCCESS, sizeof queriedText},
                    QuerySizeCase{"ExistingSizeAndType", true, false, true, false, ERROR_SUCCESS, sizeof queriedText},
                    QuerySizeCase{"ExistingWithBuffer", true, true, false, false, ERROR_SUCCESS, sizeof queriedText},
                    QuerySizeCase{"ExistingWithBufferOneVariableForBoth", true, true, false, true, ERROR_SUCCESS,
                                  sizeof queriedText}),
    [](const testing::TestParamInfo<QuerySizeCase>& info) { return std::string(info.param.name); });

struct HandEditCase {
    const char* name;
    const char* set;  // the SQL assignment made to the value's row
};

TEST_F(RegistryValues, RowsThatNoWriteOfTheRegistryLeavesReadAsMissing) {
    // Each edit leaves a row that SQLite accepts but whose data is no blob or whose type is no
    // 32-bit number. 4294967300 is 2 to the power 32 plus 4, so cutting it to 32 bits would give
    // 4, REG_DWORD, and pass the row off as a good one.
    const HandEditCase cases[] = {
        {"data a number", "data = 500"},  {"data a text", "data = '500'"}, {"data a real", "data = 2.5"},
        {"type a word", "type = 'four'"}, {"type negative", "type = -1"},  {"type beyond 32 bits", "type = 4294967300"},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug");
    for (const HandEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written anew in each round, so a case does not depend on what the last
        // one left.
        ASSERT_EQ(SetDword(key, "Width", 300), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, "Height", 200), ERROR_SUCCESS);
        // Touches the row of Width only; Height, in the same key, shows that one bad row does not
        // fail the rest.
        Exec(store_, std::string("UPDATE key_values SET ") + c.set + " WHERE name = 'Width'");

        DWORD value = 0, size = 0;
        EXPECT_EQ(GetDword(key, "Width", &value), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegQueryValueExA(key, "Width", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
        // The other values of the key are not affected, and a write replaces the row.
        EXPECT_EQ(GetDword(key, "Height", &value), ERROR_SUCCESS);
        EXPECT_EQ(value, 200u);
        // The row still exists although it reads as missing, so this write must replace it and
        // restore both its type and its data.
        ASSERT_EQ(SetDword(key, "Width", 310), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(key, "Width", &value), ERROR_SUCCESS);
        EXPECT_EQ(value, 310u);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

struct AccessCase {
    const char* name;
    REGSAM access;
    // The results expected from a query and from a set made through a handle with this access.
    LONG query, set;
};

// The rights are fixed when the handle is opened and checked at each call. Opening succeeds even
// with no rights at all; only the later query or set is denied.
TEST_F(RegistryAccess, EachCallNeedsItsRightOnTheHandle) {
    constexpr LONG ok = ERROR_SUCCESS, denied = ERROR_ACCESS_DENIED;
    // KEY_READ contains the right to query and KEY_WRITE the right to set, so they behave like the
    // single rights below them. The right to create subkeys gives neither.
    const AccessCase cases[] = {
        {"KEY_READ", KEY_READ, ok, denied},
        {"KEY_WRITE", KEY_WRITE, denied, ok},
        {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, ok, denied},
        {"KEY_SET_VALUE", KEY_SET_VALUE, denied, ok},
        {"KEY_CREATE_SUB_KEY", KEY_CREATE_SUB_KEY, denied, denied},
        {"KEY_READ | KEY_WRITE", KEY_READ | KEY_WRITE, ok, ok},
        {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, ok, ok},
        {"no rights", 0, denied, denied},
    };
    HKEY all = Create(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug");
    DWORD stored = 1;
    ASSERT_EQ(SetDword(all, "Left", stored), ERROR_SUCCESS);
    DWORD written = stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = 0;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", &key, c.access), ERROR_SUCCESS);
        DWORD value = 0;
        EXPECT_EQ(GetDword(key, "Left", &value), c.query);
        // A new number in each case, also where the write is denied, so that one that got through
        // would show. KEY_READ tries 2 and stored stays 1; KEY_WRITE then tries 3 and stored
        // becomes 3.
        EXPECT_EQ(SetDword(key, "Left", ++written), c.set);
        if (c.set == ok) stored = written;
        // Read through the handle with all rights, since the one under test may not be allowed to
        // query.
        EXPECT_EQ(GetDword(all, "Left", &value), ERROR_SUCCESS);
        EXPECT_EQ(value, stored);

        // No version of Windows checks the parent's right to create subkeys.
        HKEY sub = 0;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(key, c.name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                                  &disposition),
                  ok);
        // The subkey bears the case's name, which no other case uses, so it must be new each time.
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        EXPECT_EQ(SetDword(sub, "Inner", 6), ok);
        EXPECT_EQ(RegCloseKey(sub), ok);
        sub = 0;
        // Opened again from the other handle, which proves that the subkey was made below the
        // shared key and holds its value.
        ASSERT_EQ(RegOpenKeyExA(all, c.name, 0, KEY_READ, &sub), ok);
        EXPECT_EQ(GetDword(sub, "Inner", &value), ok);
        EXPECT_EQ(value, 6u);
        EXPECT_EQ(RegCloseKey(sub), ok);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegCloseKey(all), ERROR_SUCCESS);
}

TEST_F(RegistryAccess, HandlesThatAreNotOpenAreRejected) {
    // The variable keeps the handle's number after the close, to be used below as a handle that
    // once was good.
    HKEY closed = Create(HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // Besides numbers that are not open handles, the list has the predefined key of the local
    // machine, which this registry does not offer, so it is refused like the others.
    const struct {
        const char* name;
        HKEY key;
    } cases[] = {
        {"zero", 0},
        {"never opened", 0x7FFFFFFE},
        {"closed", closed},
        {"HKEY_LOCAL_MACHINE", 0x80000002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As on Windows, a bad parent leaves the result variable as it was.
        constexpr HKEY untouched = 0x1234;
        HKEY key = untouched;
        DWORD size = 0;
        EXPECT_EQ(RegOpenKeyExA(c.key, "Software", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(key, untouched);
        // An empty path needs no lookup, yet the parent handle has to be checked first: it must
        // fail and not hand the bad handle back.
        EXPECT_EQ(RegOpenKeyExA(c.key, "", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(key, untouched);
        EXPECT_EQ(RegCreateKeyExA(c.key, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(key, untouched);
        EXPECT_EQ(RegQueryValueExA(c.key, "Left", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetDword(c.key, "Left", 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(c.key), ERROR_INVALID_HANDLE);
    }
    // The predefined key cannot be closed away.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // Still usable after the close, so closing the predefined key has no effect on it.
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
}

// The environment of one case and the store it must lead to. ZELMO_REGISTRY wins when it is not
// empty, then an absolute XDG_CONFIG_HOME, then .config below HOME.
struct PlaceCase {
    const char* name;
    // Unset when null; a leading '@' stands for the case's own directory.
    const char* zelmoRegistry;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

TEST_F(RegistryStore, ItsPlaceFollowsTheEnvironment) {
    const PlaceCase cases[] = {
        {"override", "@/custom/deep/store.db", "@/xdg", "@/home", "@/custom/deep/store.db"},
        {"empty override", "", "@/xdg", "@/home", "@/xdg/zelmo/registry.sqlite3"},
        {"XDG directory", nullptr, "@/xdg", "@/home", "@/xdg/zelmo/registry.sqlite3"},
        {"no XDG directory", nullptr, nullptr, "@/home", "@/home/.config/zelmo/registry.sqlite3"},
        {"empty XDG directory", nullptr, "", "@/home", "@/home/.config/zelmo/registry.sqlite3"},
        {"relative XDG directory", nullptr, "xdg", "@/home", "@/home/.config/zelmo/registry.sqlite3"},
    };
    const fs::path startDirectory = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caseDir = dir_ + "/" + c.name;
        fs::create_directories(caseDir);
        // A relative directory that is wrongly used lands here, not in the build tree.
        fs::current_path(caseDir);
        auto place = [&](const char* value) -> std::optional<std::string> {
            if (!value) return std::nullopt;
            return value[0] == '@' ? caseDir + (value + 1) : std::string(value);
        };
        SetEnvironment("ZELMO_REGISTRY", place(c.zelmoRegistry));
        SetEnvironment("XDG_CONFIG_HOME", place(c.xdgConfigHome));
        SetEnvironment("HOME", place(c.home));

        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 9), ERROR_SUCCESS);
        const std::string expected = *place(c.expected);
        EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        EXPECT_EQ(ModeOf(fs::path(expected).parent_path()), 0700u);
        // The same store is read back, and no other was made beside it.
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 9u);
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(caseDir)) files += entry.is_regular_file();
        EXPECT_EQ(files, 1u);
        fs::current_path(startDirectory);
    }
}

constexpr int skipped = 77;

// Puts replacement in the place of the directory home for this process
// only (a mount namespace of its own), so that a test can use the user's
// real home directory without touching it. Root needs only the mount
// namespace; another user needs a user namespace with the same ids.
bool ReplaceDirectory(const std::string& home, const std::string& replacement) {
    if (unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", uid + " " + uid + " 1");
        WriteFile("/proc/self/gid_map", gid + " " + gid + " 1");
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(replacement.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Runs checks in a child process, whose exit code is returned: 0 when its
// checks passed, skipped when it could not set itself up.
template <class Checks>
int InChild(Checks checks) {
    pid_t child = fork();
    if (child == 0) {
        int code = checks();
        _exit(code ? code : testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_F(RegistryStore, WithoutHomeItIsInTheHomeOfThePasswordEntry) {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/' || !fs::is_directory(entry->pw_dir))
        GTEST_SKIP() << "the user has no home directory";
    const std::string home = entry->pw_dir;
    const std::string replacement = dir_ + "/home";
    fs::create_directory(replacement);
    const int code = InChild([&] {
        if (!ReplaceDirectory(home, replacement)) return skipped;
        for (const char* name : {"ZELMO_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) unsetenv(name);
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 9), ERROR_SUCCESS);
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 9u);
        return 0;
    });
    if (code == skipped) GTEST_SKIP() << "no mount namespace of its own for the test";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::is_regular_file(replacement + "/.config/zelmo/registry.sqlite3"));
}

TEST_F(RegistryStore, WithoutHomeOrPasswordEntryThereIsNowhereToKeepIt) {
    // A user that the password database does not know.
    uid_t unknown = 54321;
    while (getpwuid(unknown)) ++unknown;
    const int code = InChild([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(unknown) != 0 || setuid(unknown) != 0))
            return skipped;
        if (getpwuid(getuid())) return skipped;
        for (const char* name : {"ZELMO_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) unsetenv(name);
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 9), ERROR_REGISTRY_IO_FAILED);
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_REGISTRY_IO_FAILED);
        return 0;
    });
    if (code == skipped) GTEST_SKIP() << "only root can become a user without a password entry";
    EXPECT_EQ(code, 0);
}

// The modes must come out the same for each umask, so they cannot be left to the creating calls
// alone. Under 0277 a directory asked for with 0700 starts as 0500, where nothing can be created,
// and a file asked for with 0600 starts as 0400.
TEST_F(RegistryStore, IsPrivateToItsOwnerWhateverTheUmask) {
    // 0277 takes the owner's own rights away from what is created.
    for (mode_t mask : {0000, 0022, 0277}) {
        SCOPED_TRACE(mask);
        // The mask appears in decimal, so 0022 gives umask18. The names differ, so each round
        // creates both directory levels and the store afresh.
        const std::string directory = dir_ + "/umask" + std::to_string(mask) + "/zelmo";
        const std::string store = directory + "/registry.sqlite3";
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        mode_t previous = umask(mask);
        LONG result = SetDword(HKEY_CURRENT_USER, "Left", 1);
        // Put back before the checks, since the mask holds for the whole process and would affect
        // whatever is created next.
        umask(previous);
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(ModeOf(store), 0600u);
        EXPECT_EQ(ModeOf(directory), 0700u);
        EXPECT_EQ(ModeOf(fs::path(directory).parent_path()), 0700u);
    }
}

// A store with a value, made by the registry itself, then changed by change.
std::string DamagedStore(const std::string& store, void (*change)(std::string& bytes)) {
    // Goes to the place the environment names, so store must be that same path. Only the copy in
    // memory is changed; the caller writes it to another file.
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    std::string bytes = ReadFile(store);
    change(bytes);
    return bytes;
}

// A name and a function that returns the bytes of a damaged store. It is given the path of the
// fixture's store, where the registry or SQLite may first build a sound one.
struct DamageCase {
    const char* name;
    std::string (*make)(const std::string& store);
};

// Names the case in test names.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class RegistryDamagedStore : public RegistryTest, public testing::WithParamInterface<DamageCase> {};

// Both reads and writes must fail with ERROR_BADDB, and nothing may be repaired, replaced or
// overwritten, so the user's data stays as it was found.
TEST_P(RegistryDamagedStore, FailsEveryCallAndIsLeftAsItWas) {
    const std::string bytes = GetParam().make(store_);
    // In a file this process has not opened yet: a store is checked once, when first opened.
    store_ = dir_ + "/damaged.sqlite3";
    setenv("ZELMO_REGISTRY", store_.c_str(), 1);
    WriteFile(store_, bytes);
    // Read back from the disk, so that the later comparison is between two states of the same
    // file.
    const std::string before = ReadFile(store_);
    ASSERT_FALSE(before.empty());
    // Equal bytes alone would not show a store that was deleted and written again; the inode
    // number does.
    const ino_t inode = InodeOf(store_);

    HKEY key = 0;
    DWORD size = 0;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", &key), ERROR_BADDB);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Left", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 2), ERROR_BADDB);

    EXPECT_EQ(InodeOf(store_), inode);
    // Compares inside EXPECT_TRUE, so that a failure prints the short message and not thousands of
    // binary bytes.
    EXPECT_TRUE(ReadFile(store_) == before) << "the store's bytes changed";
}

// The cases go from bytes that are no database at all to databases that SQLite itself opens
// without complaint. HeaderThenNoise has the 15 characters of the magic string with their NUL,
// then 8176 bytes of noise, 8192 in all.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryDamagedStore,
    testing::Values(DamageCase{"Text", [](const std::string&) { return std::string("not a database\n"); }},
                    DamageCase{"Noise", [](const std::string&) { return Noise(8192); }},
                    DamageCase{"HeaderThenNoise",
                               [](const std::string&) { return std::string("SQLite format 3", 16) + Noise(8176); }},
                    DamageCase{"DamagedSchemaPage",
                               [](const std::string& store) {
                                   // SQLite's file header takes the first 100 bytes and stays
                                   // whole, so the file is recognised as a database and the damage
                                   // at bytes 100 to 499 shows only when the schema is read.
                                   return DamagedStore(store, [](std::string& bytes) {
                                       // Page 1 below the file header holds the table of tables.
                                       bytes.replace(100, 400, Noise(400));
                                   });
                               }},
                    DamageCase{"LaterFormat",
                               [](const std::string& store) {
                                   // All but this one byte of the header is a sound store, so the
                                   // refusal must come from the version number and not from any
                                   // damage.
                                   return DamagedStore(store, [](std::string& bytes) {
                                       bytes[63] = 9;  // the low byte of the user version
                                   });
                               }},
                    DamageCase{"IndexOutOfStepWithItsRows",
                               [](const std::string& store) {
                                   // Left is row 1, Height row 2: Height's index entry is made
                                   // to point at Left's row, as a torn page can leave it. A
                                   // write of Height would then land in Left's row.
                                   EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 16), ERROR_SUCCESS);
                                   // The second value to be stored, so it gets row 2, which the
                                   // byte check below depends on.
                                   EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Height", 80), ERROR_SUCCESS);
                                   // Asks the database for the index's root page instead of
                                   // assuming a page number, so the case does not depend on the
                                   // order in which the tables were made.
                                   std::vector<std::string> root =
                                       StoredNames(store,
                                                   "SELECT rootpage FROM sqlite_master"
                                                   " WHERE name = 'sqlite_autoindex_key_values_1'");
                                   std::string bytes = ReadFile(store);
                                   EXPECT_EQ(root.size(), 1u);
                                   // Without a page number there is nothing to compute with; the
                                   // failure is already recorded, so the bytes are returned
                                   // unchanged.
                                   if (root.size() != 1) return bytes;
                                   // SQLite counts pages from 1, so with pages of 4096 bytes a
                                   // root page of 3 would start at byte 8192.
                                   const std::size_t page = 4096 * (std::stoul(root[0]) - 1);
                                   // The entry's fields: key 0, the name, then the row number.
                                   std::size_t name = bytes.find("Height", page);
                                   // The search runs on to the end of the file, so a hit beyond
                                   // this page would be the table's row or another copy and not
                                   // the index entry.
                                   EXPECT_TRUE(name != std::string::npos && name < page + 4096);
                                   if (name == std::string::npos) return bytes;
                                   // Height has six letters, so the byte after them is the entry's
                                   // row number. It must be 2 before it is changed to 1, or the
                                   // edit would hit something else.
                                   EXPECT_EQ(bytes[name + 6], 2);
                                   bytes[name + 6] = 1;
                                   return bytes;
                               }},
                    DamageCase{"OtherProgramsDatabase",
                               [](const std::string& store) {
                                   // Built with SQLite directly and not through the registry, so
                                   // it is a sound database without the registry's tables. It must
                                   // not be taken over by adding them.
                                   sqlite3* db = nullptr;
                                   EXPECT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
                                   EXPECT_EQ(
                                       sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('x');",
                                                    nullptr, nullptr, nullptr),
                                       SQLITE_OK);
                                   sqlite3_close(db);
                                   // Read after the close, when the table and its row have been
                                   // written out to the file.
                                   return ReadFile(store);
                               }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A file that must come through unchanged: its bytes, or none when it must
// not come to exist.
struct Kept {
    std::string path;
    std::optional<std::string> bytes;
};

// One way in which a store cannot be reached, with the results expected from reading and from
// writing; make sets it up and tells which file to compare afterwards.
struct UnreadableCase {
    const char* name;
    bool bypassedByRoot;  // file permissions do not hold for root
    LONG read, write;
    Kept (*make)(const std::string& dir, const std::string& store);
};

// GoogleTest finds this by the argument's type and then shows the name, where it would otherwise
// print the raw bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class RegistryUnreadableStore : public RegistryTest, public testing::WithParamInterface<UnreadableCase> {};

// Root passes every permission check, so where permissions are the point
// the checks run in a child process that has become nobody, with the test's
// files handed over to it. Returns the child's exit code.
template <class Checks>
int RunAsNobody(const std::string& dir, Checks checks) {
    constexpr uid_t nobody = 65534;
    pid_t pid = fork();
    if (pid == 0) {
        // The entries are handed over before the directory itself, while this process still has
        // the rights to do so. lchown changes a link and not what it points to.
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (lchown(entry.path().c_str(), nobody, nobody) != 0) _exit(3);
        // The user is changed last: once setuid has given up root, the process may no longer
        // change its groups. Exit code 3 marks a failed preparation, apart from 1 for failed
        // checks.
        if (lchown(dir.c_str(), nobody, nobody) != 0 || setgroups(0, nullptr) != 0 || setgid(nobody) != 0 ||
            setuid(nobody) != 0)
            _exit(3);
        checks();
        // The child's failures are recorded in its own memory and would be lost to the parent, so
        // the exit code carries them. _exit also keeps the child out of the remaining tests and
        // TearDown.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 128 stands for a child that did not exit by itself, such as one ended by a signal, and so
    // cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_P(RegistryUnreadableStore, FailsQuietlyAndIsLeftAsItWas) {
    const UnreadableCase& c = GetParam();
    const Kept kept = c.make(dir_, store_);

    // Kept in a lambda, so that the same checks run either here or in the child that has become
    // nobody.
    auto checks = [&c] {
        HKEY key = 0;
        DWORD size = 0;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", &key), c.read);
        EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Left", nullptr, nullptr, nullptr, &size), c.read);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  c.write);
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 2), c.write);
    };
    // Only root needs the detour. For other users the permissions already hold in this process,
    // which also could not change the files' owner.
    if (c.bypassedByRoot && geteuid() == 0)
        EXPECT_EQ(RunAsNobody(dir_, checks), 0);
    else
        checks();

    // Without bytes the rule is that the failed writes left no file at the path; there is then
    // nothing to read.
    if (!kept.bytes) {
        EXPECT_FALSE(fs::exists(kept.path)) << kept.path;
        return;
    }
    // One case took all permissions from the file, so they are given back before its bytes are
    // read.
    chmod(kept.path.c_str(), 0600);
    EXPECT_TRUE(ReadFile(kept.path) == *kept.bytes) << "the bytes of " << kept.path << " changed";
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryUnreadableStore,
    testing::Values(UnreadableCase{"ParentIsAFile", false, ERROR_REGISTRY_IO_FAILED, ERROR_REGISTRY_IO_FAILED,
                                   [](const std::string& dir, const std::string&) {
                                       // The store's path runs through a regular file, so its
                                       // directory can neither be found nor made. The file must
                                       // not be replaced by a directory.
                                       const std::string file = dir + "/config";
                                       WriteFile(file, "a file, not a directory");
                                       setenv("ZELMO_REGISTRY", (file + "/registry.sqlite3").c_str(), 1);
                                       return Kept{file, ReadFile(file)};
                                   }},
                    UnreadableCase{"StoreIsADirectory", false, ERROR_REGISTRY_IO_FAILED, ERROR_REGISTRY_IO_FAILED,
                                   [](const std::string&, const std::string& store) {
                                       // A directory stands where the store should be. The note
                                       // inside it serves as the witness that the directory was
                                       // not cleared away.
                                       fs::create_directory(store);
                                       WriteFile(store + "/note", "kept");
                                       return Kept{store + "/note", "kept"};
                                   }},
                    UnreadableCase{"FileWithoutReadPermission", true, ERROR_REGISTRY_IO_FAILED,
                                   ERROR_REGISTRY_IO_FAILED,
                                   [](const std::string&, const std::string& store) {
                                       // Stored through the registry, so the file is a good store
                                       // and only its permissions stand in the way.
                                       EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
                                       // The bytes are taken before chmod removes the right to
                                       // read them.
                                       Kept kept{store, ReadFile(store)};
                                       chmod(store.c_str(), 0);
                                       return kept;
                                   }},
                    UnreadableCase{"ReadOnlyDirectory", true, ERROR_FILE_NOT_FOUND, ERROR_REGISTRY_IO_FAILED,
                                   [](const std::string& dir, const std::string&) {
                                       const std::string directory = dir + "/locked";
                                       fs::create_directory(directory);
                                       // 0500 lets the owner list and enter the directory but
                                       // create nothing in it. A read thus finds no store and says
                                       // that the value is missing, while a write fails because it
                                       // cannot make one.
                                       chmod(directory.c_str(), 0500);
                                       setenv("ZELMO_REGISTRY", (directory + "/registry.sqlite3").c_str(), 1);
                                       return Kept{directory + "/registry.sqlite3", std::nullopt};
                                   }}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

struct LimitCase {
    const char* name;
    // The limit on the size of any file the child writes, not on the room left on a disk.
    rlim_t bytes;
    bool existing;  // the store is there, with Left 4
    LONG read;
};

// Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. The calls are
// therefore made in a child, and the parent checks that it exited by itself and that the writes
// failed with an error.
TEST_F(RegistryStore, AFileSizeLimitFailsTheWriteAndNotTheProcess) {
    // 2048 bytes are half of one 4096-byte page, so a new store could be begun there but not
    // completed.
    const LimitCase cases[] = {
        {"no room at all", 0, false, ERROR_FILE_NOT_FOUND},
        {"room for less than a store", 2048, false, ERROR_FILE_NOT_FOUND},
        {"a store that is there, no room", 0, true, ERROR_SUCCESS},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = dir_ + "/" + c.name + ".sqlite3";
        setenv("ZELMO_REGISTRY", store_.c_str(), 1);
        if (c.existing) {
            // Made by another process, so that the one under the limit opens it first.
            pid_t maker = fork();
            // Leaves by _exit, so only the stored value and the exit code come out of this
            // process.
            if (maker == 0) _exit(SetDword(HKEY_CURRENT_USER, "Left", 4) == ERROR_SUCCESS ? 0 : 1);
            int made = -1;
            ASSERT_EQ(waitpid(maker, &made, 0), maker);
            ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0);
        }
        pid_t child = fork();
        if (child == 0) {
            // In the first case the first call of this process, under the limit.
            rlimit limit{c.bytes, c.bytes};
            // Sets the soft and the hard limit together. Code 3 tells a limit that could not be
            // set from a check that failed.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            DWORD left = 0;
            LONG read = GetDword(HKEY_CURRENT_USER, "Left", &left);
            LONG set = SetDword(HKEY_CURRENT_USER, "Left", 1);
            HKEY key = 0;
            LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            // The read must give the expected result and, where the store is there, also the old
            // value 4.
            bool kept = read == c.read && (read != ERROR_SUCCESS || left == 4);
            // Both writes have to fail with an I/O error, and the failed create must leave key at
            // 0.
            _exit(kept && set == ERROR_REGISTRY_IO_FAILED && created == ERROR_REGISTRY_IO_FAILED && key == 0 ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The message names the signal, so a child killed over the limit can be told from one
        // whose checks failed.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // Without the limit the store takes writes: the failed one left nothing half-done.
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 5), ERROR_SUCCESS);
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 5u);
    }
}

struct LockCase {
    const char* name;
    const char* begin;  // how the other program holds the store
    LONG read, write;
};

TEST_F(RegistryConcurrency, AStoreThatAnotherProgramKeepsLockedFailsTheCallsUntilItIsFreed) {
    // Creates the store first, since the other program below opens it without permission to create
    // one.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    HKEY software = Create(HKEY_CURRENT_USER, "Software");
    const LockCase cases[] = {
        // A writer in its transaction lets readers read.
        {"writing", "BEGIN IMMEDIATE", ERROR_SUCCESS, ERROR_REGISTRY_IO_FAILED},
        {"locked for itself", "BEGIN EXCLUSIVE", ERROR_REGISTRY_IO_FAILED, ERROR_REGISTRY_IO_FAILED},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        // A second connection plays the other program. SQLite's locks hold between connections, so
        // no second process is needed.
        ASSERT_EQ(sqlite3_open_v2(store_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once and BEGIN EXCLUSIVE, without a write-ahead
        // log, shuts readers out as well. A plain BEGIN would hold nothing until its first
        // statement.
        ASSERT_EQ(sqlite3_exec(other, c.begin, nullptr, nullptr, nullptr), SQLITE_OK);

        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), c.read);
        HKEY key = 0;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", &key), c.read);
        // Only one of the two cases opens the key, so there may be no handle to close.
        if (key) RegCloseKey(key);
        EXPECT_EQ(SetDword(software, "Left", 2), c.write);
        key = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zelmo", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  c.write);
        // A create that fails on the lock must not hand out a handle.
        EXPECT_EQ(key, 0u);

        // Ends the transaction without a change, so the calls after it show that the registry
        // recovers without being reopened by the test.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 3), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 3u);
        // The write made under the lock reported failure, so its value must not turn up later; no
        // other write gave this key a Left.
        EXPECT_EQ(GetDword(software, "Left", &left), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
}

using RegistryTransactions = RegistryTest;

const char* const placeNames[] = {"Left", "Top", "Width", "Height", "wName", "wValue", "wType", "wCount"};

// Stores the eight values of the debug window's place, each value from first up.
bool SavePlace(HKEY key, DWORD first) {
    bool stored = true;
    for (const char* name : placeNames) stored = SetDword(key, name, first++) == ERROR_SUCCESS && stored;
    return stored;
}

// How many of the eight values are in the store with the values SavePlace gave them.
int PlaceValuesStored(DWORD first) {
    HKEY key = 0;
    if (Open(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", &key, KEY_READ) != ERROR_SUCCESS) return 0;
    int stored = 0;
    for (const char* name : placeNames) {
        DWORD value = 0;
        stored += GetDword(key, name, &value) == ERROR_SUCCESS && value == first++;
    }
    RegCloseKey(key);
    return stored;
}

struct EndingCase {
    const char* name;
    void (*end)(HANDLE transaction);
    bool stored;
};

TEST_F(RegistryTransactions, WritesAreSeenInsideAndStoredTogetherAtTheCommitOnly) {
    const EndingCase cases[] = {
        {"committed", [](HANDLE t) { EXPECT_EQ(CommitTransaction(t), TRUE); }, true},
        {"rolled back", [](HANDLE t) { EXPECT_EQ(RollbackTransaction(t), TRUE); }, false},
        {"closed before its commit", [](HANDLE) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = dir_ + "/" + c.name + ".sqlite3";
        setenv("ZELMO_REGISTRY", store_.c_str(), 1);
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
        ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
        HKEY debug = 0;
        DWORD disposition = 0;
        ASSERT_EQ(
            RegCreateKeyTransactedA(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &debug, &disposition, transaction, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
        EXPECT_TRUE(SavePlace(debug, 10));
        // A key opened below a key of the transaction is in it too.
        HKEY below = 0;
        ASSERT_EQ(RegCreateKeyExA(debug, "Below", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &below,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(SetDword(below, "Left", 1), ERROR_SUCCESS);

        // The transaction sees its own writes; nobody else does yet.
        DWORD left = 0;
        EXPECT_EQ(GetDword(debug, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 10u);
        HKEY outside = 0;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo", &outside), ERROR_FILE_NOT_FOUND);

        c.end(transaction);
        EXPECT_EQ(CloseHandle(transaction), TRUE);
        EXPECT_EQ(PlaceValuesStored(10), c.stored ? 8 : 0);
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug\\Below", &outside),
                  c.stored ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (outside) RegCloseKey(outside);
        for (HKEY key : {debug, below}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTransactions, OnceEndedTheyAndTheirKeysAreNotActive) {
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 300, nullptr);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyTransactedA(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &key, transaction, nullptr),
              ERROR_SUCCESS);
    EXPECT_NE(key, HKEY_CURRENT_USER);
    ASSERT_EQ(SetDword(key, "Left", 1), ERROR_SUCCESS);
    ASSERT_EQ(CommitTransaction(transaction), TRUE);

    DWORD left = 0;
    EXPECT_EQ(SetDword(key, "Left", 2), ERROR_TRANSACTION_NOT_ACTIVE);
    EXPECT_EQ(GetDword(key, "Left", &left), ERROR_TRANSACTION_NOT_ACTIVE);
    HKEY below = 0;
    EXPECT_EQ(Open(key, "Software", &below), ERROR_TRANSACTION_NOT_ACTIVE);
    EXPECT_EQ(CommitTransaction(transaction), FALSE);
    EXPECT_EQ(RollbackTransaction(transaction), FALSE);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
    EXPECT_EQ(left, 1u);

    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(CloseHandle(transaction), TRUE);
    // A closed transaction is no transaction at all.
    EXPECT_EQ(CloseHandle(transaction), FALSE);
    EXPECT_EQ(CommitTransaction(transaction), FALSE);
    key = 0xBAD;
    EXPECT_EQ(RegOpenKeyTransactedA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key, transaction, nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyTransactedA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr, transaction, nullptr),
              ERROR_INVALID_HANDLE);
}

struct DeadlineCase {
    const char* name;
    const char* hold;  // how the other program holds the store
    LONG write;        // what each of the eight writes gives
};

// Each write of a save may have to wait for the store; they share one
// deadline, past which they fail at once instead of waiting again.
TEST_F(RegistryTransactions, WaitForOtherProgramsUntilOneDeadlineInAll) {
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    const DeadlineCase cases[] = {
        // Nothing can be written: every write waits, together until the deadline.
        {"locked for itself", "BEGIN EXCLUSIVE", ERROR_REGISTRY_IO_FAILED},
        // The writes are made, but the commit cannot be until the reader is done.
        {"reading", "BEGIN; SELECT count(*) FROM keys", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(store_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK);

        const auto start = std::chrono::steady_clock::now();
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 300, nullptr);
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyTransactedA(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &key, transaction, nullptr),
                  ERROR_SUCCESS);
        for (const char* name : placeNames) EXPECT_EQ(SetDword(key, name, 2), c.write) << name;
        const BOOL committed = CommitTransaction(transaction);
        const auto waited = std::chrono::steady_clock::now() - start;
        // The transaction is ended either way.
        EXPECT_EQ(SetDword(key, "Left", 3), ERROR_TRANSACTION_NOT_ACTIVE);
        RegCloseKey(key);
        CloseHandle(transaction);
        // Generous: each of nine waits of 300 ms would take 2.7 s.
        EXPECT_LT(waited, std::chrono::seconds(1));
        // Only a commit with nothing in it can succeed.
        EXPECT_EQ(committed, c.write == ERROR_SUCCESS ? FALSE : TRUE);

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        DWORD left = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Left", &left), ERROR_SUCCESS);
        EXPECT_EQ(left, 1u) << "a part of the save was stored";
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Top", &left), ERROR_FILE_NOT_FOUND);
    }
}

constexpr int valuesPerWriter = 100;

// A disk whose every sync takes a few milliseconds, as a busy machine's
// does: a writer that saves in a loop then holds the store for longer than
// another writer waits, unless they take turns. SQLite's own files are
// opened as before, with their sync slowed down.
class SlowSyncDisk {
public:
    // Copies SQLite's default file layer, replaces its open function and registers the copy as the
    // new default. Connections opened from then on go through it, which needs no change to the
    // registry.
    SlowSyncDisk() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "zelmo-slow-sync";
        vfs_.xOpen = Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Makes the former layer the default again, so that stores opened by later tests sync at full
    // speed.
    ~SlowSyncDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    // SQLite keeps the address of vfs_ while it is registered, so the object must not be copied to
    // another place.
    SlowSyncDisk(const SlowSyncDisk&) = delete;
    SlowSyncDisk& operator=(const SlowSyncDisk&) = delete;

private:
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        int result = base_->xOpen(base_, name, file, flags, outFlags);
        // A failed open, or a file without methods, has nothing to slow down and is passed on
        // unchanged.
        if (result != SQLITE_OK || !file->pMethods) return result;
        // The store's files share one table of methods; others are left as they are.
        if (!original_) {
            original_ = file->pMethods;
            methods_ = *original_;
            methods_.xSync = Sync;
        }
        // Only files with the table seen first get the slowed copy. The replacement is made per
        // file, and the original table stays unchanged.
        if (file->pMethods == original_) file->pMethods = &methods_;
        return result;
    }
    // Sleeps 3 milliseconds, then does the real sync, so the data still reaches the disk as
    // before.
    static int Sync(sqlite3_file* file, int flags) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return original_->xSync(file, flags);
    }

    // Static because SQLite calls Open and Sync as plain functions, without an object to find
    // these in. Only one SlowSyncDisk may therefore be in use at a time.
    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_io_methods methods_{};
    static inline const sqlite3_io_methods* original_ = nullptr;
    sqlite3_vfs vfs_{};
};

// Creates the shared key and stores count values, each in a write of its
// own. Returns the key's disposition, or 0 when anything failed.
template <int count>
int WriteValues(int writer) {
    DWORD disposition = 0;
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zelmo\\Race", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return 0;
    for (int i = 0; i < count; ++i) {
        std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        if (SetDword(key, name.c_str(), writer * 1000 + i) != ERROR_SUCCESS) return 0;
    }
    RegCloseKey(key);
    return static_cast<int>(disposition);
}

int WriteMany(int writer) { return WriteValues<valuesPerWriter>(writer); }

using Role = int (*)(int number);

// All roles wait on the pipe, so that they start together when it closes.
// Each result is a role's exit code, so it is at most 255; role i has the
// number i + 1.
std::vector<int> RunInProcesses(const std::vector<Role>& roles) {
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);
            _exit(roles[i](static_cast<int>(i + 1)));
        }
        EXPECT_GT(child, 0);
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<int> results;
    for (pid_t child : children) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        results.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return results;
}

std::vector<int> RunInThreads(const std::vector<Role>& roles) {
    std::vector<int> results(roles.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < roles.size(); ++i)
        threads.emplace_back([&, i] { results[i] = roles[i](static_cast<int>(i + 1)); });
    for (std::thread& thread : threads) thread.join();
    return results;
}

std::vector<int> RunInProcesses() { return RunInProcesses({WriteMany, WriteMany}); }
std::vector<int> RunInThreads() { return RunInThreads({WriteMany, WriteMany}); }

// How many of the values that WriteMany stores are in the store.
int ValuesWritten(const std::vector<int>& writers, int count = valuesPerWriter) {
    HKEY key = 0;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Zelmo\\Race", &key, KEY_READ), ERROR_SUCCESS);
    int present = 0;
    for (int writer : writers) {
        for (int i = 0; i < count; ++i) {
            std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
            DWORD value = 0;
            if (GetDword(key, name.c_str(), &value) == ERROR_SUCCESS && value == static_cast<DWORD>(writer * 1000 + i))
                ++present;
        }
    }
    if (key) RegCloseKey(key);
    return present;
}

// One way of running the two writers at once; run returns one result for each writer.
struct WritersCase {
    const char* name;
    std::vector<int> (*run)();
};

TEST_F(RegistryConcurrency, TwoWritersAtOnceLoseNothing) {
    SlowSyncDisk disk;
    const WritersCase cases[] = {{"processes", RunInProcesses}, {"threads", RunInThreads}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string store = dir_ + "/" + c.name + ".sqlite3";
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        std::vector<int> results = c.run();
        // Exactly one of them made the key.
        EXPECT_EQ(std::multiset<int>(results.begin(), results.end()),
                  (std::multiset<int>{REG_CREATED_NEW_KEY, REG_OPENED_EXISTING_KEY}));

        // Read back here: the values written by other processes are in the store.
        EXPECT_EQ(ValuesWritten({1, 2}), 2 * valuesPerWriter);
    }
}

// How many writers are done, in memory that forked roles share.
std::atomic<int>* writersDone = nullptr;

constexpr int valuesBesideAReader = 50;

int WriteThenSayDone(int writer) {
    int result = WriteValues<valuesBesideAReader>(writer);
    writersDone->fetch_add(1);
    return result;
}

// Reads a value and opens a key for as long as the two writers write.
// Returns how many of those calls failed (at most 255, an exit code's limit).
int ReadWhileWritten(int) {
    int failed = 0;
    for (int reads = 0; writersDone->load() < 2 || reads < 20; ++reads) {
        DWORD left = 0;
        if (GetDword(HKEY_CURRENT_USER, "Left", &left) != ERROR_SUCCESS || left != 7) ++failed;
        HKEY key = 0;
        if (Open(HKEY_CURRENT_USER, "Software\\Zelmo", &key, KEY_READ) != ERROR_SUCCESS) ++failed;
        if (key) RegCloseKey(key);
    }
    return std::min(failed, 255);
}

struct RolesCase {
    const char* name;
    std::vector<int> (*run)(const std::vector<Role>&);
};

// Two writers that take turns leave the store free only for moments, which
// a reader polling for it would miss, unless it takes its turn too.
TEST_F(RegistryConcurrency, AReaderBesideWritersLosesNothing) {
    SlowSyncDisk disk;
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    writersDone = new (shared) std::atomic<int>(0);
    const RolesCase cases[] = {{"processes", RunInProcesses}, {"threads", RunInThreads}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string store = dir_ + "/" + c.name + ".sqlite3";
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 7), ERROR_SUCCESS);
        RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Zelmo"));
        writersDone->store(0);
        std::vector<int> results = c.run({WriteThenSayDone, WriteThenSayDone, ReadWhileWritten});
        EXPECT_EQ(std::multiset<int>(results.begin(), results.end() - 1),
                  (std::multiset<int>{REG_CREATED_NEW_KEY, REG_OPENED_EXISTING_KEY}))
            << "a writer failed";
        EXPECT_EQ(results[2], 0) << "reads that failed";
        EXPECT_EQ(ValuesWritten({1, 2}, valuesBesideAReader), 2 * valuesBesideAReader);
    }
    munmap(shared, sizeof(std::atomic<int>));
}

struct WaitingCallCase {
    const char* name;
    LONG (*call)();
    // On a copy of the store that this process has not opened yet, which
    // the first call checks before anything else.
    bool firstOpen = false;
};

// A call kept waiting for the store says so on the turn file, where a
// writer that has just saved sees it and gives way, whether the call reads
// or writes.
TEST_F(RegistryConcurrency, ACallKeptWaitingHoldsItsTurn) {
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software"));
    const WaitingCallCase cases[] = {
        {"query",
         [] {
             DWORD left = 0;
             return GetDword(HKEY_CURRENT_USER, "Left", &left);
         }},
        {"open",
         [] {
             HKEY key = 0;
             LONG result = Open(HKEY_CURRENT_USER, "Software", &key);
             if (key) RegCloseKey(key);
             return result;
         }},
        {"write", [] { return SetDword(HKEY_CURRENT_USER, "Left", 2); }},
        {"first query of a store",
         [] {
             DWORD left = 0;
             return GetDword(HKEY_CURRENT_USER, "Left", &left);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string store = store_;
        if (c.firstOpen) {
            store = dir_ + "/copy.sqlite3";
            fs::copy_file(store_, store);
            setenv("ZELMO_REGISTRY", store.c_str(), 1);
        }
        const std::string turn = store + "-turn";
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(store.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        LONG result = -1;
        std::thread call([&] { result = c.call(); });
        // Looked for as a writer that has just saved looks, well within the call's wait.
        bool held = false;
        for (int poll = 0; poll < 40 && !held; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            int fd = open(turn.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        call.join();
        EXPECT_TRUE(held) << "the waiting call did not hold its turn";
        EXPECT_EQ(result, ERROR_SUCCESS);
    }
}

// The stored DWORD Left, read as another program would.
DWORD StoredLeft(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM key_values WHERE name = 'Left'", -1, &statement, nullptr);
    DWORD left = 0;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_bytes(statement, 0) == 4)
        std::memcpy(&left, sqlite3_column_blob(statement, 0), 4);
    sqlite3_finalize(statement);
    return left;
}

// A writer that has just saved leaves the store to a waiting one, however
// long that one takes to run again, within the writer's own wait.
TEST_F(RegistryConcurrency, AWriterGivesWayToAWaiterThatIsSlowToRun) {
    SlowSyncDisk disk;
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Left", 1), ERROR_SUCCESS);
    std::atomic<bool> done{false};
    DWORD before = 0, after = 0;
    std::thread waiter([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // It says that it waits, as a waiting call does, then does not run for a while.
        const int fd = open((store_ + "-turn").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        flock(fd, LOCK_SH);
        before = StoredLeft(db);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = StoredLeft(db);
        close(fd);
        sqlite3_close(db);
        done = true;
    });
    for (DWORD left = 2; !done && left < 1000; ++left)
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", left), ERROR_SUCCESS);
    waiter.join();
    // The write under way when it began to wait may end; no other begins.
    EXPECT_LE(after - before, 1u) << "writes made while another waited";
}

constexpr int savesPerWriter = 20;

// Saves the place savesPerWriter times, each in a transaction, as the debug
// window does. Returns how many saves failed.
int SaveManyPlaces(int writer) {
    int failed = 0;
    for (int i = 0; i < savesPerWriter; ++i) {
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 300, nullptr);
        HKEY key = 0;
        bool saved =
            RegCreateKeyTransactedA(HKEY_CURRENT_USER, "Software\\Zelmo\\Debug", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr, transaction, nullptr) == ERROR_SUCCESS;
        saved = saved && SavePlace(key, writer * 1000 + i * 10);
        saved = saved && CommitTransaction(transaction);
        failed += !saved;
        if (key) RegCloseKey(key);
        CloseHandle(transaction);
    }
    return failed;
}

TEST_F(RegistryConcurrency, TwoProgramsSavingThePlaceAtOnceStoreEverySaveWhole) {
    SlowSyncDisk disk;
    const RolesCase cases[] = {{"processes", RunInProcesses}, {"threads", RunInThreads}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string store = dir_ + "/" + c.name + ".sqlite3";
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        EXPECT_EQ(c.run({SaveManyPlaces, SaveManyPlaces}), (std::vector<int>{0, 0})) << "saves that failed";
        // The last save is there whole, not mixed with the other program's.
        const int last = savesPerWriter - 1;
        EXPECT_EQ(std::max(PlaceValuesStored(1000 + last * 10), PlaceValuesStored(2000 + last * 10)), 8);
    }
}

// A turn file that cannot be opened as it should does not stop the turns.
struct TurnFileCase {
    const char* name;
    bool needsOwnRights;  // the case is a permission, which root passes
    void (*make)(const std::string& turnFile);
};

void PrintTo(const TurnFileCase& c, std::ostream* out) { *out << c.name; }

class RegistryTurnFile : public RegistryTest, public testing::WithParamInterface<TurnFileCase> {};

TEST_P(RegistryTurnFile, WritersStillTakeTurns) {
    const TurnFileCase& c = GetParam();
    SlowSyncDisk disk;
    c.make(store_ + "-turn");
    auto checks = [] {
        std::vector<int> results = RunInProcesses();
        EXPECT_EQ(std::multiset<int>(results.begin(), results.end()),
                  (std::multiset<int>{REG_CREATED_NEW_KEY, REG_OPENED_EXISTING_KEY}));
        EXPECT_EQ(ValuesWritten({1, 2}), 2 * valuesPerWriter);
    };
    if (c.needsOwnRights && geteuid() == 0)
        EXPECT_EQ(RunAsNobody(dir_, checks), 0);
    else
        checks();
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryTurnFile,
    testing::Values(TurnFileCase{"Directory", false, [](const std::string& turn) { fs::create_directory(turn); }},
                    TurnFileCase{"LinkToElsewhere", false,
                                 [](const std::string& turn) { fs::create_symlink(turn + "-elsewhere", turn); }},
                    TurnFileCase{"WithoutPermission", true,
                                 [](const std::string& turn) {
                                     WriteFile(turn, "");
                                     chmod(turn.c_str(), 0);
                                 }}),
    [](const testing::TestParamInfo<TurnFileCase>& info) { return std::string(info.param.name); });

// Where neither the turn file nor the store's directory can be opened,
// saves can be lost with no call failing: that is said once.
TEST_F(RegistryConcurrency, TurnsThatCannotBeTakenAreSaidOnce) {
    fs::create_symlink(store_ + "-elsewhere", store_ + "-turn");
    WriteFile(dir_ + "/said", "");
    auto checks = [this] {
        // Its files can be reached and made, but it cannot be read.
        chmod(dir_.c_str(), 0300);
        const int said = open((dir_ + "/said").c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(said, 0);
        dup2(said, STDERR_FILENO);
        for (DWORD left = 1; left <= 3; ++left) EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Left", left), ERROR_SUCCESS);
    };
    if (geteuid() == 0) {
        EXPECT_EQ(RunAsNobody(dir_, checks), 0);
    } else {
        EXPECT_EQ(InChild([&] {
                      checks();
                      return 0;
                  }),
                  0);
    }
    chmod(dir_.c_str(), 0700);
    const std::string said = ReadFile(dir_ + "/said");
    EXPECT_EQ(said,
              "zelmo: settings: programs that save at once cannot take turns in " + dir_ + ": Permission denied\n");
}

}  // namespace
