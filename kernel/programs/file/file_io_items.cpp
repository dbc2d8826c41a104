/*
 * Cuts the lines of the transfer subcommands into items, turns expression items into values, and
 * passes repeated bytes to a handle's buffer. A subcommand first takes the handle name and looks
 * the handle up for its direction, then gives the handle and the parse context to the text,
 * binary, serset or class code. The item routines share one parse position: file_next_item moves
 * it past an item, and file_eval_item puts it back to the item's start so that the compiler can
 * read the expression from the line. Most routines return 0 or an error code, but
 * file_write_repeated returns true for a failure.
 */
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/programs/file/file_io_items.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "kernel/programs/programs_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr int OLD_STRING_MAX = 245;      // bytes of a string value before version 13
constexpr int MACRO_TARGET_CHARS = 32;   // characters of a stored local name, "_" included
constexpr int64_t REPEAT_PIECE = 8192;   // bytes handed to the buffer at once by repeated writes

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string next_word(parse_ctx *pc) { return tok_next(pc, " "); }

// The string value's failure as the strL store reports it.
int value_error(int code) { return expr_stop_error(code); }

}  // namespace

int file_next_item(parse_ctx *pc, file_item *out)
{
    out->text.clear();
    pc->pushed_back = 0;
    char *p = pc->position;
    while (blank(*p)) ++p;
    out->start = p;
    pc->token_start = p;
    if (*p == '\0') {
        pc->position = p;
        return 0;
    }
    char *e = p;
    // An item that opens with a quote ends at its closing quote, with or without a blank after it,
    // so "a"b is read as two items.
    if (*e == '"' || (e[0] == '`' && e[1] == '"')) {
        e = tok_quoted_end(e);
        if (!e) return err_report(198);
    } else {
        // Blanks end the item only at depth 0, so (a + b) stays whole. A parenthesis that is not
        // closed is no error here: the item then runs to the end of the line.
        int depth = 0;
        while (*e && (depth > 0 || !blank(*e))) {
            // A quoted part is stepped over as a whole, so that a parenthesis inside it does not
            // count: in ("a)" + b) the first ")" leaves the depth at 1.
            if (*e == '"' || (e[0] == '`' && e[1] == '"')) {
                char *q = tok_quoted_end(e);
                if (!q) return err_report(198);
                e = q;
                continue;
            }
            if (*e == '(') ++depth;
            else if (*e == ')' && depth > 0) --depth;
            ++e;
        }
    }
    out->text.assign(p, static_cast<size_t>(e - p));
    pc->position = e;
    return 0;
}

// The length tests keep one character from serving as both the opening and the closing quote: a
// lone double quote is not a quoted text, while two of them are an empty one.
bool file_item_quoted(const std::string &text, std::string *bytes)
{
    if (text.size() >= 2 && text[0] == '"' && text.back() == '"') {
        bytes->assign(text, 1, text.size() - 2);
        return true;
    }
    if (text.size() >= 4 && text.compare(0, 2, "`\"") == 0 && text.compare(text.size() - 2, 2, "\"'") == 0) {
        bytes->assign(text, 2, text.size() - 4);
        return true;
    }
    return false;
}

// "_skip(5)" gives the word "_skip" and 5, and "_skip" alone gives the word with *has_arg false
// and the argument 0. The caller decides whether a missing argument is allowed.
int file_item_word_arg(const std::string &text, std::string *word, bool *has_arg, int64_t *arg)
{
    size_t open = text.find('(');
    *has_arg = open != std::string::npos;
    *word = text.substr(0, open);
    *arg = 0;
    if (!*has_arg) return 0;
    // The ")" has to be the last character, so "_skip(5)x" is refused. This also means that ")"
    // lies after "(", so the length taken below cannot go under zero.
    if (text.back() != ')') return err_report(198);
    const std::string num = text.substr(open + 1, text.size() - open - 2);
    size_t i = 0;
    while (i < num.size() && blank(num[i])) ++i;
    size_t j = num.size();
    while (j > i && blank(num[j - 1])) --j;
    const std::string digits = num.substr(i, j - i);
    int64_t v = 0;
    // Empty parentheses are refused here, as is a number outside the range. *arg is still 0 after
    // a refusal, because it is assigned only once all the tests have passed.
    if (digits.empty() || int_text_check(digits.c_str()) != 0 || int_text_parse_signed(&v, digits.c_str()) ||
        v < -INT_MAX || v > INT_MAX)
        return err_report(198);
    *arg = v;
    return 0;
}

int file_eval_item(parse_ctx *pc, const file_item &item, compiled_expr *rec, bool binary_bytes, file_value *out)
{
    // The expression is compiled from the line itself and not from the item's copy, so the
    // position afterwards is where the compiler stopped.
    pc->position = item.start;
    pc->pushed_back = 0;
    if (int rc = expr_compile(pc, rec, EXPR_EXPECT_EITHER, 0, 0, nullptr, 0)) return rc;
    int rc = 0;
    out->is_string = rec->result_kind != EXPR_RESULT_NUMERIC;
    out->flush_after = false;
    out->bytes.clear();
    if (!out->is_string) {
        out->number = expr_eval_obs(&syntax_global, rec, 1);
    } else if (interp.version < 1300) {
        char buf[EXPR_STRING_BUF];
        int code = expr_eval_string(rec, 1, buf);
        if (code) rc = value_error(code);
        else out->bytes.assign(buf, strnlen(buf, OLD_STRING_MAX));
    } else {
        strval v = nullptr;
        int code = expr_eval_value(rec, 1, &v);
        if (code) {
            rc = value_error(code);
        } else {
            const char *data = strval_data(v);
            size_t n = static_cast<size_t>(strval_length(v));
            // A value that is not of the text type may hold NUL bytes. For a text file the bytes
            // a, b, NUL, c give "ab"; with binary_bytes all four are kept.
            if (strval_type(v) != STRVAL_TEXT && !binary_bytes) {
                const void *nul = std::memchr(data, '\0', n);
                if (nul) n = static_cast<size_t>(static_cast<const char *>(nul) - data);
            }
            out->bytes.assign(data, n);
            out->flush_after = true;
        }
        // The value is released even when the evaluation reported an error, if one was handed out.
        if (v) strval_free(rec->pool_id, v);
    }
    // The record's values are released after success and after a failed evaluation alike, because
    // file_text_write uses one record for all the items of its line.
    expr_free_values(rec);
    return rc;
}

