// ereturn post and ereturn repost: see the header.
#include "kernel/estimation/results/eret_post.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/eret_post_undo.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

namespace {

// Turns a caller's coefficient, variance and constraint matrices into the current estimation
// results _b, VCE and Cns, with their names, header, scalars and macros. Post installs a new set,
// while repost replaces parts of the existing one. Both read the command, copy the named matrices,
// check the copies, open an undo record, change the results and finally commit. A failure before
// the undo record leaves the results alone, and a later one goes through the local failed
// function, which restores them. The class in matst.matrix_class steers mat_lookup, so steps set
// it before they look up a matrix.
constexpr uint8_t LEVEL_ERROR = 3;
constexpr int64_t OBS_LIMIT = 1099511627775LL;   // 2^40 - 1
constexpr int EST_KIND = MAT_CLASS_EST;
constexpr int STRIPE_KIND = MAT_EST_STRIPE_KIND;

parse_ctx *tok() { return &interp.parse; }

double missing() { return missing_double(0); }

// Loops until no entry of that name is left, so duplicates go too.
void drop_estimates_name()
{
    while (void *p = nobj_find_payload("_estimates_name", NOBJ_EMACRO)) nobj_free(p);
}

int missing_values(const char *who)
{
    err_print(std::string(who) + ": matrix has missing values\n");
    return 504;
}

// The matrices named in the command, in the global class.
struct posted {
    std::string name;
    matrix_handle h;
    bool given = false;
};

// With lower_only only columns 0 to i of row i are read, 6 elements of a 3 x 3 matrix instead of
// 9. That is enough only for a symmetric matrix.
bool has_missing(const matrix_handle &h, bool lower_only)
{
    for (int32_t i = 0; i < h.rows; ++i)
        for (int32_t j = 0; j < (lower_only ? i + 1 : h.cols); ++j)
            if (double_is_missing(mat_el(&h, i, j))) return true;
    return false;
}

// One named equation is enough. An empty name and "_" both stand for no equation, and elements
// whose equation name cannot be read are passed over.
bool stripe_has_equations(const ms_stripe *ms)
{
    if (!ms) return false;
    char eq[MS_EQ_MAX + 2];
    for (int i = 0; i < ms->nel; ++i) {
        if (ms_element_eqname(ms, i, eq)) continue;
        if (eq[0] && std::strcmp(eq, "_") != 0) return true;
    }
    return false;
}

}  // namespace

// Reads the posted "colnames", so callers that replace the stripe must do so first. Without such
// terms in the stripe a dot in the dependent variable's name still sets the flag, as in D.y.
uint8_t fv_stripe_flag(const char *depname)
{
    const ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (cn && (cn->nfterms || cn->niterms || cn->nops)) return 1;
    return depname && std::strchr(depname, '.') ? 1 : 0;
}

