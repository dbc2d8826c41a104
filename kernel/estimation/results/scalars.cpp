// Global scalars and the scalar command.
#include "kernel/estimation/results/scalars.h"

#include <cstring>
#include <string>

#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/estimation/commands.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/drop_names.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Defines, reads, lists and drops global scalars, which are named objects of kind NOBJ_SCALAR. The
// object's attribute tells the type: 0 means the payload is a double, another value means a string
// record and gives its size in bytes. A short text is stored as a zero byte, the text and a NUL;
// longer or binary values are a gso_header followed by their bytes. cmd_scalar parses the line and
// goes through the same define and get functions that other code uses, and these mostly return
// codes that the command turns into messages.
parse_ctx *tok() { return &interp.parse; }

// Returns 111 either way; report only decides whether the message is printed.
int scalar_not_found(const char *name, bool report)
{
    if (report) {
        std::string n(name, strnlen(name, NOBJ_NAME_MAX));
        err_print("scalar ");
        err_not_found(n.c_str());
    }
    return 111;
}

// Defining a scalar removes the global matrix of that name.
void drop_matrix_named(const char *name)
{
    nobj_free(nobj_find_payload(name, MAT_CLASS_GLOBAL));
    ms_drop(name, 10, 0);
    ms_drop(name, 11, 0);
}

// The size of the stored copy of a string value.
uint64_t record_size(strval v, int64_t *len, int *type)
{
    *len = strval_length(v);
    *type = strval_type(v);
    // "abc" takes 5 bytes: the leading zero, three characters and the NUL. Longer text takes the
    // header, its length and one byte for the NUL, while a binary value has no NUL added.
    if (*type == STRVAL_TEXT && *len <= STRVAL_SHORT_MAX) return static_cast<uint64_t>(*len) + 2;
    const int64_t storlen = *type == STRVAL_TEXT ? *len + 1 : *len;
    return sizeof(gso_header) + static_cast<uint64_t>(storlen);
}

void free_all_named(const char *name)
{
    // Frees until a lookup finds nothing, so a name without a scalar is simply no work.
    void *p;
    while ((p = nobj_find_payload(name, NOBJ_SCALAR)) != nullptr) nobj_free(p);
}

}  // namespace

int scalar_get_num(const char *name, double *out, bool report)
{
    int32_t attr = 0;
    const void *p = nobj_find(name, NOBJ_SCALAR, &attr);
    if (!p) return scalar_not_found(name, report);
    // A string scalar gives 109, and out is left unwritten on both failures.
    if (attr != 0) return report ? err_report(109) : 109;
    std::memcpy(out, p, sizeof *out);
    return 0;
}

int scalar_define_num(const char *name, double value)
{
    int32_t attr = 0;
    void *p = nobj_find(name, NOBJ_SCALAR, &attr);
    // An existing number is overwritten in place, so its object and its position in the list stay
    // the same.
    if (p && attr == 0) {
        std::memcpy(p, &value, sizeof value);
        return 0;
    }
    // A string under this name has a payload of another size and is freed; the matrix is dropped
    // only when no scalar had the name.
    if (p) free_all_named(name);
    else drop_matrix_named(name);
    p = nobj_alloc(name, NOBJ_SCALAR, 0, sizeof(double));
    if (!p) return 950;
    std::memcpy(p, &value, sizeof value);
    return 0;
}

int scalar_define_str(const char *name, strval value)
{
    // A null value deletes the scalar. An empty string is a value of its own and is stored, which
    // is why scalar_definition passes strval_empty() in place of null.
    if (value == nullptr) {
        free_all_named(name);
        return 0;
    }
    int64_t len = 0;
    int type = STRVAL_TEXT;
    const uint64_t size = record_size(value, &len, &type);
    int32_t attr = 0;
    void *p = nobj_find(name, NOBJ_SCALAR, &attr);
    if (!p) drop_matrix_named(name);
    // A record of equal size is reused. A numeric scalar has attribute 0 and the smallest string
    // record is 2 bytes, so a number is always replaced here.
    if (p && static_cast<uint64_t>(attr) != size) {
        free_all_named(name);
        p = nullptr;
    }
    if (!p) {
        p = nobj_alloc(name, NOBJ_SCALAR, static_cast<int32_t>(size), size);
        if (!p) return 950;
    }
    char *d = static_cast<char *>(p);
    const char *bytes = strval_data(value);
    if (type == STRVAL_TEXT && len <= STRVAL_SHORT_MAX) {
        // scalar_get_strval recognises the short form by this zero byte.
        d[0] = 0;
        std::memcpy(d + 1, bytes, static_cast<size_t>(len));
        d[len + 1] = '\0';
        return 0;
    }
    // The long form with its bytes inline, marked shared so that a value
    // made from it is never taken for its owner.
    gso_header h{};
    h.type = static_cast<uint8_t>(type);
    h.style = 0;
    h.flags = GSO_FLAG_BORROWED;
    // Bytes after the header: for text this counts the NUL, for a binary value it is just the
    // length.
    h.storlen = static_cast<int32_t>(size - sizeof(gso_header));
    std::memcpy(d, &h, sizeof h);
    std::memcpy(d + sizeof h, bytes, static_cast<size_t>(len));
    if (type == STRVAL_TEXT) d[sizeof h + len] = '\0';
    return 0;
}

