// In-place change of a variable's storage type: a new variable of the new
// type is made at the end under the same name, the values are copied and
// converted, and the new variable takes the old one's place, labels,
// format (or justification) and sort position.
#include "kernel/data/vars/var_recast.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

bool is_string_type(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }

// The text of a fixed string cell (not necessarily NUL-terminated at the
// type's full width).
std::string fixed_text(const dsa_store *s, int v, uint64_t r, storage_type t)
{
    const char *p = dsa_cell_at(s, v, r);
    size_t n = 0;
    while (n < t && p[n]) ++n;
    return std::string(p, n);
}

// The string display format for the new type with the old justification.
std::string string_format(const char *old_fmt, storage_type newtype)
{
    char def[64];
    varname_default_format(newtype, def);
    std::string width;
    for (const char *p = def + 1; *p; ++p)
        if (*p >= '0' && *p <= '9') width += *p;
    std::string f = "%";
    if (old_fmt[0] == '%' && old_fmt[1] == '-') f += '-';
    else if (old_fmt[0] == '%' && old_fmt[1] == '~') f += '~';
    return f + width + "s";
}

// Copies observations 1..nobs of variable from into variable to.
int copy_values(dsa_store *s, int from, int to, storage_type oldtype, storage_type newtype, int64_t nobs)
{
    for (int64_t i = 1; i <= nobs; ++i) {
        const uint64_t r = static_cast<uint64_t>(i);
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (storage_type_is_numeric(newtype)) {
            dsa_put_number(s, to, r, newtype, expr_cell_number(from, i));
        } else if (storage_type_is_str(oldtype) && newtype == ST_STRL) {
            const std::string t = fixed_text(s, from, r, oldtype);
            if (t.empty()) continue;
            int st = dsa_put_strl_bytes(s, to, r, GSO_TEXT, static_cast<int64_t>(t.size()) + 1, t.c_str());
            if (st) return st;
        } else if (storage_type_is_str(oldtype)) {
            std::string t = fixed_text(s, from, r, oldtype);
            if (t.size() > newtype) t.resize(newtype);
            dsa_put_str(s, to, r, t.c_str());
        } else {
            // strL to str#: at most 2,045 bytes, a binary value up to its first NUL.
            int st = 0;
            strval val = dsa_get_strl_tmp(-1, s, from, r, &st);
            if (st) {
                strval_free(-1, val);
                return strl_memory_error(st);
            }
            if (gso_is_status(val)) return strl_memory_error(gso_status_code(val));
            std::string t(strval_data(val), static_cast<size_t>(strval_length(val)));
            strval_free(-1, val);
            const size_t nul = t.find('\0');
            if (nul != std::string::npos) t.resize(nul);
            if (t.size() > newtype) t.resize(newtype);
            dsa_put_str(s, to, r, t.c_str());
        }
    }
    return 0;
}

}  // namespace

namespace {

// var_recast, and with keep_values false var_retype_empty: the values are
// then not copied (the new variable holds its type's missing value) and it
// keeps its type's default format.
int recast(int var, storage_type newtype, int64_t nobs, bool keep_values)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type oldtype = s->typ[var - 1];
    if (newtype == oldtype) return 0;

    const std::string name = dsa_slot(s->nam, static_cast<uint32_t>(var - 1));
    const std::string old_fmt = dsa_slot(s->fmt, static_cast<uint32_t>(var - 1));
    const std::string vlab_name = dsa_slot(s->lbl, static_cast<uint32_t>(var - 1));
    std::vector<char> label(VARLAB_BUF_SIZE + 1, '\0');
    var_label_get(var, label.data());

    const uint8_t saved_internal = interp.varname_internal;
    interp.varname_internal = 1;
    int rc = varname_check_new(name.c_str(), newtype);
    interp.varname_internal = saved_internal;
    if (rc) return rc;
    const int nv = static_cast<int>(s->K);
    var_label_set(nv, label.data(), nullptr);

    rc = keep_values ? copy_values(s, var, nv, oldtype, newtype, nobs) : 0;
    if (rc) {
        dsa_drop_var(s, nv);
        var_label_set(var, label.data(), nullptr);
        return rc;
    }

    std::strncpy(dsa_slot(s->lbl, static_cast<uint32_t>(nv - 1)), vlab_name.c_str(), DSA_LBL_SLOT - 1);
    if (keep_values) {
        const std::string fmt = storage_type_is_numeric(newtype) ? old_fmt : string_format(old_fmt.c_str(), newtype);
        std::strncpy(dsa_slot(s->fmt, static_cast<uint32_t>(nv - 1)), fmt.c_str(), DSA_FMT_SLOT - 1);
    }

    // The sort list names the new variable where it named the old one.
    std::vector<int32_t> saved_sort;
    for (uint32_t i = 0; s->srt[i]; ++i) saved_sort.push_back(s->srt[i]);
    for (uint32_t i = 0; s->srt[i]; ++i)
        if (s->srt[i] == var) s->srt[i] = nv;
    rc = dsa_drop_var(s, var);
    if (rc) {
        for (size_t i = 0; i < saved_sort.size(); ++i) s->srt[i] = saved_sort[i];
        dsa_drop_var(s, nv);
        var_label_set(var, label.data(), nullptr);
        return rc;
    }
    dsa_move_var(static_cast<int>(s->K), var, nullptr, 0);
    return 0;
}

}  // namespace

int var_recast(int var, storage_type newtype, int64_t nobs)
{
    const storage_type oldtype = dsa_sys.cur->typ[var - 1];
    if (newtype != oldtype && is_string_type(oldtype) != is_string_type(newtype)) return err_report(109);
    return recast(var, newtype, nobs, true);
}

int var_retype_empty(int var, storage_type newtype) { return recast(var, newtype, 0, false); }

void compress_note_change(const char *name, storage_type oldtype, storage_type newtype, int indent)
{
    if (interp.display_mode == 0) interp.display_mode = 1;
    const uint8_t saved = interp.output_level;
    // The variable has changed: a note that finds no memory for its text is
    // left out, and the command goes on with the next variable.
    alloc_optional([name, oldtype, newtype, indent] {
        std::string text = indent ? "  " : "";
        text += std::string("variable {bf}") + name + "{sf} was ";
        interp.output_level = 1;
        disp_kmcl(text.c_str());
        interp.output_level = 0;
        disp_kmcl((std::string("{bf}") + storage_type_name(oldtype) + "{sf}").c_str());
        interp.output_level = 1;
        disp_kmcl(" now ");
        interp.output_level = 0;
        disp_kmcl((std::string("{bf}") + storage_type_name(newtype) + "{sf}").c_str());
        disp_kmcl("\n");
    });
    interp.output_level = saved;
}

int promote_var_for_value(double x, int var, storage_type *out_type)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type old = s->typ[var - 1];
    const storage_type want = type_promote_for_value(old, x);
    *out_type = want;
    if (want == old) return 0;
    if (int rc = var_recast(var, want, static_cast<int64_t>(dsa_nobs(s)))) {
        *out_type = old;
        return rc;
    }
    return 0;
}