namespace {

// properties(): trimmed, every word a name.
int check_properties(char *text)
{
    const std::string t = text_trim(text);
    size_t p = 0;
    while (p < t.size()) {
        size_t q = t.find(' ', p);
        const std::string w = t.substr(p, q == std::string::npos ? std::string::npos : q - p);
        // The limit of 32 counts characters, not bytes. Empty words from repeated blanks are
        // passed over.
        if (!w.empty() && (ustr_len(w.c_str(), -1) > 32 || name_check(w.c_str(), false) != 0))
            return err_found_where_expected(w.c_str(), true, "name", false);
        if (q == std::string::npos) break;
        p = q + 1;
    }
    std::strcpy(text, t.c_str());
    return 0;
}

// A 1 x 1 matrix kept in symmetric storage holds its one element as a full
// one would: only the storage word changes.
void one_by_one_to_full(const char *name)
{
    matrix_handle h;
    if (mat_lookup(name, &h) && h.rows == 1 && h.cols == 1 && h.storage == MAT_SYMMETRIC)
        nobj_record(h.payload)->attribute = MAT_FULL;
}

// Up to three matrix names before the rest of the syntax.
int read_positional(std::vector<posted> &m)
{
    // Names fill the entries in order, so a later matrix is present only when the earlier ones
    // are. The token that ends the list is pushed back for the syntax parser to read.
    for (posted &p : m) {
        const std::string t = tok_next(tok(), TOK_SEP_COMMAND);
        if (name_is_syntax_word(t.c_str()) || t[0] == '[') {
            tok_push_back(tok());
            break;
        }
        if (int rc = mat_find_checked(t.c_str(), &p.h)) return rc;
        p.name = t;
        p.given = true;
    }
    return 0;
}

// The matrices a command names are posted as copies under names no matrix
// can have: every check and step works on the copies, so that the caller's
// own stay as they were (values, storage and names) until the command has
// succeeded; then they go, as matrices that were posted.
struct work_copies {
    std::vector<std::pair<std::string, std::string>> names;   // the caller's, the copy's
    // Decides what the destructor does: while false, leaving the scope removes the copies.
    bool kept = false;
    // Copies the matrix of p with the stripes it has (a matrix a kernel
    // stored may have none); p then names the copy. 0 or 950.
    int add(posted *p, const char *copy)
    {
        if (!p->given) return 0;
        matst.matrix_class = MAT_CLASS_GLOBAL;
        // Clears a matrix already stored under the copy's name before the new copy is made.
        mat_drop_with_stripes(copy, MAT_CLASS_GLOBAL);
        bool made = nobj_copy(copy, MAT_CLASS_GLOBAL, p->name.c_str(), MAT_CLASS_GLOBAL, 0) != nullptr;
        // Kind 10 holds the row names and kind 11 the column names.
        for (int kind : {10, 11})
            if (made && ms_find_stripe(p->name.c_str(), kind))
                made = ms_copy_named(copy, kind, p->name.c_str(), kind, 0) == 0;
        if (!made) {
            // A half-made copy has to be dropped here, since it is not yet in the list that the
            // destructor walks.
            mat_drop_with_stripes(copy, MAT_CLASS_GLOBAL);
            return err_report(950);
        }
        names.emplace_back(p->name, copy);
        // From here on the entry stands for the copy, and its handle is fetched again so that
        // later checks do not write into the caller's matrix.
        p->name = copy;
        mat_lookup(copy, &p->h);
        return 0;
    }
    void keep()
    {
        kept = true;
        // Drops the caller's originals. Call it only after the last step that can fail, because
        // nothing here can bring them back.
        for (const auto &n : names) mat_drop_with_stripes(n.first.c_str(), MAT_CLASS_GLOBAL);
    }
    ~work_copies()
    {
        if (kept) return;
        for (const auto &n : names) mat_drop_with_stripes(n.second.c_str(), MAT_CLASS_GLOBAL);
    }
};

// If a later copy fails, the earlier ones are already listed and go with the work_copies object.
int copy_named(work_copies *copies, posted *b, posted *V, posted *C)
{
    if (int rc = copies->add(b, "<eret b>")) return rc;
    if (int rc = copies->add(V, "<eret V>")) return rc;
    return copies->add(C, "<eret Cns>");
}

// The options shared by post and repost.
struct post_options {
    int fatal = 0;
    int findomitted = 0;
    int buildfvinfo = 0;
    // Stays at -1 when the option is not given.
    int fvinfoequation = -1;
    int hmat = 1;
    int addcons = 0;
    bool props_given = false;
    std::string esample;
    std::string eqvalues;
};

// props needs room for the macro length limit; with_buffers supplies it. The caller reports
// leftover options only after reading its own, since the two commands accept different sets.
void read_shared_options(syntax_ctx *sc, post_options *o, char *props)
{
    parse_ctx t{};
    o->fatal = opt_find(&t, sc, "fatal", 5, false) != 0;
    char buf[NOBJ_NAME_MAX + 2] = {};
    opt_string_arg(&t, sc, "esample", 1, buf, sizeof buf, 1);
    o->esample = buf;
    // The buffer is reused, so it is emptied to keep the esample() name from turning up as
    // eqvalues().
    buf[0] = '\0';
    opt_string_arg(&t, sc, "eqvalues", 3, buf, sizeof buf, 1);
    o->eqvalues = buf;
    props[0] = '\0';
    if (opt_find(&t, sc, "properties", 4, true)) {
        // Recorded apart from the text, so that properties() with nothing in it still counts as
        // given and replaces the old text.
        o->props_given = true;
        tok_rest_of_line(&t, props, mac_capacity());
    }
    o->findomitted = opt_find(&t, sc, "findomitted", 11, false) != 0;
    o->buildfvinfo = opt_switch(&t, sc, "buildfvinfo", 7, set_shared.buildfvinfo);
    o->fvinfoequation = opt_int_arg(&t, sc, "fvinfoequation", 8, -1);
    o->hmat = opt_switch(&t, sc, "Hmat", 4, 1);
    o->addcons = opt_find(&t, sc, "ADDCONS", 6, false) != 0;
}

// The esample() variable: found and checked; 0 when not given.
int esample_variable(const std::string &name, int *out)
{
    *out = 0;
    if (name.empty()) return 0;
    const int v = varname_lookup_wild(name.c_str());
    // A negative lookup result is an error code with its sign turned.
    if (v < 0) return -v;
    if (int rc = esample_check_01(v)) return rc;
    *out = v;
    return 0;
}

// Keeps the text of the weight expression so that build_fvinfo can compile it again later. The
// result is empty without a weight, and a text beyond the macro limit is cut.
void save_weight_text(syntax_ctx *sc, char *weight_text)
{
    weight_text[0] = '\0';
    if (!sc->has_weight || !sc->exp_expr || !sc->exp_expr->text_start) return;
    const char *a = sc->exp_expr->text_start;
    // Without an end pointer the expression runs to the end of its string.
    const char *b = sc->exp_expr->text_end ? sc->exp_expr->text_end : a + std::strlen(a);
    while (a < b && *a == ' ') ++a;
    const size_t n = std::min<size_t>((size_t)(b - a), mac_capacity() - 1);
    std::memcpy(weight_text, a, n);
    weight_text[n] = '\0';
}

// eqvalues(): the global matrix ("matrix", the name and "not found", 111)
// gives its elements to the equations of "colnames" and "_bn".
int apply_eqvalues(const std::string &name)
{
    if (name.empty()) return 0;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name.c_str(), &h)) {
        err_print("matrix ");
        return err_not_found(name.c_str());
    }
    // Either stripe may be absent and is then skipped; results without equations need no "_bn".
    if (ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND))
        if (int rc = ms_set_eq_values(cn, &h)) return rc;
    if (ms_stripe *bn = ms_find_stripe("_bn", STRIPE_KIND))
        if (int rc = ms_set_eq_values(bn, &h)) return rc;
    return 0;
}

