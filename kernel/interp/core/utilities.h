// Small routines many kernel modules share: whole-buffer descriptor I/O in
// 1 MiB pieces, a bounded string copy, the day of the week of a daily date,
// pooled string lists in the named-object store, right-justified integer
// texts, directory listing and the absolute form of a file name.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- descriptor I/O --------------------------------------------------------
constexpr int FD_PIECE = 1048576;   // bytes of one read or write call

// Read or write the whole length on a file descriptor, one piece at a time.
// The total transferred (short at end of file), or the negative result of
// the call that failed.
int fd_read_all(int fd, void *buffer, int length);
int fd_write_all(int fd, const void *buffer, int length);
int64_t fd_read_all64(int fd, void *buffer, int64_t length);
int64_t fd_write_all64(int fd, const void *buffer, int64_t length);

// Copies at most n - 1 bytes of src and always ends dst with a NUL (n of 0
// or 1 gives an empty dst; n of 0 writes nothing).
void str_copy_n(char dst[], const char *src, int64_t n);

// ---- dates -------------------------------------------------------------------
constexpr int32_t DATE_INT_MISSING = static_cast<int32_t>(0x80000001u);
// Day of the week of daily date d (days since 01jan1960): 0 Sunday .. 6
// Saturday; DATE_INT_MISSING outside 01jan0100 .. 31dec9999 (+1 day).
int date_dow(double d);
int date_dow_int(int d);

// ---- string pools (named objects of kind 57) ---------------------------------
struct strpool {
    int32_t capacity;
    int32_t count;
    char **items;
};
strpool *strpool_new(const char *name);
// 0; 950 for a null pool or when memory runs out (the pool stays as it
// was); a null text adds nothing.
int strpool_add(strpool *pool, const char *text);
void strpool_free(strpool *pool);

// ---- integer texts -------------------------------------------------------------
// "%lld" padded on the left with blanks to width.
char *int_text_rjust(char dst[], int width, int64_t value);
// With thousands separators, right-justified in width (at most 80); dst
// holds at least 81 bytes.
char *int_text_signed_rjust(char *dst, int width, int64_t value);
// value in decimal with a separator after every third digit from the
// right ("," or "." under set dp comma). buffer needs 27 bytes.
char *uint_text(char *buffer, uint64_t value);
// The same, with blanks in front up to width characters (none for width
// 0 or less). buffer needs max(width, 26) + 1 bytes.
char *uint_text_rjust(char *buffer, int width, uint64_t value);

// ---- directory listing ------------------------------------------------------------
constexpr int DIR_NAME_SIZE = 5286;   // names of at most 5,285 bytes
constexpr int DIR_PATH_MAX = 5286;    // longest folder path

enum dir_kind : int32_t { DIR_KIND_END = 0, DIR_KIND_FILE = 1, DIR_KIND_DIR = 2 };

struct dir_entry {
    char name[DIR_NAME_SIZE];
    int32_t kind;
};

struct dir_iter {
    void *handle = nullptr;      // the open folder (DIR *)
    uint8_t active = 0;
    uint8_t keep_case = 0;       // recorded; names are always kept as they are
    uint8_t pending = 0;         // the first entry waits to be delivered
    dir_entry first{};
    char path[DIR_PATH_MAX + 1] = {};
};

// Opens the listing of a folder ("" or null: "."; a leading "~" is the home
// folder). True on failure (path too long, folder not readable), the
// iteration then inactive. File names are delivered exactly as the file
// system holds them: names are case-sensitive here.
bool dir_iter_open(dir_iter *it, const char *path, bool keep_case);
bool dir_find_first(dir_iter *it, const char *path);
// The next entry of the wanted kind (-1 any, 1 files, 2 folders) into out;
// "." and ".." are never delivered. True at the end (out's name empty, its
// kind 0).
bool dir_iter_next(dir_iter *it, int wanted_kind, dir_entry *out);
// Ends the listing and releases the folder handle.
void dir_iter_close(dir_iter *it);

// ---- file names --------------------------------------------------------------------
constexpr int PATH_NAME_SIZE = 5287;   // file-name buffers: 5,286 bytes and a NUL
// Puts the current folder in front of a relative path (buffer of
// PATH_NAME_SIZE bytes). 0; 1 when the result would not fit (the path is
// then unchanged).
int path_prefix_cwd(char path[]);
