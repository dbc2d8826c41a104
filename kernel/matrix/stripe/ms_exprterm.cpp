// Factor-variable terms in expressions; see ms_exprterm.h.
#include "kernel/matrix/stripe/ms_exprterm.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/tsop.h"

// Turns one parsed factor-variable term into a record of variable numbers, and turns such a record
// back into text. ms_term_desc_to_global parses at the tokenizer and fills this shared record,
// overwriting what the previous call left, so a caller must take what it needs before the next
// term is parsed. The text builders read the record they are handed instead: expr_fvterm_text
// writes the internal spelling and stripe_text the grammar's. regressor_index needs both, the
// first for its message and the second to search a stripe.
ms_exprterm_state ms_exprterm;

namespace {

// The variable of a part's name in the table.
int lookup(const char *name, int quiet, const char *names, int nnames, int *var)
{
    // A negative result is an error code with its sign turned, so it goes back positive; a number
    // outside 1 to nnames counts as a name not found. var is written on success alone.
    const int v = varname_lookup(name, quiet ? 11 : 1, interp.varabbrev == 0, names, nnames);
    if (v < 0) return -v;
    if (v < 1 || v > nnames) {
        if (!quiet) err_not_found(name);
        return 111;
    }
    *var = v;
    return 0;
}

void copy_op(char *dst, const char *src)
{
    // Measuring one byte less than the field leaves room for the terminator; a longer prefix is
    // cut there.
    const size_t n = strnlen(src, EXPR_FVTERM_OP - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

const char *name_of(const char *names, int v)
{
    // Variable numbers start at 1, so number 3 begins 2 * VARNAME_SLOT bytes into the table.
    if (!names) names = dsa_sys.mirror.nam;
    return names + static_cast<size_t>(v - 1) * VARNAME_SLOT;
}

}  // namespace

int ms_term_desc_to_global(parse_ctx *tok, int quiet, const char *names, int nnames, ms_eldesc *desc)
{
    expr_fvterm &t = ms_exprterm.term;
    // Clearing first leaves the counts, flags and prefixes of unused parts at zero. After an error
    // return the record may be partly filled, so it is meaningful only when the result is 0.
    std::memset(&t, 0, sizeof t);
    const int version = interp.version < 1499 ? 1499 : interp.version;
    if (int rc = ms_desc_parse_tok(tok, desc, version, quiet, 2, 1)) return rc;
    t.omit = desc->omit;
    switch (desc->type) {
    case MS_TT_simple: {
        t.kind = 0;
        copy_op(t.cont[0].op, desc->vars[0].op);
        if (int rc = lookup(desc->vars[0].name, quiet, names, nnames, &t.cont[0].var)) return rc;
        t.ncont = 1;
        t.contomit[0] = desc->vars[0].omit;
        return 0;
    }
    case MS_TT_factor: {
        t.kind = 1;
        const ms_part &f = desc->facs[0];
        copy_op(t.fac[0].op, f.op);
        if (int rc = lookup(f.name, quiet, names, nnames, &t.fac[0].var)) return rc;
        t.fac[0].level = f.level;
        t.base[0] = f.base ? 1 : 0;
        t.facomit[0] = f.omit;
        t.nfacs = 1;
        return 0;
    }
    case MS_TT_interaction: {
        t.kind = 3;
        for (int k = 0; k < desc->nfacs && k < MS_PARTS; ++k) {
            const ms_part &f = desc->facs[k];
            copy_op(t.fac[k].op, f.op);
            if (int rc = lookup(f.name, quiet, names, nnames, &t.fac[k].var)) return rc;
            t.fac[k].level = f.level;
            t.base[k] = f.base ? 1 : 0;
            t.facomit[k] = f.omit;
        }
        for (int k = 0; k < desc->nvars && k < MS_PARTS; ++k) {
            const ms_part &v = desc->vars[k];
            copy_op(t.cont[k].op, v.op);
            if (int rc = lookup(v.name, quiet, names, nnames, &t.cont[k].var)) return rc;
            t.contomit[k] = v.omit;
        }
        t.nfacs = desc->nfacs;
        t.ncont = desc->nvars;
        // The record is filled from factor and continuous parts alone, so an interaction that also
        // has a latent or function part is refused rather than shortened.
        if (desc->nLvars || desc->nfuncs) return quiet ? 176 : err_report(176);
        return 0;
    }
    default: return quiet ? 176 : err_report(176);
    }
}

int expr_fvterm_text(const expr_fvterm *t, std::string *out, const char *names, size_t size)
{
    out->clear();
    auto factor = [&](int k, bool omit) {
        std::string s = "I" + std::to_string(t->fac[k].level);
        // The base mark wins over the omitted one: level 2 of group as base gives I2B.group
        // whether or not omit is set.
        if (t->base[k]) s += "B";
        else if (omit) s += "O";
        s += t->fac[k].op;
        s += ".";
        return s + name_of(names, t->fac[k].var);
    };
    switch (t->kind) {
    case 0: {
        const expr_fvterm_part &p = t->cont[0];
        if (t->omit) *out += "O";
        // The dot is written only after a prefix or mark: L gives L.x, omit alone O.x, both OL.x,
        // and neither plain x.
        if (p.op[0] || t->omit) *out += std::string(p.op) + ".";
        *out += name_of(names, p.var);
        break;
    }
    case 1: *out = factor(0, t->omit); break;
    case 3:
        for (int k = 0; k < t->nfacs; ++k) {
            if (k) *out += "#";
            *out += factor(k, t->facomit[k]);
        }
        for (int k = 0; k < t->ncont; ++k) {
            if (!out->empty()) *out += "#";
            *out += "C";
            if (t->contomit[k]) *out += "O";
            *out += std::string(t->cont[k].op) + ".";
            *out += name_of(names, t->cont[k].var);
        }
        break;
    default: break;
    }
    // The terminator counts too: a text of 10 characters needs a size of 11. out holds the whole
    // text even when 1000 is returned.
    return out->size() + 1 > size ? 1000 : 0;
}

namespace {

// The term as the stripe grammar spells it (2.group#1.sex#c.age, 1b.g,
// oL.x): the internal text's marks in the grammar's lower-case letters.
std::string stripe_text(const expr_fvterm *t, const char *names)
{
    std::string out;
    auto factor = [&](int k, bool omit) {
        return std::to_string(t->fac[k].level) + (t->base[k] ? "b" : omit ? "o" : "") + t->fac[k].op + "." +
               name_of(names, t->fac[k].var);
    };
    switch (t->kind) {
    case 0:
        out = std::string(t->omit ? "o" : "") + t->cont[0].op;
        if (!out.empty()) out += ".";
        out += name_of(names, t->cont[0].var);
        break;
    case 1: out = factor(0, t->omit); break;
    case 3:
        for (int k = 0; k < t->nfacs; ++k) out += (k ? "#" : "") + factor(k, t->facomit[k]);
        for (int k = 0; k < t->ncont; ++k)
            out += (out.empty() ? "" : "#") + std::string("c") + (t->contomit[k] ? "o" : "") + t->cont[k].op + "." +
                   name_of(names, t->cont[k].var);
        break;
    default: break;
    }
    return out;
}

}  // namespace

int regressor_index(const expr_fvterm *t, const ms_stripe *ms, int eq, const char *names)
{
    if (!ms) return -1;
    std::string text;
    if (expr_fvterm_text(t, &text, names, PARSE_TOKEN_SIZE)) return -1;
    // The lookup reads the element in the stripe's own grammar.
    const std::string element = stripe_text(t, names);
    ms_eldesc *desc = ms_desc_new();
    int index = -1;
    parse_ctx local{};
    // The search runs quietly because the message below shows the internal text. A failed
    // allocation becomes 950 and ends in that same message.
    const int rc = desc ? ms_find(&local, ms, eq, element.c_str(), 2, 1, &index, desc) : 950;
    ms_desc_free(desc);
    if (rc || index < 0) {
        err_print("regressor ");
        err_not_found(text.c_str());
        return -1;
    }
    return index;
}
