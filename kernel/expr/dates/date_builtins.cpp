// Evaluator handlers of the date and time built-ins. Each takes its
// arguments from the frame (the first on top of its stack) and leaves its
// result in their place.
#include "kernel/expr/dates/date_builtins.h"

#include <algorithm>

#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/vm/expr_handlers.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/compile/compiled_expr.h"

namespace {

double hms3(double h, double m, double s) { return time_hms(0, h, m, s); }
double Chms3(double h, double m, double s) { return time_Chms(0, h, m, s); }

int h_mdyhms(expr_frame *f, const int32_t *)
{
    const double *a = f->n;
    expr_frame_num_result(f, 6, time_hms(date_mdy(a[0], a[-1], a[-2]), a[-3], a[-4], a[-5]));
    return 0;
}

int h_Cmdyhms(expr_frame *f, const int32_t *)
{
    const double *a = f->n;
    expr_frame_num_result(f, 6, time_Chms(date_mdy(a[0], a[-1], a[-2]), a[-3], a[-4], a[-5]));
    return 0;
}

// The text of a string argument: a short value's own bytes, a long text
// that a copy would not cut also in place (a text value ends with its NUL),
// else a copy of at most 2,047 bytes into buf. A NUL byte of a binary value
// is copied as the byte 1, which the date readers treat as they would the
// NUL (neither a digit, a letter, a blank nor a separator), so that the
// bytes after it are still read instead of ending the text there.
inline const char *text_of(strval v, char *buf)
{
    if (v && strval_is_short(v)) return v + 1;
    if (strval_type(v) == STRVAL_TEXT && strval_length(v) < EXPR_TEXT_BUF) return strval_data(v);
    if (strval_type(v) != STRVAL_BINARY) return strval_copy_n(buf, v, EXPR_TEXT_BUF);
    const char *d = strval_data(v);
    const int64_t n = std::min<int64_t>(strval_length(v), EXPR_TEXT_BUF - 1);
    for (int64_t i = 0; i < n; ++i) buf[i] = d[i] == '\0' ? '\1' : d[i];
    buf[n] = '\0';
    return buf;
}

enum reader_kind { MASK, DATETIME, PERIOD };

// date(), clock(), yearly() ...: (s, mask) or (s, mask, topyear).
template <reader_kind R, char K, bool TOPYEAR>
int h_read(expr_frame *f, const int32_t *)
{
    const int k = f->e->pool_id;
    strval s = f->s[0], mask = f->s[-1];
    const char *t = text_of(s, f->text1), *m = text_of(mask, f->text2);
    double top = DATE_MISSING;
    if (TOPYEAR) top = *f->n--;
    double r;
    if (R == MASK) r = date_parse_mask(t, m, top);
    else if (R == DATETIME) r = date_parse_datetime(t, m, top, K);
    else r = date_parse_period(K, t, m, top);
    strval_free(k, s);
    strval_free(k, mask);
    f->s -= 2;
    *++f->n = r;
    return 0;
}

// bofd(s, d): S 1 -> 0, N 1 -> 1.
int h_bofd(expr_frame *f, const int32_t *)
{
    strval s = *f->s--;
    f->n[0] = bcal_bofd_named(text_of(s, f->text1), f->n[0]);
    strval_free(f->e->pool_id, s);
    return 0;
}

// dofb(b, s).
int h_dofb(expr_frame *f, const int32_t *)
{
    strval s = *f->s--;
    f->n[0] = bcal_dofb_named(text_of(s, f->text1), f->n[0]);
    strval_free(f->e->pool_id, s);
    return 0;
}

}  // namespace

