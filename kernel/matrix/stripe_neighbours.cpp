// The stripe engine's services as they answer while no stripe can be made.
#include "kernel/matrix/stripe_neighbours.h"
#include <initializer_list>
#include <string>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/nobj_store.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/output/disp.h"

// Answers label requests as if each matrix had an empty stripe: the element and equation counts
// are 0, and the equation range and variable list functions test their arguments against those
// counts. Dropping does real work, mapping a stripe kind to its annex kind and freeing both
// objects. Setting default names only records the matrix class in the shared matst.
int ms_kind_annex(int stripe_kind)
{
    switch (stripe_kind) {
    case 10: return 50;
    case 11: return 51;
    case 23: return 52;
    case 24: return 53;
    case 28: return 54;
    case 29: return 55;
    case 49: return 56;
    default: break;
    }
    // Pending-return stripes of level L (local kind K = 5179 + L).
    for (int off : {256, 320}) {
        int k = stripe_kind - off;
        if (k >= NOBJ_LOCAL_MACRO && k <= NOBJ_LOCAL_MACRO_LAST)
            return stripe_kind + 128;
    }
    return -1;
}

void ms_drop(const char *matrix_name, int stripe_kind, int level)
{
    (void)level;
    nobj_free(nobj_find_payload(matrix_name, stripe_kind));
    int annex = ms_kind_annex(stripe_kind);
    // A kind without an annex maps to -1, which must not reach the lookup as a kind.
    if (annex >= 0)
        nobj_free(nobj_find_payload(matrix_name, annex));
}

int ms_set_default(const char *matrix_name, int matrix_class, int which, const char *prefix)
{
    (void)matrix_name;
    (void)which;
    (void)prefix;
    matst.matrix_class = matrix_class;
    return 0;
}

int ms_set_default_both(const char *matrix_name, int matrix_class)
{
    int rc = ms_set_default(matrix_name, matrix_class, 0, "r");
    return rc ? rc : ms_set_default(matrix_name, matrix_class, 1, "c");
}

int ms_element_count(const void *) { return 0; }
int ms_equation_count(const void *) { return 0; }
const char *ms_element_eqname(const void *, int) { return ""; }
int ms_element_eq_single(const void *, int) { return 0; }
int ms_element_eq_size(const void *, int) { return 0; }

int ms_elements_text(const void *, int first, int last, int, char *buffer, int capacity)
{
    if (capacity > 0)
        buffer[0] = '\0';
    // An empty range is valid: first 2, last 2 gives 0, while first 2, last 1 gives 1000.
    return (first < 0 || last < first) ? 1000 : 0;
}

int ms_eq_index(parse_ctx *, const void *, const char *, int, int *out)
{
    *out = -1;
    // Not found is no error here, so callers must test *out for -1 as well as the return code.
    return 0;
}

int ms_eq_range_v14(const void *stripe, int number, int quiet, int *first, int *end)
{
    // With both counts 0, equation 1 is the empty range 0 to 0; number 2 fails and leaves *first
    // and *end unwritten.
    if (number == 1 && ms_equation_count(stripe) <= 1) {
        *first = 0;
        *end = ms_element_count(stripe);
        return 0;
    }
    if (quiet) return 111;
    interp.output_level = 3;
    disp_text("equation ");
    return err_not_found(std::to_string(number).c_str());
}

int ms_to_varlist(const void *stripe, int first, int last, int quiet, ts_operator **ops, int32_t *vars,
                  int capacity, int *count, bool *has_ops)
{
    (void)ops;
    (void)vars;
    *has_ops = false;
    // With no elements only first = last = 0 passes. This test comes first so that last - first
    // below cannot be negative.
    if (first < 0 || last > ms_element_count(stripe) || last < first) return quiet ? 1000 : err_report(1000);
    if (*count + (last - first) > capacity) return quiet ? 103 : err_report(103);
    // A stripe without elements has no element to resolve.
    return 0;
}

int ms_find_eq(parse_ctx *tok, const void *stripe, const char *eqref, int quiet, int *out)
{
    return ms_eq_index(tok, stripe, eqref, quiet, out);
}
