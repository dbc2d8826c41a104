// Shared utilities of the kernel.
#include "kernel/interp/core/utilities.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/paths.h"

// ---- descriptor I/O --------------------------------------------------------

namespace {
template <typename N, typename Op>
N transfer_all(int fd, char *p, N length, Op op)
{
    if (length <= 0) return 0;
    N total = 0;
    N remaining = length;
    for (;;) {
        size_t piece = static_cast<size_t>(std::min<N>(remaining, FD_PIECE));
        ssize_t got = op(fd, p, piece);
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
    if (d >= 0) return static_cast<int>((d + 5) % 7);
    return static_cast<int>(6 - ((8 - d) % 7));
}

int date_dow(double d)
{
    if (!std::isfinite(d)) return DATE_INT_MISSING;
    double f = std::floor(d);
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
    char *copy = static_cast<char *>(nobj_alloc_copy(name, NOBJ_STRPOOL, 0, text, std::strlen(text) + 1));
    if (copy == nullptr) return 950;
    if (pool->count >= pool->capacity) {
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
    for (int32_t i = 0; i < pool->count; ++i) nobj_free(pool->items[i]);
    nobj_free(pool->items);
    nobj_free(pool);
}

// ---- lists of the variables of one storage type --------------------------------

bool typed_varlist_alloc(typed_varlist *list, int n, bool with_cells)
{
    if (n < 1) return false;
    list->vars = static_cast<int32_t *>(mem_alloc(static_cast<size_t>(n) * sizeof(int32_t)));
    if (list->vars == nullptr) return true;
    if (with_cells) {
        list->cells = static_cast<char **>(mem_alloc(static_cast<size_t>(n) * sizeof(char *)));
        if (list->cells == nullptr) {
            mem_free(list->vars);
            list->vars = nullptr;
            return true;
        }
    }
    return false;
}

void typed_varlist_free(typed_varlist *list)
{
    if (list == nullptr) return;
    mem_free(list->vars);
    mem_free(list->cells);
    mem_free(list->extra);
    list->vars = nullptr;
    list->cells = nullptr;
    list->extra = nullptr;
}

static typed_varlist *varlist_record()
{
    auto *list = static_cast<typed_varlist *>(mem_alloc(sizeof(typed_varlist)));
    if (list) *list = typed_varlist{0, nullptr, nullptr, nullptr};
    return list;
}

typed_varlist *typed_varlist_new(storage_type type, int first, int last, bool with_cells)
{
    typed_varlist *list = varlist_record();
    if (list == nullptr) return nullptr;
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr || first < 1) return list;
    last = std::min<int>(last, static_cast<int>(s->K));
    int span = last - first + 1;
    if (span < 1) return list;
    int n = 0;
    if (type == ST_STRL) {
        n = std::min(s->n_strl, span);
    } else {
        for (int v = first; v <= last; ++v)
            if (s->typ[v - 1] == type) ++n;
    }
    if (typed_varlist_alloc(list, n, with_cells)) {
        mem_free(list);
        return nullptr;
    }
    for (int v = first; v <= last && list->count < n; ++v) {
        if (s->typ[v - 1] != type) continue;
        list->vars[list->count] = v;
        // Record 0 exists only once the store holds records.
        if (with_cells) list->cells[list->count] = s->_No_ ? dsa_cell_at(s, v, 0) : nullptr;
        ++list->count;
    }
    return list;
}

typed_varlist *typed_varlist_of_list()
{
    typed_varlist *list = varlist_record();
    if (list == nullptr) return nullptr;
    dsa_store *s = dsa_sys.cur;
    const syntax_ctx &sc = syntax_global;
    if (s == nullptr || sc.varlist == nullptr) return list;
    int n = std::min<int>(s->n_strl, sc.var_count);
    if (typed_varlist_alloc(list, n, false)) {
        mem_free(list);
        return nullptr;
    }
    for (int i = 0; i < sc.var_count && list->count < n; ++i) {
        int v = sc.varlist[i];
        if (v >= 1 && static_cast<uint32_t>(v) <= s->K && s->typ[v - 1] == ST_STRL) list->vars[list->count++] = v;
    }
    return list;
}

// ---- integer texts -----------------------------------------------------------------

char *int_text_rjust(char dst[], int width, int64_t value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    int len = static_cast<int>(std::strlen(digits));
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
        if (i > 0 && (len - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

char *int_text_signed_rjust(char *dst, int width, int64_t value)
{
    if (width > 80) width = 80;
    uint64_t mag = value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string s = (value < 0 ? "-" : "") + grouped(mag);
    int pad = width - static_cast<int>(s.size());
    std::snprintf(dst, 81, "%*s%s", pad > 0 ? pad : 0, "", s.c_str());
    return dst;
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
    it->active = 0;
    it->pending = 0;
    it->keep_case = keep_case;
    it->handle = nullptr;
    char p[PATH_BUF_SIZE];
    if (path == nullptr || *path == '\0') path = ".";
    size_t len = std::strlen(path);
    if (len > DIR_PATH_MAX) return true;
    std::memcpy(p, path, len + 1);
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
    if (len > 1 && it->path[len - 1] == '/') it->path[len - 1] = '\0';
    DIR *d = opendir(it->path);
    if (d == nullptr) return true;
    it->handle = d;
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
        if (std::strcmp(out->name, ".") == 0 || std::strcmp(out->name, "..") == 0) continue;
        if (wanted_kind == -1 || wanted_kind == out->kind) return false;
    }
    out->name[0] = '\0';
    out->kind = DIR_KIND_END;
    return true;
}

void dir_iter_close(dir_iter *it)
{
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
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    cwd += path;
    if (cwd.size() >= PATH_NAME_SIZE) return 1;
    std::memcpy(path, cwd.c_str(), cwd.size() + 1);
    return 0;
}

namespace {

// Appends "." and the extension to name (a buffer of PATH_NAME_SIZE bytes)
// unless its last part has one. 0; 1 when it would not fit.
int path_add_ext(char *name, const char *extension)
{
    size_t len = std::strlen(name);
    for (size_t i = len; i-- > 0;) {
        if (name[i] == '/') break;
        if (name[i] == '.') return 0;
    }
    size_t elen = std::strlen(extension);
    if (len + 1 + elen >= PATH_NAME_SIZE) return 1;
    name[len] = '.';
    std::memcpy(name + len + 1, extension, elen + 1);
    return 0;
}

}  // namespace

int path_default_ext(syntax_ctx *ctx, const char *extension)
{
    char *name = ctx->using_name;
    // A name made absolute by an earlier call keeps the form typed then
    // (readers add the extension of the dictionary, then of the data).
    char typed[PATH_NAME_SIZE];
    const char *from = path_typed_name(ctx);
    std::memcpy(typed, from, std::strlen(from) + 1);
    ctx->using_typed[0] = '\0';
    if (name[0] == '\0') return 0;
    if (path_prefix_cwd(name) != 0) return 1;
    if (path_add_ext(name, extension) != 0) return 1;
    // The typed form is never longer than the absolute one, so it fits.
    path_add_ext(typed, extension);
    std::memcpy(ctx->using_typed, typed, std::strlen(typed) + 1);
    return 0;
}

const char *path_typed_name(const syntax_ctx *ctx)
{
    // Code that puts a name into using_name itself leaves an older typed
    // name behind: the typed name counts only while it still names the
    // same file.
    if (!ctx->using_typed[0]) return ctx->using_name;
    char abs[PATH_NAME_SIZE];
    std::memcpy(abs, ctx->using_typed, std::strlen(ctx->using_typed) + 1);
    if (path_prefix_cwd(abs) != 0 || std::strcmp(abs, ctx->using_name) != 0) return ctx->using_name;
    return ctx->using_typed;
}

// ---- dropping marked observations -------------------------------------------------

int var_mark_nonzero(int variable)
{
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr) return 0;
    uint64_t nobs = dsa_nobs(s);
    uint64_t marked = 0;
    for (uint64_t r = 1; r <= nobs; ++r)
        if (dsa_get_byte(s, variable, r) != 0) ++marked;
    if (marked == 0) return 0;
    dsa_drop_obs_marked(s, variable);
    data_changed_advance();
    return 0;
}
