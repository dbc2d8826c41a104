// Parsed elements in stripes: appending a parsed element to a stripe,
// reading a stored element back into a parsed record, and when two parts,
// function parts or interactions are the same.
//
// Comparison modes (how a name of the second record matches one of the
// first): 0 exactly; 1 as an abbreviation, the second name a prefix of the
// first; 2 exactly, an empty second name matching any. Comparisons return
// 0 for a match.
#pragma once

#include "kernel/matrix/stripe/ms_types.h"

int ms_append_desc(ms_stripe *ms, const ms_eldesc *desc);
// 1000 (no message) for an index outside the elements.
int ms_get_desc(const ms_stripe *ms, int index, ms_eldesc *desc);
// The term part of a record from a term record; 1000 for a null term.
int ms_term_to_desc(const ms_term *term, int level, int omit, int freeparm, ms_eldesc *desc, int clear);

int ms_part_compare(const ms_part *a, const ms_part *b, int mode);
int ms_factor_part_compare(const ms_part *a, const ms_part *b, int mode);
int ms_latent_part_compare(const ms_part *a, const ms_part *b, int mode);
int ms_func_part_compare(const ms_func_part *a, const ms_func_part *b, int mode);
int ms_interaction_compare(const ms_eldesc *a, const ms_eldesc *b, int mode);
