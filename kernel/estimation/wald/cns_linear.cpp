// Constraint rows from equations between linear expressions: each side's
// program is evaluated symbolically, every stack entry a linear form of k
// weights and a constant.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/wald/cns_build.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_parse.h"

namespace {

// Turns an equation between two compiled expressions into one constraint row. test_build_equality
// runs linear_form_eval on the left and then the right side, both adding into the same row with
// opposite signs, and gives the result to cns_row_append. The evaluator is a stack machine whose
// entries hold k weights and a constant: a name pushes a unit weight, a number pushes a constant,
// and what would not stay linear is refused with 131. Names are read from the table made by
// cns_name_table or from the dataset, and regressor_column turns them into columns.
constexpr int NO_COLUMN = 120000;
// 128 characters and a terminator. cns_name_table writes with this step and name_at reads with it,
// so both must agree with the compiler's table.
constexpr int NAME_SLOT = 129;

// Names in estimation classes without regressor names.
bool anova_like(const cns_request *req)
{
    // Variable names and _cons are refused with 198 in these classes; coefficients already
    // resolved while compiling still work.
    const int c = req->eclass;
    return c == 2 || c == 4 || c == 9 || ((c == 10 || c == 11) && req->anova_names);
}

const char *name_at(const cns_request *req, int v)
{
    // Variable numbers are 1-based: number 3 starts at byte 258. A number outside the table gives
    // an empty name instead of reading past it.
    if (req->varnames) return v >= 1 && (uint32_t)v <= req->n_varnames ? req->varnames + (size_t)(v - 1) * NAME_SLOT : "";
    const dsa_store *s = dsa_sys.cur;
    if (!s || v < 1 || v > (int)s->K) return "";
    return dsa_slot(s->nam, (uint32_t)(v - 1));
}

std::string literal_text(const compiled_expr *p, int index)
{
    // A missing literal gives an empty text, and regressor_column then looks up the name without
    // an operator.
    if (index < 0 || index >= p->strlit_count || !p->strlits[index]) return std::string();
    return std::string(strval_data(p->strlits[index]), (size_t)strval_length(p->strlits[index]));
}

}  // namespace

int cns_name_table(const ms_stripe *stripe, std::vector<char> *names, uint32_t *count)
{
    std::vector<std::string> list;
    if (stripe) {
        // Empty names are left out, so a slot number follows the list and not the position in the
        // heap.
        for (int j = 0; j < stripe->nnames; ++j) {
            const char *n = stripe->heap[j].h_name;
            if (n && n[0]) list.emplace_back(n);
        }
        if (ms_last_cons(stripe, 0, stripe->nel) >= 0) list.emplace_back("_cons");
    }
    try {
        // At least one slot is made, so the pointer to the table is usable even for an empty list.
        // The zero fill also terminates names cut at 128 characters.
        names->assign(std::max<size_t>(1, list.size()) * NAME_SLOT, '\0');
    } catch (...) {
        return err_report(950);
    }
    for (size_t i = 0; i < list.size(); ++i)
        std::strncpy(names->data() + i * NAME_SLOT, list[i].c_str(), NAME_SLOT - 1);
    *count = (uint32_t)list.size();
    return 0;
}

int regressor_column(const char *name, const char *op, const ms_stripe *stripe, uint32_t n_stripe)
{
    // With operator "L" and name "x" the text looked up is "L.x".
    std::string text = op && op[0] ? std::string(op) + "." + name : std::string(name);
    ms_eldesc *work = ms_desc_new();
    if (!work) {
        err_report(950);
        return -1;
    }
    int index = -1;
    parse_ctx pc{};
    // Passes 0 where cns_parse_term passes the abbreviation setting. A missing stripe counts as
    // not found.
    const int rc = stripe ? ms_find(&pc, stripe, (int)n_stripe, text.c_str(), 0, 1, &index, work) : 111;
    ms_desc_free(work);
    // The finder's own code is dropped here; the callers return 111 for -1.
    if (rc == 0 && index >= 0) return index;
    err_print("regressor ");
    err_not_found(text.c_str());
    return -1;
}

