// What the text writers share; their handlers are declared in
// kernel/data/commands.h.
//
//   outsheet [varlist] using file [if] [in] [, nolabel comma delimiter("c")
//            nonames noquote replace]
//   _export_delimited [varlist] using file [if] [in] [, nolabel comma tab
//            delimiter("c") nonames quote noquote replace datafmt
//            noexceldquotes]
//   outfile [varlist] using file [if] [in] [, nolabel dictionary comma wide
//            noquote fjs rjs missing replace runtogether]
#pragma once

struct parse_ctx;
struct syntax_ctx;

// The delimiter() option of the delimited writers: its one character, or 0
// when it is absent or not one character (the option then counts as absent).
int textout_delimiter_option(parse_ctx *tok, syntax_ctx *sc);
