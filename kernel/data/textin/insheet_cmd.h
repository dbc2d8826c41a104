// insheet: reads a delimited text file (tab, comma or another character),
// one observation per line and one variable per column, into an empty
// dataset. The delimiter is chosen when none is given, a header line of
// names is recognised, every column gets the smallest storage type that
// holds its values, and names are made from the header.
//
//   insheet [varlist] using file [, tab comma delimiter("char") case
//           names nonames double clear]
//
// The file is read from memory (mapped); on several processors the scan of
// its lines and the storing of the data run on chunks that begin at line
// starts outside quotes, with the results of the serial reading.
#pragma once
#include <cstdint>
#include <string>

struct syntax_ctx;
struct parse_ctx;
struct insheet_job;

int insheet_parse(parse_ctx *pc, syntax_ctx *sc, insheet_job *job);
// 0, 1 after Break, or a return code (its message printed).
int insheet_read(syntax_ctx *sc, insheet_job *job);
// Cleans a text into a name in place; true when it is a usable name.
bool insheet_clean_name(std::string *name, bool keep_case);
