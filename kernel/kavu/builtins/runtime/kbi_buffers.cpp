// Binary buffers: bufput() packs the elements of a real or string matrix
// into the bytes of a string scalar in one binary format, bufget() unpacks
// them, bufbfmtlen() and bufbfmtisnum() describe a format. The integer
// formats carry the dataset's missing-value codes.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/interp/core/names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Moves values between Kavu matrices and raw bytes held in a string scalar. bufput() and bufget()
// follow the same path: common_args checks types and shapes, parse_common reads the control
// vector, format and offset, room proves that the bytes fit, and then encode or decode runs once
// per numeric element while strings are copied directly. kv_bufctl carries the byte order and
// kv_bfmt the format's code and width to these steps. The two query builtins need only the format
// parser. The table at the end ties the names to the functions.
struct kv_bufctl {
    int32_t version = 0;
    int order = 2;
    bool swap = false;
};

// The width is in bytes. The integer codes come in threes per width: 3, 6 and 9 are signed with
// missing codes, the next one up is plain signed and the one after that unsigned.
struct kv_bfmt {
    int code = 0;      // 1 %8z ... 11 %1bu, 12 %#s, 13 %#S
    int64_t width = 0;
    bool numeric = false;
};

constexpr double LIMIT = 1099511627775.0;  // 2^40 - 1

// C holds the byte order, then the version. The version is rounded before its range is tested, so
// 99.5 passes as 100 and 1510.4 as 1510. Order 1 reverses the host's bytes and order 2 keeps them.
bool parse_ctl(const KavuValue *C, kv_bufctl *c)
{
    if (C->rows != 2) return false;
    const double order = kv_real(const_cast<KavuValue *>(C))[0];
    double version = kv_real(const_cast<KavuValue *>(C))[1];
    if (order != 1 && order != 2) return false;
    if (kbi_missing(version)) return false;
    version = std::floor(version + 0.5);
    if (version < 100 || version > 1510) return false;
    c->version = static_cast<int32_t>(version);
    c->order = static_cast<int>(order);
    c->swap = c->order == 1;
    return true;
}

// Reads a format such as "%12s" (code 12, width 12) or "%4bu" (code 5, width 4). On failure f may
// be partly filled, so it must not be used.
bool kv_bfmt_parse(const std::string &t, kv_bfmt *f)
{
    if (t.size() < 2 || t[0] != '%' || t.size() >= 20) return false;
    const char last = t.back();
    // A final s after b belongs to a signed integer format such as "%4bs", so it must not be taken
    // for a string format here.
    if (last == 'S' || (last == 's' && t[t.size() - 2] != 'b')) {
        int32_t w = 0;
        const std::string digits = t.substr(1, t.size() - 2);
        if (num_text_to_double(digits.c_str(), &w) != 0 || w < 0) return false;
        f->code = last == 'S' ? 13 : 12;
        f->width = w;
        f->numeric = false;
        return true;
    }
    if (t.size() < 3) return false;
    f->numeric = true;
    if (t[2] == 'z') {
        if (t.size() != 3) return false;
        if (t[1] == '8') f->code = 1, f->width = 8;
        else if (t[1] == '4') f->code = 2, f->width = 4;
        else return false;
        return true;
    }
    if (t[2] != 'b') return false;
    int base;
    // The digit picks the width and the base code; the optional suffix then adds 1 for s or 2 for
    // u, so "%2bs" is 6 + 1 = 7.
    switch (t[1]) {
    case '4': base = 3, f->width = 4; break;
    case '2': base = 6, f->width = 2; break;
    case '1': base = 9, f->width = 1; break;
    default: return false;
    }
    if (t.size() == 3) f->code = base;
    else if (t.size() == 4 && t[3] == 's') f->code = base + 1;
    else if (t.size() == 4 && t[3] == 'u') f->code = base + 2;
    else return false;
    return true;
}

// The offset: floor(x + 0.5); missing or huge becomes 2147483647 (and then
// fails the room check); false when negative.
bool parse_offset(const KavuValue *v, int64_t *o)
{
    double x = kbi_scalar_value(v);
    if (kbi_missing(x) || x >= 2147483647.0) {
        *o = 2147483647;
        return true;
    }
    x = std::floor(x + 0.5);
    // The sign is tested after rounding: -0.5 becomes 0 and is accepted, -0.6 becomes -1 and is
    // refused.
    if (x < 0) return false;
    *o = static_cast<int64_t>(x);
    return true;
}

