// The level pass of factor variables: which levels occur in the sample,
// with their weighted frequencies and the means of their indicator
// columns, merged with the levels the list named, and the choice of the
// base level.
//
// Levels are counted in an ordered map. Small non-negative values (the
// usual codes) are counted in a dense array indexed by the value, every
// other value in the level tree; each level receives its weights in
// observation order either way, so the sums are those of the tree alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Values from here up count as missing. The test is written as !(v < MISS) so that a NaN counts as
// missing too.
constexpr double MISS = 0x1p1023;
// 65536: the dense arrays stop here, and levels_sample uses the same bound for its fast path.
constexpr int32_t DENSE_MAX = 1 << 16;

// The levels being counted: the dense part for 0..DENSE_MAX-1, the tree
// for the rest, with a cache of the tree's nodes by value in front of it.
// With a fixed list only the seeded levels take weights.
struct level_counter {
    // 1 << 12 = 4096 entries, one per hash value; a colliding key simply overwrites the entry.
    static constexpr int CACHE_BITS = 12;
    std::vector<double> w;
    std::vector<uint8_t> present;   // 1: the level exists (seen or seeded)
    lvtree tree;
    // Levels in the dense part and the tree together, seeded ones included; levels_sample compares
    // it with maxvar.
    int64_t distinct = 0;
    bool fixed = false;
    std::vector<int32_t> cache_key;
    std::vector<lvtree_node *> cache_node;
    std::vector<uint8_t> cache_valid;

    ~level_counter() { lvtree_free(&tree); }

    // Makes index k valid in both arrays by doubling from 64: k = 100 gives 128 entries, k = 40000
    // gives 65536. Callers pass only 0 <= k < DENSE_MAX, so the cap still leaves room for k.
    int grow(int32_t k)
    {
        if (static_cast<size_t>(k) < present.size()) return 0;
        size_t n = present.empty() ? 64 : present.size();
        while (n <= static_cast<size_t>(k)) n *= 2;
        if (n > static_cast<size_t>(DENSE_MAX)) n = DENSE_MAX;
        try {
            // w grows before present because present.size() is the bound tested everywhere. If the
            // second resize throws, w is merely longer than needed.
            w.resize(n, 0);
            present.resize(n, 0);
        } catch (...) {
            return err_report(950);
        }
        return 0;
    }
    // A level of the fixed list, with sums 0.
    int seed(int32_t k)
    {
        if (k >= 0 && k < DENSE_MAX) {
            if (int rc = grow(k)) return rc;
            // A value listed twice is counted once.
            if (!present[static_cast<size_t>(k)]) ++distinct;
            present[static_cast<size_t>(k)] = 1;
            return 0;
        }
        int64_t nnew = 0;
        int rc = 0;
        // Lookup-only is off here although the list is fixed: seeding is what puts the permitted
        // levels into the tree. Negative seeds land here too.
        lvtree_find_or_add(&tree, &k, false, &nnew, &rc);
        distinct += nnew;
        return rc;
    }
    // Adds a weight to a tree level through the cache, descending the tree only on a cache miss.
    // Cached node pointers stay valid because rebalancing relinks nodes without moving them and no
    // node is freed before the counter ends.
    int add_tree(int32_t k, double weight)
    {
        if (cache_valid.empty()) {
            try {
                cache_key.assign(size_t{1} << CACHE_BITS, 0);
                cache_node.assign(size_t{1} << CACHE_BITS, nullptr);
                cache_valid.assign(size_t{1} << CACHE_BITS, 0);
            } catch (...) {
                return err_report(950);
            }
        }
        // The product wraps modulo 2^32 and its top 12 bits are kept, giving an index from 0 to
        // 4095 for negative keys as well.
        const size_t h = (static_cast<uint32_t>(k) * 2654435761u) >> (32 - CACHE_BITS);
        lvtree_node *n;
        if (cache_valid[h] && cache_key[h] == k) {
            n = cache_node[h];
        } else {
            int64_t nnew = 0;
            int rc = 0;
            // With a fixed list this only looks up, so an unlisted level yields null. The null is
            // cached as well, which is valid because seeding ends before the first weight is
            // added.
            n = lvtree_find_or_add(&tree, &k, fixed, &nnew, &rc);
            if (rc) return rc;
            distinct += nnew;
            cache_key[h] = k;
            cache_node[h] = n;
            cache_valid[h] = 1;
        }
        if (n) {
            n->w += weight;
            n->v += 1;
            // n counts only additions of nonzero weight, while v counts every one.
            if (weight != 0) n->n++;
        }
        return 0;
    }
    // One observation's weight at level k (k >= 0).
    int add(int32_t k, double weight)
    {
        const size_t i = static_cast<size_t>(k);
        if (i < present.size()) {
            if (!present[i]) {
                // With a fixed list an index that was not seeded is ignored, not reported.
                if (fixed) return 0;
                present[i] = 1;
                ++distinct;
            }
            w[i] += weight;
            return 0;
        }
        if (k < DENSE_MAX) {
            // Seeding has already grown the arrays past every listed dense level, so an index
            // beyond them cannot be in the list.
            if (fixed) return 0;
            if (int rc = grow(k)) return rc;
            // grow has made the index valid, so this second call takes the first branch and goes
            // no deeper.
            return add(k, weight);
        }
        return add_tree(k, weight);
    }
    // The levels in ascending order: (value, weight).
    std::vector<std::pair<int32_t, double>> levels() const
    {
        // The tree is read in order into from_tree and then merged with the dense part. Tree keys
        // are either negative or at least DENSE_MAX, so they fall before or after all dense
        // levels: seeds -2, 3 and 70000 come out as -2 from the inner loop, 3 from the array and
        // 70000 from the final insert.
        std::vector<std::pair<int32_t, double>> from_tree, out;
        struct walker {
            static void walk(const lvtree_node *n, std::vector<std::pair<int32_t, double>> &v)
            {
                if (!n) return;
                walk(n->left, v);
                v.emplace_back(n->key[0], n->w);
                walk(n->right, v);
            }
        };
        walker::walk(tree.root, from_tree);
        auto t = from_tree.begin();
        for (size_t k = 0; k < present.size(); ++k) {
            // Presence decides, not the weight, so a seeded level that never occurs is still
            // returned with weight 0.
            if (!present[k]) continue;
            for (; t != from_tree.end() && t->first < static_cast<int32_t>(k); ++t) out.push_back(*t);
            out.emplace_back(static_cast<int32_t>(k), w[k]);
        }
        out.insert(out.end(), t, from_tree.end());
        return out;
    }
};

