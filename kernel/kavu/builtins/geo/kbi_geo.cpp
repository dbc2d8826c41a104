// Geometry built-ins: _geo_line_intersect(), _geo_boxline_intersect(),
// _geo_ellipseline_intersect(), _geo_boxangle_intersect(),
// _geo_ellipseangle_intersect(), _geo_ellipseline_intersect2() and
// _geo_lineprop_nearpt() over the plane-geometry routines. Points are real
// row vectors whose first two elements are (x, y) (_geo_lineprop_nearpt()
// also takes columns); box and ellipse directions are in degrees.
#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/geometry/geo_plane.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double PI = 3.14159265358979323846;

// A point or corner: a value, real, one row.
int check_row_point(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return v->rows == 1 ? 0 : 3202;
}

// Checks the npts points (arguments 1..npts) and, when angle is set, the
// angle argument after them; reads the points into xy and the angle into
// *g. False with the error word set on the first failure.
bool read_args(int32_t n, int npts, bool angle, double *xy, double *g)
{
    for (int k = 1; k <= npts; ++k)
        if (int rc = check_row_point(kv_arg(n, k))) {
            kbi_fail(rc);
            return false;
        }
    if (angle) {
        const KavuValue *a = kv_arg(n, npts + 1);
        int rc = kbi_need_value(a);
        if (!rc) rc = kbi_need_scalar(a);
        if (!rc) rc = kbi_need_real(a);
        if (rc) {
            kbi_fail(rc);
            return false;
        }
    }
    for (int k = 1; k <= npts; ++k)
        if (kv_arg(n, k)->cols < 2) {
            kbi_fail(3200);
            return false;
        }
    for (int k = 1; k <= n; ++k)
        if (int rc = kbi_prepare(kv_arg(n, k))) {
            kbi_fail(rc);
            return false;
        }
    if (angle) {
        *g = kbi_real_at(kv_arg(n, npts + 1), 0, 0);
        if (kbi_missing(*g)) {
            kbi_fail(3001);
            return false;
        }
    }
    for (int k = 1; k <= npts; ++k) {
        const KavuValue *p = kv_arg(n, k);
        xy[2 * k - 2] = kbi_real_at(p, 0, 0);
        xy[2 * k - 1] = kbi_real_at(p, 0, 1);
    }
    return true;
}

// Pops the arguments and pushes the row of m elements; on a failed
// allocation the error word holds 3900 and nothing is popped.
void return_row(int32_t n, const double *e, int m)
{
    KavuValue *r = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(m));
    if (!r) return;
    for (int k = 0; k < m; ++k) kv_real(r)[k] = e[k];
    kv_builtin_return(n, r);
}

// A direction of the routines (radians in [0, 2pi)) in degrees; a missing
// direction stays missing.
double degrees(double phi) { return phi >= M ? M : phi * 180 / PI; }

void kbi_geo_line_intersect(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_geo_line_intersect()";
    double p[8], g;
    if (!read_args(n, 4, false, p, &g)) return;
    double e[3];
    geo_line_intersect(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], &e[0], &e[1], &e[2]);
    return_row(n, e, 3);
}

// The box (shape 0) or ellipse (1) met by the ray towards a point or, with
// angle, in a direction given in degrees.
void shape_common(int32_t n, const char *name, int shape, bool angle)
{
    kv_vm.running_builtin = name;
    double p[6], g = 0;
    if (!read_args(n, angle ? 2 : 3, angle, p, &g)) return;
    if (angle) {
        const double cx = (p[0] + p[2]) * 0.5, cy = (p[1] + p[3]) * 0.5;
        const double r = g * PI / 180;
        const bool far = r < -1e18 || r > 1e18;
        p[4] = far ? M : cx + std::cos(r);
        p[5] = far ? M : cy + std::sin(r);
    }
    double e[3];
    if (shape == 0)
        geo_box_line_intersect(p[0], p[1], p[2], p[3], p[4], p[5], &e[0], &e[1], &e[2]);
    else
        geo_ellipse_line_intersect(p[0], p[1], p[2], p[3], p[4], p[5], &e[0], &e[1], &e[2]);
    e[2] = degrees(e[2]);
    return_row(n, e, 3);
}

void kbi_geo_boxline_intersect(int32_t n, int32_t) { shape_common(n, "_geo_boxline_intersect()", 0, false); }
void kbi_geo_ellipseline_intersect(int32_t n, int32_t)
{
    shape_common(n, "_geo_ellipseline_intersect()", 1, false);
}
void kbi_geo_boxangle_intersect(int32_t n, int32_t) { shape_common(n, "_geo_boxangle_intersect()", 0, true); }
void kbi_geo_ellipseangle_intersect(int32_t n, int32_t)
{
    shape_common(n, "_geo_ellipseangle_intersect()", 1, true);
}

void kbi_geo_ellipseline_intersect2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_geo_ellipseline_intersect2()";
    double p[8], g;
    if (!read_args(n, 4, false, p, &g)) return;
    double e[5];
    e[0] = geo_ellipse_line_intersect2(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], &e[1], &e[2], &e[3],
                                       &e[4]);
    return_row(n, e, 5);
}

void kbi_geo_lineprop_nearpt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_geo_lineprop_nearpt()";
    for (int k = 1; k <= 3; ++k) {
        const KavuValue *v = kv_arg(n, k);
        int rc = kbi_need_value(v);
        if (!rc && v->rows != 1 && v->cols != 1) rc = 3201;
        if (!rc) rc = kbi_need_real(v);
        if (rc) return kbi_fail(rc);
    }
    for (int k = 1; k <= 3; ++k)
        if (kv_arg(n, k)->rows * kv_arg(n, k)->cols != 2) return kbi_fail(3200);
    for (int k = 1; k <= 3; ++k)
        if (int rc = kbi_prepare(kv_arg(n, k))) return kbi_fail(rc);
    double p[6];
    for (int k = 1; k <= 3; ++k) {
        const KavuValue *v = kv_arg(n, k);
        const bool column = v->cols == 1;
        p[2 * k - 2] = kbi_real_at(v, 0, 0);
        p[2 * k - 1] = column ? kbi_real_at(v, 1, 0) : kbi_real_at(v, 0, 1);
    }
    kbi_return_real(n, geo_lineprop_nearpt(p[0], p[1], p[2], p[3], p[4], p[5]));
}

} // namespace

const KavuBuiltinImpl kbi_family_geo[] = {
    {"_geo_line_intersect", kbi_geo_line_intersect, 4, 4},
    {"_geo_boxline_intersect", kbi_geo_boxline_intersect, 3, 3},
    {"_geo_ellipseline_intersect", kbi_geo_ellipseline_intersect, 3, 3},
    {"_geo_boxangle_intersect", kbi_geo_boxangle_intersect, 3, 3},
    {"_geo_ellipseangle_intersect", kbi_geo_ellipseangle_intersect, 3, 3},
    {"_geo_ellipseline_intersect2", kbi_geo_ellipseline_intersect2, 4, 4},
    {"_geo_lineprop_nearpt", kbi_geo_lineprop_nearpt, 3, 3},
    {nullptr, nullptr},
};
