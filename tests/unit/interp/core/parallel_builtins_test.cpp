// Every built-in function that the compiler lets run on several threads
// gives, through generate on 8 processors, the same bytes as on one
// processor. The functions are taken from the built-in function tables, so
// a new row is run here without being listed; the names that the resolver
// handles by name rather than by a table row are listed below. Each call
// gets arguments from variables whose values lie in the function's domain
// for most observations, and each function must give some non-missing
// results, so the runs exercise the computations rather than the "."
// shortcuts. Each function's first evaluation is on 8 processors, and the
// 8-processor runs are repeated, so that a race on shared state (a table
// filled on first use, a static buffer, a cache) shows as a failed run or
// as different bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/funcs/expr_functable.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The sanitizer builds run the same checks over a smaller dataset.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int64_t N = 100000;
#else
constexpr int64_t N = 1000000;
#endif
constexpr int REPEATS = 3;    // 8-processor runs of each function
constexpr int STR_WIDTH = 80; // width of a string result's variable

double frac(double v) { return v - std::floor(v); }

// The argument variables: name, storage (0 double, else a str width) and
// the value of observation i.
struct arg_var {
    const char *name;
    int width;
    double (*num)(int64_t i);
    const char *(*text)(int64_t i);
};

const char *const TEXTS[] = {
    "Hello world",   "  two  spaces ", "abc",       "",          "The quick brown fox", "x_1 y_2",
    "a,b;c",         "MiXeD cAsE",     "Robert",    "Tymczak",   "Pfister",             "end. ",
    "3.14",          "-12e3",          "word  word", "O'Hara",   "ebe eb",              "1st name",
    "trailing   ",   "e",
};
constexpr int NTEXTS = sizeof(TEXTS) / sizeof(TEXTS[0]);
const char *const NEEDLES[] = {"e", "o", " ", "ab", "word", "", "xyz", "b"};
const char *const NUMTEXTS[] = {"1.5", "abc", "-3e2", " 42 ", "1e400", ".", "0x1p3", "7"};
const char *const FORMATS[] = {"%9.2f", "%12.0g", "%-20s", "%td", "%tc", "bad", "%8.3e", "%21x"};
const char *const PATTERNS[] = {"*e*", "a?c", "*", "H*", "?", "*x*", "[ab]", ""};
const char *const DATES[] = {"1jan2020", "15 March 1999", "2001-07-04", "31dec1899", "bad", "29feb2021"};
const char *const CLOCKS[] = {"1jan2020 10:30:00", "15mar1999 23:59:59.999", "bad", "2001-07-04 00:00"};
const char *const MONTHS[] = {"2020m1", "1999-12", "1960 6", "bad"};
const char *const YEARS[] = {"2020", "1999", "bad", "1960"};