void free_arrays(int32_t *levels, double *freq, double *means, uint8_t *omitted)
{
    nobj_free(levels);
    nobj_free(freq);
    nobj_free(means);
    nobj_free(omitted);
}

// The old level list merged into the levels just found: a level on both
// sides takes the new mean and frequency and both marks, an old-only level
// frequency 0, a new-only level is dropped when the list is fixed, and a
// level of frequency 0 is marked omitted.
int levels_remerge(fv_fvar *f, const int32_t *old_levels, const uint8_t *old_marks, int old_n)
{
    // The union cannot exceed the sum of both lists: found 1, 2, 3 and old 2, 5 give room for 5,
    // while the merged list has 4.
    const int cap = f->nlevels + old_n;
    std::vector<int32_t> lv;
    std::vector<double> fr, mn;
    std::vector<uint8_t> mk;
    try {
        lv.resize(static_cast<size_t>(cap));
        fr.resize(static_cast<size_t>(cap));
        mn.resize(static_cast<size_t>(cap));
        mk.resize(static_cast<size_t>(cap));
    } catch (...) {
        return err_report(950);
    }
    int count = 0, flagged = 0;
    // The result goes to temporary vectors because the arrays of f are inputs of the merge and are
    // freed only afterwards.
    if (int rc = fv_levels_merge(lv.data(), fr.data(), mn.data(), mk.data(), &count, &flagged, cap, f->levels,
                                 f->means, f->freq, f->omitted, f->nlevels, f->levels_fixed, old_levels, old_marks,
                                 old_n, 1))
        return err_report(rc);
    free_arrays(f->levels, f->freq, f->means, f->omitted);
    // Cleared before the new allocation, so that a failure there does not leave f pointing at
    // freed arrays.
    f->levels = nullptr, f->freq = f->means = nullptr, f->omitted = nullptr;
    if (int rc = fvterm_alloc_levels(f, count, false)) return rc;
    std::copy_n(lv.data(), count, f->levels);
    std::copy_n(fr.data(), count, f->freq);
    std::copy_n(mn.data(), count, f->means);
    std::copy_n(mk.data(), count, f->omitted);
    // fvterm_alloc_levels has reset nlevels to 0, so the count must be stored after it.
    f->nlevels = count;
    return 0;
}

