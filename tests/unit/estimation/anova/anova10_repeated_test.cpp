// The version-10 repeated-measures twins on hand-built version-10 records
// and fits: the same groups, subjects, pooled covariance, epsilons and
// tables as the current generation gives for the same data; their option
// texts and refusals; and the failure paths the driver shares: more than 8
// sort variables (9129), as many patterns as matsize (9131) and an
// exhausted work-buffer stack while the options are read (9710).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_repeated.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/anova/anova10_fit_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using namespace anova10_fit;

const char DRUG[] = "input subject drug y\n"
                    "1 1 30\n1 2 28\n1 3 16\n1 4 34\n2 1 14\n2 2 18\n2 3 10\n2 4 22\n3 1 24\n3 2 20\n"
                    "3 3 18\n3 4 30\n4 1 38\n4 2 34\n4 3 20\n4 4 44\n5 1 26\n5 2 28\n5 3 14\n5 4 30\nend";

class Anova10Repeated : public Anova10Fit {
protected:
    void SetUp() override
    {
        Anova10Fit::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ksettings.matsize = 400;
        ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    }
    void TearDown() override
    {
        syntax_ctx_free(&ctx);
        ksettings.matsize = 400;
        Anova10Fit::TearDown();
    }
    syntax_ctx ctx{};
    parse_ctx pc{};
    std::string text;

    // Reads the options of line (", repeated(...) ...") for the model; the
    // code of the first parser that fails.
    int options(const std::string &line, const anova10_model *m, anova_repeated_opts *o, bool aweighted = false)
    {
        text = line;
        syntax_ctx_reset(&ctx);
        ctx.options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&pc, text.data());
        if (int rc = syntax_parse(&pc, &ctx)) return rc;
        if (int rc = anova10_parse_repeated(&pc, &ctx, m, o, aweighted)) return rc;
        return anova10_parse_bse(&pc, &ctx, m, o);
    }
    // The results the current generation's fit of the same design leaves.
    struct results {
        std::vector<double> gg, hf, box;
        std::vector<std::string> repvar;
        double n_bse = 0, df_bse = 0;
        std::string repvars, table;
    };
    static results collect(int subsets)
    {
        results r;
        for (int k = 1; k <= subsets; ++k) {
            const std::string s = std::to_string(k);
            r.gg.push_back(scalar(("gg" + s).c_str()));
            r.hf.push_back(scalar(("hf" + s).c_str()));
            r.box.push_back(scalar(("box" + s).c_str()));
            r.repvar.push_back(macro(("repvar" + s).c_str()));
        }
        r.n_bse = scalar("N_bse");
        r.df_bse = scalar("df_bse");
        r.repvars = macro("repvars");
        return r;
    }
};

