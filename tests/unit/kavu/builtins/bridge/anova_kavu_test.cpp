// The stored anova and manova models moved to a pair of Kavu values and
// back: round trips of the four kinds fitted on data, pairs in the other
// byte order and in the older 16-bit layout (made here by a conversion of
// the test's own), the layout refusals with their texts, and the checks of
// every field and term record an import makes before anything is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/kavu/builtins/bridge/anova_kavu.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// One exported model: r is the numeric row and s the four strings. In both families r[0] is the
// layout number, r[1] the object's attribute, r[2] its type word and r[4] the byte order, 1 for
// big-endian and 2 for little-endian. The later places differ: the size of the term area is r[6]
// for anova and r[7] for manova, and the area itself is s[3] or s[2].
struct Pair {
    std::vector<double> r;
    std::array<std::string, 4> s;
};

// Copies the bytes because the records are packed and a field may lie at an odd offset, such as
// the cell count at 13. The value is read in the machine's own byte order.
uint32_t rd32(const std::string &a, size_t at)
{
    uint32_t v;
    std::memcpy(&v, a.data() + at, 4);
    return v;
}
void put32(std::string *o, uint32_t v) { o->append(reinterpret_cast<const char *>(&v), 4); }
// Keeps the low 16 bits only, so the values given must fit; those of a model fitted on twelve
// observations do.
void put16(std::string *o, uint32_t v)
{
    const uint16_t h = (uint16_t)v;
    o->append(reinterpret_cast<const char *>(&h), 2);
}
// Reverses the w bytes from offset at in place; at + w must not pass the end of the string.
void rev(std::string *o, size_t at, size_t w) { std::reverse(o->begin() + (long)at, o->begin() + (long)(at + w)); }

// Byte-reverses every 4-byte field of a little-endian term area in the
// current layout (arrays: per-variable byte arrays of a record).
std::string swap_area(const std::string &a, int arrays)
{
    // The changes go to the copy while every length and count is read from a. Reading them from o
    // would give reversed numbers once a field has been turned.
    std::string o = a;
    size_t pos = 0;
    for (;;) {
        // A record starts with its own length, and a length of zero is the end word that closes
        // the area.
        const uint32_t len = rd32(a, pos);
        if (len == 0) {
            rev(&o, pos, 4);
            return o;
        }
        const int nv = (uint8_t)a[pos + 12];
        const uint32_t nc = rd32(a, pos + 13);
        // The fixed part of a record is 18 bytes: length at 0, error term at 4, rank at 8, the
        // number of variables as one byte at 12, the cell count at 13 and one flag byte at 17. The
        // single bytes need no reversal.
        for (size_t at : {pos, pos + 4, pos + 8, pos + 13}) rev(&o, at, 4);
        for (int j = 0; j < nv; ++j) rev(&o, pos + 18 + 4 * (size_t)j, 4);
        // The cells follow 4 bytes of position and the byte arrays for each variable. With one
        // variable and one array they start at 18 + 5 = 23, and each takes 4 + 8 = 12 bytes.
        size_t c = pos + 18 + (size_t)(4 + arrays) * nv;
        for (uint32_t k = 0; k < nc; ++k, c += 4 + 8 * (size_t)nv) {
            rev(&o, c, 4);
            for (int j = 0; j < nv; ++j) {
                rev(&o, c + 4 + 8 * (size_t)j, 4);
                rev(&o, c + 8 + 8 * (size_t)j, 4);
            }
        }
        pos += len;
    }
}

