// The matrix command and its subcommand dispatcher.
#include "kernel/matrix/cmds/matrix_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/parse/drop_names.h"
#include "kernel/matrix/ops/expr_matrix_ops.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/ops/mat_eigenvalues.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/cmds/mat_list.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/store/mat_submatrix.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/ops/mat_svd.h"
#include "kernel/matrix/matfn/mat_accum.h"
#include "kernel/matrix/matfn/mat_cat.h"
#include "kernel/matrix/matfn/mat_score.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// Reads one matrix command from the global parse context and either runs it here or hands it on.
// cmd_matrix sets the matrix class and observation range and calls mat_subcmd_dispatch, which
// looks at the first two tokens: "=" or "[" in second place means a definition, otherwise the
// first word is looked up in a table of handlers, and a word not accepted there goes to the
// program _matrix_cmds. Definitions compile into the one shared expression of syntax_global, so an
// expression's values must be released before the next is compiled. matst.matrix_class is shared
// too: it is switched to MAT_CLASS_EST around compiling an expression and must be back at
// MAT_CLASS_GLOBAL afterwards.
const char MAT_SCRATCH1[] = "<mat1>";
const char MAT_SCRATCH2[] = "<mat2>";
const char MAT_SCRATCH3[] = "<mat3>";
const char MAT_SCRATCH_SUB[] = "<matsub>";

namespace {

// The one global parse context; handlers read on from wherever the previous reader left its
// position.
parse_ctx *tok() { return &interp.parse; }

// Adapters that give the handlers one signature for the table; those with nothing to choose ignore
// the argument.
int sub_input(int) { return mat_input_cmd(); }
int sub_define(int) { return mat_define_cmd(); }
// The argument packs two flags: arg / 2 is 1 for equations and arg % 2 is 1 for columns. So coleq,
// 3, calls mat_names_cmd(1, 1), and roweq, 2, calls mat_names_cmd(1, 0).
int sub_names(int arg) { return mat_names_cmd(arg / 2, arg % 2); }
int sub_prefix(int arg) { return mat_prefix_cmd(arg); }
int sub_dir(int) { return mat_dir_cmd(); }
int sub_drop(int) { return mat_drop_cmd(); }
int sub_list(int) { return mat_list_cmd(); }
int sub_mlout(int) { return mat_mlout_cmd(); }
int sub_symeigen(int) { return mat_symeigen_cmd(); }
int sub_eigenvalues(int) { return matrix_eigenvalues(); }

// matrix dissimilarity gets a work array of matsize x matsize doubles.
int sub_dissimilarity(int)
{
    const int64_t ms = ksettings.matsize;
    // The size is widened to 64 bits before multiplying. With a matsize of 400 this is 160,000
    // doubles, or 1,280,000 bytes, held only for the duration of the command.
    double *W = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!W) return err_report(909);
    const int rc = mat_dissimilarity_cmd(W);
    mem_free(W);
    return rc;
}

// matrix svd gets a work vector of matsize doubles.
int sub_svd(int)
{
    double *work = static_cast<double *>(mem_alloc(static_cast<size_t>(ksettings.matsize) * sizeof(double)));
    if (!work) return err_report(909);
    const int rc = mat_svd_cmd(work);
    mem_free(work);
    return rc;
}
int sub_rename(int) { return mat_rename_cmd(); }
int sub_cat(int) { return mat_cat_cmd(); }
int sub_score(int) { return mat_score_cmd(); }
// The estimation results' subcommands, when the estimators are present.
int est_sub(int (*handler)()) { return handler ? handler() : err_report(199); }
// These subcommands go through matrix_hook, and a null hook gives error 199 instead of a call.
int sub_dispcns(int) { return est_sub(matrix_hook.dispcns); }
int sub_makecns(int) { return est_sub(matrix_hook.makecns); }

