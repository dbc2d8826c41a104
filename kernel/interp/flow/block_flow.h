// Block control flow: if, else, while, forvalues, foreach and continue.
// A block's body is the run of lines from its open brace to the matching
// close brace, run by the brace-block runners. Loops work on the lines of
// the running program: a loop typed at the prompt or read from a do-file
// is first collected into a temporary program and run as one. From
// version 8 the open brace must end its line; under earlier versions code
// may follow it on the same line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A forvalues range: the loop macro's stored name and the walk.
struct forvalues_range {
    std::string macro;   // "_" + the loop macro's name
    double current = 0;
    double end = 0;
    double step = 0;
};

// A foreach list: what the loop walks.
struct foreach_list {
    std::string macro;   // "_" + the loop macro's name
    std::string walked;  // stored name of the macro walked on every pass
    bool made = false;   // walked is the list macro the parse stored
};

// A running foreach loop as `ferest()' reads it: the macro the loop walks
// (stored name and kind) and the offset of its next item. Loops that run
// one inside the other are chained from the innermost (interp.foreach_innermost).
struct foreach_walk {
    std::string name;
    int32_t kind = 0;
    size_t offset = 0;
    foreach_walk *outer = nullptr;
};

// The rest of the innermost running foreach loop's list from its current
// position on, leading blanks removed; "" when no loop runs.
std::string foreach_rest();

// Handlers. is_while: 0 if, 1 while.
int cmd_if(int is_while);
int cmd_if_v7(int is_while);
int cmd_forvalues(int arg);
int cmd_forvalues_v7(int arg);
int cmd_foreach(int arg);
int cmd_foreach_v7(int arg);

// The first open brace outside double quotes, compound quotes, parentheses
// and square brackets, or null; with report set a missing brace prints
// "{ required" (100 is then the caller's code).
const char *block_find_brace(const char *text, int report);

// The brace rule of the current version: the text must end with "{" as its
// last non-blank character. 0, 100 with "{ required" when the text holds
// no open brace, else 198 with the open-brace message.
int block_brace_rule(const char *text);

// Runs a while, forvalues or foreach typed at the prompt or read from a
// do-file: the loop is collected into a temporary program "%dwhile" and
// run as one. 0 or the failing code.
int loop_program_run(int is_loop);

// The next item of a foreach list at text (at its first non-blank): a
// double-quoted item runs to the next double quote, a compound-quoted one
// to its matching close, any other to the next blank; quotes are not part
// of the item. *rest_out receives the position after the item and the
// blanks that follow it.
std::string foreach_next_item(const char *text, const char **rest_out);

// Parses "name = range {" after the command word. 0 or 198.
int forvalues_parse(const char *text, forvalues_range *out);

// Parses "name in|of ... {" after the command word with the list macro
// named list_name; brace is the block's open brace in text. 0 or the code.
int foreach_parse(const char *text, const char *brace, const std::string &list_name, foreach_list *out);
// The "of" forms: type word and what follows it (at text).
int foreach_of_list(const char *text, const char *brace, const std::string &list_name, foreach_list *out);

// The single-line form "if exp command" (rest at the command); is_while
// refuses it. 0 or the command's code.
int if_single_line(char *rest, int is_while);