const arg_var VARS[] = {
    {"x", 0, [](int64_t i) { return 10 * frac(i * 0.7548776662466927) - 5; }, nullptr},
    {"u", 0, [](int64_t i) { return 0.001 + 0.998 * frac(i * 0.6180339887498949); }, nullptr},
    {"a", 0, [](int64_t i) { return 0.2 + 19.8 * frac(i * 0.5698402909980532); }, nullptr},
    {"b", 0, [](int64_t i) { return 0.5 + 9.5 * frac(i * 0.4142135623730950); }, nullptr},
    {"z", 0, [](int64_t i) { return 30 * frac(i * 0.3247179572447460); }, nullptr},
    {"r", 0, [](int64_t i) { return 1.8 * frac(i * 0.2360679774997897) - 0.9; }, nullptr},
    {"k", 0, [](int64_t i) { return static_cast<double>(i % 21); }, nullptr},
    {"n", 0, [](int64_t i) { return static_cast<double>(20 + (i * 7) % 41); }, nullptr},
    {"g", 0, [](int64_t i) { return static_cast<double>(2 + i % 9); }, nullptr},
    {"d", 0, [](int64_t i) { return static_cast<double>((i * 37) % 33000 - 3000); }, nullptr},
    {"c", 0, [](int64_t i) { return ((i * 37) % 33000 - 3000) * 86400000.0 + std::floor(86400000 * frac(i * 0.1)); },
     nullptr},
    {"M", 0, [](int64_t i) { return static_cast<double>(1 + i % 12); }, nullptr},
    {"D", 0, [](int64_t i) { return static_cast<double>(1 + (i * 5) % 28); }, nullptr},
    {"Y", 0, [](int64_t i) { return static_cast<double>(1900 + (i * 3) % 200); }, nullptr},
    {"h", 0, [](int64_t i) { return static_cast<double>(i % 24); }, nullptr},
    {"m", 0, [](int64_t i) { return static_cast<double>((i * 7) % 60); }, nullptr},
    {"e", 0, [](int64_t i) { return 60 * frac(i * 0.01); }, nullptr},
    {"s", 32, nullptr, [](int64_t i) { return TEXTS[i % NTEXTS]; }},
    {"t", 8, nullptr, [](int64_t i) { return NEEDLES[(i / 3) % 8]; }},
    {"q", 8, nullptr, [](int64_t i) { return NUMTEXTS[i % 8]; }},
    {"f", 8, nullptr, [](int64_t i) { return FORMATS[i % 8]; }},
    {"p", 8, nullptr, [](int64_t i) { return PATTERNS[(i / 5) % 8]; }},
    {"sd", 20, nullptr, [](int64_t i) { return DATES[i % 6]; }},
    {"sc", 24, nullptr, [](int64_t i) { return CLOCKS[i % 4]; }},
    {"sm", 8, nullptr, [](int64_t i) { return MONTHS[i % 4]; }},
    {"sy", 8, nullptr, [](int64_t i) { return YEARS[i % 4]; }},
};