// Elements of the stripe whose coefficient in b and variance in V are both
// 0 become omitted (a null V: a variance of zeros).
void mark_omitted(ms_stripe *cn, const matrix_handle &b, const matrix_handle *V)
{
    // Stops at the shortest of the stripe, b and V, so sizes that differ cannot lead to a read
    // past an end. With b = (1.2, 0, 0) and variances (0.04, 0, 0.01) only the second element
    // becomes omitted, since the third still has a variance.
    for (int i = 0; i < cn->nel && i < b.cols && (!V || i < V->rows); ++i) {
        ms_element *el = cn->heap[i].h_el;
        // Elements already omitted are skipped, so that nomit counts each of them once.
        if (!el || el->omit) continue;
        if (mat_el(&b, 0, i) == 0 && (!V || mat_el(V, i, i) == 0)) {
            el->omit = 1;
            ++cn->nomit;
        }
    }
}

// findomitted on the posted "colnames", "_b" and "VCE".
void find_omitted()
{
    matst.matrix_class = EST_KIND;
    matrix_handle b, V;
    ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    // Does nothing unless names, coefficients and variances are all posted.
    if (!cn || !mat_lookup("_b", &b) || !mat_lookup("VCE", &V)) return;
    mark_omitted(cn, b, &V);
}

// buildfvinfo: the sample as the if condition and the kept weight text as
// the weight of the syntax context, then the information itself.
int build_fvinfo(syntax_ctx *sc, const post_options &o, char *weight_text)
{
    // Needs both the switch and a stored e(sample) variable; without either there is nothing to
    // build and the step succeeds.
    if (!o.buildfvinfo || varname_find_last_e() <= 0) return 0;
    char cond[] = "e(sample)";
    parse_ctx pc{};
    parse_ctx_point(&pc, cond);
    if (int rc = expr_compile(&pc, sc->if_expr, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0)) return rc;
    // The command itself allows no if condition, so the condition slot of the syntax context is
    // free to carry the sample.
    sc->has_if = 1;
    if (weight_text[0]) {
        parse_ctx wc{};
        parse_ctx_point(&wc, weight_text);
        // Compiled again from the kept text into the same expression slot that the parser had
        // filled.
        if (int rc = expr_compile(&wc, sc->exp_expr, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0)) return rc;
    }
    // The Hmat switch, on by default, chooses the fuller build that also handles addcons and the
    // equation number; otherwise only the names are applied to the sample.
    if (o.hmat) return eret_fvinfo_build(sc, o.addcons, o.fvinfoequation);
    return ms_colnames_fv_apply(sc);
}

// Moves a global matrix to the estimation class under another name.
void move_to_est(const char *from, const char *to)
{
    // The stored object itself changes class and name, so no values are copied. A matrix already
    // held under the target name has to be freed first, as repost does. A missing source is
    // ignored.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    void *p = nobj_find_payload(from, MAT_CLASS_GLOBAL);
    if (!p) return;
    nobj_set_kind(p, EST_KIND);
    nobj_rename(p, to);
}

int write_header(int64_t n, int32_t k, bool eqs, bool has_b, bool has_V, const char *depname)
{
    // The old header goes first, so one header exists at a time. The column count is kept both in
    // the header and as the object's attribute, and eret_repost_names relies on that when it
    // updates the attribute.
    nobj_free(nobj_find_payload("gamma", EST_KIND));
    void *p = nobj_alloc("gamma", EST_KIND, k, sizeof(est_header));
    if (!p) return 950;
    est_header h{};
    h.n_obs = n;
    h.k = k;
    h.has_equations = eqs;
    h.has_b = has_b;
    h.has_V = has_V;
    // The zeroed struct and the length one short of the field keep depname terminated even when it
    // is cut.
    std::strncpy(h.depname, depname, sizeof h.depname - 1);
    std::memcpy(p, &h, sizeof h);
    nobj_record(p)->short1 = 5;
    nobj_record(p)->short2 = -1;
    return 0;
}

int check_V(const posted &V, bool fatal, const char *who)
{
    // A nonsymmetric V does not stop the command: the helper warns and sets its values to 0, and
    // the checks below then see a zero matrix. A full matrix that is not square ends here with
    // 503.
    if (!mat_is_symmetric(V.name.c_str(), MAT_CLASS_GLOBAL))
        if (int rc = vce_warn_nonsym(V.name.c_str())) return rc;
    matrix_handle h;
    mat_lookup(V.name.c_str(), &h);
    // Missing values are looked for before the averaging and the correlation check, which do
    // arithmetic on the elements. The lower triangle is enough after the symmetry test above.
    if (has_missing(h, true)) return missing_values(who);
    if (interp_poll_break()) return 1;
    vce_symmetrize(&h);
    int rc = vce_correlation_check(&h);
    if (rc == 506 && !fatal) {
        vce_warn_nonsym(V.name.c_str());
        rc = 0;
    }
    // Only the fatal option turns a failed correlation check into an error.
    if (rc == 506) return err_report(506);
    if (rc) return rc;
    return interp_poll_break();
}

// The rest of the line after the matrices: a weight of any kind and the
// options.
int parse_post_syntax(syntax_ctx *sc)
{
    // Variable lists and if or in conditions are refused; what may follow the matrices is a weight
    // of any of the four kinds and options.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    sc->options_setting = SYNTAX_ALLOWED;
    return syntax_parse(tok(), sc);
}