// True when n elements of w bytes, starting at o, end within the buffer. Three 8-byte elements at
// offset 4 end at 28, which fits a length of 28; at offset 5 they do not. The overflow checks
// matter because n and o come from the caller's arguments.
bool room(int64_t n, int64_t w, int64_t o, int64_t len)
{
    int64_t bytes = 0, end = 0;
    if (__builtin_mul_overflow(n, w, &bytes) || __builtin_add_overflow(o, bytes, &end)) return false;
    return end <= static_cast<int64_t>(LIMIT) && end <= len;
}

// The missing code of a missing double: 0 for ".", 1..26 for .a to .z.
int miss_code(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, 8);
    // The code sits in bits 40 to 47 of the double. A value there above 26 is taken as ".".
    const int code = static_cast<int>((b >> 40) & 0xff);
    return code >= 1 && code <= 26 ? code : 0;
}

// The inverse of miss_code: it adds the code into the same byte of the pattern of ".". The callers
// limit the code to 0 to 26.
double missing_of_code(int code)
{
    uint64_t b;
    const double dot = MATH_MISSING;
    std::memcpy(&b, &dot, 8);
    b += static_cast<uint64_t>(code) << 40;
    double r;
    std::memcpy(&r, &b, 8);
    return r;
}

void put_bytes(uint8_t *at, const void *src, int w, bool swap)
{
    const uint8_t *s = static_cast<const uint8_t *>(src);
    // With swap and w = 4, at[0] takes s[3] and at[3] takes s[0]. Copying byte by byte also means
    // that the buffer position needs no alignment. get_bytes is the mirror image.
    for (int i = 0; i < w; ++i) at[i] = s[swap ? w - 1 - i : i];
}

void get_bytes(void *dst, const uint8_t *at, int w, bool swap)
{
    uint8_t *d = static_cast<uint8_t *>(dst);
    for (int i = 0; i < w; ++i) d[swap ? w - 1 - i : i] = at[i];
}

// Signed integer with missing codes: missing -> top + code, out of range
// -> top, otherwise truncated with anything above top - 1 made top.
int64_t coded_int(double x, double limit, int64_t top)
{
    if (kbi_missing(x)) return top + miss_code(x);
    if (!(std::fabs(x) < limit)) return top;
    const int64_t v = static_cast<int64_t>(x);
    return v > top - 1 ? top : v;
}

// For the formats without missing codes. In one byte 200 becomes 127 and -128 becomes -127, so the
// type's lowest value is not written. A missing value is stored as high and reads back as an
// ordinary number.
int64_t saturated(double x, double limit, int64_t low, int64_t high)
{
    if (!(std::fabs(x) < limit)) return x < 0 ? low : high;
    return static_cast<int64_t>(x);
}

// Fractions are dropped, so 254.9 is written as 254 in one byte. Both 256 and a missing value give
// 255, which decode returns as the number 255.
int64_t unsigned_int(double x, double limit, int64_t high)
{
    if (!(std::fabs(x) < limit)) return high;
    if (x < 0) return 0;
    return static_cast<int64_t>(x);
}