bool file_write_repeated(file_handle *h, const void *bytes, int64_t n, int64_t count)
{
    // An empty text or a count of 0, as after _dup(0), is a success that writes nothing.
    if (n <= 0 || count <= 0) return false;
    // Short texts are gathered into pieces, so that a large repeat count
    // costs a few thousand buffered writes rather than one per copy.
    std::string piece;
    int64_t per_piece = 1;
    if (n < REPEAT_PIECE && count > 1) {
        // For 3 bytes repeated 10000 times, 8192 / 3 gives 2730 copies in a piece of 8190 bytes.
        // Three full pieces and a last one of 1810 copies make four writes.
        per_piece = std::min<int64_t>(count, REPEAT_PIECE / n);
        piece.reserve(static_cast<size_t>(per_piece * n));
        for (int64_t i = 0; i < per_piece; ++i) piece.append(static_cast<const char *>(bytes), static_cast<size_t>(n));
    } else {
        // A long text or a single copy is the piece itself, with per_piece at 1.
        piece.assign(static_cast<const char *>(bytes), static_cast<size_t>(n));
    }
    for (int64_t left = count; left > 0;) {
        int64_t copies = std::min(left, per_piece);
        if (filehandle_write(h, piece.data(), copies * n)) return true;
        left -= copies;
        if (left > 0) {
            // A stop at Break looks like success to the caller, so the caller must test the break
            // flag itself, as file_text_write does after each item.
            if (interp_poll_break(winpoll.pollrate[0])) return false;
        }
    }
    return false;
}

int file_repeat_times(int64_t *count, int64_t factor)
{
    // A negative factor counts as 0, so _skip(-3) writes nothing.
    if (factor < 0) factor = 0;
    // Dividing the limit avoids computing a product that is too large, and the test for 0 guards
    // the division. With a count of 100000 and a factor of 30000, the limit is 71582 and the call
    // is refused.
    if (factor != 0 && *count > INT_MAX / factor) return err_report(198);
    *count *= factor;
    return 0;
}

void file_set_eof_result(const file_handle *h) { ret_set_scalar("eof", h->eof ? 1 : 0, RESULT_VISIBLE); }

int file_macro_target_check(const std::string &name)
{
    const std::string stored = "_" + name;
    int64_t invalid = 0;
    // The length is counted in characters and not in bytes, with the invalid ones added to the
    // count. The "_" takes one place, so a name of 31 characters passes and one of 32 is refused.
    int64_t chars = ustr_count_chars(stored.c_str(), static_cast<int64_t>(stored.size()), &invalid) + invalid;
    if (chars > MACRO_TARGET_CHARS || filehandle_name_has_special(name.c_str()))
        return err_name_msg(1, stored.c_str());
    return 0;
}

// ---- the subcommands -------------------------------------------------------------------

int file_write_cmd()
{
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup_write(next_word(pc).c_str(), &h)) return rc;
    programs_observation_base();
    // The type chosen when the handle was opened picks the routine; the rest of the line is still
    // unread at this point.
    return h->binary ? file_binary_write(h, pc) : file_text_write(h, pc);
}

int file_read_cmd()
{
    ret_clear();
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup_read(next_word(pc).c_str(), &h)) return rc;
    return h->binary ? file_binary_read(h, pc) : file_text_read(h, pc);
}

int file_sersetwrite_cmd()
{
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup_write(next_word(pc).c_str(), &h)) return rc;
    // The line must end after the handle name, and this is tested before any byte is written.
    if (!next_word(pc).empty()) return err_report(198);
    return programs_serset_file_write(h);
}

int file_sersetread_cmd()
{
    ret_clear();
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup_read(next_word(pc).c_str(), &h)) return rc;
    if (!next_word(pc).empty()) return err_report(198);
    return programs_serset_file_read(h);
}

int file_classwrite_cmd()
{
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup_write(next_word(pc).c_str(), &h)) return rc;
    while (blank(*pc->position)) ++pc->position;
    while (*pc->position == '.') ++pc->position;
    // The leading dots have been skipped, so ".x" and "x" look up the same item. A missing
    // reference and one that is not found both give 4012.
    const std::string ref = tok_next(pc, " \"'`:;,={}");
    cls_item *item = ref.empty() ? nullptr : cls_find_in_context(ref.c_str());
    if (!item) return 4012;
    if (!next_word(pc).empty()) return err_report(198);
    // A string contributes its text, any other item its value text.
    const std::string text = cls_kind_of(item) == CLS_STRING ? std::string(cls_get_string(item))
                                                             : cls_value_text(64, item);
    // The length is passed along, so the write does not depend on a terminator, and no line end is
    // added.
    if (filehandle_write(h, text.data(), static_cast<int64_t>(text.size()))) return err_report(691);
    return 0;
}
