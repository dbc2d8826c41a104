// Matrix listing and display.
#include "kernel/matrix/cmds/mat_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Prints matrices and the estimation displays that go with them. mat_list_cmd parses the options,
// finds the matrix or makes a scratch copy of a standard e() result, and hands a shown and a
// stored name to mat_list_body, which measures labels and numbers before it prints blocks of
// columns that fit the line. mat_dir_list prints names and sizes only, and the last two commands
// prepare for a fit and pass the work on. Lookups rest on shared state: matst.matrix_class is set
// before mat_lookup, while interp.version and interp.local_kind are changed only for a time.
constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;

parse_ctx *tok() { return &interp.parse; }

int64_t cols_of(const std::string &s) { return ustr_display_width(s.c_str(), static_cast<int64_t>(s.size()), 0); }

// Pads by display columns rather than bytes, so accented names line up; text wider than w is
// returned whole, not cut.
std::string right(const std::string &s, int64_t w)
{
    const int64_t c = cols_of(s);
    return c >= w ? s : std::string(static_cast<size_t>(w - c), ' ') + s;
}

// Keeps the three parts apart because column headings print them on separate lines, while row
// labels use full(), which turns y, 1 and a into y:1.a.
struct element_label {
    std::string eq, prefix, name;
    std::string full() const
    {
        std::string t;
        if (!eq.empty()) t += eq + ":";
        if (!prefix.empty()) t += prefix + ".";
        return t + name;
    }
};

// Returns exactly n labels, blank ones where there is no stripe or the stripe is shorter, so the
// caller can index by row or column without a test.
std::vector<element_label> labels_of(const ms_stripe *ms, int n)
{
    std::vector<element_label> out(static_cast<size_t>(n));
    if (!ms) return out;
    std::vector<char> buf(MS_EQ_MAX + 2);
    for (int i = 0; i < n && i < ms->nel; ++i) {
        ms_element_eqname(ms, i, buf.data());
        out[i].eq = buf.data();
        ms_level_prefix(ms, i, 1, buf.data());
        out[i].prefix = buf.data();
        ms_element_varname(ms, i, buf.data());
        out[i].name = buf.data();
        // An interaction (or another term without one variable name) is
        // shown by its whole term, marks included: 1b.a#2.b, c.x#c.z.
        if (out[i].name.empty() && out[i].prefix.empty()) {
            std::vector<char> term(MS_EQ_MAX + 2 > 4096 ? MS_EQ_MAX + 2 : 4096);
            if (ms_element_text(ms, i, 2, 0, 1, 1, term.data(), static_cast<int64_t>(term.size())) == 0)
                out[i].name = term.data();
        }
    }
    return out;
}

// The first character is the class letter and not part of the name: mA gives A and eV gives e(V).
// Letters other than m, r and e come out as return().
std::string class_form(const char *qualified)
{
    const std::string n = qualified + 1;
    switch (qualified[0]) {
    case 'm': return n;
    case 'r': return "r(" + n + ")";
    case 'e': return "e(" + n + ")";
    default: return "return(" + n + ")";
    }
}

// The result name printer: the name in its class form right-aligned in
// width, then the separator between blanks.
std::string result_name(int class_kind, const char *name, int width, const char *sep)
{
    std::string n = class_kind == MAT_CLASS_GLOBAL ? std::string(name)
                    : class_kind == MAT_CLASS_R    ? std::string("r(") + name + ")"
                    : class_kind == MAT_CLASS_E    ? std::string("e(") + name + ")"
                                                   : std::string("return(") + name + ")";
    return right(n, width) + " " + sep + " ";
}

}  // namespace