// Steps that end both passes: the arrays filled from the counted levels,
// the merge with the old list, the base, the pin and the consecutive test.
int levels_finish(fv_fvar *f, const std::vector<std::pair<int32_t, double>> &found, double total, bool default_base,
                  const int32_t *old_levels, const uint8_t *old_marks, int old_n, bool free_old,
                  double *old_freq, double *old_means)
{
    // This overwrites the array pointers in f without freeing what they pointed to, which is why
    // the callers save the old pointers first and pass them in.
    if (int rc = fvterm_alloc_levels(f, static_cast<int>(found.size()), false)) return rc;
    for (const auto &[k, w] : found) {
        const int i = f->nlevels++;
        f->levels[i] = k;
        f->freq[i] = w;
        // A level with weight 30 in a total of 120 gets the mean 0.25.
        f->means[i] = w / total;
    }
    if (free_old) {
        // The merge takes no old frequencies or means, so these can go now. The old levels and
        // marks are its inputs and must live until it is done.
        nobj_free(old_freq);
        nobj_free(old_means);
    }
    if (old_n > 0)
        if (int rc = levels_remerge(f, old_levels, old_marks, old_n)) return rc;
    if (free_old) {
        nobj_free(const_cast<int32_t *>(old_levels));
        nobj_free(const_cast<uint8_t *>(old_marks));
    }
    // Must follow the merge, because the base is stored as a position in the final list.
    if (int rc = fvterm_select_base(f, default_base)) return rc;
    if (default_base) f->levels_fixed = 1;
    f->levels_known = 1;
    // Relies on ascending, distinct levels. Levels 3, 4, 5 give 5 - 3 + 1 = 3, equal to nlevels,
    // so 3 is stored; 1, 2, 4 give 4 and do not qualify. The 64-bit subtraction avoids overflow. A
    // run that starts below 0 stores a negative value, which fvterm_level_lookup does not treat as
    // a run.
    if (f->nlevels > 0 && static_cast<int64_t>(f->levels[f->nlevels - 1]) - f->levels[0] + 1 == f->nlevels)
        f->first_consecutive = f->levels[0];
    return 0;
}