// For 2*x = y + 3 with columns x and y, the left side leaves (2, 0 | 0) and the row becomes (2, 0
// | 0). The right side leaves (0, 1 | 3), which turns the row into (2, -1 | 3), that is 2x - y =
// 3. The caller must supply a zeroed row before the first side and a k below matsize.
int linear_form_eval(double *row, const compiled_expr *program, const cns_request *req, int side, double *stack)
{
    const int k = req->k;
    const int stride = ksettings.matsize;
    const bool no_names = anova_like(req);
    int top = -1;
    auto at = [&](int i) { return stack + (size_t)i * (size_t)stride; };
    // Clears the k + 1 cells it hands out, since the area still holds entries from earlier
    // operations or the other side. Null means that the stack is full.
    auto push = [&]() -> double * {
        if (top + 1 >= stride) return nullptr;
        double *r = at(++top);
        for (int j = 0; j <= k; ++j) r[j] = 0;
        return r;
    };
    // An entry without weights counts as a plain number, even if it came from names that cancelled
    // out.
    auto weighted = [&](const double *r) {
        for (int j = 0; j < k; ++j)
            if (r[j] != 0) return true;
        return false;
    };
    auto not_possible = []() { return err_report(131); };
    const int32_t *code = program->code;
    for (int ip = 0; ip <= program->code_last; ++ip) {
        const int32_t op = code[ip];
        switch (op) {
        case EOP_PUSH_NUM: {
            double *r = push();
            if (!r) return err_report(908);
            // Advancing ip steps over the operand, which the loop would otherwise take for an
            // operation. An index outside the literals pushes 0.
            const int idx = code[++ip];
            r[k] = idx >= 0 && idx < program->numlit_count ? program->numlits[idx] : 0;
            break;
        }
        case EOP_NVAR:
        case OP_u_cons: {
            if (no_names) return err_report(198);
            double *r = push();
            if (!r) return err_report(908);
            // The two cases differ in length: _cons has no operand, and ip moves only when a
            // variable number has to be read.
            const char *name = op == OP_u_cons ? "_cons" : name_at(req, code[++ip]);
            const int col = regressor_column(name, nullptr, req->colnames, req->n_stripe);
            if (col < 0) return 111;
            r[col] = 1;
            break;
        }
        case EOP_TSVAR: {
            double *r = push();
            if (!r) return err_report(908);
            // Two operands follow: the operator literal, then the variable number.
            const std::string opt = literal_text(program, code[ip + 1]);
            const char *name = name_at(req, code[ip + 2]);
            ip += 2;
            const int col = regressor_column(name, opt.c_str(), req->colnames, req->n_stripe);
            if (col < 0) return 111;
            r[col] = 1;
            break;
        }
        case EOP_MARK: {
            // A coefficient reference resolved while compiling.
            double *r = push();
            if (!r) return err_report(908);
            const int col = code[++ip];
            // A reference marked as having no column leaves the entry at zero, so it adds nothing
            // to the row.
            if (col != NO_COLUMN && col >= 0 && col < k) r[col] = 1;
            break;
        }
        case EOP_ADD:
        case EOP_SUB: {
            // Two entries are needed, at top and top - 1; the result replaces the lower one and
            // the upper one is dropped.
            if (top < 1) return not_possible();
            double *t = at(top), *u = at(top - 1);
            for (int j = 0; j <= k; ++j) u[j] = op == EOP_ADD ? u[j] + t[j] : u[j] - t[j];
            --top;
            break;
        }
        case EOP_MUL: {
            if (top < 1) return not_possible();
            double *t = at(top), *u = at(top - 1);
            // One factor must be a plain number, and it scales the other: (x + 1)*2 gives weight 2
            // and constant 2. With weights on both sides, as in x*y, the product is not linear.
            if (weighted(t)) {
                if (weighted(u)) return not_possible();
                const double c = u[k];
                for (int j = 0; j <= k; ++j) u[j] = t[j] * c;
            } else {
                const double c = t[k];
                for (int j = 0; j <= k; ++j) u[j] *= c;
            }
            --top;
            break;
        }
        case EOP_DIV: {
            if (top < 1) return not_possible();
            double *t = at(top), *u = at(top - 1);
            // The divisor must be a number other than zero: 6*x/3 gives weight 2, while 1/x is
            // refused.
            if (weighted(t) || t[k] == 0) return not_possible();
            const double c = t[k];
            for (int j = 0; j <= k; ++j) u[j] /= c;
            --top;
            break;
        }
        case EOP_NEG: {
            if (top < 0) return not_possible();
            double *t = at(top);
            // The sign bit flips: 0 becomes -0.
            for (int j = 0; j <= k; ++j) t[j] = -t[j];
            break;
        }
        // Functions, comparisons and other operations have no linear form here.
        default:
            return not_possible();
        }
    }
    if (top < 0) return not_possible();
    const double *s = at(0);
    // Weights are gathered on the left and constants on the right. Because the sides are added and
    // not assigned, 3*x = x ends with weight 2.
    if (side == 0) {
        for (int j = 0; j < k; ++j) row[j] += s[j];
        row[k] -= s[k];
    } else {
        for (int j = 0; j < k; ++j) row[j] -= s[j];
        row[k] += s[k];
    }
    return 0;
}

int test_build_equality(cns_request *req, compiled_expr *left, compiled_expr *right)
{
    const int ms = ksettings.matsize;
    // Checked before any allocation, since a stack entry uses k + 1 cells of a line of matsize.
    if (req->k >= ms) return err_report(908);
    std::vector<double> row, stack;
    try {
        row.assign((size_t)req->k + 1, 0.0);
        stack.assign((size_t)ms * (size_t)ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    if (int rc = linear_form_eval(row.data(), left, req, 0, stack.data())) return rc;
    // The row keeps what the left side left in it, while the stack can be reused because entries
    // are cleared when pushed.
    if (int rc = linear_form_eval(row.data(), right, req, 1, stack.data())) return rc;
    return cns_row_append(row.data(), req, 1);
}