// The term area in the older layout: 16-bit rank, ncells, positions,
// columns and codes.
std::string old_area(const std::string &a, int arrays)
{
    std::string o;
    size_t pos = 0;
    for (;;) {
        const uint32_t len = rd32(a, pos);
        if (len == 0) {
            put32(&o, 0);
            return o;
        }
        const int nv = (uint8_t)a[pos + 12];
        const uint32_t nc = rd32(a, pos + 13);
        // The length is counted afresh, since the fixed part shrinks from 18 to 14 bytes and a
        // cell from 4 + 8 to 2 + 6 bytes per variable. One variable, one byte array and two cells
        // give 14 + 3 + 16 = 33 bytes, where the current layout has 18 + 5 + 24 = 47.
        put32(&o, 14 + (uint32_t)(2 + arrays) * nv + nc * (2 + 6 * (uint32_t)nv));
        put32(&o, rd32(a, pos + 4));
        put16(&o, rd32(a, pos + 8));
        o.push_back(a[pos + 12]);
        put16(&o, nc);
        o.push_back(a[pos + 17]);
        for (int j = 0; j < nv; ++j) put16(&o, rd32(a, pos + 18 + 4 * (size_t)j));
        o.append(a, pos + 18 + 4 * (size_t)nv, (size_t)arrays * nv);
        size_t c = pos + 18 + (size_t)(4 + arrays) * nv;
        for (uint32_t k = 0; k < nc; ++k, c += 4 + 8 * (size_t)nv) {
            put16(&o, rd32(a, c));
            for (int j = 0; j < nv; ++j) {
                put16(&o, rd32(a, c + 4 + 8 * (size_t)j));
                // The second field of each variable in a cell keeps its four bytes in the older
                // layout; only the field before it is narrowed.
                o.append(a, c + 8 + 8 * (size_t)j, 4);
            }
        }
        // The step is the length of the record in a, not the shorter one just written to o.
        pos += len;
    }
}

// 32-bit integers as 16-bit ones (older layout) or byte-reversed.
std::string narrow(const std::string &v)
{
    std::string o;
    for (size_t i = 0; i + 4 <= v.size(); i += 4) put16(&o, rd32(v, i));
    return o;
}
// Here w is the width of one integer, 4 for the current layout and 2 for the older one. The order
// of the integers stays, only the bytes inside each are turned.
std::string swap_ints(const std::string &v, size_t w)
{
    std::string o = v;
    for (size_t i = 0; i + w <= v.size(); i += w) rev(&o, i, w);
    return o;
}

// One sort of model under test: the commands that fit it, the name its object is stored under, and
// the two flags that choose among the four loaders. layout is the number an export writes in r[0];
// layout - 1 is the older 16-bit form that an import still takes.
struct Kind {
    const char *name;
    std::vector<const char *> fit;
    const char *object;
    bool manova, v10;
    int layout;
};

// Some tests pick an entry by its index, 1 for anova10 and 2 for manova, and rely on its terms and
// its number of dependent variables. A change in the order or the commands has to be carried over
// to them.
const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> k = {
        {"anova", {"_regress y i.a i.b i.a#i.b, AnovaExtras", "_reg_to_anova, buildit"}, "yanova", false, false, 3},
        {"anova10", {"version 10: _anova10 y a / b|a, nooutput"}, "anova", false, true, 2},
        {"manova", {"_manova y y2 y3 = i.a i.b i.a#i.b"}, "zmanova", true, false, 3},
        {"manova10", {"version 10: _manova10 y y2 = a b a*b, nooutput"}, "manova", true, true, 2},
    };
    return k;
}