// shown is used for the heading alone; kinds, stripes and symmetry come from stored, which lets a
// scratch copy be listed under the name the user typed. Returns 0 when finished and 1 on a break.
int mat_list_body(const char *shown, const char *stored, const matrix_handle *h, int header, int names, int blank,
                  int half, int dotz, const char *title, const char *format)
{
    const mat_kinds k = mat_kinds_of(stored[0]);
    const ms_stripe *rs = names ? ms_find_stripe(stored + 1, k.rows) : nullptr;
    const ms_stripe *cs = names ? ms_find_stripe(stored + 1, k.cols) : nullptr;
    const std::vector<element_label> rl = labels_of(rs, h->rows), cl = labels_of(cs, h->cols);
    int64_t t = 0, ceq = 0, cprefix = 0, cname = 0;
    bool any_eq = false, any_prefix = false, any_name = false;
    if (names) {
        for (const auto &l : rl) t = std::max<int64_t>(t, cols_of(l.full()));
        for (const auto &l : cl) {
            ceq = std::max<int64_t>(ceq, cols_of(l.eq));
            cprefix = std::max<int64_t>(cprefix, cols_of(l.prefix));
            cname = std::max<int64_t>(cname, cols_of(l.name));
        }
    }
    // Formats one value without its padding, so that the measuring pass and the printing pass see
    // the same text; .z becomes blank when dotz is off.
    auto number = [&](double x) {
        if (!dotz && x == missing_double(26)) return std::string();
        std::string s = dfmt_number(format, x, 0);
        const size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos) return std::string();
        return s.substr(a, s.find_last_not_of(' ') - a + 1);
    };
    int64_t w = 0;
    for (int32_t i = 0; i < h->rows; ++i)
        for (int32_t j = 0; j < h->cols; ++j) w = std::max<int64_t>(w, cols_of(number(mat_el(h, i, j))));
    if (names) w = std::max<int64_t>({w, ceq + 1, cname, cprefix + 1});
    // Each column costs w plus two blanks, and one place stays free for the heading shift below.
    // With linesize 80, t of 5 and w of 9 that is 74 / 11, so 6 columns a block; at least one is
    // printed however narrow the line.
    const int64_t p = std::max<int64_t>(1, (interp.linesize - t - 1) / (w + 2));
    const bool symmetric = mat_is_symmetric(stored + 1, k.matrix);
    matst.matrix_class = k.matrix;
    const bool tri = half && symmetric;

    if (blank) disp_text_at(LEVEL_TEXT, "\n");
    if (header) {
        std::string line = symmetric ? "symmetric " : "";
        line += class_form(shown);
        char dims[64];
        std::snprintf(dims, sizeof dims, "[%d,%d]", h->rows, h->cols);
        line += dims;
        if (title && title[0]) line += std::string(":  ") + title;
        disp_text_at(LEVEL_TEXT, line + "\n");
        if (interp_poll_break()) return 1;
    }
    if (h->cols == 0) return 0;
    for (int64_t c0 = 0; c0 < h->cols; c0 += p) {
        const int64_t c1 = std::min<int64_t>(c0 + p, h->cols);
        if (c0 > 0 && (h->rows > 1 || names)) disp_text_at(LEVEL_TEXT, "\n");
        if (names) {
            // Worked out per block, so a heading line appears only where a column of this block
            // has such a part.
            any_eq = any_prefix = any_name = false;
            for (int64_t c = c0; c < c1; ++c) {
                any_eq |= !cl[c].eq.empty();
                any_prefix |= !cl[c].prefix.empty();
                any_name |= !cl[c].name.empty();
            }
            // Equation and prefix lines start one place further right than names, so their colon
            // or period hangs just past the numbers: with t of 5 and w of 9, the y of y: stands at
            // place 16, over the last digit, and its colon at 17.
            struct heading {
                bool on;
                int64_t lead;
                int part;
            } heads[3] = {{any_eq, t + 1, 0}, {any_prefix, t + 1, 1}, {any_name, t, 2}};
            for (const heading &hd : heads) {
                if (!hd.on) continue;
                std::string line(static_cast<size_t>(hd.lead), ' ');
                for (int64_t c = c0; c < c1; ++c) {
                    const element_label &l = cl[c];
                    const std::string text = hd.part == 0   ? (l.eq.empty() ? "" : l.eq + ":")
                                             : hd.part == 1 ? (l.prefix.empty() ? "" : l.prefix + ".")
                                                            : l.name;
                    line += "  " + right(text, w);
                }
                disp_text_at(LEVEL_TEXT, line + "\n");
                if (interp_poll_break()) return 1;
            }
        }
        // In the lower triangle the rows above c0 have no cell in this block and are skipped: a
        // block starting at column 6 starts at row 6, with one cell.
        for (int64_t r = tri ? c0 : 0; r < h->rows; ++r) {
            if (names && t > 0) disp_text_at(LEVEL_TEXT, right(rl[r].full(), t));
            std::string nums;
            for (int64_t c = c0; c < c1; ++c) {
                if (tri && c > r) break;
                nums += "  " + right(number(mat_el(h, static_cast<int32_t>(r), static_cast<int32_t>(c))), w);
            }
            disp_text_at(LEVEL_RESULT, nums);
            disp_text_at(LEVEL_TEXT, "\n");
            if (interp_poll_break()) return 1;
        }
    }
    return 0;
}

