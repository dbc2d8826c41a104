// Answers of the absent services: see the header.
#include "kernel/expr/expr_names_seams.h"

#include <cstring>
#include <string>

#include "kernel/data/dsa_types.h"
#include "kernel/estimation/est_state.h"
#include "kernel/expr/expr_compile.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"

// Estimation results are current while their state word is set.
int eret_is_active() { return est.est_state != 0; }

int coef_index_bn(const char *) { return -1; }

int coef_ref_lookup(const char *text, const char *end, int, int, double *, int *)
{
    std::string name(text, end ? end : text + std::strlen(text));
    return err_not_found(name.c_str());
}