class AnovaKavu : public EstDataset {
protected:
    void SetUp() override
    {
        EstDataset::SetUp();
        // Estimation objects left in the store could hold a name that a test is about to use, and
        // an import under a taken name gives 110.
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        // a is 1 in rows 1 to 6 and 2 in rows 7 to 12. The lines after it set b to 1, 2 and 3 in
        // two rows each of the first half, and in three, two and one rows of the second. So no
        // cell of a by b is empty, but the design is unbalanced.
        run("set obs 12");
        run("generate a = 1 + (_n > 6)");
        run("generate b = 1");
        run("replace b = 2 in 3/4");
        run("replace b = 3 in 5/6");
        run("replace b = 2 in 10/11");
        run("replace b = 3 in 12");
        run("generate y = 12");
        const int ys[12] = {12, 14, 13, 15, 20, 23, 21, 22, 22, 9, 11, 30};
        for (int i = 0; i < 12; ++i) run("replace y = " + std::to_string(ys[i]) + " in " + std::to_string(i + 1));
        run("generate y2 = y * y / 10 + a * _n");
        run("generate y3 = mod(_n * 7, 5) + b");
    }
    void TearDown() override
    {
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        EstDataset::TearDown();
    }
    void fit(const Kind &k)
    {
        for (const char *l : k.fit) run(l);
        ASSERT_NE(nobj_find(k.object, MAT_CLASS_EST, nullptr), nullptr) << k.name;
    }
    // Exports into two 1 by 1 placeholders, which the export turns into the row and the four
    // strings. p->s is filled only when four strings came back and otherwise keeps what it held,
    // so a caller must look at the code before it reads p.
    static int get(const char *name, Pair *p)
    {
        KavuValue *r = kv_new_matrix(KV_REAL, 1, 1), *s = kv_new_matrix(KV_REAL, 1, 1);
        const int rc = anova_kavu_export(name, r, s);
        p->r.assign(kv_real(r), kv_real(r) + (r->eltype == KV_REAL ? r->cols : 0));
        if (s->eltype == KV_STRING && s->cols == 4)
            for (int i = 0; i < 4; ++i) {
                // The data of a string matrix is an array of pointers, one for each element. The
                // bytes are taken by length because the packed integers contain NULs.
                const void *e = static_cast<void **>(s->data)[i];
                p->s[(size_t)i].assign(kv_str_bytes(e), (size_t)kv_str_len(e));
            }
        kv_free_value(r);
        kv_free_value(s);
        return rc;
    }
    // Builds the two values from p and imports them under name. Both are freed whatever the code,
    // so a stored model that is read later must not point into them. scols lets a test offer a
    // string row that is not four wide.
    static int put(const char *name, const Pair &p, int scols = 4)
    {
        KavuValue *r = kv_new_matrix(KV_REAL, 1, p.r.size()), *s = kv_new_matrix(KV_STRING, 1, (uint64_t)scols);
        std::copy(p.r.begin(), p.r.end(), kv_real(r));
        for (int i = 0; i < scols && i < 4; ++i)
            kv_str_set(static_cast<void **>(s->data), i, p.s[(size_t)i].data(), (int32_t)p.s[(size_t)i].size());
        const int rc = anova_kavu_import(name, r, s);
        kv_free_value(r);
        kv_free_value(s);
        return rc;
    }
    static bool exists(const char *name) { return nobj_find(name, MAT_CLASS_EST, nullptr) != nullptr; }
    // Index of the term-area string, of vars and (manova) of depvars.
    static int area_at(const Kind &k) { return k.manova ? 2 : 3; }
    // The variable numbers are four-byte integers in the current layout and two-byte ones in the
    // older.
    static int vars_at(const Kind &k) { return k.manova ? 0 : 1; }
};

// The two models' loaded records hold the same fields, arrays and terms.
template <class M>
void expect_same_anova(const M *a, const M *b)
{
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ybar, b->ybar);
    EXPECT_EQ(a->depvar, b->depvar);
    EXPECT_STREQ(a->depname, b->depname);
    EXPECT_EQ(a->nvars, b->nvars);
    EXPECT_EQ(a->nterms, b->nterms);
    EXPECT_EQ(a->ncols, b->ncols);
    EXPECT_EQ(a->constant, b->constant);
    EXPECT_EQ(a->centre, b->centre);
    EXPECT_EQ(a->sstype, b->sstype);
    EXPECT_EQ(a->matsize, b->matsize);
    // aw_norm is compared only where the model type has it, which lets one template serve both
    // anova records.
    if constexpr (requires { a->aw_norm; }) {
        EXPECT_EQ(a->aw_norm, b->aw_norm);
    }
    // Only the first nvars entries are compared, since the arrays are larger than the part in use.
    EXPECT_TRUE(std::equal(a->vars.begin(), a->vars.begin() + a->nvars, b->vars.begin()));
    EXPECT_TRUE(std::equal(a->kinds.begin(), a->kinds.begin() + a->nvars, b->kinds.begin()));
    EXPECT_EQ(a->terms, b->terms);
}

template <class M>
void expect_same_manova(const M *a, const M *b)
{
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ndeps, b->ndeps);
    EXPECT_EQ(a->kept, b->kept);
    EXPECT_EQ(a->nobs, b->nobs);
    EXPECT_TRUE(std::equal(a->ybar.begin(), a->ybar.begin() + a->ndeps, b->ybar.begin()));
    EXPECT_TRUE(std::equal(a->depvars.begin(), a->depvars.begin() + a->ndeps, b->depvars.begin()));
    // The variables, kinds and terms of a manova lie in its inner record am; what is kept for each
    // dependent variable lies outside it and is compared up to ndeps.
    const auto &x = a->am, &y = b->am;
    EXPECT_EQ(x.nvars, y.nvars);
    EXPECT_EQ(x.nterms, y.nterms);
    EXPECT_EQ(x.ncols, y.ncols);
    EXPECT_EQ(x.constant, y.constant);
    EXPECT_EQ(x.matsize, y.matsize);
    EXPECT_TRUE(std::equal(x.vars.begin(), x.vars.begin() + x.nvars, y.vars.begin()));
    EXPECT_TRUE(std::equal(x.kinds.begin(), x.kinds.begin() + x.nvars, y.kinds.begin()));
    EXPECT_EQ(x.terms, y.terms);
}

