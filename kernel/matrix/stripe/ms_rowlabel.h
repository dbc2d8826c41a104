// Row labels of coefficient tables: the header, operator and level lines
// of one stripe element (a variable, an error term, a factor level, a
// latent variable, a function, an interaction or product cell), with the
// texts of factor levels (numbers or value labels), the labels of
// contrasts ((linear), (2 vs base), (3 vs next), (2 vs >2), (joint)), the
// splitting and wrapping of texts to the label column, and the pieces of
// an element's own stripe text when it is too wide.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/matrix/stripe/ms_types.h"

struct strpool;
struct fvdispopts;
struct ms_elinfo;
struct vlab_set;

// The row label of element index of a table that starts at element first:
// its header, operator and level lines into the record's pools and its
// grouping and marks. The alt form serves tables under the sem option.
// 0, 950, 1000 or 909.
int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts);
int rowlabel_element_alt(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                         const fvdispopts *opts);
// Under gsem: false when element index is "_cons" of an equation whose
// name, after its prefix and one "_", is a plain variable (copied to
// varname_out); true otherwise.
bool ms_eq_is_named_cons(const ms_stripe *ms, int index, char *varname_out);
// The display pieces of an element that does not fit on one line, into
// the pool. 0 or 950.
int spec_label_lines(const ms_eldesc *desc, int width, int wide, strpool *pool, char *buffer);

// ---- level and contrast labels ---------------------------------------------------

// The value labels of a factor variable: the copy saved with the results,
// or with current those attached to the variable in the data; null when
// there are none.
const vlab_set *fv_vlabel_find(const char *varname, bool current);
// One level: its value label when labels are given and hold the value,
// else the number, right-aligned in width columns when width is not 0.
std::string fv_level_label(double value, const vlab_set *labels, int width);
// The columns that align a factor's levels (degree names for the
// polynomial codings) and its versus levels.
int fterm_level_width(const ms_fterm *ft);
int fterm_versus_width(const ms_fterm *ft);
// The halves of a coding label of level index, and the whole label
// "(degree vs reference)" with the degree half aligned.
std::string contrast_degree_label(const ms_fterm *ft, int index, const vlab_set *labels);
std::string contrast_ref_label(const ms_fterm *ft, int index, const vlab_set *labels);
std::string contrast_label(const ms_fterm *ft, int index, const vlab_set *labels);
// "level vs versus" of a compare label.
std::string contrast_vs_label(const ms_fterm *ft, int index, const vlab_set *labels);

// ---- splitting and wrapping ----------------------------------------------------------

// A value label broken at blanks (words) or at exactly width columns into
// at most maxlines lines, the last ending with ".." when text remains.
int label_wrap_words(const char *text, int width, int maxlines, strpool *pool);
int label_wrap_width(const char *text, int width, int maxlines, strpool *pool);
// A header split after its period and into bracketed components; sep,
// when given, is appended to the last piece.
int rowlabel_split_name(const std::string &text, int width, const char *sep, strpool *pool);
// An interaction header split at its separators into lines of at most
// width columns.
int rowlabel_split_interaction(const std::string &text, int width, strpool *pool);
