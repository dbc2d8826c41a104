// matrix input and the version-5 subscript form of the matrix command: the
// two forms that read matrix data from the command line themselves.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/store/mat_submatrix.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/interp/core/missing_values.h"

namespace {

// Reads matrices typed on the command line and takes submatrices in the version-5 subscript
// syntax. Both commands pull tokens from the shared interp.parse in a fixed order, so each step
// relies on the one before having consumed just its own tokens. The input command gives a matsize
// by matsize buffer to mat_input_parse, which fills it row by row and stores the result. The
// subscript command resolves a row part and a column part to bounds and leaves the copying to
// mat_submatrix.
const char SEP_NAME[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
// Leaves out + and -, so a signed value such as -3 or 1e+5 stays one token for element_literal.
const char SEP_ELEMENT[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";
// Holds the period as well, so 2..4 arrives as 2, period, period and 4, which is how
// subscript_spec_v5 recognises a range.
const char SEP_SUBSCRIPT[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}.";

parse_ctx *tok() { return &interp.parse; }

// The new-name check of both forms; reserved words refused when asked.
int new_name_check(const std::string &name, bool reserved)
{
    if (ustr_len(name.c_str(), static_cast<int64_t>(name.size())) > 32) return err_name_msg(1, name.c_str());
    static const char bad[] = "\\\"'!@#$%^&*()-+=[]{}:;,~<>?/|.";
    bool ok = !name.empty() && name.find_first_of(bad) == std::string::npos &&
              (name[0] == '_' || ustr_starts_with_letter(name.c_str(), static_cast<int64_t>(name.size())) == 1);
    if (!ok) return err_nothing_found_name(name.c_str());
    if (reserved) return name_check_reserved(name.c_str());
    return 0;
}

// An element literal: decimal (e, E, d or D exponent), the hexadecimal
// form, "." or ".a" to ".z". False when the text is none.
bool element_literal(const char *t, double *out)
{
    if (t[0] == '.' && t[1] == '\0') {
        *out = missing_double(0);
        return true;
    }
    if (t[0] == '.' && t[1] >= 'a' && t[1] <= 'z' && t[2] == '\0') {
        *out = missing_double(t[1] - 'a' + 1);
        return true;
    }
    const char *exponent = nullptr;
    const int k = num_text_check(t, &exponent);
    if (k == 1) {
        num_from_text(out, t);
        return true;
    }
    if (k != 0) return false;
    std::string s = t;
    // strtod knows no D exponent, so the letter is rewritten in the copy: 1d3 becomes 1e3 and
    // gives 1000.
    if (exponent) s[static_cast<size_t>(exponent - t)] = 'e';
    *out = double_from_decimal(std::strtod(s.c_str(), nullptr));
    return true;
}

}  // namespace

// Needs the opening parenthesis already consumed and a buffer of matsize squared doubles, since
// row i starts at i * matsize whatever the width typed. The old matrix of that name is dropped
// only once the whole literal has been read and found rectangular, so a typing error leaves it in
// place.
int mat_input_parse(const char *name, double *buffer)
{
    const int32_t ms = ksettings.matsize;
    int32_t i = 0, j = 0, widest = 0;
    bool ragged = false;
    for (;;) {
        if (interp.break_flag) return interp.break_flag;
        std::string t = tok_next(tok(), SEP_ELEMENT);
        if (t == ",") t = tok_next(tok(), SEP_ELEMENT);
        if (t == ")" || t == "\\") {
            // Each later row is compared with the widest so far: for (1,2\3) the first row sets
            // widest to 2, the second ends with j at 1 and marks the matrix ragged. The error
            // waits until the closing parenthesis.
            if (i > 0 && j != widest) ragged = true;
            if (j > widest) widest = j;
            ++i;
            j = 0;
            if (t == ")") break;
            if (i >= ms) return err_report(908);
            continue;
        }
        double x;
        if (!element_literal(t.c_str(), &x)) return err_report(198);
        if (j >= ms) return err_report(908);
        buffer[static_cast<int64_t>(i) * ms + j] = x;
        ++j;
    }
    if (ragged) return err_report(503);
    mat_drop_global(name);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store(name, MAT_FULL, buffer, ms, 0, i - 1, 0, widest - 1)) return 950;
    // Without its default stripes the new matrix is not kept, so a failure here drops it again.
    if (int rc = ms_set_default_both(name, MAT_CLASS_GLOBAL)) {
        mat_drop_global(name);
        return rc;
    }
    return interp.break_flag;
}

int mat_input_cmd()
{
    const std::string name = tok_next(tok(), SEP_NAME);
    if (int rc = new_name_check(name, true)) return rc;
    if (std::strcmp(tok_next(tok(), SEP_NAME), "=") != 0) return err_report(198);
    if (std::strcmp(tok_next(tok(), SEP_NAME), "(") != 0) return err_report(198);
    const int64_t ms = ksettings.matsize;
    double *buffer = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!buffer) return err_report(909);
    int rc = mat_input_parse(name.c_str(), buffer);
    mem_free(buffer);
    return rc;
}