// Compares the object headers first and then the loaded records. b must be the imported object,
// because the check that short2 is -1 is made on it alone. The flags of k must fit both objects,
// since they decide which loader reads the payload.
void expect_same_model(const Kind &k, const char *a, const char *b)
{
    void *pa = nobj_find(a, MAT_CLASS_EST, nullptr), *pb = nobj_find(b, MAT_CLASS_EST, nullptr);
    ASSERT_TRUE(pa && pb) << k.name;
    EXPECT_EQ(nobj_record(pa)->attribute, nobj_record(pb)->attribute);
    EXPECT_EQ(nobj_record(pa)->short1, nobj_record(pb)->short1);
    EXPECT_EQ(nobj_record(pb)->short2, -1);
    if (!k.manova && !k.v10) {
        anova_model *x = anova_model_load(pa), *y = anova_model_load(pb);
        expect_same_anova(x, y);
        anova_model_free(x);
        anova_model_free(y);
    } else if (!k.manova) {
        anova10_model *x = anova10_model_load(pa), *y = anova10_model_load(pb);
        expect_same_anova(x, y);
        anova10_model_free(x);
        anova10_model_free(y);
    } else if (!k.v10) {
        manova_model *x = manova_model_load(pa), *y = manova_model_load(pb);
        expect_same_manova(x, y);
        manova_model_free(x);
        manova_model_free(y);
    } else {
        manova10_model *x = manova10_model_load(pa), *y = manova10_model_load(pb);
        expect_same_manova(x, y);
        manova10_model_free(x);
        manova10_model_free(y);
    }
}

TEST_F(AnovaKavu, EachKindGoesOutAndComesBackTheSame)
{
    for (const Kind &k : kinds()) {
        fit(k);
        Pair p;
        ASSERT_EQ(get(k.object, &p), 0) << k.name;
        // An anova row always has 20 elements. A manova row has 23 and one more for each dependent
        // variable, so 26 for the fit with y, y2 and y3 and 25 for the one with y and y2.
        const size_t want = k.manova ? 23 + (size_t)p.r[6] : 20;
        ASSERT_EQ(p.r.size(), want) << k.name;
        EXPECT_EQ(p.r[0], k.layout);
        EXPECT_EQ(p.r[2], nobj_record(nobj_find(k.object, MAT_CLASS_EST, nullptr))->short1);
        EXPECT_EQ(p.r[3], MATH_MISSING);
        EXPECT_EQ(p.r[4], 2);
        // The size word must agree with the string itself, as an import refuses a pair in which
        // the two differ.
        EXPECT_EQ(p.s[(size_t)area_at(k)].size(), (size_t)p.r[k.manova ? 7 : 6]);
        if (!k.manova) {
            EXPECT_EQ(p.s[0], "y");
        }
        ASSERT_EQ(put("copy", p), 0) << k.name;
        expect_same_model(k, k.object, "copy");
        // The second export compares the raw numbers and bytes too, which catches a difference in
        // parts that the loaded records do not show.
        Pair q;
        ASSERT_EQ(get("copy", &q), 0);
        EXPECT_EQ(q.r, p.r) << k.name;
        EXPECT_EQ(q.s, p.s) << k.name;
        // The name is taken now.
        EXPECT_EQ(put("copy", p), 110);
        nobj_free(nobj_find("copy", MAT_CLASS_EST, nullptr));
    }
}

// Results kept as a pair and put back in place of the stored model: the
// predictions after it are those of the fit.
TEST_F(AnovaKavu, ModelPutBackServesPredictions)
{
    for (const Kind &k : kinds()) {
        if (!k.v10 && !k.manova) continue;  // predictions after the current anova are the regression's
        fit(k);
        run("_predict double before");
        Pair p;
        ASSERT_EQ(get(k.object, &p), 0);
        // The fitted model has to go first, or the import under the same name would give 110. From
        // here on the predictions can come only from the model put back.
        nobj_free(nobj_find(k.object, MAT_CLASS_EST, nullptr));
        ASSERT_EQ(put(k.object, p), 0) << k.name;
        run("_predict double after");
        run("assert before == after");
        run("drop before after");
    }
}