// Counts the levels of an ordinary factor variable over the sample in blocks, then hands them to
// levels_finish. The old arrays stay untouched during the count, since their levels seed a fixed
// list and are merged in afterwards.
int levels_sample(syntax_ctx *ctx, fv_fvar *f, bool default_base, int touse, int wvar, double total, bool free_old)
{
    int32_t *old_levels = f->levels;
    uint8_t *old_marks = f->omitted;
    double *old_freq = f->freq, *old_means = f->means;
    const int old_n = f->levels ? f->nlevels : 0;
    f->nlevels = 0;
    level_counter lc;
    lc.fixed = f->levels_fixed != 0;
    if (lc.fixed) {
        if (old_n > ksettings.maxvar) return err_report(907);
        // A fixed list without any level is counted as if it held only level 0.
        if (old_n == 0)
            if (int rc = lc.seed(0)) return rc;
        for (int i = 0; i < old_n; ++i)
            if (int rc = lc.seed(old_levels[i])) return rc;
    }
    const fv_sample s = fv_sample_of(ctx, touse, wvar);
    fv_sample_reader rd;
    if (int rc = rd.open(s, false)) return err_report(rc);
    constexpr int B = fv_sample_reader::BLOCK;
    uint8_t in[B];
    double w[B], x[B];
    const char *name = fv_record_name(f);
    const int64_t maxvar = ksettings.maxvar;
    for (int64_t lo = s.first; lo <= s.last; lo += B) {
        const int nb = static_cast<int>(s.last - lo + 1 < B ? s.last - lo + 1 : B);
        rd.load(lo, nb, in, w);
        fv_fvar_values(f, lo, lo + nb - 1, x);
        // The poll of every observation of the sample, once per run.
        int n_in = 0;
        // Counted per block so that the break poll advances by the number of observations in the
        // sample, not by the block length.
        for (int i = 0; i < nb; ++i) n_in += in[i];
        win_poll_n(winpoll.pollrate[0], n_in);
        if (interp.break_flag) return interp.break_flag;
        for (int i = 0; i < nb; ++i) {
            if (!in[i]) continue;
            const double v = x[i];
            // The usual case first: a small non-negative integer code.
            if (v >= 0 && v < DENSE_MAX) {
                // The cast truncates, so 2.5 becomes 2, fails the comparison with v and falls
                // through to the error checks below.
                const auto k = static_cast<int32_t>(v);
                const size_t u = static_cast<size_t>(k);
                // Only a level already present is taken here, so neither the arrays nor distinct
                // can change and the maxvar test can be skipped.
                if (static_cast<double>(k) == v && u < lc.present.size() && lc.present[u]) {
                    lc.w[u] += w[i];
                    continue;
                }
            }
            const bool missing = !(v < MISS);
            // Without a sample marker a missing value drops the observation instead of failing.
            if (missing && s.touse <= 0) continue;
            // A missing value (only with a sample marker) fails as noninteger.
            if (missing || v != std::trunc(v)) return fv_invalid_values(1, name);
            int32_t k;
            if (!fv_level_value(v, &k)) return fv_invalid_values(3, name);
            // Tested after the integer check, so -2.5 is reported as noninteger and -2 as
            // negative. add() indexes by k and relies on this.
            if (k < 0) return fv_invalid_values(2, name);
            const int64_t before = lc.distinct;
            if (int rc = lc.add(k, w[i])) return rc;
            // Checked only when a level was new. With a fixed list the number never changes here,
            // as it was limited before seeding.
            if (lc.distinct != before && lc.distinct > maxvar) return err_report(907);
        }
    }
    std::vector<std::pair<int32_t, double>> found;
    try {
        found = lc.levels();
    } catch (...) {
        return err_report(950);
    }
    if (found.empty()) found.emplace_back(0, 0.0);   // an empty sample: the single level 0
    return levels_finish(f, found, total, default_base, old_levels, old_marks, old_n, free_old, old_freq, old_means);
}

// Builds the levels of a latent factor from its listed count instead of from data: values 1 to n,
// each with weight 1 and so mean 1 / total.
int levels_latent(fv_fvar *f, bool default_base, double total)
{
    const int pos = latent_name_lookup(fv_record_name(f), false, latent_names_table(), latent_names.count);
    // The position stored in the record must still match the list. Removing an earlier name moves
    // later ones down, and such a mismatch ends here.
    if (pos < 1 || pos != f->var) {
        err_print("internal latent factor index is out of range\n");
        return 170;
    }
    const int n = static_cast<size_t>(pos) <= latent_names.level_counts.size()
                      ? latent_names.level_counts[static_cast<size_t>(pos - 1)]
                      : 0;
    // A listed name that is no factor has level count 0 and is refused here.
    if (n < 1) {
        err_print("latent factor has invalid number of levels\n");
        return 170;
    }
    std::vector<std::pair<int32_t, double>> found;
    try {
        for (int k = 1; k <= n; ++k) found.emplace_back(k, 1.0);
    } catch (...) {
        return err_report(950);
    }
    int32_t *old_levels = f->levels;
    uint8_t *old_marks = f->omitted;
    const int old_n = f->levels ? f->nlevels : 0;
    f->nlevels = 0;
    // f->freq and f->means are read as arguments before levels_finish replaces them, so the old
    // arrays are the ones passed to be freed.
    return levels_finish(f, found, total, default_base, old_levels, old_marks, old_n, true, f->freq, f->means);
}

}  // namespace

