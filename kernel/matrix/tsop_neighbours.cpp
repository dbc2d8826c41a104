// Time-series operator records and the stand-ins for the time-series
// declaration and the factor-variable list parser.
#include "kernel/matrix/tsop_neighbours.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/data/dsa_types.h"
#include "kernel/expr/expr_vm.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/output/disp.h"

namespace {

// Turns operator texts into records, writes records back as text and shares equal records within a
// context. Parsing yields a normal form, which lets the sharing compare records byte by byte.
// Entries then point into the context's table, and a listed entry with an operator makes the
// conversion to temporaries fail with 111, since no time-series declaration can be loaded.
void error_text(const char *s)
{
    interp.output_level = 3;
    disp_text(s);
}

}  // namespace

int ts_op_parse(ts_operator *rec, const char *text)
{
    // Clearing the whole record also zeroes unused seasonal slots, which the memcmp in
    // syntax_intern_tsop compares.
    std::memset(rec, 0, sizeof *rec);
    for (const char *p = text; *p;) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
        long n = 1;
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            char *end;
            n = std::strtol(p, &end, 10);
            p = end;
            // A number too large for long is caught here too, as strtol then returns LONG_MAX.
            if (n > 100000) return err_report(198);
        }
        switch (letter) {
        case 'L': rec->lag += static_cast<int32_t>(n); break;
        // Leads are negative lags, so the two cancel: "L3F" leaves lag 2 and "LF" leaves an
        // inactive record.
        case 'F': rec->lag -= static_cast<int32_t>(n); break;
        case 'D': rec->diff += static_cast<int32_t>(n); break;
        case 'S':
            if (n == 0) break;
            if (rec->n_seasonal >= 8) return err_report(198);
            rec->seasonal[rec->n_seasonal++] = static_cast<int32_t>(n);
            // Sorting makes "S12S4" and "S4S12" the same record.
            std::sort(rec->seasonal, rec->seasonal + rec->n_seasonal);
            break;
        default: return err_report(198);
        }
    }
    return 0;
}

// Writes lag or lead, then differences, then seasonals, whatever order was typed: "dl2" parses to
// lag 2, diff 1 and comes back as "L2D.".
std::string ts_op_text(const ts_operator *rec)
{
    if (!rec || !ts_op_is_active(rec)) return "";
    std::string s;
    if (rec->lag > 0) s += rec->lag == 1 ? "L" : "L" + std::to_string(rec->lag);
    if (rec->lag < 0) s += rec->lag == -1 ? "F" : "F" + std::to_string(-rec->lag);
    if (rec->diff > 0) s += rec->diff == 1 ? "D" : "D" + std::to_string(rec->diff);
    for (int i = 0; i < rec->n_seasonal; ++i)
        s += rec->seasonal[i] == 1 ? "S" : "S" + std::to_string(rec->seasonal[i]);
    return s + ".";
}

bool ts_op_is_active(const ts_operator *rec)
{
    return rec->lag != 0 || rec->diff != 0 || rec->n_seasonal != 0;
}

int ts_load_tsset()
{
    // No dataset carries a time-series declaration yet.
    error_text("time variable not set\n");
    return 111;
}

int syntax_intern_tsop(syntax_ctx *ctx, int entry, const ts_operator *rec)
{
    int i = 0;
    while (i < ctx->tsop_count && std::memcmp(&ctx->tsops[i], rec, sizeof *rec) != 0) ++i;
    // A full table refuses only new records; one already stored is still shared.
    if (i == ctx->tsop_count) {
        if (ctx->tsop_count >= SYNTAX_TSOP_MAX) {
            error_text("too many time-series operators\n");
            return 1000;
        }
        ctx->tsops[ctx->tsop_count++] = *rec;
    }
    ctx->var_refs[entry].op = &ctx->tsops[i];
    return 0;
}

int syntax_tsop_to_temp(syntax_ctx *ctx)
{
    // Tests the pointer alone, so even an entry whose record is inactive ends in 111.
    for (int i = 0; i < ctx->var_count; ++i)
        if (ctx->var_refs[i].op) return ts_load_tsset();
    return 0;
}

double ts_op_value(const ts_operator *rec, int var, int64_t obs)
{
    // Operated values need the declaration, which this build never loads.
    return rec && ts_op_is_active(rec) ? missing_double(0) : expr_cell_number(var, obs);
}

double syntax_var_value(const syntax_ctx *ctx, int k, int64_t obs)
{
    // Ignores the entry's operator and does not check k, which must index a listed variable.
    return expr_cell_number(ctx->varlist[k], obs);
}

int fvlist_parse(parse_ctx *, syntax_ctx *ctx, const char *, int)
{
    ctx->fvlist = nullptr;
    return 0;
}

int syn_vars_from_fvlist(syntax_ctx *, struct fvlist *) { return 0; }
