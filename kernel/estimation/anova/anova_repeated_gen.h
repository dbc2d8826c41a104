// What the repeated-measures analysis and its tables need of an anova
// generation: the model type, its term walk and record fields, its term
// df, labels and computed table rows, its stripe, its operator letter, the
// kind a repeated variable must have, how the default and the bse() error
// terms are found, how N_bse is counted, the bse() option's buffer and
// texts, and the older-layout rule for a negative stored error-term offset.
//
// Only the repeated-measures files include this header.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_table.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_table.h"

struct ms_stripe;

namespace anova_rep {

// The texts of the bse(), bseunit() and grouping() options.
struct bse_texts {
    const char *only_with, *invalid, *not_found, *bseunit_only, *grouping_only;
};

struct gen_cur {
    using model = anova_model;
    static constexpr const char *stripe = "vns";
    static constexpr char interaction = '#';
    static constexpr bool prefixes = true;       // bse() elements may carry i. or c.
    static constexpr int bse_buffer = 1064;
    static constexpr int old_bytes_per_var = 10; // older term layout: 10 nv + 16 ...
    static constexpr int bad_offset = 9134;
    static constexpr bse_texts texts = {"bse() option allowed only with repeated() option\n", "bse() option invalid\n",
                                        "bse() term not found in model\n",
                                        "option bseunit() allowed only with option repeated()\n",
                                        "option grouping() allowed only with option repeated()\n"};
    static int32_t next(const model *m, int32_t t) { return anova_term_next(m, t); }
    static int32_t at(const model *m, int32_t k) { return anova_term_at(m, k); }
    static int32_t len(const model *m, int32_t t) { return anova_term_len(m, t); }
    static int nv(const model *m, int32_t t) { return anova_term_nv(m, t); }
    static int32_t pos(const model *m, int32_t t, int j) { return anova_term_pos(m, t, j); }
    static uint8_t op(const model *m, int32_t t, int j) { return anova_term_op(m, t, j); }
    static int32_t errterm(const model *m, int32_t t) { return anova_term_errterm(m, t); }
    static int32_t ncells(const model *m, int32_t t) { return anova_term_ncells(m, t); }
    // A variable some term uses as a factor.
    static bool factor(uint8_t kind) { return kind == 2 || kind == 3; }
    // The term is made of exactly these variables with these markers (0
    // factor, 1 continuous).
    static bool matches(const model *m, int32_t t, const std::vector<int32_t> &v, const std::vector<uint8_t> &k)
    {
        return anova_term_matches(m, t, (int)v.size(), v.data(), k.data());
    }
    static int partial_ss(const model *m, int32_t t, double *ss, double *F, int32_t *df)
    {
        return anova_term_partial_ss(m, t, 1.0, ss, F, df);
    }
    static void name_lines(const model *m, int32_t t, const ms_stripe *v, std::string l[4])
    {
        anova_term_name_lines(m, t, v, 24, l);
    }
    static int term_rows(const model *m, std::vector<anova_term_row> *rows) { return anova_table_term_rows(m, rows); }
};

struct gen_v10 {
    using model = anova10_model;
    static constexpr const char *stripe = "vn";
    static constexpr char interaction = '*';
    static constexpr bool prefixes = false;
    static constexpr int bse_buffer = 1048;
    static constexpr int old_bytes_per_var = 9;
    static constexpr int bad_offset = 9133;
    static constexpr bse_texts texts = {"bse option allowed only with repeated option\n", "bse option invalid\n",
                                        "bse term not found in model\n",
                                        "bseunit option allowed only with repeated option\n",
                                        "grouping option allowed only with repeated option\n"};
    static int32_t next(const model *m, int32_t t) { return anova10_model_term_next(m, t); }
    static int32_t at(const model *m, int32_t k) { return anova10_term_at(m, k); }
    static int32_t len(const model *m, int32_t t) { return anova10_term_len(m, t); }
    static int nv(const model *m, int32_t t) { return anova10_term_nv(m, t); }
    static int32_t pos(const model *m, int32_t t, int j) { return anova10_term_pos(m, t, j); }
    static uint8_t op(const model *m, int32_t t, int j) { return anova10_term_op(m, t, j); }
    static int32_t errterm(const model *m, int32_t t) { return anova10_term_errterm(m, t); }
    static int32_t ncells(const model *m, int32_t t) { return anova10_term_ncells(m, t); }
    static bool factor(uint8_t kind) { return kind == 0; }
    // As many variables as given, each given one among them, in any order.
    static bool matches(const model *m, int32_t t, const std::vector<int32_t> &v, const std::vector<uint8_t> &)
    {
        const int n = anova10_term_nv(m, t);
        if (n != (int)v.size()) return false;
        for (int32_t x : v) {
            bool found = false;
            for (int j = 0; j < n && !found; ++j) {
                const int32_t p = anova10_term_pos(m, t, j);
                found = p >= 0 && p < m->nvars && m->vars[(size_t)p] == x;
            }
            if (!found) return false;
        }
        return true;
    }
    static int partial_ss(const model *m, int32_t t, double *ss, double *F, int32_t *df)
    {
        return anova10_term_partial_ss(m, t, 1.0, ss, F, df);
    }
    static void name_lines(const model *m, int32_t t, const ms_stripe *v, std::string l[4])
    {
        anova10_term_name_lines(m, t, v, 24, l);
    }
    static int term_rows(const model *m, std::vector<anova_term_row> *rows) { return anova10_table_term_rows(m, rows); }
};

}  // namespace anova_rep