TEST_F(AnovaKavu, OtherByteOrderAndOlderLayoutAreConverted)
{
    for (const Kind &k : kinds()) {
        fit(k);
        Pair p;
        ASSERT_EQ(get(k.object, &p), 0);
        // Version 10 records carry one byte array per variable and the current ones two. A wrong
        // count here would shift the start of the cells in both conversions.
        const int arrays = k.v10 ? 1 : 2;
        const size_t at = (size_t)area_at(k), vat = (size_t)vars_at(k);
        // Big-endian integers: vars, depvars and every 4-byte term field
        // reversed, the byte arrays as they are.
        Pair be = p;
        // The mark must change together with the strings, since it is what tells the import to
        // reverse them. The byte strings, such as the names, stay as exported.
        be.r[4] = 1;
        be.s[at] = swap_area(p.s[at], arrays);
        be.s[vat] = swap_ints(p.s[vat], 4);
        if (k.manova) be.s[3] = swap_ints(p.s[3], 4);
        ASSERT_EQ(put("big", be), 0) << k.name;
        expect_same_model(k, k.object, "big");
        // The 16-bit layout, in both byte orders; the variable capacities
        // are given half.
        for (int order : {2, 1}) {
            Pair old = p;
            // One below the current number selects the 16-bit layout: 2 for the current anova and
            // manova, 1 for the version 10 kinds.
            old.r[0] = k.layout - 1;
            old.r[4] = order;
            // The import doubles these capacities when it widens the older layout, so a capacity
            // given as half arrives at its former size. Manova has two of them, at 9 and 11, and
            // anova one, at 10.
            for (int c : k.manova ? std::vector<int>{9, 11} : std::vector<int>{10}) old.r[(size_t)c] /= 2;
            old.s[at] = old_area(p.s[at], arrays);
            old.s[vat] = narrow(p.s[vat]);
            if (k.manova) old.s[3] = narrow(p.s[3]);
            if (order == 1) {
                // The old layout reverses 16-bit fields as 2-byte units.
                std::string a = old.s[at], o = a;
                // As in swap_area, a stays in readable order and only o is turned. The offsets are
                // those of the older record: variables at 10, cell count at 11, positions from 14.
                size_t pos = 0;
                for (;;) {
                    const uint32_t len = rd32(a, pos);
                    rev(&o, pos, 4);
                    if (len == 0) break;
                    const int nv = (uint8_t)a[pos + 10];
                    uint16_t nc;
                    // The count lies at an odd offset, so it is copied out rather than read
                    // through a pointer.
                    std::memcpy(&nc, a.data() + pos + 11, 2);
                    rev(&o, pos + 4, 4);
                    rev(&o, pos + 8, 2);
                    rev(&o, pos + 11, 2);
                    for (int j = 0; j < nv; ++j) rev(&o, pos + 14 + 2 * (size_t)j, 2);
                    size_t c = pos + 14 + (size_t)(2 + arrays) * nv;
                    for (uint32_t q = 0; q < nc; ++q) {
                        rev(&o, c, 2);
                        c += 2;
                        for (int j = 0; j < nv; ++j, c += 6) {
                            // Each variable of a cell has a two-byte field and then a four-byte
                            // one, six bytes in all, and each is reversed at its own width.
                            rev(&o, c, 2);
                            rev(&o, c + 2, 4);
                        }
                    }
                    pos += len;
                }
                old.s[at] = o;
                old.s[vat] = swap_ints(old.s[vat], 2);
                if (k.manova) old.s[3] = swap_ints(old.s[3], 2);
            }
            // The size word must be that of the older area, which is shorter than the exported
            // one, and so it is set after the conversion.
            old.r[k.manova ? 7 : 6] = (double)old.s[at].size();
            ASSERT_EQ(put("old", old), 0) << k.name << " order " << order;
            expect_same_model(k, k.object, "old");
            // The payload's term-byte word counts the converted area.
            void *po = nobj_find("old", MAT_CLASS_EST, nullptr);
            // Here the size is that of the current layout again. The first record of the version
            // 10 anova, for example, grows from 33 to 47 bytes on import.
            EXPECT_EQ(anova_rd32(static_cast<const uint8_t *>(po) + (k.manova ? 8 : 4)), (int32_t)p.s[at].size());
            // The variable capacities of the image are twice those given.
            const uint8_t *im = static_cast<const uint8_t *>(po) + (k.manova ? 12 : 8);
            if (k.manova) {
                EXPECT_EQ(anova_rd32(im + 20), 2 * (int32_t)old.r[9]);
                EXPECT_EQ(anova_rd32(im + 44), 2 * (int32_t)old.r[11]);
            } else {
                EXPECT_EQ(anova_rd32(im + 168), 2 * (int32_t)old.r[10]);
            }
            Pair back;
            ASSERT_EQ(get("old", &back), 0);
            // An export writes the current layout in little-endian order whatever the model was
            // imported from, so the strings equal those of the first export.
            EXPECT_EQ(back.s, p.s);
            nobj_free(po);
        }
        nobj_free(nobj_find("big", MAT_CLASS_EST, nullptr));
    }
}