// Writes x in format f at `at`.
void encode(double x, const kv_bfmt &f, uint8_t *at, bool swap)
{
    switch (f.code) {
    // The bytes are copied unchanged, so a missing value keeps its code without translation.
    case 1: put_bytes(at, &x, 8, swap); return;
    case 2: {
        float v;
        // The biased exponent of the double, without its sign. The range 0x380 to 0x47D below
        // covers magnitudes from 2^-127 up to but not including 2^127; smaller ones are written as
        // 0 and larger ones as ".".
        const int ex = kbi_missing(x) ? 0 : static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7ff);
        if (kbi_missing(x)) {
            // The float codes are 0x800 apart: "." is 0x7F000000, .a is 0x7F000800 and .z is
            // 0x7F00D000.
            const uint32_t b = 0x7F000000u + 0x800u * static_cast<uint32_t>(miss_code(x));
            std::memcpy(&v, &b, 4);
        } else if (ex >= 0x380 && ex <= 0x47D) {
            // A positive value that rounds up to 2^127 already has the pattern of ".", so only the
            // negative side needs the test that follows.
            v = static_cast<float>(x);
            // As the float storage type stores it: a rounding to -2^127
            // lands on the missing exponent and is written as ".".
            if (v <= -0x1p127f) {
                const uint32_t b = 0x7F000000u;
                std::memcpy(&v, &b, 4);
            }
        } else if (ex < 0x380) {
            v = 0.0f;
        } else {
            const uint32_t b = 0x7F000000u;
            std::memcpy(&v, &b, 4);
        }
        put_bytes(at, &v, 4, swap);
        return;
    }
    case 3: { const int32_t v = static_cast<int32_t>(coded_int(x, 2147483648.0, 2147483621)); put_bytes(at, &v, 4, swap); return; }
    case 4: { const int32_t v = static_cast<int32_t>(saturated(x, 2147483648.0, -2147483647, 2147483647)); put_bytes(at, &v, 4, swap); return; }
    case 5: { const uint32_t v = static_cast<uint32_t>(unsigned_int(x, 4294967296.0, 4294967295)); put_bytes(at, &v, 4, swap); return; }
    case 6: { const int16_t v = static_cast<int16_t>(coded_int(x, 32768.0, 32741)); put_bytes(at, &v, 2, swap); return; }
    case 7: { const int16_t v = static_cast<int16_t>(saturated(x, 32768.0, -32767, 32767)); put_bytes(at, &v, 2, swap); return; }
    case 8: { const uint16_t v = static_cast<uint16_t>(unsigned_int(x, 65536.0, 65535)); put_bytes(at, &v, 2, swap); return; }
    case 9: { const int8_t v = static_cast<int8_t>(coded_int(x, 128.0, 101)); put_bytes(at, &v, 1, swap); return; }
    case 10: { const int8_t v = static_cast<int8_t>(saturated(x, 128.0, -127, 127)); put_bytes(at, &v, 1, swap); return; }
    case 11: { const uint8_t v = static_cast<uint8_t>(unsigned_int(x, 256.0, 255)); put_bytes(at, &v, 1, swap); return; }
    default: return;
    }
}

// Reads one element back. The formats with missing codes turn the top values into missing values
// again; the plain and unsigned integer formats return each pattern as a number.
double decode(const kv_bfmt &f, const uint8_t *at, bool swap)
{
    switch (f.code) {
    case 1: {
        double v;
        get_bytes(&v, at, 8, swap);
        // Kavu values never hold non-finite numbers.
        return std::isfinite(v) ? v : MATH_MISSING;
    }
    case 2: {
        float v;
        get_bytes(&v, at, 4, swap);
        uint32_t b;
        std::memcpy(&b, &v, 4);
        // Kavu values never hold non-finite numbers: infinities and NaN
        // read as ".".
        if (!std::isfinite(v)) return MATH_MISSING;
        // Finite floats from 2^127 up are missing. The pattern 0x7F001000 lies 0x1000 above the
        // base, which is 2 steps of 0x800 and so .b. A pattern between two steps, or beyond .z,
        // reads as ".".
        if (!(v < 0x1p127f)) {
            const uint32_t over = b - 0x7F000000u;
            const int code = over % 0x800u == 0 && over / 0x800u <= 26 ? static_cast<int>(over / 0x800u) : 0;
            return missing_of_code(code);
        }
        return v;
    }
    case 3: { int32_t v; get_bytes(&v, at, 4, swap); return v >= 2147483621 ? missing_of_code(v - 2147483621 <= 26 ? v - 2147483621 : 0) : v; }
    case 4: { int32_t v; get_bytes(&v, at, 4, swap); return v; }
    case 5: { uint32_t v; get_bytes(&v, at, 4, swap); return v; }
    case 6: { int16_t v; get_bytes(&v, at, 2, swap); return v >= 32741 ? missing_of_code(v - 32741 <= 26 ? v - 32741 : 0) : v; }
    case 7: { int16_t v; get_bytes(&v, at, 2, swap); return v; }
    case 8: { uint16_t v; get_bytes(&v, at, 2, swap); return v; }
    // The byte 103 is 2 above 101 and reads as .b; 100 is the largest ordinary value.
    case 9: { int8_t v; get_bytes(&v, at, 1, swap); return v >= 101 ? missing_of_code(v - 101 <= 26 ? v - 101 : 0) : v; }
    case 10: { int8_t v; get_bytes(&v, at, 1, swap); return v; }
    case 11: { uint8_t v; get_bytes(&v, at, 1, swap); return v; }
    default: return MATH_MISSING;
    }
}

