// Gauss-Hermite abscissas and weights by Newton's method from fixed
// starting guesses, largest root first, the rest by symmetry.
#include "kernel/estimation/xtre/xtre_quad.h"

#include <cmath>
#include <new>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Computes the Gauss-Hermite rule and stores it in the dataset. xtre_gauss_hermite_vars walks the
// roots from the largest down, forms a starting guess from those already found and has
// xtre_hermite_root_newton polish it. The order matters, since later guesses read earlier
// abscissas back from node_var. Only the upper half is solved; the rest is mirrored with the sign
// changed.
constexpr double PI = 3.141592653589793;

}  // namespace

int xtre_hermite_root_newton(int64_t Q, double *z_io, double *w_out)
{
    std::vector<double> p;
    try {
        p.assign(static_cast<size_t>(Q) + 2, 0.0);
    } catch (const std::bad_alloc &) {
        return 909;
    }
    const double r = xtre_gsqrt(2.0 * static_cast<double>(Q));
    double z = *z_io;
    for (int step = 1; step <= 20; ++step) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // p[m + 1] holds p_m: p_-1 = 0, p_0 = pi^(-1/4).
        p[0] = 0;
        p[1] = bif_pow(PI, -0.25);
        for (int64_t m = 1; m <= Q; ++m) {
            const double dm = static_cast<double>(m);
            p[static_cast<size_t>(m) + 1] =
                std::sqrt(2 / dm) * z * p[static_cast<size_t>(m)] - std::sqrt((dm - 1) / dm) * p[static_cast<size_t>(m) - 1];
        }
        // The derivative of p_Q is sqrt(2Q) p_(Q-1), so one pass of the recurrence gives both the
        // Newton step and the weight. For Q = 2 the root is 0.7071, d is 2 pi^(-1/4) and the
        // weight 2 / d^2 is sqrt(pi) / 2 = 0.8862.
        const double d = r * p[static_cast<size_t>(Q)];
        const double delta = p[static_cast<size_t>(Q) + 1] / d;
        z -= delta;
        if (std::fabs(delta) < 1e-12) {
            *z_io = z;
            *w_out = 2 / (d * d);
            return 0;
        }
    }
    return 801;
}

int xtre_gauss_hermite_vars()
{
    const xtre_settings *st = xtre_current;
    const int64_t Q = st->n_quad;
    if (Q < 1) return 0;
    dsa_store *s = dsa_sys.cur;
    const storage_type ta = s->typ[st->node_var - 1], tw = s->typ[st->weight_var - 1];
    auto a_at = [&](int64_t j) { return expr_cell_number(st->node_var, j); };
    const double dq = static_cast<double>(Q);
    // Rounding up makes an odd rule solve its middle root too: Q = 5 gives half = 3, then points 4
    // and 5 mirror points 2 and 1.
    const int64_t half = (Q + 1) / 2;
    double z = 0;
    for (int64_t j = 1; j <= half; ++j) {
        if (interp_poll_break(10 * winpoll.pollrate[0])) return interp.break_flag;
        if (j == 1) z = xtre_gsqrt(2 * dq + 1) - 1.85575 * bif_pow(2 * dq + 1, 1.0 / -6);
        else if (j == 2) z = z - 1.14 * bif_pow(dq, 0.426) / z;
        else if (j == 3) z = 1.86 * z - 0.86 * a_at(1);
        else if (j == 4) z = 1.91 * z - 0.91 * a_at(2);
        else z = 2 * z - a_at(j - 2);
        double w = 0;
        if (int rc = xtre_hermite_root_newton(Q, &z, &w)) return rc;
        dsa_put_number(s, st->node_var, static_cast<uint64_t>(j), ta, z);
        dsa_put_number(s, st->weight_var, static_cast<uint64_t>(j), tw, w);
    }
    for (int64_t j = half + 1; j <= Q; ++j) {
        const double a = expr_cell_number(st->node_var, Q + 1 - j);
        const double w = expr_cell_number(st->weight_var, Q + 1 - j);
        dsa_put_number(s, st->node_var, static_cast<uint64_t>(j), ta, -a);
        dsa_put_number(s, st->weight_var, static_cast<uint64_t>(j), tw, w);
    }
    return 0;
}