// The current fit's results and tables, then the version-10 twins on the
// same data: equal epsilons, e(Srep), counts and names, and the same
// tables with "*" for interactions.
TEST_F(Anova10Repeated, TwinsAgreeWithTheCurrentGeneration)
{
    struct design {
        const char *what;
        const char *data;
        const char *regress, *current_opts, *v10_opts;
        std::vector<term_spec> terms;
        int subsets;
    } designs[] = {
        {"5 subjects x 4 drugs", DRUG, "_regress y i.subject i.drug, AnovaExtras", "repeated(drug)", ", repeated(drug)",
         {{{"subject"}}, {{"drug"}}}, 1},
        {"a (2) x b (3) within 5 subjects",
         "input subject a b y\n"
         "1 1 1 15\n1 1 2 22\n1 1 3 29\n1 2 1 18\n1 2 2 25\n1 2 3 35\n2 1 1 12\n2 1 2 17\n2 1 3 28\n2 2 1 13\n"
         "2 2 2 22\n2 2 3 28\n3 1 1 8\n3 1 2 15\n3 1 3 22\n3 2 1 10\n3 2 2 22\n3 2 3 29\n4 1 1 9\n4 1 2 13\n"
         "4 1 3 29\n4 2 1 16\n4 2 2 22\n4 2 3 32\n5 1 1 18\n5 1 2 20\n5 1 3 32\n5 2 1 17\n5 2 2 22\n5 2 3 36\nend",
         "_regress y i.subject i.a i.b i.a#i.b, AnovaExtras", "repeated(a b)", ", repeated(a b)",
         {{{"subject"}}, {{"a"}}, {{"b"}}, {{"a", "b"}}}, 3},
        {"group / subject|group time group#time",
         "input group subject time y\n"
         "1 1 1 14\n1 1 2 13\n1 1 3 18\n1 2 1 10\n1 2 2 17\n1 2 3 21\n1 3 1 13\n1 3 2 12\n1 3 3 20\n1 4 1 13\n"
         "1 4 2 15\n1 4 3 24\n2 1 1 14\n2 1 2 28\n2 1 3 30\n2 2 1 15\n2 2 2 17\n2 2 3 32\n2 3 1 15\n2 3 2 23\n"
         "2 3 3 35\n2 4 1 24\n2 4 2 25\n2 4 3 39\nend",
         "_regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras", "repeated(time)",
         ", repeated(time)", {{{"group"}}, {{"subject", "group"}, 2, true}, {{"time"}}, {{"group", "time"}}}, 1},
        {"the same with bse() and bseunit()",
         "input group subject time y\n"
         "1 1 1 14\n1 1 2 13\n1 1 3 18\n1 2 1 10\n1 2 2 17\n1 2 3 21\n1 3 1 13\n1 3 2 12\n1 3 3 20\n1 4 1 13\n"
         "1 4 2 15\n1 4 3 24\n2 1 1 14\n2 1 2 28\n2 1 3 30\n2 2 1 15\n2 2 2 17\n2 2 3 32\n2 3 1 15\n2 3 2 23\n"
         "2 3 3 35\n2 4 1 24\n2 4 2 25\n2 4 3 39\nend",
         "_regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras",
         "repeated(time) bse(group|subject) bseunit(subject) grouping(group)",
         ", repeated(time) bse(group|subject) bseunit(subject) grouping(group)",
         {{{"group"}}, {{"subject", "group"}, 2, true}, {{"time"}}, {{"group", "time"}}}, 1},
    };
    for (const design &d : designs) {
        SCOPED_TRACE(d.what);
        run("drop _all");
        load(d.data);
        run(std::string("quietly ") + d.regress);
        run(std::string("quietly _reg_to_anova, buildit ") + d.current_opts);
        std::string current_out;
        {
            std::unique_ptr<anova_model, void (*)(anova_model *)> c(anova_model_load(nullptr), anova_model_free);
            ASSERT_TRUE(c);
            err_capture cap;
            ASSERT_EQ(anova_repeated_display(c.get(), 11, 1), 0);
            current_out = cap.text();
        }
        results cur = collect(d.subsets);
        run("matrix S0 = e(Srep)");
        model_ptr m = fit_v10("y", d.terms);
        anova_repeated_opts o;
        ASSERT_EQ(options(d.v10_opts, m.get(), &o), 0);
        ASSERT_EQ(anova10_repeated(m.get(), &o, &ctx), 0);
        results v10 = collect(d.subsets);
        for (int k = 0; k < d.subsets; ++k) {
            for (auto [a, b] : {std::pair{cur.gg[k], v10.gg[k]}, {cur.hf[k], v10.hf[k]}, {cur.box[k], v10.box[k]}}) {
                ASSERT_NE(a, -12345.0) << k;
                EXPECT_NEAR(b, a, 1e-12 * std::max(1.0, std::fabs(a))) << k;
            }
            EXPECT_EQ(v10.repvar[k], cur.repvar[k]) << k;
        }
        EXPECT_EQ(v10.n_bse, cur.n_bse);
        EXPECT_EQ(v10.df_bse, cur.df_bse);
        EXPECT_EQ(v10.repvars, cur.repvars);
        run("assert mreldif(S0, e(Srep)) < 1e-12");
        // The tables after the ANOVA table: the current ones with "*".
        std::string v10_out;
        {
            err_capture cap;
            ASSERT_EQ(anova10_repeated_display(m.get(), 11, 1), 0);
            v10_out = cap.text();
        }
        std::replace(current_out.begin(), current_out.end(), '#', '*');
        const size_t at = current_out.find("\n\nBetween-subjects error term:");
        ASSERT_NE(at, std::string::npos) << current_out;
        // The rules follow each table's label width; compare the lines
        // that carry text.
        auto lines = [](const std::string &s) {
            std::vector<std::string> out;
            size_t i = 0;
            while (i < s.size()) {
                size_t j = s.find('\n', i);
                if (j == std::string::npos) j = s.size();
                std::string l = s.substr(i, j - i);
                if (l.find("{hline") == std::string::npos && l.find("---") == std::string::npos &&
                    l.find("\xe2\x94") == std::string::npos && !l.empty())
                    out.push_back(l);
                i = j + 1;
            }
            return out;
        };
        EXPECT_EQ(lines(v10_out), lines(current_out.substr(at))) << v10_out;
    }
}