// Reads the first element straight from data, so the argument must first have passed the string,
// scalar and array checks of common_args or fmt_query.
std::string string_of(const KavuValue *s)
{
    const void *e = static_cast<void *const *>(s->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// The common checks of C, B, offset and bfmt.
int common_args(int32_t n, kv_bufctl *c, kv_bfmt *f, int64_t *offset)
{
    const KavuValue *C = kv_arg(n, 1), *B = kv_arg(n, 2), *O = kv_arg(n, 3), *F = kv_arg(n, 4);
    if (int rc = kbi_need_value(C)) return rc;
    if (int rc = kbi_need_real(C)) return rc;
    if (C->cols != 1) return 3203;
    if (int rc = kbi_need_array(C)) return rc;
    if (int rc = kbi_need_value(B)) return rc;
    if (int rc = kbi_need_string(B)) return rc;
    if (int rc = kbi_need_scalar(B)) return rc;
    if (int rc = kbi_need_array(B)) return rc;
    if (int rc = kbi_need_value(O)) return rc;
    if (int rc = kbi_need_real(O)) return rc;
    if (int rc = kbi_need_scalar(O)) return rc;
    if (int rc = kbi_need_array(O)) return rc;
    if (int rc = kbi_need_value(F)) return rc;
    if (int rc = kbi_need_string(F)) return rc;
    if (int rc = kbi_need_scalar(F)) return rc;
    if (int rc = kbi_need_array(F)) return rc;
    return 0;
}

// Turns the checked arguments into c, f and offset. It must run after common_args, because it
// reads their data directly. A bad control vector or offset gives 3300, a bad format 3302.
int parse_common(int32_t n, kv_bufctl *c, kv_bfmt *f, int64_t *offset)
{
    if (!parse_ctl(kv_arg(n, 1), c)) return 3300;
    if (!kv_bfmt_parse(string_of(kv_arg(n, 4)), f)) return 3302;
    if (!parse_offset(kv_arg(n, 3), offset)) return 3300;
    return 0;
}

// Writes into the bytes of B's own string, whose length does not change. The room check comes
// before the first write, so a call that asks for too much leaves the buffer as it was.
void kbi_bufput(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bufput()";
    kv_bufctl c;
    kv_bfmt f;
    int64_t o = 0;
    if (int rc = common_args(n, &c, &f, &o)) return kbi_fail(rc);
    const KavuValue *X = kv_arg(n, 5);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (X->eltype != KV_REAL && X->eltype != KV_STRING) return kbi_fail(3255);
    if (int rc = parse_common(n, &c, &f, &o)) return kbi_fail(rc);
    // The format decides what X must hold: a numeric format needs a real matrix, a string format a
    // string matrix.
    if (f.numeric && X->eltype != KV_REAL) return kbi_fail(3253);
    if (!f.numeric && X->eltype != KV_STRING) return kbi_fail(3254);
    KavuValue *B = kv_arg(n, 2);
    void *be = static_cast<void **>(B->data)[0];
    const int64_t len = kv_str_len(be);
    const int64_t m = X->rows * X->cols;
    if (!room(m, f.width, o, len)) return kbi_fail(3300);
    uint8_t *at = be ? reinterpret_cast<uint8_t *>(static_cast<char *>(be) + 4) + o : nullptr;
    const int w = static_cast<int>(f.width);
    if (f.numeric) {
        if (int rc = kbi_prepare(const_cast<KavuValue *>(X))) return kbi_fail(rc);
        for (int64_t k = 0; k < m; ++k, at += w) encode(kbi_real_flat(X, k), f, at, c.swap);
    } else {
        for (int64_t k = 0; k < m; ++k, at += f.width) {
            std::string t;
            if (X->view) {
                // The flat index runs along the rows: with 3 columns, k = 5 is row 1, column 2.
                t = kv_sview_get_at(X, k / X->cols, k % X->cols);
            } else {
                const void *e = static_cast<void *const *>(X->data)[k];
                t.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
            }
            // A field always fills its full width. With "%5S", "abc" is followed by two zero bytes
            // and "abcdefg" is cut to "abcde" with no terminating zero.
            const size_t take = t.size() < static_cast<size_t>(f.width) ? t.size() : static_cast<size_t>(f.width);
            std::memcpy(at, t.data(), take);
            std::memset(at + take, 0, static_cast<size_t>(f.width) - take);
        }
    }
    // The result is in the buffer, so the call itself returns an empty 0 x 0 matrix.
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

// Rounds a dimension to the nearest integer, 2.5 to 3. Missing, huge and very negative values are
// replaced by the int64_t limits, since casting them directly would be undefined. It does not
// judge the size; kv_check_dims does that later.
int count_arg(const KavuValue *v, int64_t *out)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    double x = kv_real(const_cast<KavuValue *>(v))[0];
    if (kbi_missing(x) || x >= 9.2e18) {
        *out = INT64_MAX;
        return 0;
    }
    x = std::floor(x + 0.5);
    *out = x < -9.2e18 ? INT64_MIN : static_cast<int64_t>(x);
    return 0;
}

void kbi_bufget(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bufget()";
    kv_bufctl c;
    kv_bfmt f;
    int64_t o = 0, r = 1, cc = 1;
    if (int rc = common_args(n, &c, &f, &o)) return kbi_fail(rc);
    int64_t a5 = 0, a6 = 0;
    if (n >= 5)
        if (int rc = count_arg(kv_arg(n, 5), &a5)) return kbi_fail(rc);
    if (n >= 6)
        if (int rc = count_arg(kv_arg(n, 6), &a6)) return kbi_fail(rc);
    if (int rc = parse_common(n, &c, &f, &o)) return kbi_fail(rc);
    // With four arguments the result is 1 x 1, with five a row of a5 elements, with six an a5 x a6
    // matrix.
    if (n == 5) r = 1, cc = a5;
    if (n == 6) r = a5, cc = a6;
    // This must come before r * cc is formed, as either count may be INT64_MAX.
    if (kv_check_dims(r, cc)) return;
    const KavuValue *B = kv_arg(n, 2);
    const void *be = static_cast<void *const *>(B->data)[0];
    const int64_t m = r * cc, len = kv_str_len(be);
    if (!room(m, f.width, o, len)) return kbi_fail(3300);
    KavuValue *out = kv_new_matrix(f.numeric ? KV_REAL : KV_STRING, static_cast<uint64_t>(r), static_cast<uint64_t>(cc));
    if (!out) return;
    const uint8_t *at = be ? reinterpret_cast<const uint8_t *>(kv_str_bytes(be)) + o : nullptr;
    if (f.numeric) {
        for (int64_t k = 0; k < m; ++k, at += f.width) kv_real(out)[k] = decode(f, at, c.swap);
    } else {
        void **el = static_cast<void **>(out->data);
        for (int64_t k = 0; k < m; ++k, at += f.width) {
            int64_t take = f.width;
            // Format %#s ends at the first zero byte, %#S keeps the whole field. From the five
            // bytes a, b, 0, c, d the first gives "ab" and the second all five. Without a zero
            // byte the two agree.
            if (f.code == 12) {
                const void *z = std::memchr(at, 0, static_cast<size_t>(f.width));
                if (z) take = static_cast<const uint8_t *>(z) - at;
            }
            // The result is not yet handed over at this point, so it has to be freed here when an
            // element cannot be stored.
            if (kv_str_set(el, k, reinterpret_cast<const char *>(at), static_cast<int32_t>(take))) {
                kv_free_value(out);
                return;
            }
        }
    }
    kv_builtin_return(n, out);
}

// Shared by the two query builtins. With width set it returns the format's size in bytes,
// otherwise 1 for a numeric format and 0 for a string one.
void fmt_query(int32_t n, bool width)
{
    const KavuValue *F = kv_arg(n, 1);
    if (int rc = kbi_need_value(F)) return kbi_fail(rc);
    if (int rc = kbi_need_string(F)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(F)) return kbi_fail(rc);
    if (int rc = kbi_need_array(F)) return kbi_fail(rc);
    kv_bfmt f;
    if (!kv_bfmt_parse(string_of(F), &f)) return kbi_fail(3302);
    KavuValue *r = kv_new_real(width ? static_cast<double>(f.width) : (f.numeric ? 1 : 0));
    if (r) kv_builtin_return(n, r);
}

void kbi_bufbfmtlen(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bufbfmtlen()";
    fmt_query(n, true);
}
void kbi_bufbfmtisnum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bufbfmtisnum()";
    fmt_query(n, false);
}

}  // namespace

// The two numbers are the least and the most arguments accepted. The bodies rely on them: bufget()
// tests n only for its optional fifth and sixth arguments. The null entry ends the table.
const KavuBuiltinImpl kbi_family_buffers[] = {
    {"bufput", kbi_bufput, 5, 5},
    {"bufget", kbi_bufget, 4, 6},
    {"bufbfmtlen", kbi_bufbfmtlen, 1, 1},
    {"bufbfmtisnum", kbi_bufbfmtisnum, 1, 1},
    {nullptr, nullptr},
};