int scalar_get_strval(strval *out, const char *name, bool report)
{
    *out = nullptr;
    int32_t attr = 0;
    const char *p = static_cast<const char *>(nobj_find(name, NOBJ_SCALAR, &attr));
    if (!p) return scalar_not_found(name, report);
    if (attr == 0) return report ? err_report(109) : 109;
    strval v;
    if (p[0] == 0) {
        // The search is bounded by the record: for "abc" the attribute is 5, at most 4 bytes are
        // examined and n is 3. The length handed on is then 4, with the NUL counted, as storlen
        // counts it in the long form.
        const size_t n = strnlen(p + 1, static_cast<size_t>(attr) - 1);
        v = strval_make(-1, STRVAL_TEXT, static_cast<int64_t>(n) + 1, p + 1);
    } else {
        gso_header h;
        std::memcpy(&h, p, sizeof h);
        v = strval_make(-1, h.type, h.storlen, p + sizeof h);
    }
    // The value was made with pool -1, and the callers here release it with strval_free(-1, ...).
    if (!v) return report ? err_report(950) : 950;
    *out = v;
    return 0;
}

int scalar_text(char *buf, const char *name)
{
    // Emptied first, so a failed lookup leaves an empty string. The caller's buffer needs
    // STRVAL_SHORT_MAX + 1 bytes, the limit given to the copy below.
    buf[0] = '\0';
    strval v = nullptr;
    if (int rc = scalar_get_strval(&v, name, true)) return rc;
    strval_copy_n(buf, v, STRVAL_SHORT_MAX + 1);
    strval_free(-1, v);
    return 0;
}

