// Shared utilities of the kernel.
#include "kernel/interp/core/utilities.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/paths.h"

// ---- descriptor I/O --------------------------------------------------------

namespace {
// Gathers independent helpers that turn system calls and raw values into results in
// caller-supplied buffers or pool objects. The four descriptor routines differ only in direction
// and length type and share one transfer loop. A string pool owns copies of its texts from
// strpool_new until strpool_free. A directory listing is opened, stepped with dir_iter_next and
// then closed; opening already reads one entry, which the first step consumes.
template <typename N, typename Op>
N transfer_all(int fd, char *p, N length, Op op)
{
    if (length <= 0) return 0;
    N total = 0;
    N remaining = length;
    for (;;) {
        // A length of 2,500,000 is asked for as 1,048,576, 1,048,576 and 402,848 bytes; a short
        // transfer just makes the next piece start earlier.
        size_t piece = static_cast<size_t>(std::min<N>(remaining, FD_PIECE));
        ssize_t got = op(fd, p, piece);
        // A failure replaces the running total, so the caller cannot tell how many bytes had
        // already moved.
        if (got < 0) return static_cast<N>(got);
        if (got == 0) return total;
        total += static_cast<N>(got);
        if (static_cast<N>(got) == remaining) return total;
        p += got;
        remaining -= static_cast<N>(got);
    }
}
}  // namespace

int fd_read_all(int fd, void *buffer, int length)
{
    return transfer_all<int>(fd, static_cast<char *>(buffer), length,
                             [](int f, char *b, size_t n) { return ::read(f, b, n); });
}

int fd_write_all(int fd, const void *buffer, int length)
{
    return transfer_all<int>(fd, const_cast<char *>(static_cast<const char *>(buffer)), length,
                             [](int f, char *b, size_t n) { return ::write(f, b, n); });
}

int64_t fd_read_all64(int fd, void *buffer, int64_t length)
{
    return transfer_all<int64_t>(fd, static_cast<char *>(buffer), length,
                                 [](int f, char *b, size_t n) { return ::read(f, b, n); });
}

int64_t fd_write_all64(int fd, const void *buffer, int64_t length)
{
    return transfer_all<int64_t>(fd, const_cast<char *>(static_cast<const char *>(buffer)), length,
                                 [](int f, char *b, size_t n) { return ::write(f, b, n); });
}

void str_copy_n(char dst[], const char *src, int64_t n)
{
    if (n <= 0) return;
    size_t len = src ? std::strlen(src) : 0;
    // One byte is reserved for the NUL: "abcdef" with n of 4 gives "abc". A null src counts as
    // length 0, and the copy is then skipped.
    size_t keep = std::min<size_t>(len, static_cast<size_t>(n - 1));
    if (keep) std::memcpy(dst, src, keep);
    dst[keep] = '\0';
}

// ---- dates -----------------------------------------------------------------

static constexpr int64_t DATE_FIRST = -679350;   // 01jan0100
static constexpr int64_t DATE_LAST = 2936550;    // 01jan10000

static int dow_of(int64_t d)
{
    if (d < DATE_FIRST || d > DATE_LAST) return DATE_INT_MISSING;
    // Day 0 was a Friday, hence the 5.
    if (d >= 0) return static_cast<int>((d + 5) % 7);
    // C++ remainders take the sign of the dividend, so days before 1960 are counted from a
    // positive number: day -1 gives 9 % 7 = 2 and 6 - 2 = 4, a Thursday.
    return static_cast<int>(6 - ((8 - d) % 7));
}

int date_dow(double d)
{
    if (!std::isfinite(d)) return DATE_INT_MISSING;
    // Floor rather than truncation, so that -0.5 belongs to day -1 and not to day 0.
    double f = std::floor(d);
    // Checked while still a double, because converting a value the integer type cannot hold is
    // undefined.
    if (f < -2147483648.0 || f > 2147483647.0) return DATE_INT_MISSING;
    return dow_of(static_cast<int64_t>(f));
}

int date_dow_int(int d) { return dow_of(d); }

// ---- string pools ------------------------------------------------------------