// The arguments of the table rows (by name; the text between the
// parentheses). A row not named here gets x for each numeric argument and
// s for each string argument. The old inverse noncentral chi-squared takes
// whole degrees of freedom only (g), so that even the fewest observations a
// slow run gets have values.
const std::map<std::string, std::string> &argument_texts()
{
    static const std::map<std::string, std::string> m = {
        {"lnfactorial", "z"}, {"_result", "k"}, {"_hyp2f1", "u - 0.5"}, {"dofd", "d"},
        {"dow", "d"}, {"day", "d"}, {"month", "d"}, {"year", "d"}, {"yofd", "d"}, {"dofy", "Y"},
        {"dofh", "k * 7"}, {"dofq", "k * 13"}, {"dofm", "d / 10"}, {"dofw", "d / 7"}, {"hofd", "d"},
        {"qofd", "d"}, {"mofd", "d"}, {"wofd", "d"}, {"halfyear", "d"}, {"quarter", "d"}, {"week", "d"},
        {"doy", "d"}, {"hh", "c"}, {"mm", "c"}, {"ss", "c"}, {"dofc", "c"}, {"cofd", "d"},
        {"hours", "c"}, {"minutes", "c"}, {"seconds", "c"},
        {"comb", "n, k"}, {"atan2", "x, u"}, {"mod", "x * 100, b"}, {"tprob", "a, x"}, {"chi2", "a, z"},
        {"_chi2_old", "a, z"}, {"chi2tail", "a, z"}, {"_chi2tail_old", "a, z"}, {"invchi2", "a, u"},
        {"_invchi2_old", "a, u"}, {"invchi2tail", "a, u"}, {"_invchi2tail_old", "a, u"}, {"chiprob", "a, z"},
        {"_gammap_old", "a, z"}, {"gammap", "a, z"}, {"gammaptail", "a, z"}, {"dgammapda", "a, z"},
        {"dgammapdx", "a, z"}, {"dgammapdada", "a, z"}, {"dgammapdadx", "a, z"}, {"dgammapdxdx", "a, z"},
        {"_invgammap_old", "a, u"}, {"invgammap", "a, u"}, {"invgammaptail", "a, u"}, {"_lnbk", "z, k"},
        {"_dibk", "z, k"}, {"_tribk", "z, k"}, {"reldif", "x, u"}, {"ttail", "a, x"}, {"_ttail_old", "a, x"},
        {"invttail", "a, u"}, {"_invttail_old", "a, u"}, {"chop", "x, u"}, {"tden", "a, x"},
        {"poisson", "a, k"}, {"poissontail", "a, k"}, {"poissonp", "a, k"}, {"invpoisson", "k, u"},
        {"invpoissontail", "k, u"}, {"chi2den", "a, z"}, {"t", "a, x"}, {"invt", "a, u"},
        {"invchi", "a, u"}, {"yw", "Y, k"}, {"ym", "Y, k"}, {"yq", "Y, k"}, {"yh", "Y, k"},
        {"_ibeta_old", "a, b, u"}, {"fprob", "a, b, z"}, {"Ftail", "a, b, z"}, {"F", "a, b, z"},
        {"_Ftail_old", "a, b, z"}, {"_F_old", "a, b, z"}, {"invfprob", "a, b, u"}, {"invFtail", "a, b, u"},
        {"invF", "a, b, u"}, {"_invFtail_old", "a, b, u"}, {"_invF_old", "a, b, u"}, {"nchi", "a, b, z"},
        {"nchi2", "a, b, z"}, {"invnchi", "a, b, u"}, {"invnchi2", "a, b, u"}, {"_invnchi2_old", "g, b, u"},
        {"npnchi", "k + 1, k + z + 5, u / 2"}, {"npnchi2", "a, a + z + 5, u / 2"},
        {"_npnchi2_old", "k + 1, k + z + 5, u / 2"},
        {"binomialtail", "n, k, u"}, {"binomial", "n, k, u"}, {"_Binomial_old", "n, k, u"},
        {"invbinomial", "n, k, u"}, {"invbinomialtail", "n, k, u"}, {"_invbinomial_old", "n, k, u"},
        {"binorm", "x, u - 0.5, r"}, {"binormal", "x, u - 0.5, r"}, {"ibeta", "a, b, u"},
        {"ibetatail", "a, b, u"}, {"_Eabsk", "x, b, k"}, {"clip", "x, -2, u"}, {"betaden", "a, b, u"},
        {"invibeta", "a, b, u"}, {"_invibeta_old", "a, b, u"}, {"invibetatail", "a, b, u"},
        {"Fden", "a, b, z"}, {"E1overkBin", "n + 40, n, k + 1"}, {"E1overkHyp", "n + 40, n, k + 1"},
        {"binomialp", "n, k, u"}, {"nbinomial", "a, k, u"}, {"nbinomialtail", "a, k, u"},
        {"nbinomialp", "a, k, u"}, {"invnbinomial", "a, k, u"}, {"invnbinomialtail", "a, k, u"},
        {"tukeyprob", "g, n, z / 3"}, {"invtukeyprob", "g, n, u"}, {"dunnettprob", "g, n, z / 6"},
        {"invdunnettprob", "g, n, u"}, {"nt", "a, b, x"}, {"npnt", "a, x, u"}, {"nttail", "a, b, x"},
        {"invnttail", "a, b, u"}, {"ntden", "a, b, x"}, {"nchi2den", "a, b, z"}, {"nchi2tail", "a, b, z"},
        {"invnchi2tail", "a, b, u"}, {"invnt", "a, b, u"}, {"lnigammaden", "a, b, z"},
        {"igaussianden", "a, b, z"}, {"igaussian", "a, b, z"}, {"igaussiantail", "a, b, z"},
        {"invigaussian", "a, b, u"}, {"invigaussiantail", "a, b, u"}, {"lnigaussianden", "a, b, z"},
        {"laplaceden", "x, b, u * 4"}, {"laplace", "x, b, u * 4"}, {"laplacetail", "x, b, u * 4"},
        {"invlaplace", "x, b, u"}, {"invlaplacetail", "x, b, u"}, {"lnlaplaceden", "x, b, u * 4"},
        {"cauchyden", "x, b, u * 4"}, {"cauchy", "x, b, u * 4"}, {"cauchytail", "x, b, u * 4"},
        {"invcauchy", "x, b, u"}, {"invcauchytail", "x, b, u"}, {"lncauchyden", "x, b, u * 4"},
        {"mdy", "M, D, Y"}, {"hms", "h, m, e"}, {"autocode", "x, k, -4, 4"}, {"gammaden", "a, b, 0, z"},
        {"nbetaden", "a, b, z, u"}, {"nibeta", "a, b, z, u"}, {"invnibeta", "a, b, z, u"},
        {"_invnibeta_old", "a, b, z, u"}, {"nFden", "a, b, z, u * 4"}, {"nFtail", "a, b, z, u * 4"},
        {"invnFtail", "a, b, z, u"}, {"_invnFtail_old", "a, b, z, u"}, {"hypergeometric", "n + 40, n, 30, k"},
        {"hypergeometricp", "n + 40, n, 30, k"}, {"srangeprob", "g, 2, n, z / 3"},
        {"invsrangeprob", "g, 2, n, u"}, {"nF", "a, b, z, u * 4"}, {"npnF", "a, b, u * 4, u"},
        {"invnF", "a, b, z, u"}, {"lngentden", "x, b, a, u"}, {"dhms", "d, h, m, e"},
        {"mdyhms", "M, D, Y, h, m, e"}, {"real", "q"}, {"fmtwidth", "f"}, {"char", "k + 60"},
        {"strpos", "s, t"}, {"index", "s, t"}, {"strrpos", "s, t"}, {"match", "s, p"}, {"strmatch", "s, p"},
        {"indexnot", "s, t"}, {"substr", "s, k - 5, k"}, {"bsubstr", "s, k - 5, k"}, {"strtoname", "s"},
        {"word", "s, k - 3"}, {"subinstr", "s, t, \"<>\", k - 10"}, {"subinword", "s, t, \"<>\", k - 10"},
        {"plural", "k, s"}, {"recode", "x, -2, 0, 2"}, {"irecode", "x, -2, 0, 2"}, {"max", "x, u, a"},
        {"min", "x, u, a"}, {"round", "x * 100, u"},
        {"trace", "A"}, {"det", "A"}, {"rowsof", "A"}, {"colsof", "A"}, {"diag0cnt", "A"},
        {"matmissing", "A"}, {"issym", "A"}, {"issymmetric", "A"},
    };
    return m;
}

