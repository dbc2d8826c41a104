// What the dynamic-panel instrument commands share: the command line and
// the shared options, the decoding of the word lists in the caller's local
// macros, the location of each panel's first observation and the reading of
// cells and panel ids.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtabond/xtabond_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/core/break_poll.h"

// Turns the options of the running command into the state behind this pointer and supplies the
// steps of its panel loop. A command points it at its own state first, because the functions here
// read it without a null test. The line is then parsed, the macro options read, the word lists
// decoded and the matrices created, each step using what earlier ones stored. Handles are looked
// up again after the last creation. The loop must ask for panels in ascending id, since the search
// for a panel's start only moves forward.
xtabond_state *xtabond_cur = nullptr;

namespace {

parse_ctx *tok() { return &interp.parse; }
syntax_ctx *ctx() { return &syntax_global; }

int opt_len(const char *name) { return static_cast<int>(std::strlen(name)); }

// A macro-name option: "_" + the name into dst. Empty (unless optional) or
// longer than 128 bytes: 198; the stored name must be a valid name.
int xtabond_macro_option(const char *name, char *dst, bool optional)
{
    // The buffer is larger than the 128-byte limit, so that an overlong name reaches the length
    // test below and is refused.
    char buf[1024] = {};
    opt_string_arg(tok(), ctx(), name, opt_len(name), buf, sizeof buf, 1);
    const size_t len = std::strlen(buf);
    if (len == 0) {
        if (optional) {
            dst[0] = '\0';
            return 0;
        }
        return err_report(198);
    }
    if (len > 128) return err_report(198);
    // 130 bytes are the underscore, up to 128 bytes of name and the NUL, so dst must be one of the
    // state's 130-byte macro fields.
    std::snprintf(dst, 130, "_%s", buf);
    return name_check(dst, true);
}

// A one-variable option: its number, or 0 when absent or not one variable.
int32_t xtabond_one_var(const char *name)
{
    std::vector<int32_t> v;
    return opt_varlist_arg(tok(), ctx(), name, opt_len(name), &v, 0) == 1 ? v[0] : 0;
}

// Splits the macro's text at runs of blanks and tabs, so "3  5 " gives the two words 3 and 5. An
// empty stored name, as an optional macro option leaves it, or a macro without a value gives an
// empty list, which the callers then compare with the word count they were passed.
std::vector<std::string> xtabond_words(const char *stored_name)
{
    std::vector<std::string> out;
    const char *text = stored_name[0] ? mac_value(stored_name) : nullptr;
    if (!text) return out;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char *b = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        if (p > b) out.emplace_back(b, static_cast<size_t>(p - b));
    }
    return out;
}

// A variable-name word into its 1-based number; the lookup's code (after
// its message) when it names no variable.
int xtabond_decode_var(const std::string &word, int32_t *out)
{
    if (int rc = name_check(word.c_str(), true)) return rc;
    const dsa_store *s = dsa_sys.cur;
    const int K = static_cast<int>(s->K);
    const int v = varname_lookup(word.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam, K);
    // A negative result carries the error code with its sign turned; a valid one is a variable
    // number from 1 to K.
    if (v < 0) return -v;
    if (v < 1 || v > K) return err_variable_not_found(word.c_str());
    *out = v;
    return 0;
}

int xtabond_decode_int(const std::string &word, int32_t *out)
{
    if (int_text_check(word.c_str()) != 0) return xtabond_internal("lags is not a number");
    errno = 0;
    const long long x = std::strtoll(word.c_str(), nullptr, 10);
    // errno catches text too long even for long long; the range test catches what fits there but
    // not in 32 bits, such as 3000000000.
    if (errno || x < INT32_MIN || x > INT32_MAX) return xtabond_internal("lags is not a number");
    *out = static_cast<int32_t>(x);
    return 0;
}

// Writes into existing elements, so *out must already be as long as words. It stops at the first
// word that fails and leaves the later elements as they were.
int xtabond_decode_vars(const std::vector<std::string> &words, std::vector<int32_t> *out)
{
    for (size_t i = 0; i < words.size(); ++i)
        if (int rc = xtabond_decode_var(words[i], &(*out)[i])) return rc;
    return 0;
}

}  // namespace