// The last steps of post and repost: equation values, the weight, omitted
// coefficients and the factor-variable information.
int post_finish(syntax_ctx *sc, const post_options &o, char *weight_text, bool design, bool has_b)
{
    if (int rc = apply_eqvalues(o.eqvalues)) return rc;
    est_post_weight_info(sc);
    if (design) {
        // Omitted marks are set before the design step, which is handed the same stripe.
        if (o.findomitted) find_omitted();
        if (int rc = eret_fv_design_post(ms_find_stripe("colnames", STRIPE_KIND))) return rc;
    }
    if (int rc = build_fvinfo(sc, o, weight_text)) return rc;
    if (has_b)
        if (int rc = ms_fv_validate(ms_find_stripe("colnames", STRIPE_KIND))) return rc;
    // Leaves the estimation class current on success, since apply_eqvalues may have switched to
    // the global one.
    matst.matrix_class = EST_KIND;
    return 0;
}

// The two work buffers of the macro length limit: the properties text and
// the weight expression.
int with_buffers(int (*body)(char *, char *))
{
    // The buffers belong to this function and last until body returns, so body must not keep
    // pointers to them. The extra byte is for the terminator.
    std::vector<char> props, weight;
    try {
        props.resize(mac_capacity() + 1);
        weight.resize(mac_capacity() + 1);
    } catch (...) {
        // A failed allocation becomes code 909 instead of an exception passing through the
        // command.
        return err_report(909);
    }
    return body(props.data(), weight.data());
}

}  // namespace

// ---- shared pieces --------------------------------------------------------------

int vce_warn_nonsym(const char *name)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    const bool found = mat_lookup(name, &h) != nullptr;
    // Symmetric storage cannot be nonsymmetric, so nothing is printed or changed.
    if (found && h.storage == MAT_SYMMETRIC) return 0;
    if (found && h.storage == MAT_FULL && h.rows != h.cols) return 503;
    // The output level is changed only around the warning and then put back.
    const uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    disp_text("Warning:  variance matrix is nonsymmetric or highly singular\n");
    interp.output_level = saved;
    // A name that is not found still gets the warning, but there is nothing to zero.
    if (found) {
        const int64_t n = mat_data_count(h.storage, h.rows, h.cols, h.entries);
        if (h.storage == MAT_SPARSE) {
            mat_sparse_entry *e = reinterpret_cast<mat_sparse_entry *>(h.data);
            // A sparse matrix keeps its entries and their positions; only the values become 0.
            for (int64_t i = 0; i < h.entries; ++i) e[i].value = 0;
        } else {
            for (int64_t i = 0; i < n; ++i) h.data[i] = 0;
        }
    }
    return 0;
}

void vce_symmetrize(const matrix_handle *V)
{
    // Only full storage holds both elements of a pair, so only there can they differ.
    if (V->storage != MAT_FULL || !V->data) return;
    const int32_t n = V->rows;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n && j < V->cols; ++j) {
            double &a = V->data[(int64_t)i * V->cols + j];
            double &b = V->data[(int64_t)j * V->cols + i];
            // Both elements take their mean, in place: 0.30 and 0.32 both become 0.31.
            if (a != b) a = b = (a + b) / 2;
        }
}

// Tests each covariance against the range its two variances allow. The matrix may be changed even
// though the handle is const, because correlations a hair beyond 1 in size are pulled back.
int vce_correlation_check(const matrix_handle *V)
{
    const int32_t n = V->rows;
    for (int32_t i = 0; i < n; ++i) {
        const double vii = mat_el(V, i, i);
        // A zero variance, as an omitted coefficient has, gives no correlation to test, so a
        // matrix of zeros passes.
        if (vii == 0) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            const double vjj = mat_el(V, j, j);
            if (vjj == 0) continue;
            const double vij = mat_el(V, i, j);
            const double prod = vii * vjj;
            double r;
            // Equal variances divide directly, which avoids the rounding of a square root. For
            // unequal ones a negative product gives a missing value, which lies far above 1 and so
            // ends in 506.
            if (vii == vjj) r = vij / vii;
            else r = prod < 0 ? missing() : vij / std::sqrt(prod);
            if (r >= -1 && r <= 1) continue;
            const double s = std::sqrt(prod);
            // Variances 4 and 9 with covariance 6.0000000003 give a correlation of 1.00000000005,
            // within the tolerance of 1e-10, and the covariance is set to 6. A covariance of
            // 6.00000001 is too far out and returns 506.
            if (r < -1 && r > -(1 + 1e-10)) {
                // Both positions are written so that the matrix stays symmetric.
                mat_put_el(V, i, j, -s);
                mat_put_el(V, j, i, -s);
            } else if (r > 1 && r < 1 + 1e-10) {
                mat_put_el(V, i, j, s);
                mat_put_el(V, j, i, s);
            } else {
                return 506;
            }
        }
    }
    return interp.break_flag ? 1 : 0;
}

int esample_check_01(int v)
{
    // Variable 0 means none was given. Observations are numbered from 1, and data without
    // observations pass.
    if (v == 0) return 0;
    const int64_t N = (int64_t)dsa_nobs(dsa_sys.cur);
    for (int64_t i = 1; i <= N; ++i) {
        const double x = expr_cell_number(v, i);
        // A missing value is neither 0 nor 1, so it is refused as well.
        if (x != 0 && x != 1) return err_report(471);
    }
    return 0;
}

