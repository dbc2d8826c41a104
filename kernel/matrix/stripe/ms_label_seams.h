// What the coefficient-table row labels need from the level and contrast
// label builders, which are not in the kernel yet. Each answers as it does
// without them: a row label is the element's one-line stripe text,
// abbreviated with "~" when wider than the label column.
#pragma once

#include "kernel/matrix/stripe/ms_types.h"

struct strpool;
struct fvdispopts;
struct ms_elinfo;

// The row label of element index of a table that starts at element first:
// its header, operator and level lines into the record's pools. The alt
// form serves tables under the sem option. 0 or 950.
int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts);
int rowlabel_element_alt(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                         const fvdispopts *opts);
// Under gsem: false when element index is a named constant of its
// equation; the row is then labelled by that equation's variable.
bool ms_eq_is_named_cons(const ms_stripe *ms, int index, char *varname_out);
// The label lines of a factor, latent, function or interaction element
// that does not fit on one line, into the pool. 0 or 950.
int spec_label_lines(const ms_elspec *spec, int width, int wide, strpool *pool, char *buffer);
