// Answers of the absent services: see the header.  The stored-results and
// matrix-store answers are weak definitions: the real routines of those
// stores replace them at link time as soon as they are part of the build.
#include "kernel/expr/expr_names_seams.h"

#include <cstring>
#include <string>

#include "kernel/data/dsa_types.h"
#include "kernel/expr/expr_compile.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"

int creturn_value(const char *, char *text, int size, double *)
{
    if (text && size > 0) text[0] = '\0';
    return 0;
}

__attribute__((weak)) int result_lookup_class(int, const char *) { return 0; }

__attribute__((weak)) int eret_lookup(const char *) { return 0; }

__attribute__((weak)) double result_found_value() { return missing_double(0); }

__attribute__((weak)) void result_found_text(char *dst, int size)
{
    if (dst && size > 0) dst[0] = '\0';
}

int eret_is_active() { return 0; }

int coef_index_bn(const char *) { return -1; }

int coef_ref_lookup(const char *text, const char *end, int, int, double *, int *)
{
    std::string name(text, end ? end : text + std::strlen(text));
    return err_not_found(name.c_str());
}

__attribute__((weak)) const char *eret_matrix_canon(const char *name)
{
    if (!name) return nullptr;
    if (std::strcmp(name, "b") == 0) return "_b";
    if (std::strcmp(name, "V") == 0) return "VCE";
    if (std::strcmp(name, "Cns") == 0 && interp.version >= 1100) return "Cns";
    return nullptr;
}

const char *char_get(const char *, const char *, int *length)
{
    if (length) *length = 0;
    return nullptr;
}

// The function-call resolver lives beside the built-in function table; until
// it is linked in, every name followed by "(" is an unknown function.
__attribute__((weak)) int expr_resolve_function(compiled_expr *, const char *name, const char *,
                                                const char *)
{
    std::string msg = "unknown function ";
    msg += name ? name : "";
    msg += "()\n";
    expr_error_text(msg.c_str());
    return 133;
}
