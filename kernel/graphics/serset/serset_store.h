// The serset store: the numbered, file-backed series that graph programs
// copy out of the dataset. Up to 2,000 sersets live in the store, each in a
// temporary file of its own (kind "J" of temp_filename); at most one is
// current, with its header in memory and its observations read and written
// through a record window of 400,000 bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"

constexpr int SERSET_SLOTS = 2000;
constexpr int SERSET_MAX_VARS = 100;
constexpr int SERSET_MAX_LRECL = 1600;
constexpr int SERSET_WINDOW = 400000;
constexpr int SERSET_NAME_FIELD = 150;
constexpr int SERSET_FMT_FIELD = 57;
constexpr int32_t SERSET_MAX_OBS = 2147483620;
constexpr int SERSET_HEADER_BYTES = 22520;
constexpr int SERSET_STR_MAX = 244;

// The header of the current serset, also the first 22,520 bytes of its
// temporary file.
struct serset_header {
    int32_t K;
    int32_t N;
    uint16_t type[SERSET_MAX_VARS];
    char name[SERSET_MAX_VARS][SERSET_NAME_FIELD];
    char format[SERSET_MAX_VARS][SERSET_FMT_FIELD];
    char pad1[4];
    double min[SERSET_MAX_VARS];
    double max[SERSET_MAX_VARS];
    uint8_t reserved[8];
};
static_assert(sizeof(serset_header) == SERSET_HEADER_BYTES, "serset header layout");

struct serset_slot {
    int32_t file_number;   // 0: slot free
    uint8_t file_exists;
};

struct serset_store {
    serset_slot slot[SERSET_SLOTS];
    int32_t file_counter;
    int32_t current;          // -1 when none
    uint8_t in_use;
    int fd;                   // 0: not open
    std::string file_name;
    int32_t window_first;
    int32_t lrecl;
    int32_t offsets[SERSET_MAX_VARS];
    uint8_t window_changed;
    uint8_t header_changed;
    // A write, seek or read of the temporary file failed since the flag was
    // last taken (serset_io_failed); the commands then report it
    // (serset_io_check). io_errno: the system's reason of the first
    // failure (0 for a short read).
    uint8_t io_failed;
    int32_t io_errno;
    serset_header hdr;
    char window[SERSET_WINDOW];
};

extern serset_store serset_sys;

// Make serset n current: 0, or 1 when n is outside 0-1999, free, or its
// file cannot be opened and its header read (the serset is then dropped).
int serset_use(int n);
// Makes serset n current (serset_use): its observation count, or -1 when
// it cannot be made current.
int64_t serset_use_rows(int n);
// -1 releases; another index releases and uses it; the current one: nothing.
void serset_select(int n);
// Writes back and closes the current serset; none is current afterwards.
void serset_release();
// Drops serset n with its file: 0 dropped, 1 nothing to drop.
int serset_drop(int n);
void serset_drop_current();
void serset_drop_all();

// Empties the in-memory header (K = N = 0) after releasing the current one.
void serset_header_clear();
// Appends a variable to the header; true when 100 are there already.
bool serset_add_var(const char *name, const char *format, storage_type type);
// Takes a slot for the header built: 0, 102, 1001 or 103 after its message.
int serset_new();
// Address of a new record at the end (N grows by one).
char *serset_append();
// Stores number x as variable j of a record, widening minimum and maximum.
void serset_put_value(char *record, int j, double x);
// serset_put_value for a double variable j, inline for the copy loops.
inline void serset_put_double(char *record, int j, double x)
{
    serset_store &s = serset_sys;
    std::memcpy(record + s.offsets[j], &x, 8);
    if (x < 0x1p1023) {
        if (x < s.hdr.min[j]) s.hdr.min[j] = x;
        if (x > s.hdr.max[j]) s.hdr.max[j] = x;
    }
}
// Address of record i in the window, or null when there is no record i.
char *serset_record(int64_t i);
// Numeric value of variable j at observation i ("." when none).
double serset_value(int j, int64_t i);
// The numeric values of variables vars[0..n-1] at observation i, read for
// scattered observations: from the window when i lies in it, else that one
// record alone from the file, the window left as it is. A variable out of
// range, or a record that cannot be read, gives "."; false when no serset
// is current or there is no observation i.
bool serset_values_at(int64_t i, const int *vars, int n, double *out);
// Storage type of variable j, 0 when no serset is current or j is out of range.
storage_type serset_var_type(int j);
// Writes back the window (and the header when asked). 0, or 691 when a
// seek or write failed.
int serset_flush(bool with_header);
void serset_fix_empty_max();
void serset_post_r();
int serset_too_many_obs();
// 0-based index of a serset variable by name (operated names canonical) or
// 1-based number; a negative return code after the message.
int serset_var_find(const char *text);
// The text of string variable j at observation i, up to its width.
std::string serset_string(int j, int64_t i);
// True once since a temporary-file transfer failed (clears the flag).
bool serset_io_failed();
// When a transfer failed: its message and code, "insufficient disk space"
// (699) for a full disk, else "I/O error on the serset's temporary file"
// (691); else rc.
int serset_io_check(int rc);
