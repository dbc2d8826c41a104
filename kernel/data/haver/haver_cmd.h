// The haver command: lists the series of a database of the outside vendor
// (haver describe) and loads series into an empty dataset (haver use).
#pragma once
#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"

// Most series names a command takes before "using".
constexpr size_t HAVER_NAMES_MAX = 119999;

// The names typed before "using" (when the line holds "using" before its
// first comma) and the database name; *using_given tells whether "using"
// was there. 0, 198 for a missing database name, 909.
int haver_read_names(parse_ctx *pc, std::vector<std::string> *names, bool *using_given, std::string *database);

int haver_describe_cmd();
int haver_use_cmd();

// The database as the messages show it.
void haver_not_found(const std::string &database);
// "bad connection close" when the close fails.
void haver_close_db();

// Output by style: results and plain text.
void haver_res(const std::string &text);
void haver_txt(const std::string &text);
void haver_kmcl(const std::string &kmcl);
