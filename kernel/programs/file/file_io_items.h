// The pieces the reading and writing subcommands of the file command share:
// the blank-separated items of their lines, the "(#)" argument of a word,
// the evaluation of an expression item into a number or the bytes of a
// string, repeated writes, and the r(eof) result.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/file_handle.h"

struct compiled_expr;
struct parse_ctx;

// One item: where it starts in the line and its text. A quoted text (in
// double or compound quotes) is one item with its quotes; parentheses keep
// what they hold, blanks included, inside the item.
struct file_item {
    char *start = nullptr;
    std::string text;
};

// The next item from pc's position, which moves past it. 0 with an empty
// text at the end of the line; 198 for a quote that is not closed.
int file_next_item(parse_ctx *pc, file_item *out);

// True when the item is a quoted text; *bytes gets what lies between the
// quotes, unchanged.
bool file_item_quoted(const std::string &text, std::string *bytes);

// Splits an item "word(#)" into the word and its argument: *has_arg tells
// whether "(" follows the word; the argument must be an integer literal of
// at least -2,147,483,647 and at most 2,147,483,647 closed by ")" at the
// item's end. 0, or 198 for a malformed argument.
int file_item_word_arg(const std::string &text, std::string *word, bool *has_arg, int64_t *arg);

// The value of an expression item.
struct file_value {
    bool is_string = false;
    double number = 0;
    std::string bytes;      // a string value's bytes
    bool flush_after = false;  // the value came as a string value object (version 13 on)
};

// Compiles and evaluates the expression that starts at the item (numeric
// or string), the parse position then after it. binary_bytes: a binary
// string keeps all its bytes; otherwise it ends at its first NUL. Below
// version 13 a string is cut to its first 245 bytes. 0 or the code after
// its message.
int file_eval_item(parse_ctx *pc, const file_item &item, compiled_expr *rec, bool binary_bytes, file_value *out);

// Writes n bytes count times; true on failure. Polls for Break between
// pieces and stops (returning false) when one was requested.
bool file_write_repeated(file_handle *h, const void *bytes, int64_t n, int64_t count);

// A count of repeated writes grown by a factor: 0, or 198 when it would
// pass 2,147,483,647.
int file_repeat_times(int64_t *count, int64_t factor);

// r(eof) from the handle's end-of-file flag.
void file_set_eof_result(const file_handle *h);

// 0 when "_" + name may name a local macro that receives text (at most 32
// characters, none of the special characters), else 198 after the name
// message.
int file_macro_target_check(const std::string &name);

// The text and binary forms of the two transfers.
int file_text_write(file_handle *h, parse_ctx *pc);
int file_text_read(file_handle *h, parse_ctx *pc);
int file_binary_write(file_handle *h, parse_ctx *pc);
int file_binary_read(file_handle *h, parse_ctx *pc);

// The subcommands of reading and writing. Those that read clear r() first.
int file_write_cmd();
int file_read_cmd();
int file_sersetwrite_cmd();
int file_sersetread_cmd();
int file_classwrite_cmd();
