// The legacy result array lives in the evaluator's state, where _result()
// reads it.
#include "kernel/expr/vm/legacy_results.h"

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"

double legacy_result(int slot)
{
    return slot >= 0 && slot <= 20 ? expr_vm.saved_results[slot] : missing_double(0);
}

void legacy_result_set(int slot, double value)
{
    if (slot >= 0 && slot <= 20) expr_vm.saved_results[slot] = value;
}

void result_clear_all()
{
    ret_clear();
    for (double &d : expr_vm.saved_results) d = missing_double(0);
}
