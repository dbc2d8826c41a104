// The row-label builders as they answer without the level and contrast
// labels: the element's one-line stripe text, abbreviated when too wide.
#include "kernel/matrix/stripe/ms_label_seams.h"

#include <vector>

#include "kernel/expr/utf8_text.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/parse_ctx.h"
#include "kernel/interp/utilities.h"
#include "kernel/interp/varlist_parse.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_text.h"

// Turns one stripe element into the entries of a row-label record. The element's kind and its base
// and omitted marks go into the record, the full one-line text goes into the name pool, and a
// shortened form follows when the text is too wide. The alt entry point forwards to the same
// routine, while the spec variant formats a bare element spec into the pool it is handed.
int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts)
{
    (void)first;
    (void)scratch;
    (void)opts;
    std::vector<char> text(PARSE_TOKEN_SIZE);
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
    // The limit is 12 columns when opts gives no positive width, so a 12-column text makes one
    // pool entry and a 13-column text makes two, full text first.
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
    // Every formatting failure is reported as 950, whatever code the formatter gave.
    if (ms_spec_format(spec, 2, 0, text.data(), static_cast<int64_t>(text.size()))) return 950;
    return strpool_add(pool, text.data());
}
