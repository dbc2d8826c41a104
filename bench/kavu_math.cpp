// Benchmark of Kavu's elementwise numeric built-ins:
//   z = normal(x) and z = exp(x) over a 10,000,000-element global, processors
//     1 and 8, against a hand loop calling the same kernel on a double array
//     and against generate double z = normal(x) over as many observations;
//   normal() over a 10,000,000 x 1 view of the dataset variable x;
//   rnormal(10000000, 1, 0, 1) against one direct rv_normal_entry fill.
// An argument sets another element count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/expr/rvlib/rv_library.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 10000000;

double run_statement(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    interp.quiet_level = 5;
    const auto t0 = std::chrono::steady_clock::now();
    int rc = 1;
    if (kvc_compile(line, 1) == KVC_CREATED) rc = kv_run_statement();
    const double t = seconds_since(t0);
    interp.quiet_level = 0;
    kv_stmt_level = 0;
    if (rc) {
        std::printf("%s: r(%d)\n", line.c_str(), rc);
        return -1;
    }
    return t;
}

double normal_kernel(double x) { return x < MATH_MISSING ? normal_cdf(x) : MATH_MISSING; }
double exp_kernel(double x) { return x < MATH_MISSING ? bif_exp(x) : MATH_MISSING; }

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    dsa_store *store = bench_store_start(N);
    if (!store || !kv_stack_init()) return 1;

    KavuValue *x = kv_new_named("x", KV_REAL, static_cast<uint64_t>(N), 1);
    bench_uniform u;
    for (int64_t k = 0; k < N; ++k) kv_real(x)[k] = 6 * u() - 3;
    std::vector<double> out(static_cast<size_t>(N));
    const double *xd = kv_real(x);
    volatile double sink = 0;
    const double hand_normal = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = normal_kernel(xd[k]);
        sink = out[N / 2];
    });
    const double hand_exp = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = exp_kernel(xd[k]);
        sink = out[N / 2];
    });
    // The dataset variable x holds the same values as the global x, for
    // generate and the view; generate's own variable z is dropped after
    // each of its runs.
    if (dsa_add_var(store, ST_DOUBLE, "x", "%9.0g") != 0) return 1;
    for (int64_t k = 0; k < N; ++k) dsa_put_double(store, 1, static_cast<uint64_t>(k + 1), xd[k]);
    dsa_mirror_load(store);
    interp.committed_vars = static_cast<int32_t>(store->K);
    const uint32_t kept = store->K;

    const int32_t normal_id = kvc_builtin_table[kvc_find_builtin("normal", 1500)].id;
    double one[3] = {};
    for (int p : {1, 8}) {
        set_processors(p);
        run_statement("z = normal(x)");
        const double tn = best_time(3, [] { run_statement("z = normal(x)"); });
        const double te = best_time(3, [] { run_statement("z = exp(x)"); });
        // The view path: the applier called on a view on the stack.
        const double tv = best_time(3, [&] {
            KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), 1);
            static_cast<uint64_t *>(v->data)[0] = 1;  // variable 1 (x), from observation 1
            static_cast<uint64_t *>(v->data)[1] = 1;
            kv_push(v);
            kv_builtin_for(normal_id)(1, normal_id);
            kv_pop_release();
        });
        const double gen = best_of("generate double z = normal(x)", store, kept);
        if (gen < 0) return 1;
        char what[96];
        std::snprintf(what, sizeof what, "z = normal(x), processors %d", p);
        print_ratio(what, tn, hand_normal, "hand loop (1 thread)");
        print_ratio(what, tn, gen, "generate double z = normal(x)");
        std::snprintf(what, sizeof what, "z = exp(x), processors %d", p);
        print_ratio(what, te, hand_exp, "hand loop (1 thread)");
        std::snprintf(what, sizeof what, "normal() over a view, processors %d", p);
        print_ratio(what, tv, hand_normal, "hand loop (1 thread)");
        if (p == 1) {
            one[0] = tn;
            one[1] = te;
            one[2] = tv;
        } else {
            std::printf("speed-up with 8 processors: normal %.2f, exp %.2f, view %.2f\n", one[0] / tn, one[1] / te,
                        one[2] / tv);
        }
    }
    set_processors(1);

    const double kavu_rn = best_time(3, [] { run_statement("z = rnormal(" + std::to_string(N) + ", 1, 0, 1)"); });
    const double direct_rn = best_time(3, [&] {
        rv_normal_entry(0, 1, N, out.data(), 1, 0);
        sink = out[N / 2];
    });
    print_ratio("z = rnormal(N, 1, 0, 1)", kavu_rn, direct_rn, "one rv_normal_entry fill");
    (void)sink;
    return 0;
}