TEST_F(AnovaKavu, LayoutNumbersOutsideTheKnownOnesAreRefused)
{
    for (const Kind &k : kinds()) {
        fit(k);
        Pair p;
        ASSERT_EQ(get(k.object, &p), 0);
        Pair q = p;
        // A number above the current one gives 610. layout - 1 is a layout the import knows, so
        // the first number too low is layout - 2, that is 1 for the current kinds and 0 for the
        // version 10 ones.
        q.r[0] = k.layout + 1;
        EXPECT_EQ(put("x", q), 610) << k.name;
        q.r[0] = k.layout - 2;
        std::string text;
        int rc;
        {
            err_capture cap;
            rc = put("x", q);
            text = cap.text();
        }
        // One logical line (the output wraps it at the line width).
        for (size_t w; (w = text.find("\n> ")) != std::string::npos;) text.erase(w, 3);
        // Only the two current kinds print a message, each with its own code; the version 10 kinds
        // refuse with 459 and stay silent.
        if (k.v10) {
            EXPECT_EQ(rc, 459) << k.name;
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(rc, k.manova ? 9287 : 9887);
            EXPECT_EQ(text, std::string("trying to read ") + (k.manova ? "a manova" : "an anova") +
                                " run under version<11 using inappropriate code;    This should not have happened. "
                                " Contact Korva technical support.\n");
        }
        q.r[0] = std::nan("");
        EXPECT_EQ(put("x", q), 459);
        EXPECT_FALSE(exists("x"));
    }
}

// One change to a good pair and the code the import must give for it.
struct Change {
    const char *what;
    std::function<void(Pair *)> apply;
    int rc;
};

// Tries each change on a fresh copy of the good pair, so no change builds on another. put comes in
// as a pointer because it is a protected member of the fixture, which a free function cannot name.
// A pair that is accepted must make the object x, which is freed at once to leave the name for the
// next change; a refused one must leave no object.
void expect_changes(const std::vector<Change> &changes, const Pair &good, int (*put)(const char *, const Pair &, int))
{
    for (const Change &c : changes) {
        Pair q = good;
        c.apply(&q);
        EXPECT_EQ(put("x", q, 4), c.rc) << c.what;
        if (c.rc == 0) {
            ASSERT_NE(nobj_find("x", MAT_CLASS_EST, nullptr), nullptr) << c.what;
            nobj_free(nobj_find("x", MAT_CLASS_EST, nullptr));
        }
        EXPECT_EQ(nobj_find("x", MAT_CLASS_EST, nullptr), nullptr) << c.what;
    }
}

// Overwrites four bytes in the machine's order without making the string longer, so at + 4 must
// lie within it.
void set32(std::string *s, size_t at, int32_t v) { std::memcpy(&(*s)[at], &v, 4); }

