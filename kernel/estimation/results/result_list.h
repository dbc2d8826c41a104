// The listings of stored results: return list, ereturn list and sreturn
// list. A listing shows one group of results per visibility attribute
// (visible first, then hidden and historical under their titles with
// option all), in sections of scalars, macros, matrices and functions; or,
// given names, just those results.
#pragma once

struct parse_ctx;

// Lists class 3 (r()), 5 (e()) or 6 (s()) as the rest of the command line
// asks; buffer has the macro length limit. 0, an error code or the Break
// code.
int result_list_cmd(parse_ctx *tok, int cls, char *buffer);
// The same with a work buffer of the macro length limit from the buffer
// stack; 9710 after "unexpectedly out of memory" when none is free.
int result_list_with_workbuf(int cls);

// The name column of a listing line in the text style: the qualified name
// with its closing parenthesis in column 22 (a name wider than 17 columns
// takes two lines), then sep in column 24 and one blank.
int result_list_name(const char *name, int cls, char sep);
// "r(" name ")", "return(" name ")", "e(" name ")" or "s(" name ")" for
// classes 3, 4, 5 and 6; dst is returned.
char *result_class_word(char *dst, int cls, const char *name);

// The check of a result name that a command reads: empty 198; longer than
// 32 characters "'NAME' found where name expected"; punctuation or a bad
// first character the shared invalid-name report (198). 0 when valid.
int result_name_check(const char *name);
