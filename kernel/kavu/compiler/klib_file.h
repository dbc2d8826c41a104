// The container of compiled Kavu functions on disk: .klib libraries and
// .ko object files (an object file is a container of capacity 20). The
// header and directory (magic bytes, byte order, version, count, capacity,
// two offset tables, member and class names), member records in the
// machine's order each followed by a byte-reversed twin, the byte reversal
// of function and structure-definition code, and the walk that checks
// code read from a file before anything runs or walks it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/file_open.h"

struct KavuValue;

constexpr int KLIB_SLOTS = 2048;      // most members a directory can hold
constexpr int KLIB_NAME_BYTES = 129;
constexpr int KLIB_VERSION = 7;
constexpr int KLIB_DEFAULT_SIZE = 1024;
constexpr int KLIB_KO_SIZE = 20;
constexpr int16_t KLIB_STAMP_MIN = 890, KLIB_STAMP_MAX = 1510;

struct klib_dir {
    uint8_t byte_order = 2;
    uint8_t zero = 0;
    int16_t version = KLIB_VERSION;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t table_a[KLIB_SLOTS];
    int32_t table_b[KLIB_SLOTS];
    char names[KLIB_SLOTS][KLIB_NAME_BYTES];
    char classes[KLIB_SLOTS][KLIB_NAME_BYTES];
    std::string path;           // for messages
    bool write_error = false;   // a record write fell short
};

struct klib_member_head {
    int32_t bytes = 0, words = 0, element = 0;
    int16_t organisation = 0, kind = 0, stamp = 0;
    char cls[KLIB_NAME_BYTES] = {};
    char name[KLIB_NAME_BYTES] = {};
};

enum : int { KLIB_READ = 0, KLIB_READWRITE = 1, KLIB_QUIET = 2 };

// Opens a container and reads its directory: by name along the ado-path
// (extension klib) with search, else the path itself. The descriptor, or
// the negated return code (the message printed unless quiet).
int klib_open(klib_dir *d, const std::string &name, int flags, bool search);
// Reads and checks the header and directory; 0 or the code, with the
// message composed into *msg and not printed.
int klib_read_header(klib_dir *d, int fd, std::string *msg);
// Writes the header and the whole directory at offset 0; 0 or 693.
int klib_write_header(int fd, klib_dir *d);
// Starts path as an empty container of capacity n, written into a new file
// beside it (*out; its temp names it, or path when path is a device), which
// the caller moves onto path with file_out_commit once all is added, or
// drops with file_out_abandon: an existing file stays as it was until then.
// 0 or the code after its message (nothing left open on failure).
int klib_create(const std::string &path, int n, file_out *out);
// The table-B offset of the member (class, name), 0 when absent; with an
// empty name, cls is a plain function's name.
int32_t klib_find_member(const klib_dir *d, const char *cls, const char *name);
// Reads the 18-byte head of the record at the current position; the names
// are copied in. True on failure.
bool klib_read_member(int fd, const char *cls, const char *name, klib_member_head *h);
// True when the head read at offset `at` of the open container describes
// code that its file holds: a positive word count, the byte count four
// times it, and the code within the file's bytes. A head that fails is
// refused before its counts size anything.
bool klib_member_fits(int fd, int64_t at, const klib_member_head &h);
// Appends a function as a member and rewrites the directory; 0 or the code
// after its message.
int klib_add_member(int fd, klib_dir *d, KavuValue *f);
// Adds a function; a class definition brings its defined member functions
// (with complete, every declared member must be defined: 111).
int klib_add_function(int fd, klib_dir *d, KavuValue *f, bool complete);
// Byte reversal of function code and of structure-definition code in
// place; true (after the message) on failure.
bool revpgm(int32_t *code, size_t bytes);
bool revstructdef(int32_t *code, size_t bytes);
// Clears the run-time lookup caches (opcodes 138, 163, 164, 166) of code.
void kv_clear_code_cache(int32_t *code, int64_t words);
// True when code read from a file of that element code (-1 structure
// definition, -2 class definition, else a function) can be walked and run
// without leaving its words: every instruction, name, literal pool, record
// and jump lies inside it.
bool klib_code_walk_ok(const int32_t *code, int64_t words, int32_t element);
// Clears in code read from a file the words the machine fills at run
// time (a class definition's stamps, parent, statics and function caches;
// a function's lookup caches), which a file cannot be trusted to hold
// zero. The code must have passed klib_code_walk_ok.
void klib_clear_loaded(int32_t *code, int64_t words, int32_t element);
