// The kavu command and its statement driver: one statement given on the
// line, or Kavu mode (lines read as statements up to a line whose first
// word is end), each statement compiled and run in turn; lines beginning
// with the word kavu or with # are preprocessor commands.
#pragma once
#include <cstdint>
#include <string>

// Registers saved on entry to kavu and restored on exit, so that a kavu
// command may run inside a Kavu statement.
struct kavu_driver_state {
    int32_t mode = 0;        // 1 one statement, 2 Kavu mode, 3 after a colon, 4 block after a colon
    int32_t phase = -1;      // compile phase word
    bool continuation = false;
    bool in_block = false;
    int32_t nest = 0;        // statement nesting level
    const char *prompt = ". ";
    int32_t delimit_mode = 0;
};
extern kavu_driver_state kavu_drv;

// The session reads Kavu statements at its prompt (Kavu mode, or the block
// after a lone colon).
bool kavu_at_prompt();

// Compiles and runs the statements of one input line.
int kavu_statement(const std::string &text, bool skip_on_error, bool rule_on_error);
// Runs one preprocessor command.
int kavu_prep_command(const std::string &text, bool skip_first_word, bool skip_on_error, bool rule_on_error);
