// The registry: keys and typed values of the current user, kept in an SQLite
// store at $ZELMO_REGISTRY, else $XDG_CONFIG_HOME/zelmo/registry.sqlite3, else
// ~/.config/zelmo/registry.sqlite3 in $HOME or, without it, in the home
// directory of the user's password entry.
//
// Key and value names are case-insensitive (ASCII) and keep the case they
// were created with; the empty or null value name is the key's default value.
// Every write is a transaction of its own, so processes writing at once lose
// nothing. A store that cannot be read or is damaged makes calls fail with a
// result code; it is never replaced, and a damaged one (checked once per
// process, when it is first opened) is never written. A store that another
// process keeps locked is waited on for at most 300 ms per call, then the call
// fails; readers and writers kept waiting take their turn before a program
// that writes in a loop takes the store again. The calls of a transaction
// (below) wait at most its timeout in all. A row that no write of the registry could have left (data that is
// not bytes) is no value. A file-size limit fails the write, never the
// process. The functions never throw.
#pragma once

#include "platform/win32/Windows.h"

using REGSAM = DWORD;

// Predefined keys. They lie outside the handle table's range, so no opened
// key can take their value.
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Key creation.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x00000000;
inline constexpr DWORD REG_CREATED_NEW_KEY = 0x00000001;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 0x00000002;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;  // 4 bytes, little-endian

// Result codes.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_BADDB = 1009;               // the store is damaged or not a store
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // the store cannot be read or written
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_TRANSACTION_NOT_ACTIVE = 6701;
inline constexpr LONG ERROR_TRANSACTION_ALREADY_ABORTED = 6704;
inline constexpr LONG ERROR_TRANSACTION_ALREADY_COMMITTED = 6705;

inline constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFF;

// Opens the existing key subKey below key (a backslash-separated path, which
// may end in backslashes; null or empty opens key itself again, and gives
// HKEY_CURRENT_USER itself for it) with the access samDesired. On failure
// *result is 0, except for a bad key handle, which leaves it as it was; a
// missing key gives ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM samDesired, HKEY* result);

// Opens subKey below key, creating every missing key of the path; as on
// Windows, the handle of key needs no particular right. A bad key handle
// leaves *result as it was. *disposition (when given) tells whether the
// key was created or existed. className, options and securityAttributes are
// accepted and ignored: every key is non-volatile.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options, REGSAM samDesired,
                     const void* securityAttributes, HKEY* result, DWORD* disposition);

// Reads a value: its type into *type and its bytes into data, whose size
// *dataSize gives. *dataSize becomes the stored size; with data null only the
// type and size are reported (a missing value's size is 0), and a buffer too
// small gives ERROR_MORE_DATA. A missing value queried with a buffer leaves
// *dataSize as it was. A string stored without its terminator gets a NUL
// after it when the buffer has room. type and dataSize may point to the same
// variable. Needs KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);

// Stores dataSize bytes as a value of the given type, replacing any value of
// that name whatever its type. Only those bytes are read: a REG_SZ or
// REG_EXPAND_SZ whose size leaves out the terminator is stored without it
// (a query adds it). Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

// Closes a key handle. Closing a predefined key succeeds and changes nothing.
LONG RegCloseKey(HKEY key);

// Transactions (ktmw32). The keys opened in a transaction, and the keys
// opened below them, read and write in it: its writes are stored together
// when it is committed, or not at all, and nobody else sees them before. The
// store is taken for writing by the transaction's first call and kept until
// it ends, so other writers wait for it as for one write. Every wait of the
// transaction for other programs, its commit included, ends at its timeout
// (in milliseconds from its creation; 0 gives 300 ms), after which the calls
// that wait fail with ERROR_REGISTRY_IO_FAILED at once; its own work is not
// cut short. After the commit or the rollback its keys' calls give
// ERROR_TRANSACTION_NOT_ACTIVE. The security attributes, unit of work,
// options, isolation and description are accepted and ignored. Gives
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateTransaction(void* securityAttributes, void* unitOfWork, DWORD createOptions, DWORD isolationLevel,
                         DWORD isolationFlags, DWORD timeout, wchar_t* description);

// Stores the transaction's writes. FALSE when the store could not be
// written in time (nothing of the transaction is then stored), or when the
// transaction is not open any more.
BOOL CommitTransaction(HANDLE transaction);

// Drops the transaction's writes. FALSE when it is not open any more.
BOOL RollbackTransaction(HANDLE transaction);

// Closes a transaction handle; an open transaction is rolled back.
BOOL CloseHandle(HANDLE object);

// As RegOpenKeyExA and RegCreateKeyExA, in the given transaction.
LONG RegOpenKeyTransactedA(HKEY key, const char* subKey, DWORD options, REGSAM samDesired, HKEY* result,
                           HANDLE transaction, void* extendedParameter);
LONG RegCreateKeyTransactedA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                             REGSAM samDesired, const void* securityAttributes, HKEY* result, DWORD* disposition,
                             HANDLE transaction, void* extendedParameter);
