// infix: reads fixed-column text data. Every variable is given a line of
// the observation and a range of columns, on the command line or in an
// infix dictionary.
//
//   infix columns using datafile [if] [in] [, using(datafile) clear]
//   infix using dictfile [if] [in] [, using(datafile) clear]
//
// The columns are described by "# lines" (or records), "# first[lineoffile]", "#:" (the
// following are on line #), "/" (on the next line), and column
// descriptions [type] names [#:]col[-col], the columns shared evenly
// among the names. A dictionary is "infix dictionary [using datafile] {
// descriptions }".
#pragma once
#include <cstdint>

struct syntax_ctx;
struct dict_reader;
struct dict_layout;

int infix_cmd(syntax_ctx *sc, dict_reader *r, dict_layout *layout);
// 0, or a code whose message has been printed. *missing_data: the data
// file the dictionary names could not be opened.
int infix_layout_parse(syntax_ctx *sc, dict_reader *r, dict_layout *layout, bool *missing_data);
// Type and names of one column description; the variables are made.
// *made gets how many.
int infix_names_parse(dict_reader *r, int *made);
// Gives the last `count` variables the type their width asks for.
int infix_retype_by_width(int first_new, int count, int64_t width);