int xtabond_internal(const char *text)
{
    err_print(std::string("internal xtabond error: ") + text + "\n");
    return 298;
}

int xtabond_parse_line()
{
    syntax_ctx *sc = ctx();
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    // These settings have to be in place before syntax_parse, which applies them: a list of
    // existing variables is required, operators and options are allowed, if and in are not.
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->varlist_existing = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    return syntax_parse(tok(), sc);
}

// Must follow xtabond_parse_line and come before the caller takes varlist[0], because the
// operators are replaced by temporaries. Without operators the tsset information isn't loaded at
// all.
int xtabond_data_var()
{
    syntax_ctx *sc = ctx();
    if (sc->tsop_count > 0) {
        if (int rc = ts_load_tsset()) return rc;
        if (int rc = syntax_tsop_to_temp(sc)) return rc;
    }
    return 0;
}

// Runs after xtabond_parse_line, whose parsed options it takes one by one; a command reads its own
// options next and only then reports leftovers. The zimat name isn't tested here but in
// xtabond_create.
int xtabond_parse_macros()
{
    xtabond_state *x = xtabond_cur;
    opt_string_arg(tok(), ctx(), "zimat", 5, x->zimat_name, XTABOND_NAME_SIZE, 1);
    if (int rc = xtabond_macro_option("zivars", x->zivars_mac, false)) return rc;
    if (int rc = xtabond_macro_option("timac", x->timac_mac, false)) return rc;
    if (int rc = xtabond_macro_option("lvmac", x->lvmac_mac, false)) return rc;
    if (int rc = xtabond_macro_option("indmac", x->indmac_mac, true)) return rc;
    if (int rc = xtabond_macro_option("instmac", x->instmac_mac, true)) return rc;
    const dsa_store *s = dsa_sys.cur;
    x->touse = xtabond_one_var("touse");
    if (!x->touse) return err_report(198);
    // xtabond_in_sample reads this variable with dsa_get_byte, without looking at its type, so any
    // other storage type has to be refused here.
    if (s->typ[x->touse - 1] != ST_BYTE) return err_report(109);
    x->ivar = xtabond_one_var("ivar");
    if (!x->ivar) return err_report(198);
    if (s->typ[x->ivar - 1] != ST_LONG) return err_report(109);
    x->tvar = xtabond_one_var("tvar");
    if (!x->tvar) return err_report(198);
    if (s->typ[x->tvar - 1] != ST_DOUBLE && s->typ[x->tvar - 1] != ST_LONG) return err_report(109);
    struct {
        const char *name;
        int32_t *dst;
    } const required[] = {{"imax", &x->imax}, {"tmin", &x->tmin}, {"tmax", &x->tmax}, {"lags", &x->lags},
                          {"zwords", &x->zwords}};
    for (const auto &o : required) {
        *o.dst = opt_int_arg(tok(), ctx(), o.name, opt_len(o.name), 0);
        // Zero stands for absent, so an explicit zero is refused too: lags(0) ends in 198. The
        // indwords and instwords counts below may be zero, which matches an empty list.
        if (*o.dst == 0) return err_report(198);
    }
    x->indwords = opt_int_arg(tok(), ctx(), "indwords", 8, 0);
    x->instwords = opt_int_arg(tok(), ctx(), "instwords", 9, 0);
    // Z_i needs at least one row; its rows, like every matrix's, are bounded
    // by matsize (a tmax far past the data would otherwise size Z_i and the
    // other period-long matrices by it).
    const int64_t R = static_cast<int64_t>(x->tmax) - x->lags - 1;
    // Period t belongs to row t - lags - 2 of Z_i. With tmax = 10 and lags = 2, R is 7 and periods
    // 4 to 10 fill rows 0 to 6. The 64-bit difference can't overflow before these tests.
    if (R < 1) return err_report(198);
    if (R > setting_matsize()) return err_report(908);
    x->R = static_cast<int32_t>(R);
    return 0;
}