// Forms whose argument count is not the row's own (a second form of a
// name with a form row): the extra calls.
const char *const EXTRA_FORM_CALLS[] = {
    "strtoname(s, k > 10)",
    "plural(k, s, \"+es\")",
    "round(x * 100)",
};

// Names that the resolver handles by name rather than by a table row.
const char *const BY_NAME_CALLS[] = {
    "cond(u > 0.5, x, a)",
    "cond(x > 0, s, t)",
    "cond(x, a, b, u)",
    "string(x, \"%9.2f\")",
    "strofreal(x, \"%12.0g\")",
    "normalden(x)",
    "normalden(x, b)",
    "normalden(x, u, b)",
    "invnorm(u)",
    "inlist(k, 1, 3, 5)",
    "inrange(x, -1, u)",
    "bstrlen(s)",
    "weibull(a, b, z)",
    "weibull(a, b, u, z + 1)",
    "weibulltail(a, b, z)",
    "weibulltail(a, b, u, z + 1)",
    "weibullden(a, b, z)",
    "weibullden(a, b, u, z + 1)",
    "invweibull(a, b, u)",
    "invweibull(a, b, x, u)",
    "invweibulltail(a, b, u)",
    "invweibulltail(a, b, x, u)",
    "weibullph(a, b, z)",
    "weibullph(a, b, u, z + 1)",
    "weibullphtail(a, b, z)",
    "weibullphtail(a, b, u, z + 1)",
    "weibullphden(a, b, z)",
    "weibullphden(a, b, u, z + 1)",
    "invweibullph(a, b, u)",
    "invweibullph(a, b, x, u)",
    "invweibullphtail(a, b, u)",
    "invweibullphtail(a, b, x, u)",
    "exponential(b, z)",
    "exponentialtail(b, z)",
    "exponentialden(b, z)",
    "invexponential(b, u)",
    "invexponentialtail(b, u)",
    "trinormal(x, u, a - 10, r / 2, r / 3, -r / 4)",
    "date(sd, \"DMY\")",
    "daily(sd, \"DMY\", 2020)",
    "clock(sc, \"DMYhms\")",
    "Clock(sc, \"DMYhms\")",
    "monthly(sm, \"YM\")",
    "yearly(sy, \"Y\")",
    "quarterly(sm, \"YQ\")",
    "halfyearly(sm, \"YH\")",
    "weekly(sm, \"YW\")",
};