TEST_F(Anova10Repeated, OptionTextsAndRefusals)
{
    load(DRUG);
    run("generate x = y / 10");
    model_ptr m = fit_v10("y", {{{"subject"}}, {{"drug"}}, {{"subject", "drug"}}});
    // x is a model variable of a continuous kind.
    const int xv = var("x");
    struct row {
        const char *line;
        int rc;
        const char *msg;
        bool aweighted = false;
    } rows[] = {
        {", repeated(drug drug)", 141, "repeated term"},
        {", repeated(y)", 147, "term not in model"},
        {", repeated(drug) bse(subject drug)", 198, "bse option invalid\n"},
        {", repeated(drug) bse(subject*)", 198, "bse option invalid\n"},
        {", repeated(drug) bse(i.subject)", 198, "i.subject invalid name"},
        {", repeated(drug) bse(y)", 147, "term not in model"},
        {", repeated(drug) bse(drug*y)", 147, "term not in model"},
        {", bse(subject)", 198, "bse option allowed only with repeated option\n"},
        {", bseunit(subject)", 198, "bseunit option allowed only with repeated option\n"},
        {", grouping(subject)", 198, "grouping option allowed only with repeated option\n"},
        {", repeated(drug)", 406, "aweights not allowed with repeated() option\n", true},
    };
    for (const row &r : rows) {
        anova_repeated_opts o;
        err_capture cap;
        EXPECT_EQ(options(r.line, m.get(), &o, r.aweighted), r.rc) << r.line;
        EXPECT_NE(cap.text().find(r.msg), std::string::npos) << r.line << ": " << cap.text();
    }
    {
        // A variable the model classes continuous.
        model_ptr c = fit_v10("y", {{{"subject"}}, {{"drug"}}});
        const uint8_t z = 0;
        ASSERT_EQ(anova10_add_term(c.get(), 1, &xv, &z, false), 0);
        c->kinds[(size_t)c->nvars - 1] = 1;
        anova_repeated_opts o;
        err_capture cap;
        EXPECT_EQ(options(", repeated(x)", c.get(), &o), 144);
        EXPECT_NE(cap.text().find("variable classified inconsistently"), std::string::npos) << cap.text();
    }
    // bse() names a term by its variables in any order, joined by * or |:
    // its walk index.
    for (const char *line : {", repeated(drug) bse(drug*subject)", ", repeated(drug) bse(subject|drug)"}) {
        anova_repeated_opts o;
        ASSERT_EQ(options(line, m.get(), &o), 0) << line;
        EXPECT_EQ(o.bse, 2) << line;
        EXPECT_EQ(o.n, 1);
        EXPECT_EQ(o.var[0], var("drug"));
    }
    anova_repeated_opts o;
    ASSERT_EQ(options(", repeated(drug) bse(subject) bseunit(subject) group(drug)", m.get(), &o), 0);
    EXPECT_EQ(o.bse, 0);
    EXPECT_EQ(o.bseunit, var("subject"));
    EXPECT_EQ(o.grouping, var("drug"));
    // No term of these variables.
    err_capture cap;
    EXPECT_EQ(options(", repeated(drug) bse(drug*x)", m.get(), &o), 147);
}

