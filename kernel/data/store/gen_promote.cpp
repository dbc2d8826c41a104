// Storage-type promotion for stored values.
#include "kernel/data/store/gen_promote.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"

storage_type type_promote_for_value(storage_type type, double x)
{
    if (type == ST_DOUBLE || type == ST_FLOAT) return type;
    if (double_is_missing(x)) return type;
    // A fraction sends byte and int to float, which holds all their integers exactly; long needs
    // double, since float's 24-bit significand would round large values already stored.
    if (x != std::floor(x)) return type == ST_LONG ? ST_DOUBLE : ST_FLOAT;
    // Must precede the cast below, which is undefined for values outside int32_t.
    if (std::fabs(x) >= 0x1p31) return ST_DOUBLE;
    const int32_t n = static_cast<int32_t>(x);
    // Entering at the current type and falling through only widens: 5 in an int stays int, 101 in
    // a byte gives int, 32741 in an int gives long.
    switch (type) {
    case ST_BYTE:
        if (n >= -127 && n <= 100) return ST_BYTE;
        [[fallthrough]];
    case ST_INT:
        if (n >= -32767 && n <= 32740) return ST_INT;
        [[fallthrough]];
    case ST_LONG:
        if (n >= -2147483647 && n <= 2147483620) return ST_LONG;
        return ST_DOUBLE;
    default:
        return type;
    }
}

namespace {

template <typename T, typename F>
int64_t store_each(dsa_store *s, int v, int64_t first, const double *x, int64_t n, F conv)
{
    int64_t missing = 0;
    dsa_for_cells(s, v, first, first + n - 1, [&](char *cell, int64_t k) {
        const T y = conv(x[k]);
        // Copied bytewise because a cell inside a packed record need not be aligned for T.
        std::memcpy(cell, &y, sizeof y);
        // Tests the source double, not the converted y; the negated comparison also counts a NaN
        // as missing.
        missing += !(x[k] < 0x1p1023);
    });
    return missing;
}

float to_float(double d)
{
    float f;
    dsa_number_to_float(d, &f);
    return f;
}

}  // namespace

int64_t dsa_put_number_run(dsa_store *s, int v, int64_t first, storage_type t, const double *x, int64_t n)
{
    // Choosing the conversion here keeps the type switch out of the per-cell loop; other types go
    // cell by cell through dsa_put_number.
    switch (t) {
    case ST_DOUBLE: return store_each<double>(s, v, first, x, n, [](double d) { return d; });
    case ST_FLOAT: return store_each<float>(s, v, first, x, n, to_float);
    case ST_LONG: return store_each<int32_t>(s, v, first, x, n, dsa_number_to_long);
    case ST_INT: return store_each<int16_t>(s, v, first, x, n, dsa_number_to_int);
    case ST_BYTE: return store_each<int8_t>(s, v, first, x, n, dsa_number_to_byte);
    default: {
        int64_t missing = 0;
        for (int64_t k = 0; k < n; ++k) {
            dsa_put_number(s, v, static_cast<uint64_t>(first + k), t, x[k]);
            missing += !(x[k] < 0x1p1023);
        }
        return missing;
    }
    }
}
