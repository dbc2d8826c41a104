// The factor-variable side of stripes as it answers while stripes carry no
// factor-variable information.
#include "kernel/matrix/stripe/ms_fv_seams.h"

#include <vector>

#include "kernel/expr/utf8_text.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/parse_ctx.h"
#include "kernel/interp/utilities.h"
#include "kernel/interp/varlist_parse.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {
// Gives fixed answers for everything that would need factor-variable information: setters and
// posting steps return 0 and change nothing, and the two getters return MISSING. Only the label
// functions do real work. They format an element or a spec as text in a temporary buffer of
// PARSE_TOKEN_SIZE bytes and add that text to the string pool they are given. No state is kept
// between calls, so the functions can be called in any order.
constexpr double MISSING = 8.98846567431158e307;
}

int ms_finalize_fv(ms_stripe *ms)
{
    (void)ms;
    return 0;
}

int ms_resolve_interactions(ms_stripe *ms, int first, int last)
{
    // The end is exclusive, so last may equal ms->n: with n = 5 the range 0 .. 5 passes and 0 .. 6
    // is refused.
    if (!ms || first < 0 || last > ms->n) return err_report(1000);
    return 0;
}

double ms_fvinfo_get1(const ms_stripe *, int) { return MISSING; }
double ms_fvinfo_get2(const ms_stripe *, int) { return MISSING; }
int ms_fvinfo_set1(ms_stripe *, int, double) { return 0; }
int ms_fvinfo_set2(ms_stripe *, int, double) { return 0; }

int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts)
{
    (void)first;
    (void)scratch;
    (void)opts;
    std::vector<char> text(PARSE_TOKEN_SIZE);
    // A 1000 from the formatter becomes 950, the code callers of a row label expect; other codes
    // pass through unchanged.
    if (int rc = ms_element_text(ms, index, 2, 0, 1, 1, text.data(), static_cast<int64_t>(text.size())))
        return rc == 1000 ? 950 : rc;
    const ms_term *t = ms->heap[index].h_el->term;
    row->kind = t ? static_cast<uint32_t>(t->type) : 0;
    row->newgroup = 1;
    row->mark_base = ms_is_base(ms, index);
    row->mark_omit = ms->heap[index].h_el->omit;
    if (int rc = strpool_add(row->name, text.data())) return rc;
    // A text wider than the label column is shown abbreviated, as a
    // second entry.
    const int width = opts && opts->width > 0 ? opts->width : 12;
    // Width is measured in display columns, not bytes, so a label with multibyte characters is not
    // shortened too early. Without a positive width in opts the limit is 12.
    if (ustr_display_width(text.data(), -1, 0) <= width) return 0;
    return strpool_add(row->name, ts_varname_lookup(text.data(), width));
}

int rowlabel_element_alt(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                         const fvdispopts *opts)
{
    return rowlabel_element(ms, first, index, scratch, row, opts);
}

bool ms_eq_is_named_cons(const ms_stripe *, int, char *varname_out)
{
    varname_out[0] = '\0';
    return true;
}

int spec_label_lines(const ms_elspec *spec, int width, int wide, strpool *pool, char *buffer)
{
    (void)width;
    (void)wide;
    (void)buffer;
    std::vector<char> text(PARSE_TOKEN_SIZE);
    if (ms_spec_format(spec, 2, 0, text.data(), static_cast<int64_t>(text.size()))) return 950;
    return strpool_add(pool, text.data());
}

int ms_fv_apply(ms_stripe *, syntax_ctx *) { return 0; }

int ms_colnames_fv_apply(syntax_ctx *) { return 0; }

int ms_colnames_fv_touse(syntax_ctx *, int, int) { return 0; }

int ms_fv_validate(ms_stripe *) { return 0; }

int eret_fv_design_post(ms_stripe *) { return 0; }
