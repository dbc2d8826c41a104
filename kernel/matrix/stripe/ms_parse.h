// The stripe grammar: one element written as text ('x', 'L2D.gdp',
// 'y:_cons', '2.h', '1b.g#c.w', '3o.a#2.b', 'e.y', 'M1[school>class]',
// 'var(e.y)', 'cov(x1,x2)', '/sigma') read into a parsed record, and the
// parts it is made of (operated names, factor levels, latent level lists,
// function parts).
//
// Every entry point takes the version (times 100) the grammar follows:
// '#', '@', '|' and '*' separate parts from 1100, latent level lists in
// brackets from 1300, function terms and "/" free-parameter equations from
// 1500. Quiet parses print nothing and return the code (198 for most
// failures).
#pragma once
#include <cstdint>

#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

// Element separators and the separators of a part's name by version.
const char *ms_element_seps(int version);
const char *ms_name_seps(int version);

// A parsed record from the heap, cleared; null when memory runs out
// (callers report 950). Freed records are kept for the next request, so
// that a parse per element costs no fresh 270 KB.
ms_eldesc *ms_desc_new();
void ms_desc_free(ms_eldesc *desc);
// A parsed record held for one scope (p null when memory ran out).
struct ms_desc_scope {
    ms_eldesc *p = ms_desc_new();
    ms_desc_scope() = default;
    ms_desc_scope(const ms_desc_scope &) = delete;
    ms_desc_scope &operator=(const ms_desc_scope &) = delete;
    ~ms_desc_scope() { ms_desc_free(p); }
};
// Clears a record: the equation, the counts and the parts in use.
void ms_desc_clear(ms_eldesc *desc);
void ms_part_reset(ms_part *p);
void ms_func_part_reset(ms_func_part *f);
// nidvars 0 in every latent part of the element and of its function parts.
void ms_desc_clear_levelvars(ms_eldesc *desc);

// Parses one element. With a text, the parse context is pointed at a copy
// of it and its state put back afterwards; with a null text the element is
// read from the context's position, which is left after it. Mode 0 a whole
// element, 1 an equation name alone, 2 a term alone.
int ms_desc_parse(parse_ctx *ctx, ms_eldesc *desc, const char *text, int version, int quiet, int mode,
                  int clear);
int ms_desc_parse_tok(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet, int mode, int clear);

// Rewrites a term in place (capacity 5,292 bytes) in its canonical form;
// 198 for a text with a blank or one that does not parse, 950.
int ms_canon_term(char *text);
// The same, then 101 when the term is not a plain or error variable.
int ms_canon_term_plain(char *text);

// ---- parts -----------------------------------------------------------------

// One operated name at the position: a variable, factor or latent part.
// in_list: the part belongs to an interaction, product or argument list.
int ms_parse_opvar(parse_ctx *ctx, ms_part *part, int version, const char *name_seps, int in_list,
                   int quiet);
// The level list in brackets of a latent part, at the position ('[').
int ms_parse_latent(parse_ctx *ctx, ms_part *part, int quiet);
// The MS_FT_* kind of the function part at the position, 0 for none.
int ms_function_kind(parse_ctx *ctx, int version, int allow);
// One function part at the position; 0 or 198 (never a message).
int ms_parse_function(parse_ctx *ctx, ms_func_part *fp, int version, int in_list, int allow);

// A name as the part grammar accepts it: at most 32 characters, none of the
// special characters, a first character that is "_" or a letter.
bool ms_name_valid(const char *name);
