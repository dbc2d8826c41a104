// Literals and compile-time constants: the numeric and string literal pools
// of a compiled record, quoted literals and value-label dereferences, and
// the date and time literal pseudo-functions.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/missing_values.h"

// ---- pools ------------------------------------------------------------------------

int expr_numeric_literal(compiled_expr *e, double x, int *index)
{
    // The search runs before the size check, so a repeated constant reuses its slot even when the
    // pool is full. With 1 and 2.5 pooled, another 2.5 yields index 1 and the count stays 2.
    for (int i = 0; i < e->numlit_count; ++i) {
        if (e->numlits[i] == x) {
            *index = i;
            return 0;
        }
    }
    if (e->numlit_count >= EXPR_MAX_NUMLITS) {
        expr_error_text("too many numeric literals\n");
        return expr_unwind(130);
    }
    e->numlits[e->numlit_count] = x;
    *index = e->numlit_count++;
    return 0;
}

namespace {

// Lengths are compared first, then raw bytes, so a value that is only a prefix of another does not
// match and embedded NUL bytes count.
bool same_contents(strval a, strval b)
{
    int64_t n = strval_length(a);
    return n == strval_length(b) && std::memcmp(strval_data(a), strval_data(b), n) == 0;
}

}  // namespace

// Takes v over, so callers do not release it afterwards. A duplicate or a full pool frees it here;
// otherwise the pool keeps it, or its copy.
int expr_string_value_literal(compiled_expr *e, strval v, int *index)
{
    if (v == nullptr) {
        expr_error_text("invalid NULL string literal\n");
        return expr_unwind(9567);
    }
    for (int i = 0; i < e->strlit_count; ++i) {
        // Pointer identity has to be tested before contents: the content match frees v, which here
        // would release the pool's own entry.
        if (e->strlits[i] == v) {
            *index = i;
            return 0;
        }
        if (same_contents(e->strlits[i], v)) {
            strval_free(0, v);
            *index = i;
            return 0;
        }
    }
    if (e->strlit_count >= EXPR_MAX_STRLITS) {
        strval_free(0, v);
        expr_error_text("too many string literals\n");
        return expr_unwind(130);
    }
    int k = e->strlit_count;
    uint8_t not_owned = 0;
    strval kept = v;
    if (gso_is_status(v)) {
        // A tagged reference is kept as it is and never released.
    } else if (strval_is_short(v)) {
        // A heap block exactly as long as the value: byte 0, text, NUL.
        size_t n = std::strlen(v + 1);
        // n leaves out byte 0 and the final NUL, hence the 2 added: "abc" gives n = 3 and a block
        // of 5 bytes. The copy must be finished before v is freed.
        kept = static_cast<char *>(std::malloc(n + 2));
        if (!kept) return expr_throw(950);
        std::memcpy(kept, v, n + 2);
        strval_free(0, v);
    } else {
        GSO *g = reinterpret_cast<GSO *>(v);
        // A flag that is already set means another holder has the block, so the slot is marked not
        // owned. Otherwise the flag is set here and the slot stays owned.
        if (g->flags & GSO_FLAG_BORROWED) not_owned = 1;
        else g->flags |= GSO_FLAG_BORROWED;  // evaluation never releases it
    }
    // The two arrays run in parallel, and the count rises only once both entries are filled.
    e->strlits[k] = kept;
    e->strlit_not_owned[k] = not_owned;
    e->strlit_count = k + 1;
    *index = k;
    return 0;
}

// A nonzero keep_scratch says that text is a work buffer, which is released here once its contents
// have been taken. Callers passing a std::string's text must give 0.
int expr_text_literal(compiled_expr *e, const char *text, int keep_scratch, int *index)
{
    if (text == nullptr) {
        expr_error_text("invalid NULL string literal\n");
        return expr_unwind(9567);
    }
    size_t n = std::strlen(text);
    strval v = strval_alloc(0, STRVAL_TEXT, static_cast<int64_t>(n) + 1, text);
    // Released before the allocation result is tested, so the buffer is also given back when that
    // allocation fails.
    if (keep_scratch) workbuf_release(const_cast<char *>(text));
    if (!v) return expr_throw(950);
    return expr_string_value_literal(e, v, index);
}

int expr_push_number(compiled_expr *e, double x)
{
    int k = 0;
    if (int rc = expr_numeric_literal(e, x, &k)) return rc;
    return expr_emit(EOP_PUSH_NUM, k, ET_NUM);
}

int expr_push_text(compiled_expr *e, const char *text)
{
    int k = 0;
    if (int rc = expr_text_literal(e, text, 0, &k)) return rc;
    return expr_emit(EOP_PUSH_STR, k, ET_STR);
}

// ---- quoted literals ----------------------------------------------------------------

namespace {

// "(value label dereference "text":label not found)" as one paragraph.
void note_label_not_found(const std::string &literal)
{
    // The output level is global state, raised for this note and restored at the end; an early
    // return added in between would leave it changed.
    uint8_t level = interp.output_level;
    interp.output_level = 1;
    disp_text_mode("{p 0 4 2}\n", 1);
    disp_text("(value label dereference ");
    disp_text_mode("{bf}", 1);
    disp_text(literal.c_str());
    disp_text_mode("{sf}", 1);
    disp_text(" not found)");
    disp_text_mode("\n{p_end}\n", 1);
    interp.output_level = level;
}

}  // namespace