int mat_list_handover_version = 0;
int mat_list_handover_local_kind = -1;

namespace {

// Inside the listing program that a hand-over ran, return() references are
// resolved at the level of the program that asked for the listing; the
// running level is put back on every path.
struct handover_level {
    // -1 means nothing was changed and the destructor has nothing to restore.
    int32_t saved = -1;
    explicit handover_level(char letter)
    {
        if (letter != 'R' || mat_list_handover_local_kind < 0) return;
        if (interp.local_kind != mat_list_handover_local_kind + 1) return;
        saved = interp.local_kind;
        interp.local_kind = mat_list_handover_local_kind;
    }
    ~handover_level()
    {
        if (saved >= 0) interp.local_kind = saved;
    }
    handover_level(const handover_level &) = delete;
    handover_level &operator=(const handover_level &) = delete;
};

}  // namespace

int mat_list_cmd()
{
    char ref[300];
    if (int rc = mat_parse_classname(tok(), ref, 1)) return rc;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(tok(), SYNTAX_NOT_ALLOWED)) return rc;
    std::vector<char> title(5301);
    opt_string_arg(tok(), sc, "title", 1, title.data(), static_cast<int>(title.size()), 10000);
    char format[64] = {};
    opt_string_arg(tok(), sc, "format", 1, format, 58, 1);
    if (!format[0]) std::strcpy(format, "%10.0g");
    const int header = opt_switch(tok(), sc, "header", 1, 1);
    const int names = opt_switch(tok(), sc, "names", 1, 1);
    const int blank = opt_switch(tok(), sc, "blank", 1, 1);
    const int half = opt_switch(tok(), sc, "half", 2, 1);
    const int dotz = opt_switch(tok(), sc, "dotz", 4, 1);
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    if (fmt_parse(format, 1, nullptr)) return err_report(120);
    // Lives until the command returns, so the kinds, the lookup and the listing itself all see the
    // adjusted level.
    const handover_level level(ref[0]);
    const mat_kinds k = mat_kinds_of(ref[0]);
    matst.matrix_class = k.matrix;
    matrix_handle h;
    // A matrix stored under the typed name is listed directly; the standard e() names are tried
    // only when this lookup fails.
    if (mat_lookup(ref + 1, &h)) return mat_list_body(ref, ref, &h, header, names, blank, half, dotz, title.data(), format);
    // The standard results are named as at the version the listing was
    // asked for, which a hand-over to the listing program keeps.
    const int16_t version = interp.version;
    if (mat_list_handover_version > version) interp.version = static_cast<int16_t>(mat_list_handover_version);
    const char *canon = ref[0] == 'e' ? eret_matrix_canon(ref + 1) : nullptr;
    if (canon && nobj_find_payload(canon, MAT_CLASS_EST)) {
        const int made = eret_std_to_mat1(canon);
        // Put back before the error return and before the listing, which runs under the caller's
        // version.
        interp.version = version;
        if (made) return made;
        matst.matrix_class = MAT_CLASS_GLOBAL;
        mat_lookup(MAT_SCRATCH1, &h);
        const std::string stored = std::string("m") + MAT_SCRATCH1;
        int rc = mat_list_body(ref, stored.c_str(), &h, header, names, blank, half, dotz, title.data(), format);
        mat_drop_global(MAT_SCRATCH1);
        return rc;
    }
    interp.version = version;
    return err_not_found(mat_subject(ref).c_str());
}