TEST_F(AnovaKavu, AnovaPairsThatDoNotFitAreRefusedAndMakeNothing)
{
    fit(kinds()[1]);  // version 10: a tested against b|a
    Pair p;
    ASSERT_EQ(get("anova", &p), 0);
    const std::string area = p.s[3];
    // The first record is a (one variable, two cells); t2 is the offset of
    // the second, b|a.
    const size_t t2 = rd32(area, 0);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // In the first record, with one variable and one byte array, the variable count is at 12, the
    // cell count at 13, hascont at 17, the position at 18, the operator byte at 22 and the first
    // cell's column at 23; the record takes 47 bytes. Some changes alter a second field so that
    // another rule still holds: constant 2 also raises r[1], which must stay ncols + constant.
    // Three changes are accepted: the untouched pair, the 129-byte depname and the column ncols +
    // 1, the last two being the largest values allowed.
    const std::vector<Change> changes = {
        {"good", [](Pair *) {}, 0},
        {"19 elements", [](Pair *q) { q->r.pop_back(); }, 459},
        {"NaN nterms", [=](Pair *q) { q->r[11] = nan; }, 459},
        {"infinite ncols", [=](Pair *q) { q->r[12] = inf; }, 459},
        {"missing nvars", [](Pair *q) { q->r[5] = MATH_MISSING; }, 459},
        {"huge cap", [](Pair *q) { q->r[10] = 1e300; }, 459},
        {"negative term bytes", [](Pair *q) { q->r[6] = -4; }, 459},
        {"attribute not ncols + constant", [](Pair *q) { q->r[1] += 1; }, 459},
        {"byte-order mark 3", [](Pair *q) { q->r[4] = 3; }, 459},
        {"header nvars differs", [](Pair *q) { q->r[5] += 1; }, 459},
        {"constant 2", [](Pair *q) { q->r[13] = 2; q->r[1] += 1; }, 459},
        {"matsize 5", [](Pair *q) { q->r[19] = 5; }, 459},
        {"ncols beyond matsize", [](Pair *q) { q->r[12] = q->r[19]; q->r[1] = q->r[12] + q->r[13]; }, 459},
        {"depvar not a variable", [](Pair *q) { q->r[8] = 999; }, 459},
        {"129-byte depname", [](Pair *q) { q->s[0] = std::string(129, 'd'); }, 0},
        {"130-byte depname", [](Pair *q) { q->s[0] = std::string(130, 'd'); }, 459},
        {"vars one byte short", [](Pair *q) { q->s[1].pop_back(); }, 459},
        {"variable number beyond the dataset", [](Pair *q) { set32(&q->s[1], 0, 999); }, 459},
        {"kinds too long", [](Pair *q) { q->s[2] += '\1'; }, 459},
        {"kind byte 7", [](Pair *q) { q->s[2][0] = 7; }, 459},
        {"term area shorter than r[6]", [](Pair *q) { q->s[3].resize(q->s[3].size() - 4); }, 459},
        {"record length off by one", [](Pair *q) { set32(&q->s[3], 0, (int32_t)rd32(q->s[3], 0) + 1); }, 459},
        {"zero record length", [](Pair *q) { set32(&q->s[3], 0, 0); }, 459},
        {"nine variables", [](Pair *q) { q->s[3][12] = 9; }, 459},
        {"no variables", [](Pair *q) { q->s[3][12] = 0; }, 459},
        {"negative cell count", [](Pair *q) { set32(&q->s[3], 13, -1); }, 459},
        {"cell count beyond the record", [](Pair *q) { set32(&q->s[3], 13, 1000000); }, 459},
        {"position beyond the variables", [](Pair *q) { set32(&q->s[3], 18, 99); }, 459},
        {"negative position", [](Pair *q) { set32(&q->s[3], 18, -1); }, 459},
        {"operator byte 3", [](Pair *q) { q->s[3][22] = 3; }, 459},
        {"hascont 2", [](Pair *q) { q->s[3][17] = 2; }, 459},
        {"error term beyond the terms", [](Pair *q) { set32(&q->s[3], 4, 99); }, 459},
        {"cell column 0", [](Pair *q) { set32(&q->s[3], 23, 0); }, 459},
        {"cell column past the design", [](Pair *q) { set32(&q->s[3], 23, (int32_t)q->r[12] + 2); }, 459},
        {"cell column of the last design column", [](Pair *q) { set32(&q->s[3], 23, (int32_t)q->r[12] + 1); }, 0},
        {"one term more than the area holds", [](Pair *q) { q->r[11] += 1; }, 459},
        {"one term less than the area holds", [](Pair *q) { q->r[11] -= 1; }, 459},
        {"end word not zero", [](Pair *q) { set32(&q->s[3], q->s[3].size() - 4, 5); }, 459},
        {"bytes after the end word",
         [](Pair *q) {
             // The size word grows with the string, so the sizes agree and the only thing wrong is
             // that the area goes on after its end word.
             q->s[3] += std::string(4, '\0');
             q->r[6] += 4;
         },
         459},
        {"second record's length past the area", [=](Pair *q) { set32(&q->s[3], t2, 1 << 30); }, 459},
        {"type word of no model", [](Pair *q) { q->r[2] = 17; }, 459},
    };
    expect_changes(changes, p, put);
    // Three string elements.
    EXPECT_EQ(put("x", p, 3), 459);
    EXPECT_FALSE(exists("x"));
}