int fv_invalid_values(int kind, const char *name)
{
    std::string line = name && *name ? std::string(name) + ":  " : std::string();
    if (kind == 1) line += "factor variables may not contain noninteger values\n";
    else if (kind == 2) line += "factor variables may not contain negative values\n";
    else line += "invalid values for factor variable\n";
    err_print(line);
    return 452;
}

int fvlist_fvar_levels(syntax_ctx *ctx, fvlist *fv, bool default_base, int touse, int wvar, double total)
{
    // Stops at the first failure. Variables finished before it keep their levels, and a repeated
    // call skips them through levels_known.
    for (int i = 0; i < fv->n_fvars; ++i)
        if (int rc = fvar_levels_build(ctx, fv->fvars[i], default_base, touse, wvar, total, true)) return rc;
    return 0;
}

int fvar_levels_build(syntax_ctx *ctx, fv_fvar *fvar, bool default_base, int touse, int wvar, double total,
                      bool free_old)
{
    // Makes the build run once per record. This matters for a base given by value, because
    // fvterm_select_base replaces that value by a position.
    if (fvar->levels_known) return 0;
    if (fvar->latent) return levels_latent(fvar, default_base, total);
    return levels_sample(ctx, fvar, default_base, touse, wvar, total, free_old);
}

int fvterm_alloc_values(fv_fvar *f)
{
    const char *name = fv_record_name(f);
    // Carries the record's offset from FVK_FVAR over to the FVK_LEVELS range, as
    // fvterm_alloc_levels does.
    const int kind = nobj_record(f)->kind - FVK_FVAR + FVK_LEVELS;
    const int n = f->nlevels < 1 ? 1 : f->nlevels;
    auto make = [&]() {
        auto *p = static_cast<double *>(nobj_alloc(name, kind, n, sizeof(double) * static_cast<size_t>(n)));
        if (p) std::memset(p, 0, sizeof(double) * static_cast<size_t>(n));
        return p;
    };
    // Only an absent array is made; existing means or frequencies keep their contents.
    if (!f->means && !(f->means = make())) return 950;
    if (!f->freq && !(f->freq = make())) return 950;
    return 0;
}

// Turns the base rule into a 1-based position in base_arg and the level's value in base_level, or
// -1 in both for no base. Apart from a base given by value, a list of fewer than two levels gets
// no base. It needs the final, ascending level list.
int fvterm_select_base(fv_fvar *f, bool default_base)
{
    const int n = f->nlevels;
    auto none = [&]() {
        f->base_arg = -1;
        f->base_level = -1;
        return 0;
    };
    auto at = [&](int pos) {
        f->base_arg = pos;
        f->base_level = f->levels[pos - 1];
        return 0;
    };
    switch (f->base_rule) {
    case FVR_NONE_GIVEN: return n >= 2 && default_base ? at(1) : none();
    case FVR_FIRST: return n >= 2 ? at(1) : none();
    case FVR_FREQ: {
        if (n < 2) return none();
        int best = 0;
        // Starting below 0 lets a frequency of 0 win when no level has more. The strict comparison
        // gives ties to the lower level: 10, 25, 25 selects position 2.
        double top = -1;
        for (int i = 0; i < n; ++i)
            if (f->freq[i] > top) {
                top = f->freq[i];
                best = i;
            }
        return at(best + 1);
    }
    case FVR_LAST: return n >= 2 ? at(n) : none();
    case FVR_NTH:
        if (n < 2) return none();
        if (f->base_arg < 1 || f->base_arg > n) return err_report(175);
        return at(f->base_arg);
    case FVR_VALUE: {
        // base_arg holds a value on entry and a position on return: levels 1, 3, 7 with value 7
        // leave base_arg 3 and base_level 7.
        const int32_t value = f->base_arg;
        for (int i = 0; i < n; ++i)
            if (f->levels[i] == value) return at(i + 1);
        if (!fv_term_tracking()) return err_report(175);
        // While terms are tracked, a value outside the list is kept as the base level instead of
        // failing with 175.
        f->base_level = value;
        f->base_arg = 1;
        return 0;
    }
    default: return none();
    }
}
