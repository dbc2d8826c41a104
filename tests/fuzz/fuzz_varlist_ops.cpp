// The factor-variable varlist parser, the operator-prefix scanner in its
// stripe form and the time-series operator parser over random texts on a
// small dataset declared as time-series data. The first byte chooses the
// permissions ("/", "@", latent names, names as factors, time-series
// operators) and the quiet switch; the rest is the text.
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/fv/fvop.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

syntax_ctx *setup()
{
    static syntax_ctx ctx{};
    static bool done = false;
    if (done) return &ctx;
    done = true;
    dsa_system_init();
    dsa_store *s = dsa_create(1, 0);
    dsa_start(s);
    for (const char *n : {"t", "a", "b", "c", "g", "x", "x1", "Big"}) dsa_add_var(s, ST_DOUBLE, n, "%9.0g");
    dsa_add_var(s, static_cast<storage_type>(4), "s", "%9s");
    dsa_add_obs(s, 8, 1);
    for (uint64_t r = 1; r <= 8; ++r) {
        dsa_put_double(s, 1, r, static_cast<double>(r));
        dsa_put_double(s, 5, r, static_cast<double>(r % 3));
    }
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    char_set("_dta", "_TStvar", "t");
    syntax_ctx_init(&ctx);
    return &ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size < 1) return 0;
    syntax_ctx *ctx = setup();
    fuzz::output_sink sink;
    const uint8_t flags = data[0];
    std::string text = fuzz::text_of(data + 1, size - 1);

    latent_names_reset();
    latent_names.mode = (flags >> 6) & 1 ? 0 : 1;
    syntax_ctx_reset(ctx);
    ctx->fv_setting = 1;
    ctx->fv_slash = flags & 1;
    ctx->fv_at = (flags >> 1) & 1;
    ctx->fv_latent = (flags >> 2) & 1;
    ctx->fv_grammar = (flags >> 3) & 1;
    ctx->tsops_setting = (flags >> 4) & 1 ? SYNTAX_NOT_ALLOWED : SYNTAX_ALLOWED;
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, line.data());
    if (fvlist_parse(&pc, ctx, nullptr, 1) == 0) {
        if (!ctx->fvlist) __builtin_trap();
        syn_vars_from_fvlist(ctx, ctx->fvlist);
        fvlist *copy = fvlist_clone(ctx->fvlist);
        fvlist_free(copy, true);
    }
    if (pc.position < line.data() || pc.position > line.data() + text.size()) __builtin_trap();
    fvlist_reset_slot(ctx, 0);
    for (int slot = 1; slot < FV_SLOT_COUNT; ++slot)
        for (int f = 0; f < FV_FAMILY_COUNT; ++f)
            if (nobj_tables.kind_heads[FVK_TOC + FV_FAMILY_STEP * f + slot]) __builtin_trap();

    // The stripe form of the prefix scanner.
    parse_ctx_point(&pc, line.data());
    fvop_spec spec;
    std::string ts;
    fvop_parse(&pc, &ts, &spec, 0, 1, 1, (flags >> 5) & 1);
    if (ts.size() > FVOP_TS_TEXT_MAX) __builtin_trap();

    // The operator parser, quiet or not, and the split of op.name.
    interp.varname_internal = (flags >> 7) & 1;
    ts_operator op;
    if (ts_op_parse(&op, text.c_str()) == 0 && std::string(ts_op_text(&op, false)).size() >= TS_OP_TEXT_MAX)
        __builtin_trap();
    interp.varname_internal = 0;
    std::string opt, name;
    ts_split_opname(&opt, &name, text.c_str());
    return 0;
}
