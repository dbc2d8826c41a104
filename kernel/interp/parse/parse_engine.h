// The parse engine behind `syntax` and `parse`: a program leaves the
// specification of its arguments in the locals varlist, using, if, in, exp,
// weight and options; the engine configures the standard-syntax context
// from them, lets the standard parser read the text at the global parse
// position, checks what that parser does not, and writes the parsed pieces
// back as locals of the program (and s() results, and new variables).
#pragma once
#include <cstdint>
#include <string>

struct syntax_ctx;

// Specification of one element (varlist, using, if, in, exp, weight).
struct parse_elem_spec {
    int32_t min_count = 0;
    int32_t max_count = 0;        // the maxvar setting unless given
    uint8_t setting = 3;          // 1 required, 0 optional, 3 not allowed
    uint8_t existing = 1;         // 0: new variables
    uint8_t prefix = 1;           // the result keeps its keyword
    uint8_t none = 0;             // an omitted varlist stays empty
    uint8_t ts = 0, fv = 0, fvanova = 0, lv = 0;
    uint8_t generate = 0;         // new variables stay in the dataset
    uint8_t type = 0;             // 0 any, 1 numeric, 2 string, 3 str#, 4 strL
    uint8_t weights = 0;          // bit set: 1 aw, 2 fw, 4 pw, 8 iw
    uint8_t default_weight = 0;   // the first kind listed
};

// The leading name element of a `syntax` line (anything, name, namelist).
struct syntax_name_elem {
    uint8_t mode = 0;             // 0 none, 1 anything, 2 name or namelist
    uint8_t required = 0;
    uint8_t equalok = 0, everything = 0;
    uint8_t local = 0;
    int32_t min_count = 1, max_count = 0;
    std::string id;               // the word used in messages
    std::string result;           // result local name, without underscore
};

// State of the parse engine and of `syntax`.
struct parse_engine_state {
    uint8_t syntax_mode = 0;      // set while the dispatcher runs parse for syntax
    syntax_name_elem name_elem;
};
extern parse_engine_state parse_eng;

// Weight kinds of a specification.
enum : uint8_t { PW_AW = 1, PW_FW = 2, PW_PW = 4, PW_IW = 8 };

// Runs the engine on the text at the global parse position. out is a work
// buffer of the macro length limit for result texts (unused when null).
int parse_engine(char *out);

// Reads and deletes the specification local of one element into rec; 0 or
// 197. An absent local gives setting 3.
int parse_varlist_spec(const char *element, parse_elem_spec *rec);

// A weight clause typed with the generic keyword takes the default kind and
// prints "(<kind> weights assumed)"; force prints it inside programs too.
int wgt_note_assumed_ex(syntax_ctx *ctx, int kind, bool force);
// The same outside programs only: a weight kind still unset becomes kind.
int wgt_note_assumed(syntax_ctx *ctx, int kind);
// "aweight", "fweight", "iweight" or "pweight" for a kind.
void wgt_kind_name(char *out, int kind);

// The varlist text of the context's entries as the engine writes it: names
// (operators in front), without the by-prefix variables, each checked
// against the type restriction. option names the option for messages (null
// for the varlist element). 0, 109 or 103.
int parse_varlist_text(syntax_ctx *ctx, int type, const char *option, const std::string &sortindex,
                       const std::string &byindex, std::string *out);

// Stores a local of the current program level (name without underscore);
// an empty text deletes it. 0 or 950.
int parse_local_put(const char *name, const std::string &text);
// The value of a local (name without underscore), or "" when absent.
std::string parse_local_get(const char *name);
bool parse_local_exists(const char *name);
