// The Kavu expression compiler: gathers the tokens of one expression,
// checks its brackets and compiles the token range into code words,
// working out the compile-time type of every sub-expression (the operand
// type stack). Assignments, increments and calls are compiled here too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct kvc_tok {
    int code;
    std::string text;
    double num = 0;
    std::string str;
};

constexpr int KVC_TOKENS_MAX = 499;

struct kvc_expr_state {
    std::vector<kvc_tok> toks;
    bool comma = true;
    bool no_display = false;
    std::vector<std::pair<int32_t, bool>> postponed;  // local slot, true for ++
    std::vector<int> types;                            // operand type stack
    int block_depth = 0;                               // open { } blocks of the statement
    int statement_depth = 0;                           // statements open one inside another
};
extern kvc_expr_state kvc_ex;

// Compiles one expression running to the terminator (end of line, ')' or
// ';'); true when it was an assignment, an increment or a (void) cast.
// On return the current token is the terminator, or the token after a ';'
// that ended an expression terminated by the end of the line.
bool kvc_expr_until(int terminator);