strpool *strpool_new(const char *name)
{
    auto *pool = static_cast<strpool *>(nobj_alloc(name, NOBJ_STRPOOL, 0, sizeof(strpool)));
    if (pool == nullptr) return nullptr;
    pool->capacity = 16;
    pool->count = 0;
    // The pointer array is a separate object under the same name, so it can be replaced later
    // without moving the pool its callers hold.
    pool->items = static_cast<char **>(nobj_alloc(name, NOBJ_STRPOOL, 0, 16 * sizeof(char *)));
    if (pool->items == nullptr) {
        nobj_free(pool);
        return nullptr;
    }
    return pool;
}

int strpool_add(strpool *pool, const char *text)
{
    if (pool == nullptr) return 950;
    if (text == nullptr) return 0;
    const char *name = nobj_record(pool)->name;
    // The text is copied before the pool is touched; if growing then fails, freeing this copy is
    // all the undoing needed.
    char *copy = static_cast<char *>(nobj_alloc_copy(name, NOBJ_STRPOOL, 0, text, std::strlen(text) + 1));
    if (copy == nullptr) return 950;
    if (pool->count >= pool->capacity) {
        // Growth is by 16 slots, first needed for the 17th text. Only the pointers move to the new
        // array; the texts stay where they are.
        int32_t cap = pool->capacity + 16;
        auto *items = static_cast<char **>(nobj_alloc(name, NOBJ_STRPOOL, 0, static_cast<uint64_t>(cap) * sizeof(char *)));
        if (items == nullptr) {
            nobj_free(copy);
            return 950;
        }
        std::memcpy(items, pool->items, static_cast<size_t>(pool->count) * sizeof(char *));
        nobj_free(pool->items);
        pool->items = items;
        pool->capacity = cap;
    }
    pool->items[pool->count++] = copy;
    return 0;
}

void strpool_free(strpool *pool)
{
    if (pool == nullptr) return;
    // Texts first, then the array, then the pool, since each step reads its pointers from the
    // object freed after it.
    for (int32_t i = 0; i < pool->count; ++i) nobj_free(pool->items[i]);
    nobj_free(pool->items);
    nobj_free(pool);
}

// ---- integer texts -----------------------------------------------------------------

char *int_text_rjust(char dst[], int width, int64_t value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    int len = static_cast<int>(std::strlen(digits));
    // A number wider than the field is not cut, so dst must hold the larger of width and the digit
    // count, plus a NUL.
    int pad = width > len ? width - len : 0;
    std::memset(dst, ' ', static_cast<size_t>(pad));
    std::memcpy(dst + pad, digits, static_cast<size_t>(len) + 1);
    return dst;
}