// Builds "_bn" with one "_cons" element for each equation of b: columns a:x, a:_cons and c:x give
// a:_cons and c:_cons. It reads b's column names under the matrix's global name, so it has to run
// before they are moved to "colnames".
int bn_stripe_make(const char *bname)
{
    const ms_stripe *cs = ms_find_stripe(bname, 11);
    if (!cs) return 950;
    ms_drop("_bn", STRIPE_KIND, 0);
    ms_stripe *bn = ms_create("_bn", STRIPE_KIND, cs->neq);
    if (!bn) return 950;
    for (int j = 0; j < cs->neq; ++j) {
        const ms_equation *eq = cs->heap[j].h_eq;
        if (!eq) return 1000;
        if (ms_append(bn, eq->eq, 0, "", "_cons")) return 950;
        // The numeric value of the equation goes along with its name.
        if (j < bn->neq && bn->heap[j].h_eq) bn->heap[j].h_eq->eqvalue = eq->eqvalue;
    }
    return 0;
}

int eret_fvinfo_build(syntax_ctx *syntax, int addcons, int fvinfoequation)
{
    const int16_t saved = interp.version;
    // The version is raised to at least 1100 for the build only. The single exit below puts it
    // back whatever the result, so no return may be added in between.
    if (interp.version < 1100) interp.version = 1100;
    int rc = 0;
    const int cls = _check_eclass();
    if (cls == 0 || cls == 1 || (cls >= 3 && cls <= 8))
        rc = ms_fv_apply(ms_find_stripe("colnames", STRIPE_KIND), syntax);
    // Runs for every class, but only when the step before it succeeded.
    if (rc == 0) rc = ms_colnames_fv_touse(syntax, addcons, fvinfoequation);
    interp.version = saved;
    return rc;
}

void vce_unscale_regress(const matrix_handle *V)
{
    double s2 = 0;
    // Without a positive residual variance the division is impossible, and every element becomes
    // 0.
    const bool scale = reg_residual_variance(&s2) && s2 > 0;
    for (int32_t i = 0; i < V->rows; ++i)
        for (int32_t j = 0; j < V->cols; ++j) {
            // Symmetric storage keeps one value for both (i, j) and (j, i), so visiting both would
            // divide it twice. With s2 = 4 a covariance of 8 must become 2, not 0.5.
            if (V->storage == MAT_SYMMETRIC && j > i) continue;
            mat_put_el(V, i, j, scale ? mat_el(V, i, j) / s2 : 0);
        }
}

void est_post_weight_info(syntax_ctx *sc)
{
    // Without a weight on the command the stored weight macros stay as they are.
    if (!sc->has_weight) return;
    const char *kind = sc->weight_typed == WEIGHT_AW   ? "aweight"
                       : sc->weight_typed == WEIGHT_FW ? "fweight"
                       : sc->weight_typed == WEIGHT_PW ? "pweight"
                       : sc->weight_typed == WEIGHT_IW ? "iweight"
                                                       : nullptr;
    if (!kind) return;
    eret_drop("wtype");
    drop_estimates_name();
    eret_set_macro("wtype", kind, RESULT_VISIBLE);
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return;
    save_weight_text(sc, buf.p);
    // The leading blanks were already skipped, so a weight expression pop is stored as "= pop"
    // with one blank.
    const std::string text = std::string("= ") + buf.p;
    eret_drop("wexp");
    drop_estimates_name();
    eret_set_macro("wexp", text.c_str(), RESULT_VISIBLE);
}

// ---- ereturn post ------------------------------------------------------------------

