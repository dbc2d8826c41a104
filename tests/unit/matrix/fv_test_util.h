// Shared set-up of the factor-variable list tests: a small dataset, a
// syntax context that reads factor-variable lists, and a compact
// description of a parsed list's terms.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/tsop.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

// The text of one term: a variable as [o.]op.name, a factor as i.name with
// its levels and base, a latent term as L:name, an interaction as its parts
// joined by '#' (or its join character), continuous parts with "c.".
inline std::string fv_term_desc(const fv_term *t)
{
    auto var = [](const fv_svar *s) {
        std::string r = s->has_tsop ? std::string(ts_op_text(&s->tsop, true)) : std::string();
        return r + fv_record_name(s);
    };
    auto factor = [](const fv_fvar *f) {
        std::string r = f->has_tsop ? std::string(ts_op_text(&f->tsop, true)) : std::string();
        r += fv_record_name(f);
        if (f->nlevels > 0) {
            r += "(";
            for (int i = 0; i < f->nlevels; ++i) {
                if (i) r += ' ';
                r += std::to_string(f->levels[i]);
                if (f->omitted && f->omitted[i]) r += 'o';
            }
            r += ")";
        }
        if (f->base_rule) r += "b" + std::to_string(f->base_rule) + ":" + std::to_string(f->base_arg);
        return r;
    };
    switch (t->kind) {
    case FVT_VAR: return std::string(t->flag ? "o." : "") + var(static_cast<const fv_svar *>(t->record));
    case FVT_FACTOR: return "i." + factor(static_cast<const fv_fvar *>(t->record));
    case FVT_LATENT: {
        const auto *l = static_cast<const fv_lvar *>(t->record);
        std::string r = std::string("L:") + (l->flag ? "e." : "") + fv_record_name(l);
        if (l->nlv) {
            r += "[";
            for (int i = 0; i < l->nlv; ++i) r += std::to_string(l->lv_var[i]) + ":" + std::to_string(l->lv_depth[i]) + (l->lv_sep[i] ? std::string(1, static_cast<char>(l->lv_sep[i])) : "");
            r += "]";
        }
        return r;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        std::string r;
        for (int j = 0; j < it->nfactor; ++j) {
            r += "i." + factor(it->fvar[j]);
            if (j + 1 < it->nfactor || it->ncont || it->nlatent) r += it->join[j] ? static_cast<char>(it->join[j]) : '#';
        }
        for (int j = 0; j < it->ncont; ++j) {
            r += "c." + var(it->svar[j]);
            if (j + 1 < it->ncont || it->nlatent) r += '#';
        }
        for (int j = 0; j < it->nlatent; ++j) {
            r += std::string("L:") + fv_record_name(it->lvar[j]);
            if (j + 1 < it->nlatent) r += '#';
        }
        return r;
    }
    default: return "?";
    }
}

inline std::string fv_list_desc(const fvlist *fv)
{
    std::string r;
    for (int i = 0; i < fv->n_terms; ++i) {
        if (!r.empty()) r += ' ';
        r += fv_term_desc(fv->terms[i]);
        if (fv->slash[i]) r += " /";
    }
    return r;
}

// Objects of the twelve kinds of one slot.
inline int fv_slot_objects(int slot)
{
    int n = 0;
    for (int f = 0; f < FV_FAMILY_COUNT; ++f)
        for (nobj_rec *r = nobj_tables.kind_heads[FVK_TOC + FV_FAMILY_STEP * f + slot]; r; r = r->kind_next) ++n;
    return n;
}

class FvTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        for (const char *n : {"a", "b", "c", "g", "x", "y", "z", "x1", "x2", "t", "Big"}) add(ST_DOUBLE, n);
        add(static_cast<storage_type>(5), "s");
        ASSERT_EQ(dsa_add_obs(s, 6, 1), 0);
        for (uint64_t r = 1; r <= 6; ++r) dsa_put_double(s, 10, r, static_cast<double>(r));   // t = _n
        s->srt[0] = 10;   // sorted by t, declared as the time variable
        s->srt[1] = 0;
        dsa_mirror_load(s);
        ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
        ASSERT_EQ(syntax_ctx_init(&ctx), 0);
        saved_version = interp.version;
    }
    void TearDown() override
    {
        fvlist_reset_slot(&ctx, 0);
        for (int sl = 1; sl < FV_SLOT_COUNT; ++sl) fvlist_reset_slot(nullptr, sl);
        syntax_ctx_free(&ctx);
        char_set("_dta", "_TStvar", nullptr);
        interp.version = saved_version;
        StoreTest::TearDown();
    }
    // Parses text with fresh settings (changed by setup first); the code,
    // and the message printed in msg.
    template <class F>
    int parse(const std::string &text, F setup)
    {
        syntax_ctx_reset(&ctx);
        ctx.fv_setting = 1;
        ctx.tsops_setting = 0;
        ctx.fv_at = 1;
        setup(ctx);
        line = text;
        parse_ctx_point(&pc, line.data());
        err_capture cap;
        const int rc = fvlist_parse(&pc, &ctx, nullptr, 1);
        msg = cap.text();
        return rc;
    }
    int parse(const std::string &text)
    {
        return parse(text, [](syntax_ctx &) {});
    }
    std::string desc() const { return ctx.fvlist ? fv_list_desc(ctx.fvlist) : "<none>"; }

    syntax_ctx ctx{};
    parse_ctx pc{};
    std::string line, msg;
    int16_t saved_version = 0;
};
