// The lines of a delimited text file, as outsheet and the delimited export
// write them: a line of names, then one line per observation with one
// field per variable, separated by one delimiter byte and ended by CR LF.
// The two commands differ in the formats of numbers, in how strings are
// quoted and in what is trimmed; the layout says which.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/numfmt.h"

struct syntax_ctx;
struct vlab_set;
struct text_sink;

struct delim_column {
    int var = 0;                       // 1-based
    storage_type type = 0;
    char format[FMT_TEXT_MAX + 1] = {};  // the format numbers are written with
    const vlab_set *labels = nullptr;  // value labels written in place of numbers
    bool prepared = false;             // format parsed once into number
    number_format number{};
};

enum delim_quote : uint8_t {
    DELIM_QUOTE_NEEDED = 0,   // a string is quoted when it would break the line apart
    DELIM_QUOTE_ALWAYS = 1,
    DELIM_QUOTE_NEVER = 2,
};

struct delim_layout {
    char delim = ',';
    uint8_t quote = DELIM_QUOTE_NEEDED;
    // Export: embedded double quotes are doubled (in the needed and always
    // modes) and a text holding one is quoted.
    bool double_quotes = true;
    // outsheet: every string and label is quoted in the always mode and
    // written as it is otherwise; the leading blanks of every field go.
    bool sheet = false;
    int64_t strl_max = -1;      // bytes of a strL value written (-1: all)
    int label_max = 32000;      // bytes of a label written
    std::vector<delim_column> cols;
};

// The columns of the parsed varlist of sc, with the value-label sets of
// list_vlab_sets (label on). numeric_format gives each numeric column's
// format from the variable's display format and storage type (parsed here
// once, so the decimal point in force must be the one to write). 0, or 103
// or 909 after the message.
int delim_columns(syntax_ctx *sc, bool label, delim_layout *lay,
                  void (*numeric_format)(const char *display, storage_type t, char *out));

// The line of names; then every selected observation's line. 0, 1 on
// Break, or the code of a failed if-condition.
void delim_header(const delim_layout &lay, std::string *out);
int delim_write_rows(text_sink *s, syntax_ctx *sc, const delim_layout &lay);

// The whole writing of a delimited file after the options: the decimal
// point forced to a period, the columns (delim_columns), the default
// extension, the file, the line of names when names is set, the lines of
// the observations; 0 or the code after its message.
int delim_write_file(syntax_ctx *sc, delim_layout *lay, bool label, bool names, bool replace, const char *extension,
                     void (*numeric_format)(const char *display, storage_type t, char *out));

// One observation's line appended to out (any thread).
void delim_line(const delim_layout &lay, int64_t obs, std::string *out);
