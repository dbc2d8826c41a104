// A Break seen by the row loops of the SEM utility built-ins, which a
// do-file cannot arrange: the call ends with error 1 (the index-mapping
// built-ins included, not the 3300 of a bad index), its arguments stay on
// the stack and the outputs keep what was passed.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// A real r by c matrix with the same value in its r * c elements, so one changed element is enough
// to show that a built-in wrote to it.
KavuValue *mat(int64_t r, int64_t c, double fill)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    for (int64_t i = 0; i < r * c; ++i) kv_real(v)[i] = fill;
    return v;
}

// args is a function, not a ready list, so that the loop builds a case's matrices just before it
// pushes them; the pops at the end of the case then release them.
struct break_case {
    const char *name;
    std::function<std::vector<KavuValue *>()> args;
    int out;  // the argument (0-based) that must keep its contents
};

}  // namespace

TEST(GsemUtilities, BreakEndsWithErrorOneAndLeavesTheArguments)
{
    ASSERT_TRUE(kv_stack_init());
    const int64_t n = 500;
    // In each case the output is filled with -1 and the inputs with positive values, so a result
    // written to a row is unlikely to pass for the old contents.
    const std::vector<break_case> cases = {
        {"__gsem_vec2mat", [&] { return std::vector<KavuValue *>{mat(n, 2, 1), mat(1, 3, 5), mat(n, 2, -1)}; }, 2},
        {"__gsem_mat2vec", [&] { return std::vector<KavuValue *>{mat(n, 2, 1), mat(n, 2, 5), mat(1, 3, -1)}; }, 2},
        {"__gsem_accum_mat2vec", [&] { return std::vector<KavuValue *>{mat(n, 2, 1), mat(n, 2, 5), mat(1, 3, -1)}; }, 2},
        {"__gsem_accum_vechmat2mat",
         [&] { return std::vector<KavuValue *>{mat(n, 2, 1), mat(n, 3, 5), mat(2, 2, -1)}; }, 2},
        {"__qform_in_vech_rows", [&] { return std::vector<KavuValue *>{mat(n, 3, -1), mat(2, 2, 2)}; }, 0},
        {"__gsem_colprod",
         [&] { return std::vector<KavuValue *>{mat(n, 1, -1), mat(1, 1, 1), mat(n, 2, 1), mat(n, 2, 1)}; }, 0},
        {"__gsem_update_abs",
         [&] { return std::vector<KavuValue *>{mat(n, 1, -1), mat(n, 1, 1), mat(n, 1, 1), mat(n, 1, 1), mat(1, 1, 1)}; },
         0},
        {"__gsem_sum_arg1", [&] { return std::vector<KavuValue *>{mat(n, 2, -1), mat(n, 2, 1)}; }, 0},
    };
    for (const break_case &c : cases) {
        KavuValue **base = kv_vm.top;
        std::vector<KavuValue *> a = c.args();
        // Copied before the call because the outputs are arguments written in place: for
        // __gsem_vec2mat this is argument 2, 500 x 2, so 1000 values.
        std::vector<double> before(kv_real(a[static_cast<size_t>(c.out)]),
                                   kv_real(a[static_cast<size_t>(c.out)]) + a[static_cast<size_t>(c.out)]->rows *
                                                                                 a[static_cast<size_t>(c.out)]->cols);
        for (KavuValue *v : a) kv_push(v);
        const int row = kvc_find_builtin(c.name, 1510);
        ASSERT_GE(row, 0) << c.name;
        const int32_t id = kvc_builtin_table[row].id;
        kv_vm.error_word = 0;
        // The flag is up before the built-in starts, so its row loop meets the Break at once; it
        // is lowered right after the call to keep it from the checks and the next case.
        interp.break_flag = 1;
        kv_builtin_for(id)(static_cast<int32_t>(a.size()), id);
        interp.break_flag = 0;
        EXPECT_EQ(kv_vm.error_word, 1) << c.name;
        // The depth equals the number of arguments, 5 for __gsem_update_abs and 2 for
        // __gsem_sum_arg1: nothing dropped and no result pushed.
        EXPECT_EQ(kv_vm.top - base, static_cast<ptrdiff_t>(a.size())) << c.name;
        const KavuValue *o = a[static_cast<size_t>(c.out)];
        // The comparison has to come before the pops, which release the matrices that a points to.
        for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(kv_real(const_cast<KavuValue *>(o))[i], before[i]) << c.name;
        while (kv_vm.top != base) kv_pop_release();
        kv_vm.error_word = 0;
        kv_vm.running_builtin = nullptr;
    }
}
