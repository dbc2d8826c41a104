// Stripe text: parsed and stored elements written back in their one
// canonical form, which the grammar reads into the same element.
//
// Modes: 0 the equation name ("_" when none); 1 the equation prefix text
// ("_" when empty); 2 the term alone; 3 equation, ':' and term when there
// is an equation, else the term; 4 as 3, factor parts of parsed elements
// written as variables; 5 equation (or "_"), ':' and term; other modes
// write nothing.
// Quote styles: 0 plain; 1 "[eq]term"; 2 compound quotes.
//
// Writers append at a position and NUL-terminate after every piece; a piece
// is written only when it fits with its NUL, else 1000 is returned at once
// (no message) and the text written so far stays.
#pragma once
#include <cstdint>

#include "kernel/matrix/stripe/ms_types.h"

int ms_desc_format(const ms_eldesc *desc, int mode, int quote, char *buf, int64_t size);
// One stored element; an index outside the stripe prints "matrix stripe
// index out of range" and gives 9000.
int ms_element_text(const ms_stripe *ms, int index, int mode, int quote, int bn_ok, int marks, char *buf,
                    int64_t size);
int ms_element_text_at(const ms_stripe *ms, int index, int mode, int quote, int bn_ok, int marks, char *buf,
                       int64_t size, int64_t *pos);
// Elements first .. last-1, each but the stripe's element 0 preceded by a
// blank; with slash, " /" after an element that carries the slash mark.
// 1000 without a message for a range outside the stripe.
int ms_elements_text(const ms_stripe *ms, int first, int last, int mode, int quote, int marks, int slash,
                     char *buf, int64_t size);
int ms_term_format(const ms_element *el, int mode, int quote, int bn_ok, int marks, char *buf, int64_t size,
                   int64_t *pos);
// The variable terms as a blank-separated list in a buffer of size bytes
// (filled with NULs first).
int ms_terms_text(const ms_stripe *ms, char *buf, int64_t size);
// The letters of a contrast coding ("a", "ar", .. "r", "u"; nothing for 0).
int contrast_op_prefix(int coding, char *buf, int64_t size, int64_t *pos);