int xtabond_parse_wmacros()
{
    xtabond_state *x = xtabond_cur;
    if (int rc = xtabond_macro_option("wvmac", x->wvmac_mac, false)) return rc;
    x->wwords = opt_int_arg(tok(), ctx(), "wwords", 6, 0);
    if (x->wwords == 0) return err_report(198);
    return 0;
}

// Needs the names and counts from xtabond_parse_macros. Word k of zivars, timac and lvmac together
// describes one instrument: the variable, the period whose row it fills and how many observations
// back its value lies.
int xtabond_load_instruments()
{
    xtabond_state *x = xtabond_cur;
    const std::vector<std::string> zi = xtabond_words(x->zivars_mac), ti = xtabond_words(x->timac_mac),
                                   lv = xtabond_words(x->lvmac_mac), ind = xtabond_words(x->indmac_mac),
                                   inst = xtabond_words(x->instmac_mac);
    // The counts the caller passed size the lists; a list of another length
    // would not fit them.
    if (static_cast<int64_t>(zi.size()) != x->zwords) return xtabond_internal("zivars of wrong size");
    if (static_cast<int64_t>(ind.size()) != x->indwords) return xtabond_internal("indmac of wrong size");
    if (static_cast<int64_t>(inst.size()) != x->instwords) return xtabond_internal("instmac of wrong size");
    // The lists get their full length before decoding starts, because the decoders store by index.
    try {
        x->lag_vars.assign(zi.size(), 0);
        x->lag_periods.assign(zi.size(), 0);
        x->lag_lags.assign(zi.size(), 0);
        x->ind_vars.assign(ind.size(), 0);
        x->inst_vars.assign(inst.size(), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    int64_t count = 0;
    for (size_t k = 0; k < zi.size(); ++k) {
        if (int rc = xtabond_decode_var(zi[k], &x->lag_vars[k])) return rc;
        if (k >= ti.size()) return xtabond_internal("zimacros do match");
        if (int rc = xtabond_decode_int(ti[k], &x->lag_periods[k])) return rc;
        if (k >= lv.size()) return xtabond_internal("lvmac of wrong size");
        if (int rc = xtabond_decode_int(lv[k], &x->lag_lags[k])) return rc;
        ++count;
    }
    if (int rc = xtabond_decode_vars(ind, &x->ind_vars)) return rc;
    if (int rc = xtabond_decode_vars(inst, &x->inst_vars)) return rc;
    // Each entry becomes one column of Z_i, in the order lagged, indmac, instmac, the order in
    // which xtabond_build_zi fills them. Five lagged, two indmac and one instmac entries give n =
    // 8.
    count += static_cast<int64_t>(ind.size() + inst.size());
    if (count > setting_matsize()) {
        err_report(908);
        char line[96];
        std::snprintf(line, sizeof line, "matsize must be at least %lld\n", static_cast<long long>(count));
        err_print(line);
        std::snprintf(line, sizeof line, "(you have %lld instruments)\n", static_cast<long long>(count));
        err_print(line);
        return 908;
    }
    // Set only after every word has decoded and the total has passed the matsize test; the
    // commands size their matrices by it, so creation must come later.
    x->n = static_cast<int32_t>(count);
    return 0;
}

int xtabond_load_wvars()
{
    xtabond_state *x = xtabond_cur;
    const std::vector<std::string> w = xtabond_words(x->wvmac_mac);
    if (static_cast<int64_t>(w.size()) != x->wwords) return xtabond_internal("wvmac of wrong size");
    try {
        x->w_vars.assign(w.size(), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (int rc = xtabond_decode_vars(w, &x->w_vars)) return rc;
    x->nW = static_cast<int32_t>(w.size());
    return 0;
}

void xtabond_free_lists()
{
    xtabond_state *x = xtabond_cur;
    for (std::vector<int32_t> *v : {&x->inst_vars, &x->ind_vars, &x->lag_periods, &x->lag_lags, &x->lag_vars}) {
        v->clear();
        // clear() keeps the capacity; this asks for the memory itself to be given back.
        v->shrink_to_fit();
    }
}

// *start is a cursor kept from panel to panel, with 0 meaning not yet begun. Because ids ascend,
// each search continues where the last one stopped, and the whole loop passes over the data about
// once. With ids 1 1 2 2 2 3, d = 1 leaves it at 1, d = 2 moves it to 3 and d = 3 to 6.
int xtabond_find_panel(uint64_t *start, int32_t ivar, int32_t d)
{
    const uint64_t N = dsa_nobs(dsa_sys.cur);
    if (*start == 0) {
        const int32_t v = xt_get_int_value(ivar, 1);
        if (v == d && v != XTABOND_NO_ID) {
            *start = 1;
            return 0;
        }
        if (v > d && v != XTABOND_NO_ID) return xtabond_internal("initial observation is greater than starting id values");
        *start = 1;
    }
    int32_t v = xt_get_int_value(ivar, static_cast<int64_t>(*start));
    if (v > d && v != XTABOND_NO_ID) return xtabond_internal("initial observation is greater than starting id values");
    // XTABOND_NO_ID is the largest 32-bit integer, so a missing id would look greater than d and
    // end the search; the second condition steps over it.
    while (v < d || v == XTABOND_NO_ID) {
        if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
        ++*start;
        // Tested before the next read: running past the last observation means no remaining id
        // reaches d, as when imax exceeds the ids present.
        if (*start > N) return xtabond_internal("idmax() is wrong");
        v = xt_get_int_value(ivar, static_cast<int64_t>(*start));
    }
    return 0;
}

int xtabond_next_panel(int32_t d)
{
    xtabond_state *x = xtabond_cur;
    if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
    // xtabond_build_zi reads both the panel id and the panel start from the state, so both are set
    // before it is called. The zi matrix must already exist.
    x->panel_id = d;
    if (int rc = xtabond_find_panel(&x->panel_start, x->ivar, d)) return rc;
    return xtabond_build_zi();
}

int xtabond_create(matrix_handle *h, const char *name, int32_t rows, int32_t cols, uint8_t *created)
{
    // The store takes any text as a name: one that no command could name
    // again is refused here.
    if (int rc = mat_name_check(name, true)) return rc;
    if (int rc = mat_create_global(h, name, MAT_FULL, rows, cols)) return rc;
    *created = 1;
    const int64_t count = static_cast<int64_t>(rows) * cols;
    // The commands add each panel's products into these matrices with +=, so they have to start
    // from zero.
    for (int64_t i = 0; i < count; ++i) h->data[i] = 0.0;
    return 0;
}

// Call this after the last xtabond_create and before data is used through a handle: the table
// copies the created flags as they stand now.
int xtabond_refresh_handles()
{
    xtabond_state *x = xtabond_cur;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    struct {
        const char *name;
        matrix_handle *h;
        uint8_t created;
    } const all[] = {{x->a2_name, &x->a2, x->a2_created},   {x->wt_name, &x->wt, x->wt_created},
                     {x->hw_name, &x->hw, x->hw_created},   {x->ww_name, &x->ww, x->ww_created},
                     {x->zh_name, &x->zh, x->zh_created},   {x->zv_name, &x->zv, x->zv_created},
                     {x->a_name, &x->a, x->a_created},      {x->zw_name, &x->zw, x->zw_created},
                     {x->zy_name, &x->zy, x->zy_created},   {x->zimat_name, &x->zi, x->zimat_created},
                     {x->zit_name, &x->zit, x->zit_created}, {x->hzt_name, &x->hzt, x->hzt_created},
                     {x->hz_name, &x->hz, x->hz_created}};
    // A name given to two of the matrices leaves only the later one: the
    // earlier would be written through a handle of another shape.
    for (const auto &m : all) {
        if (!m.created) continue;
        // The expected shape is saved first because mat_lookup refills the same handle. If zimat
        // (7 x 8) and zvname (8 x 1) share a name, the lookup for zimat finds 8 x 1 and the
        // command ends with 198.
        const int32_t rows = m.h->rows, cols = m.h->cols;
        if (!mat_lookup(m.name, m.h) || m.h->rows != rows || m.h->cols != cols || m.h->storage != MAT_FULL)
            return err_report(198);
    }
    return 0;
}

void xtabond_drop_if(const char *name, uint8_t created)
{
    if (created) mat_drop_global(name);
}