// accum and vecaccum: the work area, and afterwards every part of the
// factor-variable list their parse made, whatever the result.
int sub_accum(int vector)
{
    const int64_t ms = ksettings.matsize;
    // accum gets one row and one column more than matsize: for 400 that is 401 x 401 = 160,801
    // doubles. vecaccum gets a vector of matsize, but at least one element, so that the request is
    // never for zero bytes.
    const int64_t n = vector ? (ms > 0 ? ms : 1) : (ms + 1) * (ms + 1);
    double *work = static_cast<double *>(mem_alloc(static_cast<size_t>(n) * sizeof(double)));
    const int rc = !work ? err_report(909) : vector ? mat_vecaccum_cmd(work) : mat_accum_cmd(work);
    mem_free(work);
    // Runs even when the work area could not be allocated, so no list parts carry over into the
    // next command that uses syntax_global.
    fvlist_reset_slot(&syntax_global, 0);
    return rc;
}
int sub_glsaccum(int) { return mat_glsaccum_cmd(); }
int sub_opaccum(int) { return mat_opaccum_cmd(); }
// Posting estimation results, as `ereturn post` and `ereturn repost` do.
int sub_post(int) { return est_sub(matrix_hook.eret_post); }
int sub_repost(int) { return est_sub(matrix_hook.eret_repost); }

// One row of the dispatch table: the full word, its shortest accepted abbreviation, an optional
// version gate, and the handler with the fixed argument that lets several words share it.
struct subcommand {
    const char *word;
    int min;          // 0: the whole word only
    bool below_v11;   // only under a version in force below 11
    int (*handler)(int);
    int arg;
};

// Searched from the top, and the first match wins, so a new word or a shorter minimum must be
// checked against the rows above and below it. As it stands "di" is dir, "dis" is too long for dir
// and reaches dissimilarity, and "disp" matches nothing.
const subcommand table[] = {
    {"input", 2, false, sub_input, 0},
    {"define", 3, false, sub_define, 0},
    {"accum", 2, false, sub_accum, 0},
    {"cat", 0, false, sub_cat, 0},
    {"colprefix", 4, false, sub_prefix, 1},
    {"coleq", 4, false, sub_names, 3},
    {"colnames", 4, false, sub_names, 1},
    {"dir", 1, false, sub_dir, 0},
    {"dispCns", 0, false, sub_dispcns, 0},
    {"dissimilarity", 3, false, sub_dissimilarity, 0},
    {"drop", 0, false, sub_drop, 0},
    {"eigenvalues", 8, false, sub_eigenvalues, 0},
    {"list", 1, true, sub_list, 0},
    {"glsaccum", 4, false, sub_glsaccum, 0},
    {"opaccum", 0, false, sub_opaccum, 0},
    {"makeCns", 6, false, sub_makecns, 0},
    {"mlout", 4, false, sub_mlout, 0},
    {"post", 0, false, sub_post, 0},
    {"rowprefix", 4, false, sub_prefix, 0},
    {"roweq", 4, false, sub_names, 2},
    {"rownames", 4, false, sub_names, 0},
    {"score", 3, false, sub_score, 0},
    {"substitute", 3, false, sub_define, 0},
    {"svd", 0, false, sub_svd, 0},
    {"symeigen", 4, false, sub_symeigen, 0},
    {"vecaccum", 4, false, sub_accum, 1},
    {"repost", 0, false, sub_repost, 0},
    {"rename", 3, false, sub_rename, 0},
};

// True when w is a prefix of the subcommand's word and long enough; case counts. For define with
// minimum 3, "def" matches, while "de" is too short and "defined" too long. An empty w fails for
// each row, because the effective minimum is at least 1.
bool word_matches(const std::string &w, const subcommand &s)
{
    const size_t full = std::strlen(s.word);
    const size_t min = s.min ? static_cast<size_t>(s.min) : full;
    return w.size() >= min && w.size() <= full && std::strncmp(s.word, w.c_str(), w.size()) == 0;
}

// The rest of the line to the program that handles the words the kernel
// does not know; the command text is sized from its parts.
int hand_to_program(const std::string &word)
{
    const char *rest = tok()->position;
    while (*rest == ' ') ++rest;
    // For example, matrix list A under version 11 or later becomes "_matrix_cmds list A".
    std::string text = "_matrix_cmds " + word + " " + rest;
    // The two hand-over globals hold the caller's version and local kind only while the program
    // runs. The earlier values are put back whatever the result, so a matrix command nested in
    // that program does not spoil the outer hand-off.
    const int saved = mat_list_handover_version;
    const int saved_kind = mat_list_handover_local_kind;
    mat_list_handover_version = interp.version;
    mat_list_handover_local_kind = interp.local_kind;
    const int rc = cmd_exec_builtin_string(text.c_str());
    mat_list_handover_version = saved;
    mat_list_handover_local_kind = saved_kind;
    return rc;
}

