// Equation specifications of the current estimation results.
#include "kernel/estimation/results/eq_lookup.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Translates between equation specifications and 0-based equation positions in the stored
// estimation results. Both index functions go through eq_index, which tries the forms in a fixed
// order: #n, then a name search in a stripe, then a numeric value held in _bv. The two namers run
// the other way, taking the stripe's own name first and falling back on the _bv value or #n. The
// stripe and _bv are looked up again on every call, and _bv is read from whatever matrix class is
// current, so the caller has to set that class first.
constexpr int ELEMENTS_TEXT_MAX = 1338;   // characters of one element's equation text

struct stripe_view {
    const ms_stripe *p = nullptr;
    int32_t attr = 0;   // the stripe's attribute word: its number of equations
};

stripe_view find_stripe(const char *name)
{
    stripe_view s;
    s.p = static_cast<const ms_stripe *>(nobj_find(name, MAT_EST_STRIPE_KIND, &s.attr));
    return s;
}

// Equations counted as the lookups count them: a free-parameter element is
// an equation of one element, named by its own text.
int equation_count(const ms_stripe *ms) { return ms->neq_fp; }
// An element without an equation gives an empty text, which the namers take as a cue to fall back.
const char *element_eqname(const ms_stripe *ms, int j)
{
    const ms_element *el = ms->heap[j].h_el;
    return el->eq ? el->eq->eq : "";
}
bool element_eq_single(const ms_stripe *ms, int j) { return ms->heap[j].h_el->freeparm != 0; }
// Never below 1, so that the walk in colnames_eqname moves forward at every step.
int element_eq_size(const ms_stripe *ms, int j)
{
    const ms_element *el = ms->heap[j].h_el;
    return el->eq && el->eq->nel > 0 ? el->eq->nel : 1;
}

void copy_out(char *out, const std::string &text)
{
    // Longer texts are cut to 1339 bytes; out must have room for EQ_NAME_SIZE bytes including the
    // terminator.
    size_t n = text.size() < (size_t)EQ_NAME_SIZE - 1 ? text.size() : (size_t)EQ_NAME_SIZE - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Rules 2 and 3 of the namers: the "_bv" value, else "#" index + 1.
char *name_by_value_or_number(int index, char *out)
{
    matrix_handle h;
    if (mat_lookup("_bv", &h) && index >= 0 && index < h.cols && h.rows > 0) {
        double v = mat_el(&h, 0, index);
        // Missing values sort above all ordinary numbers, so this one comparison rejects them and
        // the name becomes #n.
        if (v < missing_double(0)) {
            std::string t = dfmt_number("%8.0g", v, 0);
            size_t a = t.find_first_not_of(' ');
            copy_out(out, a == std::string::npos ? std::string() : t.substr(a));
            return out;
        }
    }
    snprintf(out, EQ_NAME_SIZE, "#%d", index + 1);
    return out;
}

bool class_code_in(int code, std::initializer_list<int> set)
{
    for (int c : set)
        if (c == code)
            return true;
    return false;
}

// Step 6: the equation whose "_bv" value equals the numeric text.
int index_by_value(const std::string &text)
{
    const char *exponent = nullptr;
    int kind = num_text_check(text.c_str(), &exponent);
    if (kind != 0 && kind != 1)
        return EQ_NOT_FOUND;
    double x = 0.0;
    if (kind == 1) {
        num_from_text(&x, text.c_str());
    } else {
        std::string t = text;
        // strtod knows only e as a decimal exponent letter, so the letter found by the check is
        // overwritten in a copy at the same offset.
        if (exponent)
            t[(size_t)(exponent - text.c_str())] = 'e';
        x = strtod(t.c_str(), nullptr);
    }
    matrix_handle h;
    if (mat_lookup("_bv", &h) == nullptr || h.rows < 1)
        return EQ_NOT_FOUND;
    // The match is exact and the first equal column wins. With _bv holding 1, 2, 3 the text 2
    // gives index 1, while 3 gives EQ_LAST.
    for (int32_t j = 0; j < h.cols; j++)
        if (mat_el(&h, 0, j) == x)
            return j == h.cols - 1 ? EQ_LAST : j;
    return EQ_NOT_FOUND;
}

int eq_index(parse_ctx *tok, const char *eqref, bool colnames_family)
{
    std::string text = eqref ? eqref : "";
    size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a);
    const int code = _check_eclass();

    // Which stripe holds the equation names.
    bool use_bn = !colnames_family || est.est_state == 10;
    // The colnames family also searches _bn when the estimation state is 10.
    stripe_view st = find_stripe(use_bn ? "_bn" : "colnames");

    if (!text.empty() && text[0] == '#') {
        std::string digits = text.substr(1);
        // Signs are refused here because strtoll would accept them.
        if (digits.empty() || int_text_check(digits.c_str()) != 0 || digits[0] == '-' || digits[0] == '+')
            return EQ_NOT_FOUND;
        long long n = strtoll(digits.c_str(), nullptr, 10);
        if (n < 1)
            return EQ_NOT_FOUND;
        // The bound is the number of equations for four classes and the columns of _b for the
        // others. This path returns plain indices only: #3 of three equations gives 2, not
        // EQ_LAST.
        long long bound;
        if (class_code_in(code, {6, 7, 9, 11})) {
            stripe_view own = find_stripe(colnames_family ? "colnames" : "_bn");
            if (own.p == nullptr)
                bound = 1;
            else
                bound = colnames_family ? equation_count(own.p) : own.attr;
        } else {
            matrix_handle b;
            bound = mat_lookup("_b", &b) ? b.cols : 0;
        }
        return n - 1 < bound ? (int)(n - 1) : EQ_NOT_FOUND;
    }

    bool lookup = true;
    if (!text.empty() && text[0] == '"') {
        if (text.size() == 2 || text.size() >= (size_t)EQ_NAME_SIZE || text.back() != '"' || text.size() < 2)
            return EQ_NOT_FOUND;
        text = text.substr(1, text.size() - 2);
    } else if (text.size() >= (size_t)ELEMENTS_TEXT_MAX) {
        // An overlong bare text skips the name search but is still tried as a number below.
        lookup = false;
    }

    if (lookup && st.p) {
        int q = -1;
        if (use_bn)
            ms_eq_index(tok, st.p, text.c_str(), 1, &q);
        else
            ms_find_eq(tok, st.p, text.c_str(), 1, &q);
        // The searches give 1-based positions. With three equations, position 2 returns 1 and
        // position 3 returns EQ_LAST, except in classes 7, 9 and 11, where it returns 2.
        if (q >= 1) {
            if (q == st.attr && !class_code_in(code, {7, 9, 11}))
                return EQ_LAST;
            return q - 1;
        }
    }
    return index_by_value(text);
}

}  // namespace

