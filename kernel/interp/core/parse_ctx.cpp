// Parse context and command-line tokenizer: the three token readers, the
// saving of a context and the loop-line test run before macro expansion.
#include "kernel/interp/core/parse_ctx.h"

#include <cstring>

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/interp_state.h"

const char TOK_SEP_COMMAND[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char TOK_SEP_STRING[] = " \"'`;,<>()=[]{}|";

static_assert(sizeof(TOK_SEP_COMMAND) == 32, "the command-word set has 31 characters");
static_assert(sizeof(TOK_SEP_STRING) == 17, "the string set has 16 characters");

namespace {

// A separator test that never takes the terminating NUL for a separator.
inline bool is_sep(const char *separators, char c)
{
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

inline bool is_compound_open(const char *p) { return p[0] == '`' && p[1] == '"'; }
inline bool is_compound_close(const char *p) { return p[0] == '"' && p[1] == '\''; }

// Output of one read: a bounded buffer. put() refuses once the limit is
// reached so that the caller can stop with the position at the first
// character it did not store.
struct tok_out {
    char *buf;
    long limit;  // characters that may be stored, NUL not counted
    long n = 0;
    bool put(char c)
    {
        if (n >= limit)
            return false;
        buf[n++] = c;
        return true;
    }
};

// Stores the two characters of a mark; returns how many fitted (2 unless
// the token is full).
int put_pair(const char *p, tok_out &out)
{
    if (!out.put(p[0]))
        return 0;
    return out.put(p[1]) ? 2 : 1;
}

// Reads a compound quote whose open mark is at p; the token gets a leading
// double quote and the text with inner marks kept. Returns the position
// after the read.
const char *read_compound(const char *p, tok_out &out)
{
    out.put('"');
    p += 2;
    int depth = 1;
    while (*p) {
        if (is_compound_open(p)) {
            if (int k = put_pair(p, out); k < 2)
                return p + k;
            p += 2;
            ++depth;
        } else if (is_compound_close(p)) {
            if (--depth == 0)
                return p + 2;
            if (int k = put_pair(p, out); k < 2)
                return p + k;
            p += 2;
        } else {
            if (!out.put(*p))
                return p;
            ++p;
        }
    }
    return p;
}

// Reads a simple quote whose opening double quote is at p.
const char *read_simple(const char *p, tok_out &out)
{
    out.put('"');
    ++p;
    while (*p && *p != '"') {
        if (!out.put(*p))
            return p;
        ++p;
    }
    return *p == '"' ? p + 1 : p;
}

// Reads a separator token at p (with the two-character comparisons).
const char *read_separator(const char *p, tok_out &out)
{
    out.put(*p);
    if (std::strchr("<=>!~", *p) && p[1] == '=' && out.put('='))
        return p + 2;
    return p + 1;
}

// Common start of tok_next and tok_next_bracketed after the push-back test:
// quotes and separators. Returns null when the token is a word.
const char *read_quote_or_sep(const char *p, const char *separators, tok_out &out)
{
    if (is_compound_open(p))
        return read_compound(p, out);
    if (*p == '"')
        return read_simple(p, out);
    if (is_sep(separators, *p))
        return read_separator(p, out);
    return nullptr;
}

// Copies a bracketed group that opens at p as it stands; quoted texts
// inside are skipped as wholes. all: ( [ { all count; else ( [ only.
const char *copy_group(const char *p, tok_out &out, bool all)
{
    const char *opens = all ? "([{" : "([";
    const char *closes = all ? ")]}" : ")]";
    int depth = 0;
    while (*p) {
        if (is_compound_open(p)) {
            const char *q = p + 2;
            int d = 1;
            while (*q && d > 0) {
                if (is_compound_open(q)) { ++d; q += 2; }
                else if (is_compound_close(q)) { --d; q += 2; }
                else ++q;
            }
            for (; p < q; ++p)
                if (!out.put(*p))
                    return p;
            continue;
        }
        if (*p == '"') {
            const char *q = p + 1;
            while (*q && *q != '"')
                ++q;
            if (*q == '"')
                ++q;
            for (; p < q; ++p)
                if (!out.put(*p))
                    return p;
            continue;
        }
        if (std::strchr(opens, *p))
            ++depth;
        else if (std::strchr(closes, *p))
            --depth;
        if (!out.put(*p))
            return p;
        ++p;
        if (depth == 0)
            return p;
    }
    return p;
}

}  // namespace

void parse_ctx_point(parse_ctx *ctx, char *text)
{
    ctx->position = text;
    ctx->token_start = nullptr;
    ctx->pushed_back = 0;
    ctx->redelivered = 0;
}

char *tok_next(parse_ctx *ctx, const char *separators)
{
    if (ctx->pushed_back) {
        ctx->pushed_back = 0;
        ctx->redelivered = 1;
        return ctx->token;
    }
    ctx->redelivered = 0;
    char *p = ctx->position;
    while (*p == ' ')
        ++p;
    ctx->token_start = p;
    ctx->position = p;
    ctx->token[0] = *p;
    if (*p == '\0')
        return ctx->token;

    tok_out out{ctx->token, PARSE_TOKEN_MAX};
    const char *end = read_quote_or_sep(p, separators, out);
    if (!end) {
        end = p;
        while (*end && !is_sep(separators, *end)) {
            if (!out.put(*end))
                break;
            ++end;
        }
    }
    ctx->token[out.n] = '\0';
    ctx->position = const_cast<char *>(end);
    return ctx->token;
}

int tok_next_string(parse_ctx *ctx, char *dst)
{
    tok_next(ctx, TOK_SEP_STRING);
    char *tok = ctx->token;
    if (tok[0] == '"') {
        size_t n = std::strlen(tok + 1);
        if (n > PARSE_STRING_MAX)
            n = PARSE_STRING_MAX;
        std::memmove(dst, tok + 1, n);
        dst[n] = '\0';
        return n == 0 ? 7197 : 0;
    }
    if (dst == tok) {
        tok[PARSE_STRING_MAX + 1] = '\0';
    } else {
        size_t n = std::strlen(tok);
        if (n > PARSE_STRING_MAX)
            n = PARSE_STRING_MAX;
        std::memcpy(dst, tok, n);
        dst[n] = '\0';
    }
    if (dst[0] == '\0' || dst[0] == ')' || dst[0] == ',')
        return 7197;
    return 0;
}

char *tok_next_bracketed_n(parse_ctx *ctx, char *out, long out_capacity, const char *separators,
                           int keep_parens, int keep_brackets_all)
{
    if (out_capacity <= 0)
        return out;
    if (ctx->pushed_back) {
        ctx->pushed_back = 0;
        size_t n = std::strlen(ctx->token);
        if (n > 5290)
            n = 5290;
        if ((long)n > out_capacity - 1)
            n = out_capacity - 1;
        std::memmove(out, ctx->token, n);
        out[n] = '\0';
        ctx->redelivered = 1;
        return out;
    }
    ctx->redelivered = 0;
    char *p = ctx->position;
    while (*p == ' ')
        ++p;
    ctx->token_start = p;
    ctx->position = p;
    out[0] = *p;
    if (*p == '\0' || out_capacity == 1) {
        out[0] = '\0';
        return out;
    }

    tok_out o{out, out_capacity - 1};
    const char *end = read_quote_or_sep(p, separators, o);
    if (!end) {
        const bool all = keep_brackets_all != 0;
        const bool parens = keep_parens != 0;
        auto opens_group = [&](char c) {
            if (is_sep(separators, c))
                return false;
            if (all)
                return std::strchr("([{", c) != nullptr;
            if (parens)
                return std::strchr("([", c) != nullptr;
            return false;
        };
        end = p;
        if (!opens_group(*end)) {
            o.put(*end);
            ++end;
        }
        while (*end && !is_sep(separators, *end) && o.n < o.limit) {
            const char *next;
            if (is_compound_open(end)) {
                // the whole compound quote, marks included
                const char *q = end + 2;
                int d = 1;
                while (*q && d > 0) {
                    if (is_compound_open(q)) { ++d; q += 2; }
                    else if (is_compound_close(q)) { --d; q += 2; }
                    else ++q;
                }
                next = end;
                while (next < q && o.put(*next))
                    ++next;
            } else if (*end == '"') {
                const char *q = end + 1;
                while (*q && *q != '"')
                    ++q;
                if (*q == '"')
                    ++q;
                next = end;
                while (next < q && o.put(*next))
                    ++next;
            } else if (opens_group(*end)) {
                next = copy_group(end, o, all);
            } else {
                next = o.put(*end) ? end + 1 : end;
            }
            if (next == end)
                break;
            end = next;
        }
    }
    out[o.n] = '\0';
    ctx->position = const_cast<char *>(end);
    return out;
}

char *tok_next_bracketed(parse_ctx *ctx, char *out, const char *separators, int keep_parens,
                         int keep_brackets_all)
{
    // The out buffer has the macro capacity M; before the buffers are set
    // up a token buffer's size is the most that is assumed.
    long capacity = interp.mac_cap ? (long)interp.mac_cap : PARSE_TOKEN_SIZE;
    return tok_next_bracketed_n(ctx, out, capacity, separators, keep_parens, keep_brackets_all);
}

void parse_ctx_save(const parse_ctx *ctx, parse_save *save)
{
    std::memcpy(save, ctx, sizeof(parse_ctx));
}

void parse_ctx_restore(parse_ctx *ctx, const parse_save *save)
{
    std::memcpy(ctx, save, sizeof(parse_ctx));
}

int loop_line_check(parse_ctx *ctx)
{
    char *position = ctx->position;
    char *token_start = ctx->token_start;
    ctx->pushed_back = 0;
    int result = 0;
    for (;;) {
        const char *t = tok_next(ctx, TOK_SEP_COMMAND);
        if (cmd_abbrev_match(t, "capture", 3) || cmd_abbrev_match(t, "noisily", 1) ||
            cmd_abbrev_match(t, "quietly", 1))
            continue;
        result = cmd_abbrev_match(t, "while", 2) || cmd_abbrev_match(t, "forvalues", 4) ||
                 cmd_abbrev_match(t, "foreach", 7);
        break;
    }
    ctx->position = position;
    ctx->token_start = token_start;
    ctx->pushed_back = 0;
    ctx->redelivered = 0;
    return result;
}

const char *tok_quoted_end(const char *p)
{
    if (*p == '"') {
        const char *q = std::strchr(p + 1, '"');
        return q ? q + 1 : nullptr;
    }
    int depth = 0;
    while (*p) {
        if (p[0] == '`' && p[1] == '"') {
            ++depth;
            p += 2;
        } else if (p[0] == '"' && p[1] == '\'') {
            p += 2;
            if (--depth == 0) return p;
        } else {
            ++p;
        }
    }
    return nullptr;
}