// The text of an index expression up to a top-level stop character.
bool index_text(const char *p, char stop, std::string *out, const char **after)
{
    // Counts open brackets so that separators inside a nested call or subscript don't end the
    // index. With stop ',' the text "f(1,2),3]" gives "f(1,2)", and after points at "3]".
    int depth = 0;
    const char *q = p;
    for (; *q; ++q) {
        // Skips a quoted string whole, since brackets and commas in it are plain text; a quote
        // that is not closed fails the scan.
        if (*q == '"') {
            const char *e = std::strchr(q + 1, '"');
            if (!e) return false;
            q = e;
            continue;
        }
        if (*q == '(' || *q == '[' || *q == '{') ++depth;
        else if ((*q == ')' || *q == ']' || *q == '}') && depth > 0) --depth;
        else if (depth == 0 && (*q == stop || (stop == ',' && *q == ']'))) break;
    }
    // Also fails at the end of the line, and when a ']' comes before the comma, as in A[2]. The
    // caller turns this into error 198.
    if (*q != stop) return false;
    out->assign(p, static_cast<size_t>(q - p));
    *after = q + 1;
    return true;
}

// An index of an element assignment: 1 .. 11,000.
int index_value(compiled_expr *e, const std::string &text, int32_t *out)
{
    // The parse context needs writable text, and a local context leaves the command's own position
    // untouched.
    std::string copy = text;
    parse_ctx local{};
    parse_ctx_point(&local, copy.data());
    if (int rc = expr_compile(&local, e, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0)) return rc;
    while (*local.position == ' ') ++local.position;
    // Text left over after a complete expression makes the index invalid.
    if (*local.position) return err_report(198);
    // Evaluated at observation 1, so a variable used in an index gives its first value.
    const double x = expr_eval_obs(&syntax_global, e, 1);
    expr_free_values(e);
    if (double_is_missing(x)) return err_report(503);
    // Rounds to the nearest integer, halves upward: 2.5 becomes 3, while 0.4 becomes 0 and is
    // refused below.
    const double r = std::floor(x + 0.5);
    // Clamps before the cast, because converting a double that the integer type cannot hold is
    // undefined; the clamped values then fail the range test.
    const int64_t v = r < -2147483648.0 ? INT32_MIN : r > 2147483647.0 ? INT32_MAX : static_cast<int64_t>(r);
    if (v < 1 || v > 11000) return err_report(503);
    *out = static_cast<int32_t>(v);
    return 0;
}

// Assigns the scalar x or the matrix "<matsub>" at (i, j) of name.
int assign_at(const char *name, int32_t i, int32_t j, bool is_matrix, double x)
{
    // The target must already exist and be non-empty: an assignment to elements never creates or
    // enlarges a matrix. i and j count from 1, the element functions from 0.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name, &h) || h.rows == 0 || h.cols == 0) return mat_not_found(name);
    matrix_handle src;
    if (is_matrix) {
        mat_lookup(MAT_SCRATCH_SUB, &src);
        // The whole block must fit. A 2 x 2 block at (2, 3) fills rows 2 to 3 and columns 3 to 4,
        // so the target needs at least 3 rows and 4 columns; otherwise nothing is written.
        if (i - 1 + src.rows > h.rows || j - 1 + src.cols > h.cols) return err_report(503);
    } else {
        // A scalar on the diagonal keeps a symmetric matrix symmetric, so it is written in place
        // without expanding the storage.
        if (h.storage == MAT_SYMMETRIC && i == j) {
            if (i > h.rows) return err_report(503);
            mat_put_el(&h, i - 1, j - 1, x);
            return 0;
        }
        if (i > h.rows || j > h.cols) return err_report(503);
    }
    // Other writes could break the symmetry or pattern that compact storage relies on, so the
    // matrix is first expanded to full storage. The bounds were tested before this, so a refused
    // assignment leaves the storage form as it was.
    if (h.storage != MAT_FULL) {
        const int64_t ms = ksettings.matsize;
        double *buffer = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
        if (!buffer) return err_report(909);
        int rc = mat_make_full(name, buffer);
        mem_free(buffer);
        if (rc) return rc;
        // The old handle describes the storage before the expansion and must not be used for
        // writing.
        mat_lookup(name, &h);
    }
    if (!is_matrix) {
        mat_put_el(&h, i - 1, j - 1, x);
        return 0;
    }
    mat_lookup(MAT_SCRATCH_SUB, &src);
    for (int32_t r = 0; r < src.rows; ++r)
        for (int32_t c = 0; c < src.cols; ++c) mat_put_el(&h, i - 1 + r, j - 1 + c, mat_el(&src, r, c));
    return 0;
}