void date_fn_install()
{
    // Calendar conversions.
    expr_builtin_register(OP_mdy, h3<date_mdy>);
    expr_builtin_register(OP_day, h1<bif_day>);
    expr_builtin_register(OP_month, h1<bif_month>);
    expr_builtin_register(OP_year, h1<bif_year>);
    expr_builtin_register(OP_dow, h1<bif_dow>);
    expr_builtin_register(OP_doy, h1<bif_doy>);
    expr_builtin_register(OP_week, h1<bif_week>);
    expr_builtin_register(OP_quarter, h1<bif_quarter>);
    expr_builtin_register(OP_halfyear, h1<bif_halfyear>);
    expr_builtin_register(OP_dofy, h1<bif_dofy>);
    expr_builtin_register(OP_dofh, h1<bif_dofh>);
    expr_builtin_register(OP_dofq, h1<bif_dofq>);
    expr_builtin_register(OP_dofm, h1<bif_dofm>);
    expr_builtin_register(OP_dofw, h1<bif_dofw>);
    expr_builtin_register(OP_hofd, h1<bif_hofd>);
    expr_builtin_register(OP_qofd, h1<bif_qofd>);
    expr_builtin_register(OP_mofd, h1<bif_mofd>);
    expr_builtin_register(OP_wofd, h1<date_wofd_real>);
    expr_builtin_register(OP_yh, h2<bif_yh>);
    expr_builtin_register(OP_yq, h2<bif_yq>);
    expr_builtin_register(OP_ym, h2<bif_ym>);
    expr_builtin_register(OP_yw, h2<bif_yw>);
    // Clock values.
    expr_builtin_register(OP_Cofc, h1<time_Cofc>);
    expr_builtin_register(OP_cofC, h1<bif_cofC>);
    expr_builtin_register(OP_hh, h1<bif_hh>);
    expr_builtin_register(OP_mm, h1<bif_mm>);
    expr_builtin_register(OP_ss, h1<bif_ss>);
    expr_builtin_register(OP_hhC, h1<bif_hhC>);
    expr_builtin_register(OP_mmC, h1<bif_mmC>);
    expr_builtin_register(OP_ssC, h1<bif_ssC>);
    expr_builtin_register(OP_dofc, h1<bif_dofc>);
    expr_builtin_register(OP_dofC, h1<bif_dofC>);
    expr_builtin_register(OP_cofd, h1<bif_cofd>);
    expr_builtin_register(OP_Cofd, h1<bif_Cofd>);
    expr_builtin_register(OP_hms, h3<hms3>);
    expr_builtin_register(OP_Chms, h3<Chms3>);
    expr_builtin_register(OP_dhms, h4<time_hms>);
    expr_builtin_register(OP_Cdhms, h4<time_Chms>);
    expr_builtin_register(OP_mdyhms, h_mdyhms);
    expr_builtin_register(OP_Cmdyhms, h_Cmdyhms);
    // Date and time texts.
    expr_builtin_register(OP_date_old2, h_read<MASK, 'd', false>);
    expr_builtin_register(OP_date_old3, h_read<MASK, 'd', true>);
    expr_builtin_register(OP_date2, h_read<DATETIME, 'd', false>);
    expr_builtin_register(OP_date3, h_read<DATETIME, 'd', true>);
    expr_builtin_register(OP_clock2, h_read<DATETIME, 'c', false>);
    expr_builtin_register(OP_clock3, h_read<DATETIME, 'c', true>);
    expr_builtin_register(OP_Clock2, h_read<DATETIME, 'C', false>);
    expr_builtin_register(OP_Clock3, h_read<DATETIME, 'C', true>);
    expr_builtin_register(OP_yearly2, h_read<PERIOD, 'y', false>);
    expr_builtin_register(OP_yearly3, h_read<PERIOD, 'y', true>);
    expr_builtin_register(OP_halfyearly2, h_read<PERIOD, 'h', false>);
    expr_builtin_register(OP_halfyearly3, h_read<PERIOD, 'h', true>);
    expr_builtin_register(OP_quarterly2, h_read<PERIOD, 'q', false>);
    expr_builtin_register(OP_quarterly3, h_read<PERIOD, 'q', true>);
    expr_builtin_register(OP_monthly2, h_read<PERIOD, 'm', false>);
    expr_builtin_register(OP_monthly3, h_read<PERIOD, 'm', true>);
    expr_builtin_register(OP_weekly2, h_read<PERIOD, 'w', false>);
    expr_builtin_register(OP_weekly3, h_read<PERIOD, 'w', true>);
    // Business dates.
    expr_builtin_register(OP_bofd, h_bofd);
    expr_builtin_register(OP_dofb, h_dofb);
}