namespace {

// One number of a version-5 row or column part: "." is 32767.
int subscript_number_v5(const char *t, int32_t *out)
{
    if (std::strcmp(t, ".") == 0) {
        *out = MAT_TO_END;
        return 0;
    }
    const char *exponent = nullptr;
    const int k = num_text_check(t, &exponent);
    double x;
    if (k == 1) {
        num_from_text(&x, t);
    } else if (k == 0) {
        std::string s = t;
        if (exponent) s[static_cast<size_t>(exponent - t)] = 'e';
        x = std::strtod(s.c_str(), nullptr);
    } else {
        return err_report(198);
    }
    // Written as a negated range so that a NaN is refused too; the cast then drops a fraction, so
    // 2.7 selects 2.
    if (!(x >= 1 && x < 32768)) return err_report(198);
    *out = static_cast<int32_t>(x);
    if (*out > ksettings.matsize) return err_report(908);
    return 0;
}

// The element a quoted stripe name names; *whole the last element when it
// names an equation.
int subscript_name_v5(const ms_stripe *ms, const char *quoted, int32_t *first, int32_t *last)
{
    if (!ms) return err_report(503);
    std::string text = quoted + 1;
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return err_report(950);
    int f = 0, e = 0;
    // f counts from 0 and becomes the 1-based first; a negative e means a single element, while
    // other values are used unchanged as the last.
    int rc = ms_eq_lookup_text(ms, text.c_str(), 0, &f, &e, desc);
    ms_desc_free(desc);
    if (rc) return rc;
    *first = f + 1;
    *last = e < 0 ? -1 : e;
    return 0;
}

// Turns one subscript into first and last, both 1-based and inclusive. 3 gives 3 and 3, 2..4 gives
// 2 and 4, a lone period gives 1 and MAT_TO_END, and a quoted equation name gives its whole span
// at once, with no range read after it.
int subscript_spec_v5(const char *source, int stripe_kind, int32_t *first, int32_t *last)
{
    const ms_stripe *ms = ms_find_stripe(source, stripe_kind);
    const std::string t = tok_next(tok(), SEP_SUBSCRIPT);
    if (!t.empty() && t[0] == '"') {
        int32_t e = -1;
        if (int rc = subscript_name_v5(ms, t.c_str(), first, &e)) return rc;
        if (e >= 0) {
            *last = e;
            return 0;
        }
    } else if (int rc = subscript_number_v5(t.c_str(), first)) {
        return rc;
    }
    if (*first == MAT_TO_END) {
        *first = 1;
        *last = MAT_TO_END;
    } else {
        *last = *first;
    }
    const std::string n = tok_next(tok(), SEP_SUBSCRIPT);
    if (n == ".") {
        if (std::strcmp(tok_next(tok(), SEP_SUBSCRIPT), ".") != 0) return err_report(198);
        const std::string u = tok_next(tok(), SEP_SUBSCRIPT);
        if (!u.empty() && u[0] == '"') {
            int32_t e = -1;
            if (int rc = subscript_name_v5(ms, u.c_str(), last, &e)) return rc;
            if (e >= 0) return err_report(198);
        } else if (int rc = subscript_number_v5(u.c_str(), last)) {
            return rc;
        }
    } else {
        // The token was not part of a range; the caller still has to see it as the comma or
        // closing bracket.
        tok_push_back(tok());
    }
    if (*last < *first) return err_report(198);
    return 0;
}

}  // namespace

int mat_submatrix_cmd_v5()
{
    const std::string name = tok_next(tok(), SEP_NAME);
    if (name.empty()) return err_report(198);
    if (int rc = new_name_check(name, false)) return rc;
    if (std::strcmp(tok_next(tok(), SEP_NAME), "=") != 0) return err_report(198);
    const std::string source = tok_next(tok(), SEP_NAME);
    if (source.empty()) return err_report(198);
    // mat_lookup searches the class set here, so it must be set before the call.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(source.c_str(), &h)) return mat_not_found(source.c_str());
    if (std::strcmp(tok_next(tok(), SEP_NAME), "[") != 0) return err_report(198);
    int32_t r1, r2, c1, c2;
    if (int rc = subscript_spec_v5(source.c_str(), 10, &r1, &r2)) return rc;
    if (std::strcmp(tok_next(tok(), SEP_SUBSCRIPT), ",") != 0) return err_report(198);
    if (int rc = subscript_spec_v5(source.c_str(), 11, &c1, &c2)) return rc;
    if (std::strcmp(tok_next(tok(), SEP_SUBSCRIPT), "]") != 0) return err_report(198);
    if (tok_next(tok(), SEP_NAME)[0] != '\0') return err_report(198);
    const int64_t ms = ksettings.matsize;
    double *buffer = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!buffer) return err_report(909);
    // The bounds go in as first row, first column, last row, last column, not in the order they
    // were parsed, and both names carry the class letter m.
    int rc = mat_submatrix(("m" + name).c_str(), ("m" + source).c_str(), r1, c1, r2, c2, buffer);
    mem_free(buffer);
    return rc;
}