// The failure paths the two generations share.
TEST_F(Anova10Repeated, SortListPatternsAndWorkBuffers)
{
    load(DRUG);
    // More than 8 sort variables: 9129 before anything is sorted.
    run("generate double idx = _n");
    const int idx = var("idx");
    std::vector<int32_t> keys(9, var("y"));
    EXPECT_EQ(anova_rep_sort(keys.data(), 9, idx, 20, 0), 9129);
    for (int64_t i = 1; i <= 20; ++i) EXPECT_EQ(value(idx, i), (double)i);
    // Eight are sorted: by y, then the index by the observations' values.
    EXPECT_EQ(anova_rep_sort(keys.data(), 8, idx, 20, 0), 0);
    for (int64_t i = 2; i <= 20; ++i)
        EXPECT_LE(value(var("y"), (int64_t)value(idx, i - 1)), value(var("y"), (int64_t)value(idx, i))) << i;

    // As many patterns as matsize: 9131 once the subjects are laid out.
    // Without a*b the 9 patterns of a (3) x b (3) exceed the 8 design
    // columns of subject a b.
    run("drop _all");
    run("set obs 18");
    run("generate double subject = 1 + (_n > 9)");
    run("generate double a = 1 + mod(floor((_n - 1) / 3), 3)");
    run("generate double b = 1 + mod(_n - 1, 3)");
    run("generate double y = mod(_n * 7, 11) + a * b");
    run("quietly _regress y i.subject i.a i.b");   // e(sample)
    model_ptr m = fit_v10("y", {{{"subject"}}, {{"a"}}, {{"b"}}});
    anova_repeated_opts o;
    ASSERT_EQ(options(", repeated(a b)", m.get(), &o), 0);
    ksettings.matsize = 9;
    {
        err_capture cap;
        EXPECT_EQ(anova10_repeated(m.get(), &o, &ctx), 9131);
        EXPECT_EQ(cap.text(), "");
    }
    ksettings.matsize = 10;
    EXPECT_EQ(anova10_repeated(m.get(), &o, &ctx), 0);
    EXPECT_EQ(scalar("box1"), 0.5);
    ksettings.matsize = 400;

    // The options read with the work-buffer stack exhausted: 9710 and the
    // stack's own message once, from each parser of both generations.
    for (const char *line : {", repeated(drug)", ", bse(subject)", ", bseunit(subject)", ", grouping(subject)"}) {
        anova_repeated_opts r;
        r.n = 1;
        text = line;
        syntax_ctx_reset(&ctx);
        ctx.options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&pc, text.data());
        ASSERT_EQ(syntax_parse(&pc, &ctx), 0) << line;
        const bool rep = line[2] == 'r';
        std::string t;
        {
            std::vector<char *> taken;
            {
                err_capture full;   // the last take's own message
                for (char *p; (p = workbuf_take()) != nullptr;) taken.push_back(p);
            }
            err_capture cap;
            const int rc = rep ? anova10_parse_repeated(&pc, &ctx, m.get(), &r, false)
                               : anova10_parse_bse(&pc, &ctx, m.get(), &r);
            for (auto it = taken.rbegin(); it != taken.rend(); ++it) workbuf_release(*it);
            EXPECT_EQ(rc, 9710) << line;
            t = cap.text();
        }
        const size_t first = t.find("unexpectedly out of memory");
        EXPECT_NE(first, std::string::npos) << line;
        EXPECT_EQ(t.find("unexpectedly out of memory", first + 1), std::string::npos) << line << t;
    }
}

// A stored error-term offset the walk does not reach gives 9133 and reads
// nothing; a negative one names a record by its older 16-bit size (9
// bytes a variable in version 10).
TEST_F(Anova10Repeated, StoredErrorTermOffset)
{
    load(DRUG);
    model_ptr m = fit_v10("y", {{{"subject"}}, {{"drug"}}});
    const int32_t t1 = anova10_term_at(m.get(), 1);
    EXPECT_EQ(anova10_rep_stored_term(m.get(), 0), 0);
    EXPECT_EQ(anova10_rep_stored_term(m.get(), t1), t1);
    for (int32_t off : {3, t1 + 1, 1 << 30, anova10_used_bytes(m.get()) - 4})
        EXPECT_EQ(anova10_rep_stored_term(m.get(), off), -1) << off;
    // subject: one variable, five cells: (5 - 1) * 8 + 9 + 16 = 57.
    EXPECT_EQ(anova10_rep_stored_term(m.get(), -57), t1);
    EXPECT_EQ(anova10_rep_stored_term(m.get(), -58), -1);
    run("quietly _regress y i.subject i.drug, AnovaExtras");
    run("quietly _reg_to_anova, buildit repeated(drug)");
    m = fit_v10("y", {{{"subject"}}, {{"drug"}}});
    anova_repeated_opts o;
    ASSERT_EQ(options(", repeated(drug)", m.get(), &o), 0);
    ASSERT_EQ(anova10_repeated(m.get(), &o, &ctx), 0);
    auto *beto = static_cast<int32_t *>(nobj_find("beto", 5, nullptr));
    ASSERT_NE(beto, nullptr);
    EXPECT_EQ(*beto, 0);
    *beto = 5;
    {
        err_capture cap;
        EXPECT_EQ(anova10_repeated_display(m.get(), 11, 0), 9133);
        EXPECT_EQ(cap.text().find("Between-subjects"), std::string::npos) << cap.text();
    }
    *beto = -57;
    {
        err_capture cap;
        EXPECT_EQ(anova10_repeated_display(m.get(), 11, 0), 0);
        EXPECT_NE(cap.text().find("Between-subjects error term:  drug"), std::string::npos) << cap.text();
    }
}

}  // namespace
