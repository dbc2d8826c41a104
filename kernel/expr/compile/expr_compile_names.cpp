// Names in expressions: system names, variables (with abbreviation),
// explicitly subscripted variables, stored scalars and matrices,
// coefficient references, and the pseudo-functions that read settings and
// stored results (c(), r(), e(), s(), return(), has_eprop(), tin(),
// twithin()).  Scalars, stored results, settings and coefficients are read
// once, while compiling, and kept as literals.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/dates/bcal.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/compile/expr_compile_fvterm.h"
#include "kernel/expr/compile/expr_names.h"
#include "kernel/expr/expr_services.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_subscripts.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/macro_store.h"

namespace {

constexpr int NOBJ_STORED_MATRIX = 9;
constexpr int NOBJ_EST_MATRIX = 5;

// Characters no name may hold.
bool has_forbidden_char(const std::string &name)
{
    return name.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") != std::string::npos;
}

// Number of characters (an invalid byte counts as one).
int char_count(const std::string &s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The top-level comma-separated parts of a subscript text (without its
// brackets), counted without compiling them.
int count_parts(const char *first, const char *end)
{
    // Without compound quotes the quotes are the ones the parser's comma
    // split sees, and that split steps over nested brackets at once.
    if (!std::memchr(first, '`', static_cast<size_t>(end - first))) {
        std::vector<const char *> cuts;
        expr_top_level_commas(first, end, &cuts);
        return static_cast<int>(cuts.size()) + 1;
    }
    int parts = 1, depth = 0;
    for (const char *p = first; p < end; ++p) {
        char c = *p;
        if (c == '"') {
            while (++p < end && *p != '"') {}
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            ++parts;
        }
    }
    return parts;
}

int is_string_type(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }

// A reference with the variable's instruction: string kind only for a string
// variable of the current dataset's own table.
int variable_instruction(const compiled_expr *e, int v, int num_op, int str_op, int *kind)
{
    bool own = e->var_names == dsa_sys.mirror.nam && dsa_sys.mirror.typ && v <= (int)dsa_sys.mirror.K;
    if (own && is_string_type(dsa_sys.mirror.typ[v - 1])) {
        *kind = ET_STR;
        return str_op;
    }
    *kind = ET_NUM;
    return num_op;
}

int collect(compiled_expr *e, int v)
{
    if (e->var_collector && expr_collector_add_var(e->var_collector, v)) return expr_throw(909);
    return 0;
}

// name[exp] for a variable: the subscript is compiled as a numeric
// expression, then the variable read at that observation.
int expr_subscripted_variable(compiled_expr *e, int v, const char *sub_first, const char *sub_end)
{
    if (int rc = collect(e, v)) return rc;
    if (int rc = expr_parse(sub_first, sub_end)) return rc;
    if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
    int kind;
    int op = variable_instruction(e, v, EOP_NVAR_AT, EOP_SVAR_AT, &kind);
    e->parallel_safe = 0;  // another observation may be written by another thread
    return expr_emit(op, v, kind);
}

// Coefficient references: _b[...], _coef[...], _se[...], [eq]name.
int coefficient(compiled_expr *e, const char *first, const char *end)
{
    int eq = -1;
    int kind = 1;  // 1 value, 2 standard error
    const char *p = first;
    if (*p == '[') {
        const char *close = static_cast<const char *>(std::memchr(p, ']', end - p));
        if (!close) return expr_throw(198);
        std::string eqname(p + 1, close);
        eq = coef_index_bn(eqname.c_str());
        if (eq < 0) return expr_unwind(err_equation_not_found(eqname.c_str()));
        p = close + 1;
    }
    auto starts = [&](const char *w) {
        size_t n = std::strlen(w);
        return static_cast<size_t>(end - p) > n && std::memcmp(p, w, n) == 0 && p[n] == '[';
    };
    // The lookup reads the bracketed reference itself, "[" to "]".
    std::string bracket;
    if (starts("_b") || starts("_coef") || starts("_se")) {
        if (p[1] == 's') kind = 2;
        const char *open = static_cast<const char *>(std::memchr(p, '[', end - p));
        if (end[-1] != ']') return expr_throw(198);
        bracket.assign(open, end);
    } else if (eq >= 0 && p < end && *p != '[') {
        bracket = "[" + std::string(p, end) + "]";
    } else {
        return expr_throw(198);
    }
    const char *store_name = kind == 1 ? "_b" : "VCE";
    if (!nobj_find_payload(store_name, NOBJ_EST_MATRIX)) return expr_throw(111);
    double value = 0.0;
    int column = 0;
    const int hint = eq >= 0 ? eq : (interp.user_version >= 1500 ? -1 : 0);
    if (int rc = coef_ref_lookup(bracket.data(), bracket.data() + bracket.size(), kind, hint, &value, &column))
        return expr_unwind(rc);
    if (kind == 1) {
        // In linear-test mode the mark is the coefficient itself.
        if (expr_cs.linear_test) return expr_emit(EOP_MARK, column, ET_NUM);
        if (int rc = expr_emit(EOP_MARK, column, ET_NONE)) return rc;
        return expr_push_number(e, expr_cs.constraint ? 0.0 : value);
    }
    return expr_push_number(e, value);
}

// The failures of a name that resolved to nothing, in their order.
int name_failure(const std::string &name, bool ambiguous)
{
    if (expr_cs.variable_mode) {
        if (name.empty()) return expr_unwind(err_nothing_found_name(""));
        if (char_count(name) <= 32) {
            if (name_check(name.c_str(), false) != 0) return expr_unwind(name_check(name.c_str(), true));
        } else {
            return expr_unwind(err_found_where_expected(name.c_str(), true, "name", false));
        }
    }
    if (ambiguous) return expr_unwind(err_name_msg(4, name.c_str()));
    return expr_unwind(err_not_found(name.c_str()));
}

}  // namespace

int expr_find_variable(const compiled_expr *e, const char *name)
{
    if (!e->var_names || e->var_count < 1) return 0;
    std::string n(name);
    if (n.empty() || char_count(n) > 32 || has_forbidden_char(n)) return 0;
    int r = name_match_list(name, interp.varabbrev == 0, e->var_names, e->var_count);
    if (r > 0 && r <= e->var_count) return r;
    if (r < 0) return -1;
    return 0;
}

int expr_emit_variable(compiled_expr *e, int v)
{
    if (int rc = collect(e, v)) return rc;
    int kind;
    int op = variable_instruction(e, v, EOP_NVAR, EOP_SVAR, &kind);
    return expr_emit(op, v, kind);
}

int expr_resolve_name(compiled_expr *e, const char *first, const char *end)
{
    const char *bracket = static_cast<const char *>(std::memchr(first, '[', end - first));
    const char *name_end = bracket ? bracket : end;
    std::string name(first, name_end);
    bool subscript = bracket != nullptr;

    // 1-2. System names and _pi.
    static const struct {
        const char *name;
        int op;
    } SYSNAMES[] = {{"_n", OP_u_n}, {"_N", OP_u_N}, {"_cons", OP_u_cons}, {"_rc", OP_u_rc}};
    for (const auto &s : SYSNAMES) {
        if (name == s.name) {
            if (subscript) return expr_throw(198);
            return expr_emit(s.op, -1, ET_NUM);
        }
    }
    if (name == "_pi") {
        if (subscript) return expr_throw(198);
        return expr_push_number(e, 3.141592653589793);
    }

    // 3-4. Coefficient references.
    if (subscript && (name.empty() || name == "_b" || name == "_coef" || name == "_se"))
        return coefficient(e, first, end);
    // A bare /name follows the user's version, not the running program's.
    if (!subscript && !name.empty() && name[0] == '/' && interp.user_version >= 1500) {
        std::string text = "_b[" + name + "]";
        return coefficient(e, text.c_str(), text.c_str() + text.size());
    }

    // 5. Variables (a name with operators as a term), then the number
    // forms.
    bool ambiguous = false;
    double number = 0;
    // In linear-test mode a name with factor-variable or time-series
    // operators (2.g, 3b.g, 1.g#c.x, L.x) names a coefficient, read as its
    // _b[] form is. A sign inside the name splits it first (the term
    // reader below does that), and each half comes back here.
    if (expr_cs.linear_test && !subscript && name.find_first_of(".#") != std::string::npos && name[0] != '.' &&
        name.find_first_of("+-", 1) == std::string::npos && num_text_to_double_opt(name.c_str(), &number, true)) {
        const std::string text = "_b[" + name + "]";
        return coefficient(e, text.c_str(), text.c_str() + text.size());
    }
    if (expr_cs.variable_mode && !subscript && name.find('.') != std::string::npos && name[0] != '.' &&
        num_text_to_double_opt(name.c_str(), &number, true)) {
        const int rc = expr_variable_term(e, true, name, first, end, &ambiguous);
        if (rc >= 0) return rc;
    }
    if (expr_cs.variable_mode && !subscript) {
        int v = expr_find_variable(e, name.c_str());
        if (v > 0) return expr_emit_variable(e, v);
        if (v < 0) ambiguous = true;
        double x;
        if (!num_text_to_double_opt(name.c_str(), &x, true)) return expr_push_number(e, x);
    }
    // Where names are stored matrices and scalars only (the arguments of
    // lnwishartden() and its kin), a word that reads as a number is still
    // one: the scanner takes 1e5 for a word because of its letter.
    if (!expr_cs.variable_mode && !subscript) {
        double x;
        if (!num_text_to_double_opt(name.c_str(), &x, true)) return expr_push_number(e, x);
    }

    // 6. An explicit subscript of a variable.
    const char *sub_first = nullptr, *sub_end = nullptr;
    int parts = 0;
    if (subscript) {
        if (end[-1] != ']' || !expr_enclosed(bracket, end)) return expr_throw(198);
        sub_first = bracket + 1;
        sub_end = end - 1;
        parts = count_parts(sub_first, sub_end);
        if (parts == 1 && (expr_cs.variable_mode || !expr_cs.names_restricted)) {
            int v = expr_find_variable(e, name.c_str());
            if (v > 0) return expr_subscripted_variable(e, v, sub_first, sub_end);
            if (v < 0) ambiguous = true;
        }
    }

    // 7. Stored matrices.
    bool valid_name = !name.empty() && char_count(name) <= 32 && !has_forbidden_char(name);
    if (valid_name && nobj_find_payload(name.c_str(), NOBJ_STORED_MATRIX)) {
        if (!subscript) {
            int k;
            if (int rc = expr_text_literal(e, name.c_str(), 0, &k)) return rc;
            return expr_emit(EOP_MNAME, k, ET_MAT);
        }
        // Elements and submatrices: name[r, c].
        if (parts == 2) return expr_matrix_element(e, name.c_str(), sub_first, sub_end);
    }

    // 8. Stored scalars, read now.
    if (valid_name && !subscript) {
        int32_t attribute = 0;
        void *payload = nobj_find(name.c_str(), NOBJ_SCALAR, &attribute);
        if (payload) {
            if (attribute == 0) return expr_push_number(e, *static_cast<double *>(payload));
            strval v = nullptr;
            if (!expr_services.scalar_value) return name_failure(name, ambiguous);
            if (int rc = expr_services.scalar_value(&v, name.c_str(), true)) return expr_unwind(rc);
            if (strval_type(v) != STRVAL_TEXT) {
                // A binary value becomes the record's literal as it is.
                int k;
                if (int rc = expr_string_value_literal(e, v, &k)) return rc;
                return expr_emit(EOP_PUSH_STR, k, ET_STR);
            }
            const std::string text(strval_data(v), static_cast<size_t>(strval_length(v)));
            strval_free(-1, v);
            return expr_push_text(e, text.c_str());
        }
    }

    // 9. Nothing matched.
    return name_failure(name, ambiguous);
}

// ---- pseudo-functions of settings and stored results -----------------------------------

namespace {

// The text between the parentheses of a call; false when the call does not
// have the form (...).
bool call_text(const char *first, const char *end, std::string *out)
{
    if (end - first < 2 || *first != '(' || end[-1] != ')') return false;
    out->assign(first + 1, end - 1);
    return true;
}

}  // namespace

int expr_c_value(compiled_expr *e, const char *first, const char *end)
{
    std::string name;
    if (!expr_enclosed(first, end) || !call_text(first, end, &name)) return expr_throw(133);
    std::vector<char> text(5300);
    double x = 0.0;
    int kind = expr_services.c_value ? expr_services.c_value(name.c_str(), text.data(), static_cast<int>(text.size()), &x)
                                     : 0;
    if (kind == 1) return expr_push_number(e, x);
    if (kind == 2) return expr_push_text(e, text.data());
    std::string msg = "c(" + name + ") undefined\n";
    expr_error_text(msg.c_str());
    return expr_unwind(133);
}

int expr_stored_result(compiled_expr *e, char cls, const char *first, const char *end)
{
    std::string name;
    if (!call_text(first, end, &name)) return expr_throw(198);
    if (cls == 'e' && name == "sample") {
        int v = eret_is_active() ? varname_find_last_e() : 0;
        if (v > 0) return expr_emit_variable(e, v);
        return expr_push_number(e, 0.0);
    }
    if (cls == 'e') {
        if (const char *canon = expr_services.ematrix_canon ? expr_services.ematrix_canon(name.c_str()) : nullptr) {
            if (!expr_cs.matrix_mode) return expr_throw(509);
            int k;
            if (int rc = expr_text_literal(e, canon, 0, &k)) return rc;
            if (int rc = expr_emit(EOP_PUSH_STR, k, ET_STR)) return rc;
            if (int rc = expr_string_to_matrix()) return rc;
            if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
            e->needs_matrix_work = 1;
            return expr_emit(OP_get, -1, ET_MAT);
        }
    }
    int code = cls == 'r' ? 3 : cls == 'R' ? 4 : cls == 'e' ? 5 : 6;
    switch (result_lookup_class(code, name.c_str())) {
    case 0:
        if (int rc = name_check(name.c_str(), true)) return expr_unwind(rc);
        return expr_push_number(e, missing_double(0));
    case RESULT_NUMERIC:
        return expr_push_number(e, result_found_value());
    case RESULT_STRING: {
        uint64_t size = interp.mac_cap ? interp.mac_cap : strval_cmdline_capacity();
        char *copy = workbuf_take_n(size);
        if (!copy) return expr_unwind(9710);
        result_found_text(copy, static_cast<int>(size));
        int k;
        if (int rc = expr_text_literal(e, copy, 1, &k)) return rc;
        return expr_emit(EOP_PUSH_STR, k, ET_STR);
    }
    case RESULT_MATRIX: {
        if (cls == 's') return expr_throw(198);
        int k;
        if (int rc = expr_text_literal(e, name.c_str(), 0, &k)) return rc;
        int op = cls == 'r' ? EOP_MNAME_R : cls == 'R' ? EOP_MNAME_RET : EOP_MNAME_E;
        return expr_emit(op, k, ET_MAT);
    }
    default:
        return expr_throw(198);
    }
}

int expr_has_eprop(compiled_expr *e, const char *first, const char *end)
{
    std::string name;
    if (!call_text(first, end, &name)) return expr_throw(198);
    if (!name.empty() && name[0] == '"') {
        if (name.size() < 2 || name.back() != '"') return expr_throw(198);
        name = name.substr(1, name.size() - 2);
    } else if (name.size() >= 2 && name[0] == '`' && name[1] == '"') {
        if (name.size() < 4 || name.compare(name.size() - 2, 2, "\"'") != 0) return expr_throw(198);
        name = name.substr(2, name.size() - 4);
    }
    if (eret_lookup("properties") != RESULT_STRING) return expr_push_number(e, 0.0);
    uint64_t size = interp.mac_cap ? interp.mac_cap : strval_cmdline_capacity();
    std::string props(size, '\0');
    result_found_text(props.data(), static_cast<int>(size));
    props.resize(std::strlen(props.c_str()));
    double value = 0.0;
    size_t pos = 0;
    while (pos < props.size()) {
        size_t b = props.find_first_not_of(' ', pos);
        if (b == std::string::npos) break;
        size_t w = props.find(' ', b);
        if (w == std::string::npos) w = props.size();
        if (props.compare(b, w - b, name) == 0) {
            if (name == "b") value = nobj_find_payload("_b", NOBJ_EST_MATRIX) ? 1.0 : 0.0;
            else if (name == "V") value = nobj_find_payload("VCE", NOBJ_EST_MATRIX) ? 1.0 : 0.0;
            else value = 1.0;
            break;
        }
        pos = w;
    }
    return expr_push_number(e, value);
}

namespace {

// A bound of tin() or twithin() on a business-calendar variable: the text
// read as a daily date and turned into a business date. A day that is no
// business day becomes the calendar's first business date when it lies
// before the calendar, its last (plus 0.5 for twithin) when after it, and
// else half a day before the next business date, so that the test takes
// the business days on the right side of it. Missing when there is no
// calendar or the text is no date.
double business_bound(const bcal *calendar, const std::string &text, bool within)
{
    const double miss = missing_double(0);
    if (!calendar) return miss;
    const double d = date_parse_datetime(text.c_str(), "DMY", miss, 'd');
    if (!(d > -679350.0 && d < 2936549.0)) return miss;
    const int32_t day = static_cast<int32_t>(d);
    auto business = [&](int32_t date) {
        const int32_t b = bcal_bofd(calendar, date);
        return b == BCAL_NODATE ? miss : static_cast<double>(b);
    };
    const double b = business(day);
    if (b < miss) return b;
    if (day < calendar->min_cdate) return business(calendar->min_cdate);
    if (day > calendar->max_cdate) {
        const double last = business(calendar->max_cdate);
        return last < miss && within ? last + 0.5 : last;
    }
    const int32_t next = bcal_next_bday(calendar, day);
    if (next == BCAL_NODATE) return miss;
    const double after = business(next);
    return after < miss ? after - 0.5 : miss;
}

}  // namespace

int expr_time_range(compiled_expr *e, int within, const char *first, const char *end)
{
    int length = 0;
    const char *tvar = char_get("_dta", "_TStvar", &length);
    if (!tvar || length <= 0 || !*tvar) return expr_throw(6101);
    std::string tname(tvar, length);
    int v = varname_lookup(tname.c_str(), 1, interp.varabbrev == 0, dsa_sys.mirror.nam,
                           static_cast<int>(dsa_sys.mirror.K));
    if (v < 0) return expr_unwind(-v);
    if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) return expr_unwind(err_not_found(tname.c_str()));
    if (is_string_type(dsa_sys.mirror.typ[v - 1])) return expr_throw(109);

    // The unit letter from the display format.
    const char *fmt = dsa_sys.mirror.fmt ? dsa_sys.mirror.fmt + (v - 1) * DSA_FMT_SLOT : "";
    const char *f = fmt;
    if (*f == '%') ++f;
    if (*f == '-' || *f == '~') ++f;
    char unit = 'g';
    if (f[0] == 't' && f[1]) unit = f[1];
    else if (f[0] == 'd') unit = 'd';
    else if (f[0] == 'b') unit = 'b';

    std::string text;
    if (!call_text(first, end, &text)) return expr_throw(198);
    // No bounds at all, tin() as tin(,), takes every time.
    if (text.empty()) return expr_push_number(e, 1.0);
    size_t comma = text.find(',');
    if (comma == std::string::npos) return expr_throw(198);
    std::string lower = text.substr(0, comma), upper = text.substr(comma + 1);
    if (lower.empty() && upper.empty()) return expr_push_number(e, 1.0);

    int test = within ? EOP_LT : EOP_LE;
    // A %tb variable's calendar, loaded on first use; none leaves every
    // bound missing.
    const bcal *calendar = unit == 'b' ? bcal_load_by_name(("%" + std::string(f)).c_str()) : nullptr;
    auto bound = [&](const std::string &t, double *x) {
        if (unit == 'b') {
            *x = business_bound(calendar, t, within != 0);
        } else if (unit == 'd') {
            *x = date_parse_datetime(t.c_str(), "DMY", missing_double(0), 'd');
        } else {
            *x = expr_parse_literal(unit, t.data(), t.data() + t.size());
        }
        return *x < missing_double(0);
    };
    if (!lower.empty()) {
        double x;
        if (!bound(lower, &x)) return expr_throw(198);
        if (int rc = expr_push_number(e, x)) return rc;
        if (int rc = expr_emit_variable(e, v)) return rc;
        if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
        if (int rc = expr_emit(test, -1, ET_NUM)) return rc;
    }
    if (!upper.empty()) {
        double x;
        if (!bound(upper, &x)) return expr_throw(198);
        if (int rc = expr_emit_variable(e, v)) return rc;
        if (int rc = expr_push_number(e, x)) return rc;
        if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
        if (int rc = expr_emit(test, -1, ET_NUM)) return rc;
    }
    if (!lower.empty() && !upper.empty()) {
        if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
        return expr_emit(EOP_AND, -1, ET_NUM);
    }
    return 0;
}
