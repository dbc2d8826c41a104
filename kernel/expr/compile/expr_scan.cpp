// The scanner: walks the command line one character at a time, keeps the
// depth of parentheses and square brackets and the quote state, and decides
// at the top level where the expression ends.
#include "kernel/expr/compile/expr_scan.h"

#include <cstring>

#include "kernel/expr/compile/expr_compile.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/parse_ctx.h"

namespace {

// Copies one expression out of the command line and leaves the context just past it. The loop
// remembers the last character copied and whether blanks were just skipped; at depth zero these
// two decide if the next character continues the expression or starts another item. Errors return
// before any field of the context is written here, so the position moves on success alone.
constexpr const char *OPS_NARROW = "|&=><+-*/^:!~#";
constexpr const char *OPS_WIDE = "|&=><+-*/^:!~#\\,";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// strchr also matches the terminating NUL, so the first test keeps the end of the text from
// counting as an operator.
bool is_op(const char *ops, char c) { return c != '\0' && std::strchr(ops, c) != nullptr; }

int too(const char *what)
{
    expr_error_text("too few ");
    expr_error_text(what);
    expr_error_text("\n");
    return 132;
}

int too_many()
{
    expr_error_text("too many ");
    expr_error_text("')' or ']'");
    expr_error_text("\n");
    return 132;
}

}  // namespace

int expr_scan(parse_ctx *ctx, char *dst, int stop_at_bracket, int wide)
{
    const char *ops = wide ? OPS_WIDE : OPS_NARROW;
    char *p = ctx->position;
    char *out = dst;
    int parens = 0, brackets = 0;
    char prev = '+';  // as if the text followed an operator
    bool blanks = false;

    for (;;) {
        char c = *p;
        if (is_blank(c)) {
            while (is_blank(*p)) ++p;
            blanks = true;
            continue;
        }
        if (parens == 0 && brackets == 0) {
            bool after_operand = !is_op(ops, prev);
            if ((!wide && c == ',') || c == '{' || c == '}') break;
            // An assignment sign ends the text: "y = x" stops at "=", while "a==b" passes because
            // the first "=" sees its twin and the second follows an operator.
            if (c == '=' && p[1] != '=' && after_operand) break;
            if (wide && c == '\0') break;
            // Two operands parted by blanks are two items: "a b" stops at b, "a + b" goes on. An
            // apostrophe after blanks still belongs to the operand before it.
            if ((blanks || c == '\0') && after_operand) {
                if (c == '\0') break;
                if (!is_op(ops, c) && c != '\'') break;
            }
        }
        blanks = false;
        if (c == '\0') {
            *out = '\0';
            if (parens || brackets) return too("')' or ']'");
            // At depth zero only a narrow scan gets here, with nothing read or an operator last; a
            // wide one has already stopped at the NUL.
            return expr_throw(198);
        }
        if (c == '"') {
            *out++ = *p++;
            while (*p && *p != '"') *out++ = *p++;
            if (!*p) {
                *out = '\0';
                return too("quotes");
            }
            *out++ = *p++;
            prev = '"';
            continue;
        }
        if (c == '`' && p[1] == '"') {
            *out++ = *p++;
            *out++ = *p++;
            // Compound quotes nest, so the string ends at the closing pair that brings this count
            // back to zero; a plain quote inside is ordinary text.
            int nest = 1;
            while (nest > 0) {
                if (!*p) {
                    *out = '\0';
                    return too("quotes");
                }
                if (p[0] == '`' && p[1] == '"') {
                    ++nest;
                    *out++ = *p++;
                    *out++ = *p++;
                } else if (p[0] == '"' && p[1] == '\'') {
                    --nest;
                    *out++ = *p++;
                    *out++ = *p++;
                } else {
                    *out++ = *p++;
                }
            }
            prev = '\'';
            continue;
        }
        if (c == '(') {
            ++parens;
        } else if (c == ')') {
            if (parens == 0) {
                *out = '\0';
                return too_many();
            }
            --parens;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets == 0) {
                // The bracket stays unread for the caller. Inside an open parenthesis it is an
                // error even in this mode.
                if (stop_at_bracket && parens == 0) break;
                *out = '\0';
                return too_many();
            }
            --brackets;
        }
        *out++ = c;
        ++p;
        prev = c;
    }
    *out = '\0';
    ctx->position = p;
    ctx->token_start = nullptr;
    ctx->token[0] = '\0';
    ctx->pushed_back = 0;
    ctx->redelivered = 0;
    return 0;
}