// Handles the part after "name[". Row index, column index and right-hand side are compiled one
// after another into the same e, so both indices are reduced to integers before the right-hand
// side is read. The target itself is looked up only after the right-hand side has been evaluated.
int element_assignment(compiled_expr *e, const std::string &name)
{
    std::string row, col;
    const char *after = nullptr;
    if (!index_text(tok()->position, ',', &row, &after)) return err_report(198);
    const char *col_start = after;
    if (!index_text(col_start, ']', &col, &after)) return err_report(198);
    int32_t i = 0, j = 0;
    if (int rc = index_value(e, row, &i)) return rc;
    if (int rc = index_value(e, col, &j)) return rc;
    // The indices were cut out of the raw text without moving the global context, so it is now set
    // just past the "]".
    parse_ctx_point(tok(), const_cast<char *>(after));
    if (std::strcmp(tok_next(tok(), TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    matst.matrix_class = MAT_CLASS_EST;
    int rc = expr_compile_into(e);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (rc) return rc;
    if (tok_next(tok(), TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    double x = 0;
    // A matrix result goes to "<matsub>", a scalar to x; result_kind tells which and is read
    // before the expression's values are released.
    rc = expr_eval_matrix(e, MAT_SCRATCH_SUB, &x);
    const bool is_matrix = e->result_kind == EXPR_RESULT_MATRIX;
    expr_free_values(e);
    if (rc == 0) rc = assign_at(name.c_str(), i, j, is_matrix, x);
    // Runs after a failed evaluation or assignment as well, since cmd_matrix does not drop this
    // scratch matrix on errors.
    mat_drop_global(MAT_SCRATCH_SUB);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

// A scalar result as a 1 x 1 global matrix labelled r1 and c1.
int store_scalar(const char *name, double x)
{
    // Versions are held times 100, so this refuses missing values below version 8.
    if (interp.version < 800 && double_is_missing(x)) return err_report(504);
    // The old matrix goes first, so a failure further down leaves no matrix under this name.
    mat_drop_global(name);
    if (!mat_store(name, MAT_FULL, &x, 1, 0, 0, 0, 0)) return 950;
    // If the labels cannot be made, the new matrix is dropped again rather than left without its
    // row and column names.
    if (int rc = ms_set_default_both(name, MAT_CLASS_GLOBAL)) {
        mat_drop_global(name);
        return rc;
    }
    return 0;
}

}  // namespace

// Entry from the command table. The range is reset to all observations, 1 to N, so that one set by
// an earlier command doesn't apply here.
int cmd_matrix(int)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    syntax_global.first = 1;
    syntax_global.last = static_cast<int64_t>(dsa_sys.mirror.N);
    int rc = mat_subcmd_dispatch();
    if (rc) {
        // Handlers may return early on errors without tidying up; the three general scratch
        // matrices are dropped here for them.
        for (const char *s : {MAT_SCRATCH1, MAT_SCRATCH2, MAT_SCRATCH3}) mat_drop_global(s);
        matst.matrix_class = MAT_CLASS_GLOBAL;
    }
    return rc;
}

// Looks two tokens ahead before using the table, so a matrix may bear a subcommand's name: matrix
// list = B defines a matrix called list.
int mat_subcmd_dispatch()
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    char *start = tok()->position;
    const std::string word = tok_next(tok(), TOK_SEP_COMMAND);
    const std::string next = tok_next(tok(), TOK_SEP_COMMAND);
    if (next == "=" || next == "[") {
        // Goes back to the name, because mat_define_cmd reads it itself; in the other case only
        // the second token is returned, and the handler starts after the subcommand word.
        parse_ctx_point(tok(), start);
        return mat_define_cmd();
    }
    tok_push_back(tok());
    for (const subcommand &s : table) {
        if (!word_matches(word, s)) continue;
        // Leaves the loop instead of trying further rows, so from version 11 on "list" and its
        // abbreviations go to the program.
        if (s.below_v11 && interp.version >= 1100) break;
        return s.handler(s.arg);
    }
    return hand_to_program(word);
}

// Expects the context at the matrix name. The name is checked before the right-hand side is read,
// so a bad or reserved name stops the command with nothing changed.
int mat_define_cmd()
{
    const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
    char *name_start = tok()->token_start;
    if (int rc = mat_name_check(name.c_str(), true)) return rc;
    if (int rc = name_check_reserved(name.c_str())) return rc;
    const std::string t = tok_next(tok(), TOK_SEP_COMMAND);
    if (int rc = syntax_ctx_ensure(&syntax_global)) return rc;
    compiled_expr *e = syntax_global.exp_expr;
    if (t == "[") return element_assignment(e, name);
    if (t != "=") return err_report(198);
    if (interp.version <= 500) {
        // The old forms: A = B , C and A = B \ C with B no matrix read as
        // A = C; A = B[ ... ] the old subscript command.
        char *rhs = tok()->position;
        const std::string b = tok_next(tok(), TOK_SEP_COMMAND);
        const std::string sep = tok_next(tok(), TOK_SEP_COMMAND);
        if (sep == "[") {
            // The old subscript command parses the statement from the matrix name on, so the
            // context returns there and not to the right-hand side.
            parse_ctx_point(tok(), name_start);
            return mat_submatrix_cmd_v5();
        }
        bool rewritten = false;
        if (sep == "," || sep == "\\") {
            matrix_handle bh;
            // An empty matrix counts as no matrix here.
            if (!mat_lookup(b.c_str(), &bh) || bh.rows == 0 || bh.cols == 0) rewritten = true;
        }
        // When B is no matrix the position stays after the separator, so only C is compiled;
        // otherwise the whole right-hand side is read again from its start.
        if (!rewritten) parse_ctx_point(tok(), rhs);
    }
    matst.matrix_class = MAT_CLASS_EST;
    int rc = expr_compile_into(e);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (rc) return rc;
    if (tok_next(tok(), TOK_SEP_COMMAND)[0] != '\0') {
        expr_free_values(e);
        return err_report(198);
    }
    double x = 0;
    // A matrix result is stored under the name by the evaluation itself; only a scalar comes back
    // in x and still has to be stored.
    rc = expr_eval_matrix(e, name.c_str(), &x);
    const bool is_matrix = e->result_kind == EXPR_RESULT_MATRIX;
    expr_free_values(e);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (rc || is_matrix) return rc;
    return store_scalar(name.c_str(), x);
}

// Any return code other than DROP_NAMES_ALL and 0 ends the command before a matrix is dropped.
// After 0 the names are read from the context one by one until an empty token.
int mat_drop_cmd()
{
    const int rc = parse_drop_names(MAT_CLASS_GLOBAL, false, false, "matrix");
    if (rc == DROP_NAMES_ALL) {
        for (int k : {9, 10, 11, 50, 51}) nobj_free_kind(k);
        return 0;
    }
    if (rc) return rc;
    for (;;) {
        const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
        if (name.empty()) break;
        mat_drop_global(name.c_str());
    }
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return 0;
}

int mat_dir_cmd()
{
    if (tok_next(tok(), TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    // Break is polled before the first line and after each one, so a long listing can be stopped;
    // the return code is then 1.
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    for (nobj_rec *r = nobj_tables.kind_heads[MAT_CLASS_GLOBAL]; r; r = r->kind_next) {
        const named_matrix *m = static_cast<const named_matrix *>(nobj_payload(r));
        char line[256];
        // Names are right-aligned in 9 columns and longer ones push the sizes to the right. A 3 x
        // 2 matrix A prints as A[3,2] after 12 blanks, 4 of them added on the next line.
        std::snprintf(line, sizeof line, "%9s[%d,%d]\n", r->name, m->rows, m->cols);
        disp_text_at(1, std::string("    ") + line);
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    return 0;
}
