// infile with a dictionary: the dictionary language and the command.
//
//   infile using dictfile [if] [in] [, using(datafile) automatic ebcdic clear]
//
// A dictionary file (default extension "dct"):
//
//   [infile] dictionary [using datafile] {
//       directives and variable entries
//   }
//   [data, when no data file is named]
//
// Directives (_newline, _line, _skip, _column, _lrecl, _lines and
// _firstlineoffile, each with an optional (#)) place the next entry; an
// entry is [type] name [:lblname] [%infmt] ["variable label"], the reading
// format being %[w[.d]]f (also e or g), %[w]s or %[w]S. The dictionary is
// shown as it is read.
#pragma once

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/textin/dict_reader.h"

struct syntax_ctx;
struct parse_ctx;

// The dictionary form of infile, after the word "using": makes the reader
// and the layout, runs infile_dict and releases them.
int infile_dict_run(syntax_ctx *sc);
int infile_dict(syntax_ctx *sc, dict_reader *r, dict_layout *layout);
// Parses the dictionary: 0, or a code whose message is still to be printed
// (texts at fault have been shown). *missing_data is set when the named
// data file could not be opened.
int infile_dict_parse(syntax_ctx *sc, dict_reader *r, dict_layout *layout, bool *missing_data);
// One variable entry (the current token is its first): 0, 614, 612 or the
// code of dict_infmt_parse.
int dict_var_parse(dict_reader *r, dict_layout *layout);
// A reading format after "%" into entry e: 0 or 120.
int dict_infmt_parse(dict_reader *r, dict_entry *e);
// A directive's argument "(#)" from 1 to max; 1 when absent, -614 when
// invalid (after "%s not allowed" for a number out of range).
int dict_paren_arg(dict_reader *r, int max);
// The data-file name after "using" in a dictionary's opening (a leading
// double quote dropped).
const char *dict_data_name_token(dict_reader *r);