int eret_post(char *props, char *weight_text)
{
    syntax_ctx *sc = &syntax_global;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    std::vector<posted> m(3);
    if (int rc = read_positional(m)) return rc;
    posted &b = m[0], &V = m[1], &C = m[2];

    if (int rc = parse_post_syntax(sc)) return rc;
    parse_ctx t{};
    const bool clear = opt_find(&t, sc, "clear", 5, false) != 0;
    const bool keepfile = opt_find(&t, sc, "keepbayesmhtmpfn", 16, false) != 0;
    char dep[160] = {};
    opt_string_arg(&t, sc, "depname", 3, dep, sizeof dep, 1);
    double obs_v = 0, dof_v = 0;
    const int has_obs = opt_number_args(&t, sc, "obs", 1, &obs_v, 1, false);
    const int has_dof = opt_number_args(&t, sc, "dof", 1, &dof_v, 1, false);
    post_options o;
    read_shared_options(sc, &o, props);
    if (int rc = opt_report_leftover(&t, sc)) return rc;
    // Cuts the dependent variable's name to 149 bytes.
    dep[149] = '\0';

    // N and df.
    int64_t N = -1;
    double df = missing();
    // Without clear the current N and df_r carry over to the new results. They are read here,
    // before the undo step starts changing the results, and obs() and dof() then override them.
    if (!clear) {
        double x;
        if (eret_lookup("N") && !result_found_number(&x) && std::fabs(x) <= (double)OBS_LIMIT) N = (int64_t)std::nearbyint(x);
        if (eret_lookup("df_r") && !result_found_number(&x)) df = x;
    }
    // The fraction is dropped: obs(100.7) stores 100. A value beyond the limit is ignored and
    // leaves N as it was.
    if (has_obs && std::fabs(obs_v) <= (double)OBS_LIMIT) N = (int64_t)obs_v;
    // A negative dof() becomes missing, which the test further down takes as no value to store.
    if (has_dof) df = dof_v < 0 ? missing() : dof_v;

    if (o.props_given) {
        if (int rc = check_properties(props)) return rc;
    } else {
        // The default text names what was posted: "b V", "b" or nothing.
        std::strcpy(props, V.given ? "b V" : b.given ? "b" : "");
    }
    save_weight_text(sc, weight_text);

    work_copies copies;
    if (int rc = copy_named(&copies, &b, &V, &C)) return rc;
    // Works on the copy, so the caller's matrix keeps its storage.
    if (b.given) one_by_one_to_full(b.name.c_str());

    // Conformability and missing values.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The handles are fetched again because the step above may have changed the storage word.
    if (b.given) mat_lookup(b.name.c_str(), &b.h);
    if (V.given) mat_lookup(V.name.c_str(), &V.h);
    if (C.given) mat_lookup(C.name.c_str(), &C.h);
    if (b.given && b.h.rows != 1) return err_report(503);
    // V can only follow b in the command, so b's width is known here. Five coefficients need a 5 x
    // 5 matrix.
    if (V.given && (V.h.rows != V.h.cols || V.h.rows != b.h.cols)) return err_report(503);
    // A constraint row has one column for each coefficient and one more: five coefficients need
    // six.
    if (C.given && C.h.cols != V.h.cols + 1) return err_report(503);
    if (C.given && has_missing(C.h, false)) return missing_values("estimates post");
    if (b.given && has_missing(b.h, false)) return missing_values("estimates post");
    if (interp_poll_break()) return 1;

    const ms_stripe *bstripe = b.given ? ms_find_stripe(b.name.c_str(), 11) : nullptr;
    const bool eqs = stripe_has_equations(bstripe);
    if (V.given) {
        const ms_stripe *vr = ms_find_stripe(V.name.c_str(), 10), *vc = ms_find_stripe(V.name.c_str(), 11);
        parse_ctx cmp{};
        // The row and column names of V must both match b's column names, position by position; a
        // matrix without names fails too. This has to come before the stripes are dropped below.
        for (int i = 0; i < b.h.cols; ++i)
            if (!bstripe || !vr || !vc || ms_element_equal(&cmp, bstripe, i, vr, i) != 0 ||
                ms_element_equal(&cmp, bstripe, i, vc, i) != 0)
                return err_report(507);
        if (int rc = check_V(V, o.fatal, "estimates post")) return rc;
    }

    // The sample variable is checked while the results are still untouched.
    int ev = 0;
    if (int rc = esample_variable(o.esample, &ev)) return rc;

    // From here on the results change: a step that fails gives them back
    // as they were, with their sample variable.
    eret_post_undo undo;
    if (int rc = eret_undo_begin(&undo, clear ? ERET_UNDO_CLEAR : ERET_UNDO_REPLACE)) return rc;
    // Every failure from here on must return through this, or the results would stay half changed.
    auto failed = [&](int rc) {
        eret_undo_restore(&undo);
        return rc;
    };
    if (int rc = eret_undo_sample(&undo, ev)) return failed(rc);
    // Has to run while the column names still belong to the copy of b, since the move below
    // renames them.
    if (eqs)
        if (int rc = bn_stripe_make(b.name.c_str())) return failed(rc);
    if (write_header(N, b.given ? b.h.cols : -1, eqs, b.given, V.given, dep))
        return failed(interp.break_flag ? 1 : 950);

    // Row names are dropped for all three matrices and column names for V and C. The column names
    // of b stay, because they become "colnames".
    for (const posted *p : {&b, &V, &C}) {
        if (!p->given) continue;
        ms_drop(p->name.c_str(), 10, 0);
        if (p != &b) ms_drop(p->name.c_str(), 11, 0);
    }
    if (b.given) {
        ms_stripe *cs = ms_find_stripe(b.name.c_str(), 11);
        move_to_est(b.name.c_str(), "_b");
        if (cs) {
            ms_move_kind(cs, STRIPE_KIND);
            ms_rename(cs, "colnames");
        }
    }
    if (V.given) move_to_est(V.name.c_str(), "VCE");
    if (C.given) move_to_est(C.name.c_str(), "Cns");
    matst.matrix_class = EST_KIND;

    // State 19 marks results with equations, 18 results without.
    est.est_state = eqs ? 19 : 18;
    // Comes after the move, because the flag is read from the new "colnames".
    est.est_fv_stripe_flag = fv_stripe_flag(dep);

    if (N != -1) {
        // An old value is dropped before the new one is set.
        if (!clear) {
            eret_drop("N");
            drop_estimates_name();
        }
        if (int rc = eret_set_scalar("N", (double)N, RESULT_VISIBLE)) return failed(err_report(rc));
    }
    if (!double_is_missing(df)) {
        if (!clear) {
            eret_drop("df_r");
            drop_estimates_name();
        }
        if (int rc = eret_set_scalar("df_r", df, RESULT_VISIBLE)) return failed(err_report(rc));
    }
    if (dep[0]) {
        eret_drop("depvar");
        drop_estimates_name();
        if (int rc = eret_set_macro("depvar", dep, RESULT_VISIBLE)) return failed(err_report(rc));
    }
    eret_drop("properties");
    drop_estimates_name();
    if (int rc = eret_set_macro("properties", props, RESULT_VISIBLE)) return failed(err_report(rc));
    if (int rc = post_finish(sc, o, weight_text, b.given && V.given, b.given)) return failed(rc);
    // Commit comes first and the caller's originals go last. Until then a failure can restore the
    // results, and the caller still has the matrices.
    eret_undo_commit(&undo, keepfile);
    copies.keep();
    return 0;
}

