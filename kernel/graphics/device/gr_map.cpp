// User-to-device coordinate maps.
#include "kernel/graphics/device/gr_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"

namespace {

double gr_transform(int transform, double v)
{
    if (transform == 2) {
        v = v > 0 && v < MATH_MISSING ? std::log(v) : MATH_MISSING;
        if (v >= MATH_MISSING) v = -749.5;
    }
    return v;
}

// A device unit held within 32 bits (NaN gives 0): a value far outside the
// plot region, or a mapping a graph file sets, stays a number that every
// device can take as an integer.
double gr_unit_within(double v)
{
    if (!(v == v)) return 0;
    return std::clamp(v, -2147483647.0, 2147483647.0);
}

}  // namespace

double gr_map_x(const gr_device *dev, double x)
{
    return gr_unit_within(gr_transform(dev->st.xtransform, x) * dev->st.xbeta + dev->st.xalpha);
}

double gr_map_y(const gr_device *dev, double y)
{
    return gr_unit_within(gr_transform(dev->st.ytransform, y) * dev->st.ybeta + dev->st.yalpha);
}

double gr_scale_x(const gr_device *dev, double x) { return gr_transform(dev->st.xtransform, x) * dev->st.xbeta; }
double gr_scale_y(const gr_device *dev, double y) { return gr_transform(dev->st.ytransform, y) * dev->st.ybeta; }

double gdi_round_d(double v)
{
    if (v >= MATH_MISSING) return MATH_MISSING;
    return std::floor(v + 0.5);
}

int gr_whole_units(double r)
{
    // Numbers beyond int (a user's or a file's) are held at its ends, NaN
    // gives 0: the conversion of such a value would be undefined.
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(r);
}

int gdi_round(double v) { return gr_whole_units(std::floor(v + 0.5)); }