// Splits the token into its quoted body and what follows the closing quote. Nothing after it gives
// a text literal, a colon starts a label name, and anything else is error 198. A token not
// starting with a plain double quote is taken to open with the two-character compound quote.
int expr_string_literal(compiled_expr *e, const char *first, const char *end)
{
    const char *body, *body_end, *after;
    if (*first == '"') {
        body = first + 1;
        const char *q = body;
        while (q < end && *q != '"') ++q;
        if (q >= end) {
            expr_error_text("unmatched double quotes\n");
            return expr_unwind(198);
        }
        body_end = q;
        after = q + 1;
    } else {
        body = first + 2;
        const char *q = body;
        // Starts at 1 for the opening quote already skipped. Each inner opener adds one and each
        // closer takes one off, so one nested pair runs 1, 2, 1, 0 and the body keeps the inner
        // quotes.
        int nest = 1;
        body_end = nullptr;
        while (q + 1 < end) {
            if (q[0] == '`' && q[1] == '"') {
                ++nest;
                q += 2;
            } else if (q[0] == '"' && q[1] == '\'') {
                if (--nest == 0) {
                    body_end = q;
                    break;
                }
                q += 2;
            } else {
                ++q;
            }
        }
        if (!body_end) {
            expr_error_text("unmatched compound double quotes\n");
            return expr_unwind(198);
        }
        after = body_end + 2;
    }
    std::string contents(body, body_end);

    if (after < end && *after == ':') {
        // Value-label dereference, fixed at compile time.
        std::string label(after + 1, end);
        vlab_set *set = label.empty() ? nullptr : vlab_find(label.c_str());
        double x = missing_double(0);
        // An unknown label is not an error: the note is shown and the expression compiles with
        // system missing in its place.
        if (vlab_value(set, contents.c_str(), &x) || x == missing_double(0)) {
            note_label_not_found(std::string(first, end));
            x = missing_double(0);
        }
        return expr_push_number(e, x);
    }
    if (after != end) return expr_throw(198);
    return expr_push_text(e, contents.c_str());
}

// ---- date and time literals ------------------------------------------------------------

double expr_parse_literal(char letter, const char *first, const char *end)
{
    std::string text(first, end);
    if (text.size() > 78) text.resize(78);
    double dot = missing_double(0);
    switch (letter) {
    case 'd':
        // Versions below 1000 go through a different parser with a lower-case mask.
        if (interp.version < 1000) return date_parse_mask(text.c_str(), "dmy", dot);
        return date_parse_datetime(text.c_str(), "DMY", dot, 'd');
    case 'h': return date_parse_period('h', text.c_str(), "yh", dot);
    case 'm': return date_parse_period('m', text.c_str(), "ym", dot);
    case 'q': return date_parse_period('q', text.c_str(), "yq", dot);
    case 'w': return date_parse_period('w', text.c_str(), "yw", dot);
    case 'y': return date_parse_period('y', text.c_str(), "y", dot);
    case 'c':
    case 'C': {
        size_t colon = text.find(':');
        if (colon == std::string::npos) return dot;
        bool second = text.find(':', colon + 1) != std::string::npos;
        // A leading colon means there is no hour: ":05:30" is read from "05:30" as minutes and
        // seconds, ":05" as minutes alone.
        if (colon == 0)
            return date_parse_datetime(text.c_str() + 1, second ? "ms" : "m", dot, letter);
        // A first colon beyond position 2 must have a date before the hour. "01jan2020 10:30" has
        // it at 12 and uses DMYhm, while "9:30" has it at 1 and uses hm.
        const char *mask = colon > 2 ? (second ? "DMYhms" : "DMYhm") : (second ? "hms" : "hm");
        return date_parse_datetime(text.c_str(), mask, dot, letter);
    }
    // Other letters read the text as a plain number; expr_time_range passes 'g' when the display
    // format names no unit.
    default: {
        double x;
        const char *exp = nullptr;
        int kind = num_text_check(text.c_str(), &exp);
        if (kind == 0) {
            // The exponent letter is overwritten in place because exp points into text itself.
            if (exp) text[exp - text.c_str()] = 'e';
            if (!num_text_to_double_opt(text.c_str(), &x, false)) return x;
        } else if (kind == 1) {
            num_from_text(&x, text.c_str());
            return double_from_bits(x);
        }
        return dot;
    }
    }
}

namespace {

int date_like(compiled_expr *e, const char *letters, char letter, const char *first, const char *end)
{
    if (!expr_enclosed(first, end) || *first != '(') return expr_throw(198);
    double x = expr_parse_literal(letter, first + 1, end - 1);
    // Written as a negated less-than so that NaN is refused along with system missing and the
    // larger missing codes.
    if (!(x < missing_double(0))) {
        std::string msg = letters;
        msg.append(first, end);
        msg += " invalid\n";
        expr_error_text(msg.c_str());
        return expr_unwind(198);
    }
    return expr_push_number(e, x);
}

}  // namespace

int expr_date_literal(compiled_expr *e, char letter, const char *first, const char *end)
{
    char letters[2] = {letter, '\0'};
    return date_like(e, letters, letter, first, end);
}

int expr_datetime_literal(compiled_expr *e, char letter, const char *first, const char *end)
{
    // The prefix only serves the error message: with letter 'c', a bad operand (foo) is reported
    // as "tc(foo) invalid".
    char letters[3] = {'t', letter, '\0'};
    return date_like(e, letters, letter, first, end);
}