int eret_post_cmd() { return with_buffers(eret_post); }

// ---- ereturn repost ------------------------------------------------------------------

int eret_repost_names(const char *bname, int V_given)
{
    const ms_stripe *cs = ms_find_stripe(bname, 11);
    char eq[MS_EQ_MAX + 2] = {};
    // Two or more equations always count. A single one counts only when it has a real name; the
    // call fills eq before the tests after it read it.
    const bool eqs = cs && (cs->neq >= 2 || (cs->neq == 1 && ms_element_eqname(cs, 0, eq) == 0 && eq[0] &&
                                               std::strcmp(eq, "_") != 0));
    // Dropped even when the new b has no equations, or the old equation names would outlive their
    // coefficients.
    ms_drop("_bn", STRIPE_KIND, 0);
    if (eqs)
        if (int rc = bn_stripe_make(bname)) return rc;
    // The old stripe has to go before the new one takes over its name.
    ms_drop("colnames", STRIPE_KIND, 0);
    if (ms_stripe *s = ms_find_stripe(bname, 11)) {
        ms_move_kind(s, STRIPE_KIND);
        ms_rename(s, "colnames");
    }
    matrix_handle h;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // b is still a global matrix here; the caller moves it only after this step.
    mat_lookup(bname, &h);
    void *g = nobj_find_payload("gamma", EST_KIND);
    if (g) {
        est_header hd;
        std::memcpy(&hd, g, sizeof hd);
        // An existing header keeps its observation count and dependent variable. Only the equation
        // flag changes, along with the column count in the attribute.
        hd.has_equations = eqs;
        std::memcpy(g, &hd, sizeof hd);
        nobj_record(g)->attribute = h.cols;
    } else if (write_header(0, h.cols, eqs, true, V_given, "")) {
        return interp.break_flag ? 1 : 950;
    }
    // Only these two states switch with the equations; other states keep their number.
    if (est.est_state == 18 || est.est_state == 19) {
        est.est_state = eqs ? 19 : 18;
        char dep[1024] = {};
        if (eret_lookup("depvar") == RESULT_STRING) result_found_text(dep, sizeof dep);
        est.est_fv_stripe_flag = fv_stripe_flag(dep);
    }
    return 0;
}

