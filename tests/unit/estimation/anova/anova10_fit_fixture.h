// A fixture for tests of version-10 anova code on hand-built records: the
// dataset made from "input"-style lines, and a version-10 model of given
// terms fitted by hand on the data in memory, stored as the estimation
// objects the version-10 fit leaves.
#pragma once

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
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace anova10_fit {

using model_ptr = std::unique_ptr<anova10_model, void (*)(anova10_model *)>;

// One term of a hand-built version-10 model: variable names joined by op
// (1 interaction, 2 nesting); slash: a "/" came before it.
struct term_spec {
    std::vector<const char *> vars;
    uint8_t op = 1;
    bool slash = false;
};

}  // namespace anova10_fit

class Anova10Fit : public EstFitDataset {
protected:
    using model_ptr = anova10_fit::model_ptr;
    using term_spec = anova10_fit::term_spec;
    // Makes the dataset of lines: "input" and the variable names, then one
    // line of values for each observation, then "end".
    void load(const char *lines)
    {
        std::vector<std::vector<std::string>> rows;
        std::string all = lines, line;
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i < all.size() && all[i] != '\n') {
                line += all[i];
                continue;
            }
            std::vector<std::string> w;
            for (size_t a = 0; a < line.size();) {
                const size_t b = std::min(line.find(' ', a), line.size());
                if (b > a) w.push_back(line.substr(a, b - a));
                a = b + 1;
            }
            if (!w.empty() && w[0] != "end") rows.push_back(w);
            line.clear();
        }
        run("set obs " + std::to_string(rows.size() - 1));
        for (size_t j = 1; j < rows[0].size(); ++j) {
            run("generate double " + rows[0][j] + " = .");
            for (size_t i = 1; i < rows.size(); ++i)
                run("quietly replace " + rows[0][j] + " = " + rows[i][j - 1] + " in " + std::to_string(i));
        }
    }
    // The version-10 model of the terms on the data in memory, its cells
    // the level combinations present (codes: the rank of each level), and
    // its fit in version-10 column order (constant first): "L" = G X'X,
    // "VCE" = G, "_b"; the model stored as "anova" with the stripe "vn".
    static model_ptr fit_v10(const char *dep, const std::vector<term_spec> &terms)
    {
        model_ptr m(anova10_model_new(nullptr), anova10_model_free);
        EXPECT_TRUE(m);
        std::vector<std::vector<int32_t>> tv;
        for (const term_spec &t : terms) {
            std::vector<int32_t> v;
            for (const char *n : t.vars) v.push_back(var(n));
            std::vector<uint8_t> ops(v.size(), t.op);
            EXPECT_EQ(anova10_add_term(m.get(), (int)v.size(), v.data(), ops.data(), t.slash), 0);
            tv.push_back(v);
        }
        for (int32_t i = 0; i < m->nvars; ++i) m->kinds[(size_t)i] = 0;
        m->depvar = var(dep);
        std::strcpy(m->depname, dep);
        const int64_t N = (int64_t)dsa_nobs(dsa_sys.cur);
        std::map<int32_t, std::vector<double>> levels;
        for (const auto &v : tv)
            for (int32_t x : v) {
                std::set<double> s;
                for (int64_t i = 1; i <= N; ++i) s.insert(value(x, i));
                levels[x].assign(s.begin(), s.end());
            }
        for (size_t k = 0; k < tv.size(); ++k) {
            std::set<std::vector<double>> combos;
            for (int64_t i = 1; i <= N; ++i) {
                std::vector<double> c;
                for (int32_t x : tv[k]) c.push_back(value(x, i));
                combos.insert(c);
            }
            const int32_t t = anova10_term_at(m.get(), (int32_t)k);
            for (const auto &c : combos) {
                std::vector<float> f(c.begin(), c.end());
                EXPECT_GT(anova10_add_cell(m.get(), t, f.data()), 0);
                const int32_t cc = anova10_term_ncells(m.get(), t) - 1;
                for (size_t j = 0; j < c.size(); ++j) {
                    const auto &l = levels[tv[k][j]];
                    anova10_set_cell_code(m.get(), t, cc, (int)j,
                                          (int32_t)(std::find(l.begin(), l.end(), c[j]) - l.begin()) + 1);
                }
            }
        }
        const int K = 1 + m->ncols;
        std::vector<double> XX((size_t)K * K, 0.0), Xy((size_t)K, 0.0), x((size_t)K);
        const int yv = var(dep);
        for (int64_t i = 1; i <= N; ++i) {
            std::fill(x.begin(), x.end(), 0.0);
            x[0] = 1;
            for (size_t k = 0; k < tv.size(); ++k) {
                const int32_t t = anova10_term_at(m.get(), (int32_t)k);
                for (int32_t c = 0; c < anova10_term_ncells(m.get(), t); ++c) {
                    bool same = true;
                    for (size_t j = 0; j < tv[k].size(); ++j)
                        same = same && (float)value(tv[k][j], i) == anova10_cell_value(m.get(), t, c, (int)j);
                    if (same) x[(size_t)anova10_cell_col(m.get(), t, c) - 1] = 1;
                }
            }
            for (int a = 0; a < K; ++a) {
                Xy[(size_t)a] += x[(size_t)a] * value(yv, i);
                for (int b = 0; b < K; ++b) XX[(size_t)a * K + b] += x[(size_t)a] * x[(size_t)b];
            }
        }
        std::vector<double> G = XX, GX((size_t)K * K, 0.0), b((size_t)K, 0.0);
        EXPECT_EQ(mat_invsym_sweep_stride(G.data(), K, 0, K - 1, nullptr, -1), 0);
        for (int i = 0; i < K; ++i)
            for (int l = 0; l < K; ++l) {
                b[(size_t)i] += G[(size_t)i * K + l] * Xy[(size_t)l];
                for (int j = 0; j < K; ++j) GX[(size_t)i * K + j] += G[(size_t)i * K + l] * XX[(size_t)l * K + j];
            }
        matst.matrix_class = MAT_CLASS_EST;
        EXPECT_NE(mat_store("L", MAT_FULL, GX.data(), K, 0, K - 1, 0, K - 1), nullptr);
        EXPECT_NE(mat_store("VCE", MAT_FULL, G.data(), K, 0, K - 1, 0, K - 1), nullptr);
        EXPECT_NE(mat_store("_b", MAT_FULL, b.data(), K, 0, 0, 0, K - 1), nullptr);
        EXPECT_EQ(anova10_model_store(m.get()), 0);
        return m;
    }
};
