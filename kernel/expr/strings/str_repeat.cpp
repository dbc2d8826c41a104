// String repetition.
#include "kernel/expr/strings/str_repeat.h"

#include <cstring>

// Repeats a string value: the numeric count is brought into 32-bit range, the result is sized and
// allocated once, and its bytes are filled in place by doubling.
int64_t srepeat_count(double n)
{
    if (!(n < 0x1p1023)) return 0;  // "." and the extended missing values
    if (n < -2147483648.0) return -2147483648LL;
    if (n > 2147483647.0) return 2147483647LL;
    return static_cast<int64_t>(n);  // truncation toward zero
}

strval srepeat(int k, strval s, int64_t c)
{
    const int type = strval_type(s);
    const bool text = type == STRVAL_TEXT;
    const int64_t len = strval_length(s);
    if (c <= 0 || len == 0) return strval_make(k, type, text ? 1 : 0, nullptr);
    // Formed in double so that a huge c cannot overflow int64 before the clamp; products too large
    // to be exact in double lie far above it.
    double want = static_cast<double>(c) * static_cast<double>(len) + (text ? 1.0 : 0.0);
    if (want > static_cast<double>(STRVAL_STORLEN_MAX)) want = static_cast<double>(STRVAL_STORLEN_MAX);
    const int64_t storlen = static_cast<int64_t>(want);
    const int64_t bytes = text ? storlen - 1 : storlen;
    const char *src = strval_data(s);
    strval r = strval_make(k, type, storlen, nullptr);
    if (!r) return nullptr;
    char *dst = const_cast<char *>(strval_data(r));
    srepeat_fill(dst, bytes, src, len);
    if (text) dst[bytes] = '\0';
    return r;
}

bool srepeat_fill(char *dst, int64_t bytes, const char *src, int64_t len, bool (*stop)())
{
    int64_t done = bytes < len ? bytes : len;
    std::memcpy(dst, src, static_cast<size_t>(done));
    while (done < bytes) {
        if (stop && stop()) return false;
        // The copy never exceeds the filled part, so memcpy's source and target do not overlap:
        // with bytes 10 and len 3, done goes 3, 6, 10.
        const int64_t n = bytes - done < done ? bytes - done : done;
        std::memcpy(dst + done, dst, static_cast<size_t>(n));
        done += n;
    }
    return true;
}

strval bif_srepeat(int k, strval s, double n) { return srepeat(k, s, srepeat_count(n)); }
