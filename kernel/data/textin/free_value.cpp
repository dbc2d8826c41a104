// Room for the free-format values.
#include "kernel/data/textin/free_value.h"

#include <cstdlib>

bool free_value_reserve(free_value &v, int64_t n)
{
    // The quote mark in front and the NUL behind the text.
    const int64_t need = n + 2;
    if (need <= v.cap) return true;
    int64_t cap = v.cap < 256 ? 256 : v.cap;
    while (cap < need) cap *= 2;
    void *p = std::realloc(v.buf, static_cast<size_t>(cap));
    if (!p) return false;
    v.buf = static_cast<char *>(p);
    v.cap = cap;
    return true;
}

const textin_stops &free_bare_stops()
{
    static const textin_stops stops = [] {
        textin_stops t;
        textin_stops_make(&t, {uint8_t(0), uint8_t('\r'), uint8_t('\n'), uint8_t(' '), uint8_t('\t'), uint8_t(',')});
        return t;
    }();
    return stops;
}
