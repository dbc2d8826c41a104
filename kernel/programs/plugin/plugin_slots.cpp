// Plug-in slots for the output stream, the window system, formatting, the
// command line, macros, scalars and numeric functions.
#include "kernel/programs/plugin/plugin_slots.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/programs_hooks.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int NAME_ERR = 198;

// ---- output and the window system --------------------------------------------------

int display_kmcl(const char *text)
{
    if (!text)
        return 0;
    return disp_kmcl(text);
}

int display(const char *text)
{
    if (!text)
        return 0;
    return disp_text_nostyle(text);
}

void flush() { disp_flush(); }

void set_style(int level)
{
    if (level < 0 || level > 4)
        return;
    interp.output_level = (uint8_t)level;
    disp_set_style();
}

int display_error(const char *text)
{
    if (!text)
        return 0;
    return disp_error_kmcl(text);
}

// The typed line passes through the command-line buffer; the running
// command's line and its parse position are put back afterwards, so that
// the plug-in can still read its own arguments.
int read_line(char *buf, int maxlen)
{
    if (!buf || maxlen < 1 || !interp.cmdline)
        return 0;
    const size_t kept = std::strlen(interp.cmdline) + 1;
    std::vector<char> line(interp.cmdline, interp.cmdline + kept);
    parse_save where;
    parse_ctx_save(&interp.parse, &where);

    int64_t capacity = std::min<int64_t>(maxlen, (int64_t)interp.line_cap);
    host_read_line(capacity, 0, 0, 0);
    size_t n = strnlen(interp.cmdline, (size_t)maxlen - 1);
    while (n > 0 && interp.cmdline[n - 1] == ' ')
        --n;
    std::memcpy(buf, interp.cmdline, n);
    buf[n] = '\0';

    std::memcpy(interp.cmdline, line.data(), kept);
    parse_ctx_restore(&interp.parse, &where);
    return n == 0 ? 1 : 0;
}

int poll_now()
{
    win_pump_pending(0);
    return interp.break_flag;
}

// ---- formatting and names ------------------------------------------------------------

char *format(char *buf, const char *fmt, double x)
{
    if (!buf)
        return nullptr;
    if (!fmt) {
        buf[0] = '\0';
        return buf;
    }
    return dfmt_number_field(buf, KORVA_PG_FORMAT_BUF, fmt, x);
}

char *format_labeled(char *buf, const char *fmt, double x, const vlab_set *set)
{
    if (!buf)
        return nullptr;
    if (!fmt) {
        buf[0] = '\0';
        return buf;
    }
    return dfmt_value_labeled_field(buf, KORVA_PG_FORMAT_BUF, fmt, x, set);
}

char *next_token(char *buf, int kind)
{
    if (!buf)
        return nullptr;
    const char *set = kind == 1 ? TOK_SEP_COMMAND : kind == 2 ? TOK_SEP_STRING : kind == 3 ? SYNTAX_SEP_NUM : nullptr;
    if (!set || !interp.parse.position) {
        buf[0] = '\0';
        return buf;
    }
    const char *t = tok_next(&interp.parse, set);
    const size_t n = strnlen(t, KORVA_PG_TOKEN_BUF - 1);
    std::memcpy(buf, t, n);
    buf[n] = '\0';
    return buf;
}

// ---- macros and scalars ----------------------------------------------------------------

int macro_store(const char *name, const char *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    return mac_store(name, value);
}

int macro_fetch(const char *name, char *buf, int size)
{
    if (!buf || size < 1 || pg_name_check(name))
        return NAME_ERR;
    mac_fetch(name, buf, (size_t)size);
    return 0;
}

int scalar_fetch(const char *name, double *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    double v = 0;
    if (int rc = programs_scalar_get_num(name, &v, false))
        return rc;
    *value = v;
    return 0;
}

int scalar_store_ptr(const char *name, const double *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    return programs_scalar_define_num(name, *value);
}

int scalar_store(const char *name, double x)
{
    if (pg_name_check(name))
        return NAME_ERR;
    return programs_scalar_define_num(name, x);
}

// ---- numeric functions -----------------------------------------------------------------

int is_missing(double x) { return x >= MISS ? 1 : 0; }
double round_to(double x, double unit) { return bif_round(x, unit); }
double square_root(double x) { return sf_sqrt(x); }
double power(double x, double y) { return bif_pow(x, y); }
double natural_log(double x) { return sf_log(x); }
double exponential(double x) { return bif_exp(x); }
double uniform() { return bif_uniform0(); }

}  // namespace

int pg_name_check(const char *name)
{
    if (!name || !*name)
        return NAME_ERR;
    static const char refused[] = "\\'\"!@#$%^&*()-+=[]{}:;,~<>?/|.";
    static_assert(sizeof refused == 31, "thirty characters are refused in names");
    if (std::strpbrk(name, refused))
        return NAME_ERR;
    if (ustr_len(name, -1) > 32)
        return NAME_ERR;
    return 0;
}

void pg_fill_other_slots(pg_callbacks *t, int major)
{
    t->pg_display_kmcl = display_kmcl;
    t->pg_display = display;
    t->pg_flush = flush;
    t->pg_set_style = set_style;
    t->pg_read_line = read_line;
    t->pg_poll = interp_poll_break;
    t->pg_poll_now = poll_now;
    t->pg_format = format;
    t->pg_format_labeled = format_labeled;
    t->pg_next_token = next_token;
    t->pg_macro_store = macro_store;
    t->pg_macro_fetch = macro_fetch;
    t->pg_scalar_fetch = scalar_fetch;
    t->pg_scalar_store_ptr = scalar_store_ptr;
    t->pg_is_missing = is_missing;
    t->pg_round = round_to;
    t->pg_sqrt = square_root;
    t->pg_pow = power;
    t->pg_ln = natural_log;
    t->pg_exp = exponential;
    t->pg_uniform = uniform;
    t->pg_display_error = display_error;
    t->pg_scalar_store = scalar_store;
}

void pg_callbacks_fill(pg_callbacks *t, int major, int minor)
{
    std::memset(t, 0, sizeof *t);
    pg_fill_other_slots(t, major);
    pg_fill_data_slots(t, major);
    programs_plugin_matrix_slots(t, major);
    t->pg_matsize.value = ksettings.matsize;
    t->pg_missing = MISS;
    t->pg_break = &interp.break_flag;
    t->pg_version.major = (int16_t)major;
    t->pg_version.minor = (int16_t)minor;
}