TEST_F(AnovaKavu, ManovaAndOlderPairsThatDoNotFitAreRefused)
{
    fit(kinds()[2]);
    Pair p;
    ASSERT_EQ(get("zmanova", &p), 0);
    // The changes below count on three dependent variables: cutting depvars to 8 bytes leaves two
    // of them, and column 2 is too low for a cell.
    ASSERT_EQ(p.r[6], 3);
    // The first record has one variable and two byte arrays here, so its cells start at 18 + 6 =
    // 24. Where ndeps claims one more, the row is made longer as well, to 27 = 23 + 4, so that its
    // length fits the claim and the strings and the inner record have to give it away.
    const std::vector<Change> changes = {
        {"good", [](Pair *) {}, 0},
        {"r length not 23 + ndeps", [](Pair *q) { q->r.push_back(0); }, 459},
        {"ndeps claims one more", [](Pair *q) { q->r[6] = 4; q->r.push_back(0); }, 459},
        {"record ndeps differs", [](Pair *q) { q->r[8] = 2; }, 459},
        {"22 elements", [](Pair *q) { q->r.resize(22); }, 459},
        {"depvars one short", [](Pair *q) { q->s[3].resize(8); }, 459},
        {"depvar beyond the dataset", [](Pair *q) { set32(&q->s[3], 4, 999); }, 459},
        {"cell column below the dependent variables", [](Pair *q) { set32(&q->s[2], 18 + 6, 2); }, 459},
        {"dependent variables leave no room", [](Pair *q) { q->r[22] = q->r[13] + 2; }, 459},
        // Older layout whose records lie: a cell count that would make the
        // converted area larger than the string allows.
        {"older layout, lying cell count",
         [](Pair *q) {
             // The number 2 names the older layout for this kind, so the strings are narrowed to
             // match before one thing is spoilt.
             q->r[0] = 2;
             q->s[2] = old_area(q->s[2], 2);
             // Bytes 11 and 12 of an older record are its cell count, low byte first, so this
             // makes 0x7fff, or 32767 cells, out of a handful. The size word below still fits the
             // string, which leaves the count as the only lie.
             q->s[2][11] = (char)0xff;
             q->s[2][12] = (char)0x7f;
             q->r[7] = (double)q->s[2].size();
             q->s[0] = narrow(q->s[0]);
             q->s[3] = narrow(q->s[3]);
         },
         459},
        {"older layout, 32-bit vars",
         [](Pair *q) {
             // Only the variable numbers in s[0] are left at four bytes each, twice the length
             // that the older layout calls for.
             q->r[0] = 2;
             q->s[2] = old_area(q->s[2], 2);
             q->r[7] = (double)q->s[2].size();
             q->s[3] = narrow(q->s[3]);
         },
         459},
    };
    // put is handed over here, inside a test of the fixture, where the protected member can be
    // reached.
    expect_changes(changes, p, put);
}

TEST_F(AnovaKavu, ExportOfAbsentBrokenOrUnnamedModels)
{
    Pair p;
    // A name with no object gives 111, while an object that is found but does not hold together
    // gives 459.
    EXPECT_EQ(get("nosuch", &p), 111);
    // An estimation object that is no model.
    void *o = nobj_alloc("other", MAT_CLASS_EST, 1, 8);
    // short1 is the type word that tells the models apart, and the value given here belongs to
    // none of them.
    nobj_record(o)->short1 = 2;
    EXPECT_EQ(get("other", &p), 459);
    nobj_free(o);
    fit(kinds()[1]);
    void *pa = nobj_find("anova", MAT_CLASS_EST, nullptr);
    // A depname with no NUL within its first 129 bytes goes out empty.
    uint8_t *name = static_cast<uint8_t *>(pa) + 8 + 12;
    // The stored object is changed in place, and the export finds it again by its name. Filling
    // 131 bytes leaves no NUL among the first 129, and the export still succeeds, with an empty
    // name in place of a cut one.
    std::memset(name, 'x', 131);
    ASSERT_EQ(get("anova", &p), 0);
    EXPECT_EQ(p.s[0], "");
    // An attribute that disagrees with the record.
    nobj_record(pa)->attribute += 1;
    EXPECT_EQ(get("anova", &p), 459);
    // A negative attribute can never equal ncols + constant, so it is refused just as the one that
    // is off by one.
    nobj_record(pa)->attribute = -1;
    EXPECT_EQ(get("anova", &p), 459);
}

}  // namespace