// The magnitude with a separator between groups of three digits: "," or,
// under the decimal-comma setting, ".".
static std::string grouped(uint64_t v)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(v));
    char sep = numfmt.dp_comma ? '.' : ',';
    std::string out;
    size_t len = std::strlen(digits);
    for (size_t i = 0; i < len; ++i) {
        // A separator goes in where the digits still to come form whole groups: for 1234567 that
        // is before index 1 (6 left) and index 4 (3 left), giving 1,234,567.
        if (i > 0 && (len - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

char *int_text_signed_rjust(char *dst, int width, int64_t value)
{
    if (width > 80) width = 80;
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest int64_t,
    // whose signed negation would overflow.
    uint64_t mag = value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string s = (value < 0 ? "-" : "") + grouped(mag);
    int pad = width - static_cast<int>(s.size());
    // The empty string printed in a field of pad characters supplies the blanks: -1234 in width 8
    // is two blanks and "-1,234".
    std::snprintf(dst, 81, "%*s%s", pad > 0 ? pad : 0, "", s.c_str());
    return dst;
}

char *uint_text(char *buffer, uint64_t value)
{
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%" PRIu64, value);
    char sep = numfmt.dp_comma ? '.' : ',';
    int out = 0;
    for (int i = 0; i < n; ++i) {
        buffer[out++] = digits[i];
        int left = n - 1 - i;
        // No separator follows the last digit. The largest value has 20 digits and 6 separators,
        // which with the NUL fills 27 bytes.
        if (left > 0 && left % 3 == 0) buffer[out++] = sep;
    }
    buffer[out] = '\0';
    return buffer;
}

char *uint_text_rjust(char *buffer, int width, uint64_t value)
{
    char text[32];
    uint_text(text, value);
    int len = static_cast<int>(std::strlen(text));
    int pad = width > len ? width - len : 0;
    std::memset(buffer, ' ', static_cast<size_t>(pad));
    std::memcpy(buffer + pad, text, static_cast<size_t>(len) + 1);
    return buffer;
}

// ---- directory listing ---------------------------------------------------------------

// Reads the next real entry of the folder into e; false at the end.
static bool read_entry(dir_iter *it, dir_entry *e)
{
    DIR *d = static_cast<DIR *>(it->handle);
    if (d == nullptr) return false;
    for (;;) {
        errno = 0;
        struct dirent *de = readdir(d);
        if (de == nullptr) return false;
        size_t len = std::strlen(de->d_name);
        if (len >= DIR_NAME_SIZE) continue;   // cannot be held; never cut a name
        std::memcpy(e->name, de->d_name, len + 1);
        bool is_dir;
        if (de->d_type == DT_DIR) {
            is_dir = true;
        } else if (de->d_type == DT_UNKNOWN || de->d_type == DT_LNK) {
            // Ask the file system; a link to a folder lists as a folder.
            struct stat st;
            // Flags of 0 make the call follow links. When it fails, as for a link whose target is
            // gone, the entry counts as a file.
            is_dir = fstatat(dirfd(d), de->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        } else {
            is_dir = false;
        }
        e->kind = is_dir ? DIR_KIND_DIR : DIR_KIND_FILE;
        return true;
    }
}

bool dir_iter_open(dir_iter *it, const char *path, bool keep_case)
{
    // All state is reset before the first possible return, so a failed open leaves the iterator
    // inactive. An old handle is overwritten here, so a listing in use must be closed first.
    it->active = 0;
    it->pending = 0;
    it->keep_case = keep_case;
    it->handle = nullptr;
    char p[PATH_BUF_SIZE];
    if (path == nullptr || *path == '\0') path = ".";
    size_t len = std::strlen(path);
    if (len > DIR_PATH_MAX) return true;
    std::memcpy(p, path, len + 1);
    // Only "~" alone or before a slash is expanded; "~abc" is taken as an ordinary relative name.
    if (p[0] == '~' && (p[1] == '\0' || p[1] == '/')) {
        if (path_expand_home(p, 1, DIR_PATH_MAX + 1) != 0) return true;
    }
    return dir_find_first(it, p);
}

bool dir_find_first(dir_iter *it, const char *path)
{
    size_t len = std::strlen(path);
    if (len > DIR_PATH_MAX) return true;
    std::memcpy(it->path, path, len + 1);
    // One trailing slash is dropped, but the root "/" must keep its own.
    if (len > 1 && it->path[len - 1] == '/') it->path[len - 1] = '\0';
    DIR *d = opendir(it->path);
    if (d == nullptr) return true;
    it->handle = d;
    // Reading ahead here reports a folder that yields no entry at all as a failed open.
    if (!read_entry(it, &it->first)) {
        closedir(d);
        it->handle = nullptr;
        return true;
    }
    it->pending = 1;
    it->active = 1;
    return false;
}

bool dir_iter_next(dir_iter *it, int wanted_kind, dir_entry *out)
{
    while (it->active) {
        if (it->pending) {
            *out = it->first;
            it->pending = 0;
        } else if (!read_entry(it, out)) {
            break;
        }
        // The dot entries and unwanted kinds go round the loop again, so out may be overwritten
        // several times before a match.
        if (std::strcmp(out->name, ".") == 0 || std::strcmp(out->name, "..") == 0) continue;
        if (wanted_kind == -1 || wanted_kind == out->kind) return false;
    }
    out->name[0] = '\0';
    out->kind = DIR_KIND_END;
    return true;
}

void dir_iter_close(dir_iter *it)
{
    // Clearing the handle afterwards makes a second close harmless.
    if (it->handle) closedir(static_cast<DIR *>(it->handle));
    it->handle = nullptr;
    it->active = 0;
    it->pending = 0;
}

// ---- file names ---------------------------------------------------------------------

int path_prefix_cwd(char path[])
{
    if (path[0] == '/' || path[0] == '~' || path_is_url(path)) return 0;
    std::string cwd;
    if (plat_getcwd(cwd) != 0) return 1;
    // The root folder already ends in a slash and must not get a second one.
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    cwd += path;
    // Equality is refused too, as the NUL needs the last byte; path is written only after this
    // test.
    if (cwd.size() >= PATH_NAME_SIZE) return 1;
    std::memcpy(path, cwd.c_str(), cwd.size() + 1);
    return 0;
}