// The call text of a table row.
std::string row_call(const char *name, const std::string &args) { return std::string(name) + "(" + args + ")"; }

std::string default_args(int count, char kind)
{
    std::string a;
    for (int i = 0; i < count; ++i) {
        if (i) a += ", ";
        a += kind == 1 ? "s" : "x";
    }
    return a;
}

// A call and the version (x100) it is compiled and run under; 0 the
// current one.
struct call_case {
    std::string text;
    int version = 0;
};

std::vector<call_case> all_calls()
{
    const auto &args = argument_texts();
    std::vector<call_case> calls;
    // Names of one opcode (int and trunc, ln and log, ...) share its
    // handler: the first name runs it.
    std::vector<bool> seen(EOP_MAX_CODE + 1, false);
    auto first_of = [&](uint16_t op) {
        if (seen[op]) return false;
        seen[op] = true;
        return true;
    };
    auto add = [&](const char *name, int count, uint8_t kind, int version = 0) {
        const auto it = args.find(name);
        calls.push_back(
            {row_call(name, it != args.end() ? it->second : default_args(count, static_cast<char>(kind))), version});
    };
    for (const expr_func_row *r = expr_main_table; r->opcode; ++r)
        if (first_of(r->opcode)) add(r->name, r->count, r->kind == 1 ? 1 : 0);
    // An old name that the main table also has is never reached.
    for (const expr_func_row *r = expr_oldname_table; r->opcode; ++r)
        if (!expr_func_find(expr_main_table, r->name) && first_of(r->opcode))
            add(r->name, r->count, 0, r->highest_version);
    for (const expr_func_row *r = expr_variadic_table; r->opcode; ++r)
        if (first_of(r->opcode)) add(r->name, r->count, 0);
    for (const expr_form_row *r = expr_form_table; r->opcode; ++r) {
        // One call per name; the name's other forms are in EXTRA_FORM_CALLS.
        if (r != expr_form_table && std::strcmp(r[-1].name, r->name) == 0) continue;
        if (!first_of(r->opcode)) continue;
        const auto it = args.find(r->name);
        std::string a;
        if (it != args.end()) {
            a = it->second;
        } else {
            for (const char *k = r->kinds; *k; ++k) a += std::string(k == r->kinds ? "" : ", ") + (*k == 's' ? "s" : "k");
        }
        calls.push_back({row_call(r->name, a)});
    }
    for (const char *c : EXTRA_FORM_CALLS) calls.push_back({c});
    for (const char *c : BY_NAME_CALLS) calls.push_back({c});
    // The matrix functions last: defining their matrix runs the evaluator.
    for (const expr_func_row *r = expr_matscalar_table; r->opcode; ++r)
        if (first_of(r->opcode)) add(r->name, 1, 0);
    return calls;
}

