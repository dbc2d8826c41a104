// memory: the memory report and its r() values, and the number texts with
// thousands separators.
#include "kernel/interp/settings/memory_cmd.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint64_t OVERHEAD_FIXED = 32760;
constexpr uint64_t FSA_BLOCK_BYTES = 1ull << 20;

// Kinds of named objects counted in their own rows.
constexpr int KIND_VAR_LABEL = 6;
constexpr int KIND_MATRIX_FIRST = 9, KIND_MATRIX_LAST = 11;
constexpr int KIND_ERESULT_FIRST = 25, KIND_ERESULT_LAST = 29;
constexpr int KIND_KAVU_MATRIX = 43, KIND_KAVU_FUNCTION = 44;

void text_kmcl(const char *s)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(s);
}

void result_kmcl(const char *s)
{
    interp.output_level = LEVEL_RESULT;
    disp_set_style();
    disp_kmcl(s);
}

void row(const char *label, uint64_t used, uint64_t allocated)
{
    char buf[64];
    std::string s = "    ";
    s += label;
    s += "{col 30}";
    text_kmcl(s.c_str());
    result_kmcl(uint_text_rjust(buf, 19, used));
    text_kmcl("{col 55}");
    result_kmcl(uint_text_rjust(buf, 19, allocated));
    text_kmcl("\n");
}

void hrule() { text_kmcl("    {hline 69}\n"); }

// The sum of the capacities of every named object (the old r(M_dm)).
uint64_t nobj_capacity_total()
{
    uint64_t total = 0;
    for (int k = 0; k < NOBJ_KINDS; ++k)
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) total += r->capacity;
    return total;
}

void old_results(const memory_report_rec &)
{
    dsa_store *s = dsa_sys.cur;
    result_clear_all();
    double nmax = static_cast<double>(dsa_max_n1());
    ret_set_scalar("N_cur", nmax, RESULT_VISIBLE);
    ret_set_scalar("N_curmax", nmax, RESULT_VISIBLE);
    ret_set_scalar("k_cur", s ? static_cast<double>(s->K_max) : 0.0, RESULT_VISIBLE);
    ret_set_scalar("w_cur", s ? static_cast<double>(s->width_max) : 0.0, RESULT_VISIBLE);
    ret_set_scalar("M_data", dsa_sys.memory_max ? static_cast<double>(dsa_sys.memory_max) : 17179869184.0,
                   RESULT_VISIBLE);
    ret_set_scalar("size_ptr", 8, RESULT_VISIBLE);
    ret_set_scalar("k", static_cast<double>(dsa_sys.mirror.K), RESULT_VISIBLE);
    ret_set_scalar("width", s ? static_cast<double>(s->lrec) : 0.0, RESULT_VISIBLE);
    ret_set_scalar("adosize", ado.adosize, RESULT_VISIBLE);
    ret_set_scalar("matsize", ksettings.matsize, RESULT_VISIBLE);
    ret_set_scalar("M_oh", static_cast<double>(membuf_track.total_fixed), RESULT_VISIBLE);
    ret_set_scalar("M_matsize", static_cast<double>(membuf_track.matsize_bytes), RESULT_VISIBLE);
    // Kavu keeps no memory of its own in this build; only the named objects count.
    ret_set_scalar("M_dm", static_cast<double>(nobj_capacity_total()), RESULT_VISIBLE);
}

void store_results(const memory_report_rec &r)
{
    if (interp.version < 1200) old_results(r);
    struct { const char *name; uint64_t v; } vals[] = {
        {"data_data_u", r.data_u},          {"data_data_a", r.data_a},
        {"data_strl_u", r.strl_u},          {"data_strl_a", r.strl_a},
        {"data_etc_a", r.etc_a},            {"data_etc_u", r.etc_u},
        {"data_oh_a", r.oh_a},              {"data_oh_u", r.oh_u},
        {"korva_matrices_a", r.matrices_a}, {"korva_ado_a", r.ado_a},
        {"korva_sr_a", r.sr_a},             {"kavu_matrices_a", r.kavu_matrices_a},
        {"kavu_functions_a", r.kavu_functions_a}, {"maxvar_a", r.maxvar_a},
        {"other_a", r.other_a},
    };
    for (auto &v : vals) ret_set_scalar(v.name, static_cast<double>(v.v), RESULT_VISIBLE);
}

int print_report(const memory_report_rec &r)
{
    text_kmcl("\n");
    text_kmcl("  {title:Memory usage}\n");
    text_kmcl("{col 45}used{col 65}allocated\n");
    hrule();
    row("data", r.data_u, r.data_a);
    row("strLs", r.strl_u, r.strl_a);
    hrule();
    row("data & strLs", r.data_u + r.strl_u, r.data_a + r.strl_a);
    if (dsa_sys.memory_max) {
        char buf[64];
        text_kmcl("    maximum allowed ({help set max_memory}){col 55}");
        result_kmcl(uint_text_rjust(buf, 19, dsa_sys.memory_max));
        text_kmcl("\n");
    }
    text_kmcl("\n");
    hrule();
    row("data & strLs", r.data_u + r.strl_u, r.data_a + r.strl_a);
    row("var. names, %fmts, ...", r.etc_u, r.etc_a);
    row("overhead", r.oh_u, r.oh_a);
    if (interp.break_flag) return 1;
    text_kmcl("\n");
    // These rows show the allocated figure in both columns.
    row("Korva matrices", r.matrices_a, r.matrices_a);
    row("ado-files", r.ado_a, r.ado_a);
    row("stored results", r.sr_a, r.sr_a);
    if (interp.break_flag) return 1;
    text_kmcl("\n");
    row("Kavu matrices", r.kavu_matrices_a, r.kavu_matrices_a);
    row("Kavu functions", r.kavu_functions_a, r.kavu_functions_a);
    if (interp.break_flag) return 1;
    text_kmcl("\n");
    row("{cmd:set maxvar} usage", r.maxvar_u, r.maxvar_a);
    if (interp.break_flag) return 1;
    text_kmcl("\n");
    row("other", r.other_a, r.other_a);
    if (interp.break_flag) return 1;
    hrule();
    row("grand total", r.total_u, r.total_a);
    return 0;
}

}  // namespace