int eret_repost(char *props, char *weight_text)
{
    // Refused with 152 unless the running program's class word is 'e'.
    if (interp.class_word != 'e') return err_report(152);
    syntax_ctx *sc = &syntax_global;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    posted b, V, C;
    for (;;) {
        const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
        if (name_is_syntax_word(w.c_str()) || w[0] == '[') {
            tok_push_back(tok());
            break;
        }
        posted *target = w == "_b" || w == "b" ? &b : w == "VCE" || w == "V" ? &V : w == "Cns" || w == "C" ? &C : nullptr;
        // The assignments may come in any order, but each target only once: b = A b = B ends with
        // 198.
        if (!target || target->given) return err_report(198);
        if (std::strcmp(tok_next(tok(), TOK_SEP_COMMAND), "=") != 0) return err_report(198);
        const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
        if (int rc = mat_find_checked(name.c_str(), &target->h)) return rc;
        target->name = name;
        target->given = true;
    }
    if (int rc = parse_post_syntax(sc)) return rc;
    parse_ctx t{};
    post_options o;
    read_shared_options(sc, &o, props);
    // rename is looked up only when b is given. Otherwise it remains unread, for the leftover
    // check below to report. resize is treated the same way outside its three classes.
    const bool rename = b.given && opt_find(&t, sc, "rename", 3, false) != 0;
    const int cls = _check_eclass();
    const bool resize = (cls == 0 || cls == 6 || cls == 7) && opt_find(&t, sc, "resize", 6, false) != 0;
    if (int rc = opt_report_leftover(&t, sc)) return rc;
    if (o.props_given)
        if (int rc = check_properties(props)) return rc;
    save_weight_text(sc, weight_text);

    const int32_t state = est.est_state;
    if (state == 0 && !resize) return err_report(301);
    if (b.given || V.given) {
        static const int any[] = {0, 1, 5, 11, 12, 18, 19, 20, 24, 26, 27, 28};
        static const int plain[] = {3, 4, 8, 9, 10, 13, 14, 15};
        bool ok = false;
        for (int c : any) ok = ok || c == state;
        // These states accept new values but not new names: state 3 passes without rename and ends
        // with 301 with it.
        for (int c : plain) ok = ok || (c == state && !rename);
        if (!ok) return err_report(301);
    }
    work_copies copies;
    if (int rc = copy_named(&copies, &b, &V, &C)) return rc;
    matrix_handle cur_b, cur_V, cur_C;
    // The current matrices are read from the estimation class for the size checks, then the global
    // class is set again for the copies.
    matst.matrix_class = EST_KIND;
    const bool have_b = mat_lookup("_b", &cur_b) != nullptr;
    const bool have_V = mat_lookup("VCE", &cur_V) != nullptr;
    const bool have_C = mat_lookup("Cns", &cur_C) != nullptr;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (b.given) {
        mat_lookup(b.name.c_str(), &b.h);
        if (has_missing(b.h, false)) return missing_values("estimates repost");
        if (!resize) {
            if (state == 10) {
                // Multinomial results need only the same number of elements, so a 1 x 6 b can
                // replace a 2 x 3 one.
                if ((int64_t)b.h.rows * b.h.cols != (int64_t)cur_b.rows * cur_b.cols) return err_report(503);
            } else if (b.h.rows != cur_b.rows || b.h.cols != cur_b.cols) {
                return err_report(503);
            }
        }
    } else if (resize && have_b) {
        // With resize, an existing b or V that is not replaced would keep its old size, so each
        // must be given again.
        return err_report(503);
    }
    if (V.given) {
        mat_lookup(V.name.c_str(), &V.h);
        if (!resize && (V.h.rows != cur_V.rows || V.h.cols != cur_V.cols)) return err_report(503);
        if (int rc = check_V(V, o.fatal, "estimates repost")) return rc;
    } else if (resize && have_V) {
        return err_report(503);
    }
    if (C.given) {
        mat_lookup(C.name.c_str(), &C.h);
        // Without resize, new constraints must be as wide as the current ones, unless those are
        // absent or empty.
        if (!resize && have_C && cur_C.cols > 0 && C.h.cols != cur_C.cols) return err_report(503);
        if (has_missing(C.h, false)) return missing_values("estimates repost");
    }
    int ev = 0;
    if (int rc = esample_variable(o.esample, &ev)) return rc;
    // From here on the results change: a step that fails gives them back
    // as they were, with their sample variable.
    eret_post_undo undo;
    if (int rc = eret_undo_begin(&undo, ERET_UNDO_REPOST)) return rc;
    auto failed = [&](int rc) {
        eret_undo_restore(&undo);
        return rc;
    };
    if (int rc = eret_undo_sample(&undo, ev)) return failed(rc);
    // A regression's variance is given unscaled.
    if (V.given && (state == 1 || state == 11 || state == 26)) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        mat_lookup(V.name.c_str(), &V.h);
        // Done on the copy, so the caller's V keeps its scaled values if the command fails.
        vce_unscale_regress(&V.h);
    }

    if (b.given) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (state == 10 && !resize && b.h.rows == 1 && (b.h.rows != cur_b.rows || b.h.cols != cur_b.cols)) {
            // A one-row b of multinomial results takes the shape of e(b).
            b.h.payload->rows = cur_b.rows;
            b.h.payload->cols = cur_b.cols;
        }
        ms_drop(b.name.c_str(), 10, 0);
        if (rename || resize) {
            // These classes get a full change of names, with "_bn" and the header. The others only
            // have their column names copied over "colnames".
            if (cls == 0 || cls == 3 || cls == 4 || cls == 6 || cls == 7 || cls == 11) {
                if (int rc = eret_repost_names(b.name.c_str(), V.given)) return failed(rc);
            } else {
                if (int rc = ms_copy_named("colnames", STRIPE_KIND, b.name.c_str(), 11, 0)) return failed(rc);
                char dep[1024] = {};
                if (eret_lookup("depvar") == RESULT_STRING) result_found_text(dep, sizeof dep);
                est.est_fv_stripe_flag = fv_stripe_flag(dep);
                ms_drop(b.name.c_str(), 11, 0);
            }
        } else {
            // Without rename or resize the names of the given matrix are discarded and the stored
            // ones stay in force.
            ms_drop(b.name.c_str(), 11, 0);
        }
        // The old matrix goes first, so that two objects never share the name.
        nobj_free(nobj_find_payload("_b", EST_KIND));
        move_to_est(b.name.c_str(), "_b");
    }
    if (V.given) {
        ms_drop(V.name.c_str(), 10, 0);
        ms_drop(V.name.c_str(), 11, 0);
        nobj_free(nobj_find_payload("VCE", EST_KIND));
        move_to_est(V.name.c_str(), "VCE");
    }
    // After a resize the old constraints no longer fit the coefficients, so they go even when no
    // new ones are given.
    if (C.given || resize) nobj_free(nobj_find_payload("Cns", EST_KIND));
    if (C.given) {
        ms_drop(C.name.c_str(), 10, 0);
        ms_drop(C.name.c_str(), 11, 0);
        move_to_est(C.name.c_str(), "Cns");
    }
    matst.matrix_class = EST_KIND;
    // Unlike post, repost leaves the stored properties alone when the option is not given.
    if (o.props_given) {
        eret_drop("properties");
        drop_estimates_name();
        if (int rc = eret_set_macro("properties", props, RESULT_VISIBLE)) return failed(err_report(rc));
    }
    drop_estimates_name();
    // The design step runs here when either b or V is new, whereas post needs both. The names are
    // validated only after a new b.
    if (int rc = post_finish(sc, o, weight_text, b.given || V.given, b.given)) return failed(rc);
    eret_undo_commit(&undo, 0);
    copies.keep();
    return 0;
}

int eret_repost_cmd() { return with_buffers(eret_repost); }