namespace {

// scalar [define] name = exp
int scalar_definition(const std::string &name)
{
    if (name.empty()) return err_report(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = name_check_reserved(name.c_str())) return rc;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_REQUIRED;
    // String results are accepted only when interp.version is 820 or higher; below that the
    // expression has to be numeric.
    sc->exp_kind = interp.version < 820 ? SYNTAX_EXP_NUMERIC : SYNTAX_EXP_ANY;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    compiled_expr *e = sc->exp_expr;
    int rc = 0;
    if (e->result_kind == EXPR_RESULT_NUMERIC) {
        double x = 0;
        // A scalar has one value, so the expression is evaluated at observation 1 only.
        int code = expr_eval_obs_rc(sc, e, 1, &x);
        if (code) rc = expr_stop_error(code);
        else rc = scalar_define_num(name.c_str(), x);
        // scalar_define_num returns 950 without a message, so it is reported here; the string
        // branch does the same for its code.
        if (rc == 950) rc = err_report(950);
    } else if (e->result_kind == EXPR_RESULT_STRING) {
        strval v = nullptr;
        int code = expr_eval_value(e, 1, &v);
        if (code) {
            rc = expr_stop_error(code);
        } else {
            rc = scalar_define_str(name.c_str(), v ? v : strval_empty());
            if (rc) rc = err_report(rc);
        }
        // The value came from the expression's pool and is released there, after scalar_define_str
        // has copied its bytes.
        if (v) strval_free(e->pool_id, v);
    } else {
        rc = err_report(109);
    }
    expr_free_values(e);
    return rc;
}

// One line of the list: "%10s = " and the value.
void list_one(const char *name, int32_t attr, const void *payload)
{
    const std::string shown = name;
    // "x" gets 9 blanks in front; a name of 10 bytes or more is printed whole and pushes the value
    // to the right.
    std::string lead = shown.size() < 10 ? std::string(10 - shown.size(), ' ') + shown : shown;
    disp_text_at(1, lead + " = ");
    if (attr == 0) {
        double x;
        std::memcpy(&x, payload, sizeof x);
        disp_text_at(0, dfmt_number("%10.0g", x, 0));
    } else {
        strval v = nullptr;
        // Read without a report, so that a failure leaves the value blank and the line still ends
        // normally.
        if (scalar_get_strval(&v, name, false) == 0) {
            // A binary value is written in its printable form, NUL bytes as \0.
            strval shown = nullptr;
            strval_printable(&shown, v);
            // disp_strval takes no level argument, so the output level is switched for the value
            // and put back afterwards.
            const uint8_t saved = interp.output_level;
            interp.output_level = 0;
            disp_set_style();
            disp_strval(shown ? shown : v, 0);
            interp.output_level = saved;
            if (shown) strval_free(-1, shown);
            strval_free(-1, v);
        }
    }
    disp_text_at(1, "\n");
}

int scalar_list(bool all_words)
{
    (void)all_words;
    // Every name is checked before anything is listed.
    const int how = parse_drop_names(NOBJ_SCALAR, true, false, "scalar");
    // A positive result is an error code; the DROP_NAMES values are compared only after it is
    // ruled out.
    if (how > 0) return how;
    if (how == DROP_NAMES_EMPTY || how == DROP_NAMES_ALL) {
        for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_SCALAR]; r; r = r->kind_next) {
            list_one(r->name, r->attribute, nobj_payload(r));
            if (interp_poll_break()) break;
        }
        return interp.break_flag;
    }
    for (std::string n = tok_next(tok(), TOK_SEP_COMMAND); !n.empty(); n = tok_next(tok(), TOK_SEP_COMMAND)) {
        int32_t attr = 0;
        const void *p = nobj_find(n.c_str(), NOBJ_SCALAR, &attr);
        if (!p) return scalar_not_found(n.c_str(), true);
        list_one(n.c_str(), attr, p);
        if (interp_poll_break()) break;
    }
    return interp.break_flag;
}

int scalar_drop()
{
    // Every name must be well formed and name an existing scalar before
    // any is dropped, so that the command drops all or none.
    const int how = parse_drop_names(NOBJ_SCALAR, false, false, "scalar");
    if (how > 0) return how;
    for (std::string n = tok_next(tok(), TOK_SEP_COMMAND); !n.empty(); n = tok_next(tok(), TOK_SEP_COMMAND)) {
        if (n == "_all") {
            nobj_free_kind(NOBJ_SCALAR);
            continue;
        }
        // A name typed twice is harmless, since the second call finds nothing to free.
        free_all_named(n.c_str());
    }
    return 0;
}

}  // namespace

int cmd_scalar(int)
{
    char *start = tok()->position;
    const std::string w1 = tok_next(tok(), TOK_SEP_COMMAND);
    const std::string w2 = tok_next(tok(), TOK_SEP_COMMAND);
    // The "=" is tested before any subcommand, so "scalar drop = 3" defines a scalar called drop.
    if (w2 == "=") {
        parse_ctx_point(tok(), start);
        return scalar_definition(tok_next(tok(), TOK_SEP_COMMAND));
    }
    // Two words were read ahead. Going back and reading one puts the parser just after the
    // subcommand again.
    parse_ctx_point(tok(), start);
    tok_next(tok(), TOK_SEP_COMMAND);
    auto is = [&](const char *word, size_t min) {
        // "de" means define and "di" means dir, while "d" alone matches neither; "l" is enough for
        // list. drop is compared whole below, so "dr" does not delete anything.
        return w1.size() >= min && w1.size() <= std::strlen(word) && std::strncmp(word, w1.c_str(), w1.size()) == 0;
    };
    if (is("define", 2)) return scalar_definition(tok_next(tok(), TOK_SEP_COMMAND));
    if (is("dir", 2)) return scalar_list(true);
    if (w1 == "drop") return scalar_drop();
    if (is("list", 1)) return scalar_list(false);
    // No subcommand matched, so the first word is read again as a name. The definition requires an
    // expression, so a line without one ends in the syntax error from there.
    parse_ctx_point(tok(), start);
    return scalar_definition(tok_next(tok(), TOK_SEP_COMMAND));
}