class ParallelBuiltins : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(N);
        ASSERT_NE(s, nullptr);
        // Filled through the store, without the evaluator: the first
        // evaluation of the process is then a parallel one.
        for (const arg_var &v : VARS) {
            const storage_type type = v.width ? static_cast<storage_type>(v.width) : static_cast<storage_type>(ST_DOUBLE);
            ASSERT_EQ(dsa_add_var(s, type, v.name, v.width ? "%9s" : "%10.0g"), 0);
            const int var = static_cast<int>(s->K);
            for (int64_t i = 1; i <= N; ++i) {
                if (v.width) dsa_put_str(s, var, static_cast<uint64_t>(i), v.text(i));
                else dsa_put_double(s, var, static_cast<uint64_t>(i), v.num(i));
            }
        }
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    void TearDown() override
    {
        par_set_processors(1);
        dsa_destroy(s);
    }
    int run(const std::string &line, std::string *out = nullptr)
    {
        const int rc = test_run_line(line, out);
        interp.committed_vars = static_cast<int32_t>(s->K);
        return rc;
    }
    // Compiles call against the dataset's names into e, without evaluating
    // it; the compile's code.
    int compile(compiled_expr *e, const std::string &call, int version)
    {
        const int saved = interp.version;
        if (version) interp.version = static_cast<decltype(interp.version)>(version);
        std::memset(e, 0, sizeof *e);
        expr_reset(e);
        std::vector<char> buf(call.begin(), call.end());
        buf.push_back('\0');
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        err_capture cap;
        const int rc =
            expr_compile(&ctx, e, EXPR_EXPECT_EITHER, 0, 0, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
        interp.version = saved;
        return rc;
    }
    // The bytes of the result variable (the last one) over observations
    // 1..n, width bytes a cell.
    std::vector<char> column(int width, int64_t n) const
    {
        const int v = static_cast<int>(s->K);
        std::vector<char> out(static_cast<size_t>(n) * width);
        for (int64_t i = 1; i <= n; ++i)
            std::memcpy(&out[static_cast<size_t>(i - 1) * width], dsa_cell(v, static_cast<uint64_t>(i)), width);
        return out;
    }
    // generate res = call (replace res = call when the variable is kept
    // from the run before) over observations 1..n on procs processors; the
    // bytes of those cells, or empty after a failure (recorded). keep: res
    // stays for the next run.
    std::vector<char> run_call(const call_case &c, bool string, int procs, int64_t n, bool replace, bool keep)
    {
        par_set_processors(procs);
        const std::string &call = c.text;
        const std::string type = string ? "str" + std::to_string(STR_WIDTH) : "double";
        char prefix[32] = "";
        if (c.version) std::snprintf(prefix, sizeof prefix, "version %g: ", c.version / 100.0);
        const std::string line = std::string(prefix) + (replace ? "replace res = " : "generate " + type + " res = ") + call +
                                 (n < N ? " in 1/" + std::to_string(n) : "");
        std::string out;
        const int rc = run(line, &out);
        par_set_processors(1);
        EXPECT_EQ(rc, 0) << line << " on " << procs << " processors:\n" << out;
        if (rc) return {};
        std::vector<char> bytes = column(string ? STR_WIDTH : 8, n);
        if (!keep) {
            EXPECT_EQ(run("drop res"), 0);
        }
        return bytes;
    }
};

// The first observation whose cells differ, and the two cells as text.
std::string first_difference(const std::vector<char> &a, const std::vector<char> &b, int width, bool string)
{
    for (size_t i = 0; i < a.size(); i += static_cast<size_t>(width)) {
        if (std::memcmp(&a[i], &b[i], static_cast<size_t>(width)) == 0) continue;
        const int64_t obs = static_cast<int64_t>(i / static_cast<size_t>(width)) + 1;
        if (string)
            return "obs " + std::to_string(obs) + ": \"" + std::string(&a[i], strnlen(&a[i], width)) + "\" vs \"" +
                   std::string(&b[i], strnlen(&b[i], width)) + "\"";
        double x, y;
        std::memcpy(&x, &a[i], 8);
        std::memcpy(&y, &b[i], 8);
        char buf[96];
        std::snprintf(buf, sizeof buf, "obs %lld: %.17g vs %.17g", static_cast<long long>(obs), x, y);
        return buf;
    }
    return "";
}

// Whether some cell holds a number below "." (numeric) or a non-empty text.
bool some_value(const std::vector<char> &bytes, int width, bool string)
{
    for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(width)) {
        if (string) {
            if (bytes[i] != 0) return true;
        } else {
            double x;
            std::memcpy(&x, &bytes[i], 8);
            if (x < 0x1p1023) return true;
        }
    }
    return false;
}

// The case that failed: mod() as the first built-in of the process to
// run, on 8 processors (every thread meets its handler at once).
TEST_F(ParallelBuiltins, FirstBuiltinCallOnThreads)
{
    par_set_processors(8);
    ASSERT_EQ(run("generate long id = _n"), 0);
    for (const char *type : {"byte", "double"}) {
        std::string out;
        ASSERT_EQ(run(std::string("generate ") + type + " res = mod(id, 5) + 1", &out), 0) << type << "\n" << out;
        const int v = static_cast<int>(s->K);
        for (int64_t i = 1; i <= N; ++i) ASSERT_EQ(expr_cell_number(v, i), static_cast<double>(i % 5 + 1)) << type << " " << i;
        ASSERT_EQ(run("drop res"), 0);
    }
}

