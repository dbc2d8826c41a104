// String values of the evaluator: temporary texts and value objects.
#include "kernel/expr/strval.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kernel/data/strl_gso.h"
#include "kernel/interp/mem_block.h"

namespace {
// Serves two layouts behind one pointer type and tells them apart by the first byte: 0 marks a
// temporary text, anything else an object with a GSO header. Null and status codes are ruled out
// before that byte is read. Allocation picks the layout by type and length, and the length, byte
// and release functions branch on the same mark.
struct empty_value {
    // The alignment keeps the address's low three bits 0, so the shared value is not taken for a
    // status code.
    alignas(8) GSO header;
    char payload[8];
};
empty_value g_empty = {{GSO_TEXT, 0, GSO_FLAG_BORROWED, 0, 1}, {0}};
}  // namespace

strval strval_empty() { return reinterpret_cast<strval>(&g_empty.header); }

bool strval_is_tmp(strval v) { return v && !gso_is_status(v) && v[0] == 0; }

strval strval_tmp_new(int slot)
{
    (void)slot;
    char *p = static_cast<char *>(mem_alloc(STRVAL_TMP_SIZE));
    if (p) p[0] = p[1] = 0;
    return p;
}

void strval_tmp_release(int slot, strval v)
{
    (void)slot;
    if (strval_is_tmp(v)) mem_free(v);
}

strval strval_alloc(int slot, int type, int64_t length, const void *bytes)
{
    if (length < 0) length = 0;
    // At most 2,054 bytes fit: the mark, the text and its NUL then fill the 2,056-byte block.
    if (type == GSO_TEXT && length < STRVAL_TMP_SIZE - 1) {
        strval t = strval_tmp_new(slot);
        if (!t) return nullptr;
        if (bytes && length) std::memcpy(t + 1, bytes, static_cast<size_t>(length));
        t[1 + length] = 0;
        return t;
    }
    // Text objects count their trailing NUL.
    if (type == GSO_TEXT) return reinterpret_cast<strval>(gso_alloc(GSO_TEXT, length + 1, bytes));
    return reinterpret_cast<strval>(gso_alloc_copy(type, length, bytes));
}

void strval_free(strval v)
{
    if (!v || gso_is_status(v)) return;
    if (v[0] == 0) {
        strval_tmp_release(-1, v);
        return;
    }
    gso_free(reinterpret_cast<GSO *>(v));
}

int64_t strval_length(strval v)
{
    if (!v || gso_is_status(v)) return 0;
    if (v[0] == 0) return static_cast<int64_t>(std::strlen(v + 1));
    GSO *g = reinterpret_cast<GSO *>(v);
    return gso_text_len(g->type, g->storlen);
}

const char *strval_bytes(strval v)
{
    if (!v || gso_is_status(v)) return "";
    if (v[0] == 0) return v + 1;
    return gso_data(reinterpret_cast<GSO *>(v));
}

static int64_t as_int(double x)
{
    // Written as a negation so that NaN also takes this path.
    if (!(x < 0x1p1023)) return INT_MAX;
    if (x > INT_MAX) return INT_MAX;
    if (x < INT_MIN) return INT_MIN;
    return static_cast<int64_t>(x);
}

strval bif_ubsubstr(int slot, strval value, double position, double length)
{
    const int64_t n = strval_length(value);
    const char *b = strval_bytes(value);
    int64_t pos = as_int(position), len = as_int(length);
    // Negative positions count from the end: with n 5, -2 becomes 4, and a length of 10 is then
    // cut to the 2 bytes left.
    if (pos < 0) pos = n + pos + 1;
    if (pos < 1 || pos > n || len <= 0) return strval_alloc(slot, GSO_TEXT, 0, nullptr);
    int64_t take = std::min<int64_t>(len, n - pos + 1);
    int type = (value && !gso_is_status(value) && value[0] != 0) ? int(reinterpret_cast<GSO *>(value)->type)
                                                                 : int(GSO_TEXT);
    return strval_alloc(slot, type, take, b + pos - 1);
}
