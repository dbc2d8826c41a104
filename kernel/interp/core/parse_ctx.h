// Parse context and command-line tokenizer. A parse context walks a
// NUL-terminated text token by token; the interpreter keeps one over the
// command-line buffer (interp.parse) and every command reads its arguments
// from it. Local contexts over option texts or macro values work the same.
#pragma once
#include <cstdint>

constexpr int PARSE_TOKEN_SIZE = 5292;            // token buffer bytes, NUL included
constexpr int PARSE_TOKEN_MAX = PARSE_TOKEN_SIZE - 1;  // longest token, 5,291 characters
constexpr int PARSE_STRING_MAX = 5286;            // longest text tok_next_string copies

struct parse_ctx {
    char *position;            // next character to read
    char *token_start;         // where the last token began; null after pointing at a text
    uint8_t pushed_back;       // next read returns the current token again
    uint8_t redelivered;       // the last read returned a pushed-back token
    char token[PARSE_TOKEN_SIZE];  // the last token read, NUL-terminated
};

// The save area of parse_ctx_save has the context's own layout.
using parse_save = parse_ctx;

// Separator sets. The command-word set (31 characters) serves the command
// word and most arguments; the string set (16 characters) serves
// tok_next_string.
extern const char TOK_SEP_COMMAND[];
extern const char TOK_SEP_STRING[];

// Points ctx at text: position at its first character, token start null,
// both flags clear; the token buffer keeps its bytes.
void parse_ctx_point(parse_ctx *ctx, char *text);

// Reads the next token with the given separator set and returns ctx->token
// (empty at the end of the text). Quoted texts come back with a leading
// double quote and without their closing mark.
char *tok_next(parse_ctx *ctx, const char *separators);

// Reads the next token with the string set into dst (at least 5,287 bytes;
// dst may be ctx->token) without its quote mark. 0, or 7197 for an empty
// text, or an unquoted token beginning with ")" or ",".
int tok_next_string(parse_ctx *ctx, char *dst);

// Reads the next token into out, whose capacity is out_capacity bytes (the
// macro capacity M where the caller follows the documented interface);
// quoted texts and, on request, bracketed groups stay in one token.
char *tok_next_bracketed(parse_ctx *ctx, char *out, const char *separators, int keep_parens,
                         int keep_brackets_all);
char *tok_next_bracketed_n(parse_ctx *ctx, char *out, long out_capacity, const char *separators,
                           int keep_parens, int keep_brackets_all);

// Copy the five fields of a context into a save area and back.
void parse_ctx_save(const parse_ctx *ctx, parse_save *save);
void parse_ctx_restore(parse_ctx *ctx, const parse_save *save);

// 1 when the line at ctx's position begins with a loop word (while,
// forvalues, foreach), possibly after the prefixes capture, noisily and
// quietly; 0 otherwise. ctx is left as found, with both flags clear.
int loop_line_check(parse_ctx *ctx);

// The end of a quoted text that starts at p (a double quote, or a backquote
// and a double quote): the position after its closing mark, or null when it
// is not closed. Compound quotes nest.
const char *tok_quoted_end(const char *p);
inline char *tok_quoted_end(char *p) { return const_cast<char *>(tok_quoted_end(static_cast<const char *>(p))); }