// Observations over which a function is timed (one evaluation each, until
// the timing has taken 2 ms), the time that its one-processor run may
// take, and the fewest observations it gets (125 for each of 8 threads;
// its first run has these). A function as cheap as arithmetic runs over
// all N; the searches of the inverse distribution functions, thousands of
// times dearer, over fewer, so that the test keeps well within a minute.
constexpr int64_t TIMED_OBS = 2000;
constexpr double TIMING_BUDGET = 0.002;
constexpr double SERIAL_BUDGET = 0.008;
constexpr int64_t MIN_OBS = 1000;

TEST_F(ParallelBuiltins, EightProcessorsGiveTheBytesOfOne)
{
    std::unique_ptr<compiled_expr> record(new compiled_expr());
    bool matrix_defined = false;
    bool ran_mod = false;
    for (const call_case &cc : all_calls()) {
        const std::string &call = cc.text;
        if (!matrix_defined && call.find("(A)") != std::string::npos) {
            ASSERT_EQ(run("matrix A = (4, 1, 0 \\ 1, 3, 1 \\ 0, 1, 2)"), 0);
            matrix_defined = true;
        }
        compiled_expr *e = record.get();
        ASSERT_EQ(compile(e, call, cc.version), 0) << call;
        // The compiler keeps the others to one thread.
        if (!e->parallel_safe) {
            expr_free_values(e);
            continue;
        }
        const bool string = e->result_kind == EXPR_RESULT_STRING;
        const int width = string ? STR_WIDTH : 8;
        const auto t0 = std::chrono::steady_clock::now();
        // The function's first evaluation in the process is on threads (a
        // state it builds on first use is then built by several at once).
        // Numeric results are then replaced in the variable the first run
        // made, each run on its own threads; strings, which replace writes
        // on one thread, are generated each time.
        std::vector<std::vector<char>> parallel;
        parallel.push_back(run_call(cc, string, 8, MIN_OBS, false, !string));
        // The cost of one evaluation, which sets the observations of the
        // other runs.
        const auto t1 = std::chrono::steady_clock::now();
        double spent = 0;
        int64_t timed = 0;
        while (timed < TIMED_OBS && spent < TIMING_BUDGET) {
            ++timed;
            if (string) {
                strval v = nullptr;
                expr_eval_value(e, timed, &v);
                strval_free(e->pool_id, v);
            } else {
                expr_eval_scalar(e, timed);
            }
            spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        }
        const double per_obs = spent / static_cast<double>(timed);
        expr_free_values(e);
        const int64_t n = std::clamp(static_cast<int64_t>(SERIAL_BUDGET / per_obs), MIN_OBS, N);
        for (int k = 1; k < REPEATS; ++k)
            parallel.push_back(run_call(cc, string, 8, n, !string, !string && k + 1 < REPEATS));
        // One processor over the same observations: the first run's (some
        // functions, group() for one, depend on the range) replaced in the
        // variable made over the others'.
        const std::vector<char> serial = run_call(cc, string, 1, n, false, n > MIN_OBS);
        const std::vector<char> serial_first = n > MIN_OBS ? run_call(cc, string, 1, MIN_OBS, true, false) : serial;
        bool failed = serial.empty() || serial_first.empty();
        for (const auto &p : parallel) failed = failed || p.empty();
        if (failed) continue;
        for (int k = 0; k < REPEATS; ++k) {
            const std::vector<char> &want = k == 0 ? serial_first : serial;
            ASSERT_TRUE(parallel[static_cast<size_t>(k)] == want)
                << call << " over 1/" << want.size() / width << ", run " << k + 1 << ": "
                << first_difference(parallel[static_cast<size_t>(k)], want, width, string);
        }
        // _result() reads saved results that no command has filled here, and
        // kavuel() Kavu matrices by handle, of which there are none here.
        if (call.rfind("_result(", 0) != 0 && call.rfind("kavuel(", 0) != 0) {
            EXPECT_TRUE(some_value(serial, width, string)) << call << " gave only missing values";
        }
        if (call.rfind("mod(", 0) == 0) ran_mod = true;
        if (std::getenv("KORVA_TEST_TIMES"))
            std::fprintf(stderr, "%-50s %8lld %8.3f s\n", call.c_str(), static_cast<long long>(n),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // mod() is one of the functions that run on threads.
    EXPECT_TRUE(ran_mod);
}

}  // namespace