// A negative class_kind goes through all kinds. The heading is printed only when something will
// stand under it, hence the search for a match before any output. Returns 1 on a break, otherwise
// 0.
int mat_dir_list(int width, int class_kind, int32_t attribute)
{
    struct entry {
        std::string name;
        int32_t rows, cols;
    };
    // These results sit in MAT_CLASS_EST, which the walk over class_kind below does not cover, so
    // they are collected by name.
    std::vector<entry> standard;
    const int32_t saved = matst.matrix_class;
    if (class_kind == MAT_CLASS_E && attribute == RESULT_VISIBLE) {
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        if (mat_lookup("_b", &h)) {
            // For this class b is reported as a single row of all its values: a stored 2 x 3 is
            // shown as 1 x 6.
            if (_check_eclass() == 4) standard.push_back({"b", 1, h.rows * h.cols});
            else standard.push_back({"b", h.rows, h.cols});
        }
        if (mat_lookup("VCE", &h)) standard.push_back({"V", h.rows, h.cols});
        if (mat_lookup("Cns", &h)) standard.push_back({"Cns", h.rows, h.cols});
        matst.matrix_class = saved;
    }
    std::vector<int> kinds;
    if (class_kind < 0) {
        for (int k = 0; k < NOBJ_KINDS; ++k) kinds.push_back(k);
    } else {
        kinds.push_back(class_kind);
    }
    bool any_matrix = false;
    for (int k : kinds)
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r && !any_matrix; r = r->kind_next)
            if (r->short2 == attribute) any_matrix = true;
    if (!any_matrix && standard.empty()) return 0;
    disp_text_at(LEVEL_TEXT, "\nmatrices:\n");
    char dims[64];
    for (const entry &e : standard) {
        disp_text_at(LEVEL_TEXT, result_name(class_kind, e.name.c_str(), width, ":"));
        std::snprintf(dims, sizeof dims, " %d x %d\n", e.rows, e.cols);
        disp_text_at(LEVEL_RESULT, dims);
        if (interp_poll_break()) return 1;
    }
    for (int k : kinds)
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) {
            if (r->short2 != attribute) continue;
            const named_matrix *m = static_cast<const named_matrix *>(nobj_payload(r));
            disp_text_at(LEVEL_TEXT, result_name(k, r->name, width, ":"));
            std::snprintf(dims, sizeof dims, " %d x %d\n", m->rows, m->cols);
            disp_text_at(LEVEL_RESULT, dims);
            if (interp_poll_break()) return 1;
        }
    return 0;
}

// Old results are cleared before the fit is checked, so they are gone even when 301 is returned.
// The legacy results are then set from the stored fit, and the built-in _ereturn_display gets the
// rest of the line as its arguments and supplies the return code.
int eret_display_cmd()
{
    result_clear_all();
    if (est.est_state == 0) return err_report(301);
    const int cls = _check_eclass();
    const double missing = missing_double(0);
    if (cls == 6 || cls == 7) {
        int32_t attr = 0;
        if (const void *g = nobj_find("gamma", MAT_CLASS_EST, &attr)) {
            int64_t n64 = 0;
            int32_t n32 = 0;
            // The block holds an 8-byte integer followed directly by a 4-byte one; memcpy reads
            // them without relying on alignment. Values of zero or less are not posted.
            std::memcpy(&n64, g, sizeof n64);
            std::memcpy(&n32, static_cast<const char *>(g) + sizeof n64, sizeof n32);
            if (n64 > 0) legacy_result_set(1, static_cast<double>(n64));
            if (n32 > 0) legacy_result_set(3, n32);
        }
        // result_found_value gives the value of the lookup just made, so no other lookup may come
        // between the two calls.
        legacy_result_set(5, eret_lookup("df_r") == RESULT_NUMERIC ? result_found_value() : missing);
    } else {
        legacy_result_set(1, eret_lookup("N") == RESULT_NUMERIC ? result_found_value() : missing);
    }
    const char *rest = tok()->position;
    while (*rest == ' ') ++rest;
    // The 20 covers the 17 characters of the command word and its blank, plus the ending null.
    if (mac_capacity() < std::strlen(rest) + 20) return err_report(198);
    const std::string text = std::string("_ereturn_display ") + rest;
    return cmd_exec_builtin_string(text.c_str());
}

// Options are checked first, then the class of the fit, and results are cleared only after both
// pass, so a mistyped option or a wrong fit leaves the earlier results standing. The table itself
// comes from the ml_coef_table hook, and 301 is also the answer when that hook is not set.
int mat_mlout_cmd()
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(tok(), SYNTAX_NOT_ALLOWED)) return rc;
    char eform[16] = {};
    opt_string_arg(tok(), sc, "eform", 2, eform, 13, 1);
    const int first = opt_switch(tok(), sc, "first", 1, 0) == 1;
    const int plus = opt_switch(tok(), sc, "plus", 2, 0) == 1;
    int neq = opt_int_arg(tok(), sc, "neq", 3, 0);
    char levtext[64] = {};
    double level = perm_settings.cilevel;
    opt_string_arg(tok(), sc, "level", 1, levtext, sizeof levtext, 1);
    if (levtext[0] && level_parse(&level, levtext, true)) return 198;
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    const int cls = _check_eclass();
    if (cls != 6 && cls != 7) return err_report(301);
    result_clear_all();
    if (neq < 1) neq = 9999;
    if (!matrix_hook.ml_coef_table) return err_report(301);
    return matrix_hook.ml_coef_table(eform, first, plus, neq, level);
}
