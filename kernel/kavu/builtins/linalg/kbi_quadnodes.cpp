// Gauss quadrature nodes and weights for Kavu code:
// _gauss_legendre_nodes(), _gauss_laguerre_nodes(), _gauss_hermite_nodes()
// return the rules of the estimation kernels as real 2 x n matrices (row 1
// the nodes, row 2 their weights).
#include <cmath>
#include <cstring>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr int MAX_POINTS = 195;

int scalar_real(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

enum class rule { legendre, laguerre, hermite };

// Common body of the three built-ins: checks the arguments, has the rule computed into a work
// block, and copies that block into a new matrix.
void nodes(int32_t n, rule which)
{
    kv_vm.running_builtin = which == rule::legendre   ? "_gauss_legendre_nodes()"
                            : which == rule::laguerre ? "_gauss_laguerre_nodes()"
                                                      : "_gauss_hermite_nodes()";
    // Laguerre takes its alpha as a second argument.
    const int32_t want = which == rule::laguerre ? 2 : 1;
    if (n != want) return kbi_fail(3001);
    for (int32_t k = 1; k <= n; ++k)
        if (int rc = scalar_real(kv_arg(n, k))) return kbi_fail(rc);
    // A separate loop, so no argument is prepared until all have passed their type checks.
    for (int32_t k = 1; k <= n; ++k)
        if (int rc = kbi_prepare(kv_arg(n, k))) return kbi_fail(rc);
    // The count is cut, not rounded: 195.7 gives 195, and 1.9 gives 1, which only Hermite accepts.
    const double x = std::trunc(kbi_scalar_value(kv_arg(n, 1)));
    const int least = which == rule::hermite ? 1 : 2;
    // Written as a negated range so that NaN fails too; a missing code lies above MAX_POINTS.
    if (!(x >= least && x <= MAX_POINTS)) return kbi_fail(3300);
    const int points = static_cast<int>(x);
    double alpha = 0;
    if (which == rule::laguerre) {
        alpha = kbi_scalar_value(kv_arg(n, 2));
        if (kbi_missing(alpha)) return kbi_fail(3300);
    }
    KavuValue *r = kv_new_matrix(KV_REAL, 2, static_cast<uint64_t>(points));
    if (!r) return;
    double *block = which == rule::legendre   ? quad_gauss_legendre(points)
                    : which == rule::laguerre ? quad_gauss_laguerre(points, alpha)
                                              : quad_gauss_hermite(points);
    if (!block) {
        kv_free_value(r);
        return kbi_fail(3900);
    }
    // The block holds all nodes and then all weights, which is the row order of a 2 x n matrix:
    // for 3 points, doubles 0 to 2 are row 1 and 3 to 5 row 2.
    std::memcpy(kv_real(r), block, sizeof(double) * 2 * static_cast<size_t>(points));
    // The work block belongs to this function once it is returned; r holds its own copy.
    mem_free(block);
    kv_builtin_return(n, r);
}

void kbi_legendre(int32_t n, int32_t) { nodes(n, rule::legendre); }
void kbi_laguerre(int32_t n, int32_t) { nodes(n, rule::laguerre); }
void kbi_hermite(int32_t n, int32_t) { nodes(n, rule::hermite); }

}  // namespace

const KavuBuiltinImpl kbi_family_quadnodes[] = {
    {"_gauss_legendre_nodes", kbi_legendre},
    {"_gauss_laguerre_nodes", kbi_laguerre},
    {"_gauss_hermite_nodes", kbi_hermite},
    {nullptr, nullptr},
};
