// serset() and strserset() of the expression language: see the header.
#include "kernel/graphics/serset/serset_builtins.h"

#include <string>

#include "kernel/expr/strings/str_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/graphics/serset/serset_query.h"

namespace {

// Hands the two numeric arguments of serset() and strserset(), j then i, to the serset queries,
// through handlers that serset_fn_install registers.
double serset_value(int, const strval *, const double *n) { return bif_serset(n[0], n[1]); }

strval strserset_value(int k, const strval *, const double *n)
{
    const std::string t = serset_str_value(n[0], n[1]);
    // The length passed counts the terminating zero: "abc" gives 4, empty text 1.
    return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(t.size()) + 1, t.data());
}

}  // namespace

void serset_fn_install()
{
    expr_builtin_register(OP_serset, h_num<0, 2, serset_value>);
    expr_builtin_register(OP_strserset, h_str<0, 2, strserset_value>);
}