char *bn_eqname(int col, char *out)
{
    stripe_view bn = find_stripe("_bn");
    // With one element per equation the equation index is also the element index.
    if (bn.p && col >= 0 && col < bn.attr && col < bn.p->nel) {
        const char *name = element_eqname(bn.p, col);
        if (name && name[0]) {
            copy_out(out, name);
            return out;
        }
    }
    return name_by_value_or_number(col, out);
}

char *colnames_eqname(int i, char *out)
{
    stripe_view cn = find_stripe("colnames");
    if (cn.p && i >= 0 && i < cn.attr && i < equation_count(cn.p)) {
        int e = 0;
        // Adds up the sizes of the equations before i to reach its first element. Sizes 3, 1 (a
        // free parameter) and 2 with i = 2 give e = 4.
        for (int q = 0; q < i; q++)
            e += element_eq_single(cn.p, e) ? 1 : element_eq_size(cn.p, e);
        if (!element_eq_single(cn.p, e)) {
            const char *name = element_eqname(cn.p, e);
            if (name && name[0]) {
                copy_out(out, name);
                return out;
            }
        } else {
            char buf[ELEMENTS_TEXT_MAX + 2];
            if (ms_elements_text(cn.p, e, e + 1, 3, 0, 1, 0, buf, (int64_t)sizeof buf) == 0) {
                // For any element but the first, one leading character of the text is skipped.
                const char *t = e != 0 && buf[0] ? buf + 1 : buf;
                if (t[0]) {
                    copy_out(out, t);
                    return out;
                }
            }
        }
    }
    return name_by_value_or_number(i, out);
}

int eq_index_bn(parse_ctx *tok, const char *eqref)
{
    return eq_index(tok, eqref, false);
}

int eq_index_colnames(parse_ctx *tok, const char *eqref)
{
    return eq_index(tok, eqref, true);
}