void memory_nobj_sum(int first, int last, uint64_t *used, uint64_t *allocated)
{
    uint64_t u = 0, a = 0;
    first = std::max(first, 0);
    last = std::min(last, NOBJ_KINDS - 1);
    for (int k = first; k <= last; ++k) {
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) {
            uint64_t size = std::min(r->capacity, r->length);
            u += size + 4;
            a += size + sizeof(nobj_rec);
        }
    }
    if (used) *used += u;
    if (allocated) *allocated += a;
}

int memory_report(memory_report_rec *r)
{
    dsa_store *s = dsa_sys.cur;
    if (s) {
        r->data_u = dsa_nobs(s) * s->lrec;
        r->data_a = static_cast<uint64_t>(s->S) * s->segment_size;
        uint64_t per_var = 4 + 2 + DSA_NAME_SLOT + DSA_FMT_SLOT + DSA_LBL_SLOT + 4;
        r->etc_u = static_cast<uint64_t>(s->K) * per_var + 4;
        r->etc_a = static_cast<uint64_t>(s->off_na) * 4 + static_cast<uint64_t>(s->typ_na) * 2 +
                   static_cast<uint64_t>(s->nam.na) * s->nam.size +
                   static_cast<uint64_t>(s->fmt.na) * s->fmt.size +
                   static_cast<uint64_t>(s->lbl.na) * s->lbl.size + static_cast<uint64_t>(s->srt_na) * 4;
        uint64_t index = static_cast<uint64_t>(s->fsa.nblocks) * FSA_BLOCK_BYTES;
        r->oh_u = 8ull * s->S + index + OVERHEAD_FIXED;
        r->oh_a = 8ull * s->seg_na + index + OVERHEAD_FIXED;
    } else {
        r->oh_u = r->oh_a = OVERHEAD_FIXED;
    }
    // The strL store's total; the shared empty record's 72 bytes are not a
    // value, so a store without values counts 0 rather than wrapping.
    uint64_t strl = dsa_sys.strl_value_bytes + 24 * dsa_sys.strl_nodes + 48 * dsa_sys.strl_values;
    r->strl_u = r->strl_a = strl > 72 ? strl - 72 : 0;
    // Value labels and variable labels belong with the variable tables.
    memory_nobj_sum(NOBJ_VALUE_LABEL, NOBJ_VALUE_LABEL, &r->etc_u, &r->etc_a);
    memory_nobj_sum(KIND_VAR_LABEL, KIND_VAR_LABEL, &r->etc_u, &r->etc_a);
    return 0;
}

int cmd_memory(int)
{
    ret_clear();
    memory_report_rec r;
    std::memset(&r, 0, sizeof r);
    memory_report(&r);
    memory_nobj_sum(KIND_MATRIX_FIRST, KIND_MATRIX_LAST, &r.matrices_u, &r.matrices_a);
    memory_nobj_sum(NOBJ_PROGRAM, NOBJ_PROGRAM, &r.ado_u, &r.ado_a);
    memory_nobj_sum(KIND_ERESULT_FIRST, KIND_ERESULT_LAST, &r.sr_u, &r.sr_a);
    memory_nobj_sum(NOBJ_HELD_EST_FIRST, NOBJ_HELD_EST_LAST, &r.sr_u, &r.sr_a);
    memory_nobj_sum(KIND_KAVU_MATRIX, KIND_KAVU_MATRIX, &r.kavu_matrices_u, &r.kavu_matrices_a);
    memory_nobj_sum(KIND_KAVU_FUNCTION, KIND_KAVU_FUNCTION, &r.kavu_functions_u, &r.kavu_functions_a);
    r.maxvar_u = r.maxvar_a = static_cast<uint64_t>(membuf_track.total_fixed);

    uint64_t all_u = 0, all_a = 0, lab_u = 0, lab_a = 0;
    memory_nobj_sum(1, NOBJ_KINDS - 1, &all_u, &all_a);
    memory_nobj_sum(NOBJ_VALUE_LABEL, NOBJ_VALUE_LABEL, &lab_u, &lab_a);
    memory_nobj_sum(KIND_VAR_LABEL, KIND_VAR_LABEL, &lab_u, &lab_a);
    r.other_u = all_u - lab_u - r.matrices_u - r.ado_u - r.sr_u - r.kavu_matrices_u - r.kavu_functions_u;
    r.other_a = all_a - lab_a - r.matrices_a - r.ado_a - r.sr_a - r.kavu_matrices_a - r.kavu_functions_a;

    r.total_u = r.data_u + r.strl_u + r.etc_u + r.oh_u + r.matrices_u + r.ado_u + r.sr_u +
                r.kavu_matrices_u + r.kavu_functions_u + r.maxvar_u + r.other_u;
    r.total_a = r.data_a + r.strl_a + r.etc_a + r.oh_a + r.matrices_a + r.ado_a + r.sr_a +
                r.kavu_matrices_a + r.kavu_functions_a + r.maxvar_a + r.other_a;

    store_results(r);
    uint8_t saved = interp.output_level;
    int rc = print_report(r);
    interp.output_level = saved;
    return rc;
}
