// The entry of the Kavu compiler and the statement grammar: compiles the
// input that begins in the lexer's line into the code of the temporary
// function "<istmt%d>" of the statement nesting level.
#pragma once
#include <cstdint>
#include <string>

enum kvc_result {
    KVC_CREATED = 0,   // the statement's function exists
    KVC_NOTHING = 1,   // nothing to compile (an empty or comment-only line)
    KVC_FAILED = 2,    // a message was printed; kvc_ctl.failed holds the code
};

// Compiles one statement starting in the line (continuation lines come
// through kvc_ctl.reader); nest is the statement nesting level.
kvc_result kvc_compile(const std::string &line, int nest);
// Compiles one statement at the current token (blocks, control
// statements and function bodies use it).
void kvc_statement();
// The rest of the line after the compiled statement (empty when none).
std::string kvc_rest_of_line();
// The name of the statement function of a nesting level.
std::string kvc_stmt_name(int nest);
