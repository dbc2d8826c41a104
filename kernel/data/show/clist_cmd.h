// clist: the compact listing of observations, one line per observation
// under a header line of names (the table style) or, when that line would
// not fit, each observation as a block of name and value pairs (the
// display style). The observation-number width, the header line and the
// per-variable value-label sets serve the other commands that list or
// write values (input, outfile, outsheet, delimited export).
#pragma once
#include <cstdint>
#include <vector>

struct syntax_ctx;
struct vlab_set;

// The number of decimal digits of n, at least 3.
int obs_digits(int64_t n);

// Prints the header line(s) of the table style for the parsed varlist of
// sc (with the observation column when obs is set); 0, or 1 on Break.
int list_header(syntax_ctx *sc, bool obs);

// One entry per listed variable: the value-label set attached to it, or
// null when label is off or it has none. With no variables the array is
// left as it is. 0; 103 or 909 after their messages.
int list_vlab_sets(syntax_ctx *sc, bool label, std::vector<const vlab_set *> *sets);

// One table-style line and one display-style block; 0, a strL error code
// or 1 on Break.
int clist_row(syntax_ctx *sc, int64_t obs, const std::vector<const vlab_set *> &sets, bool show_obs);
int clist_obs(syntax_ctx *sc, int64_t obs, const std::vector<const vlab_set *> &sets, bool header);
// The operator line above a display-style row that starts at entry first.
void clist_tsop_line(syntax_ctx *sc, int first);
