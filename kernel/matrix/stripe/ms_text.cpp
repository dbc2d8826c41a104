// Stripe text writers.
#include "kernel/matrix/stripe/ms_text.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"

namespace {

// Appends pieces to a caller's buffer; the first piece that does not fit
// with its NUL stops the writer.
struct writer {
    // The buffer belongs to the caller and must hold size bytes, the closing NUL included.
    char *buf;
    int64_t size;
    // The write position is the caller's own counter, so several writers can append in turn to one
    // buffer.
    int64_t *pos;
    // Once false it stays false, so the part writers can ignore the result of each put and the
    // entry functions test ok once at the end.
    bool ok = true;

    bool put(const char *s, size_t n)
    {
        if (!ok) return false;
        // A piece goes in whole or not at all. With size 8 and *pos 5, two characters fit (5+2+1 =
        // 8) and three do not, and the text written so far stays terminated.
        if (*pos + static_cast<int64_t>(n) + 1 > size) {
            ok = false;
            return false;
        }
        std::memcpy(buf + *pos, s, n);
        *pos += static_cast<int64_t>(n);
        // The position stays on this NUL, so the next piece overwrites it and the text is a valid
        // string after every put.
        buf[*pos] = '\0';
        return true;
    }
    bool put(const char *s) { return put(s, std::strlen(s)); }
    // A zero character would be stored and counted as text, so optional separators are tested
    // before they are passed here.
    bool put(char c) { return put(&c, 1); }
    bool put_int(int32_t v)
    {
        // Sixteen bytes are enough for the longest value, "-2147483648", which takes 11 characters
        // and the NUL.
        char t[16];
        std::snprintf(t, sizeof t, "%d", v);
        return put(t);
    }
};

// Indexed by the coding number, so the order is fixed; put_coding holds the last index, 14, and
// must change along with the table.
const char *const coding_letters[] = {"", "a", "ar", "g", "gw", "h", "hw", "j", "jw", "p", "pw", "q", "qw", "r", "u"};

void put_coding(writer &w, int coding)
{
    if (coding > 0 && coding <= 14) w.put(coding_letters[coding]);
}

// The names carry their opening parenthesis. For null the callers write the function's own name
// and add the parenthesis themselves; type 0 is handled before this is called.
const char *function_name(int type)
{
    switch (type) {
    case 1: return "mean(";
    case 2: return "var(";
    case 3: return "cov(";
    case 4: return "corr(";
    case 5: return "sd(";
    default: return nullptr;
    }
}

// ---- parsed parts ----------------------------------------------------------------

void var_part(writer &w, const ms_part &p, bool c_mark, bool omit)
{
    // An error variable has its operator directly before "e.", as in "Le.x" for the operator "L";
    // the c and o marks are not written for it.
    if (p.has_e) {
        w.put(p.op);
        w.put("e.");
        w.put(p.name);
        return;
    }
    // The marks and the operator share one dot: c, o and the operator "L" give "coL.x", c alone
    // gives "c.x", and with none of them the bare name is written.
    bool marked = false;
    if (c_mark) { w.put('c'); marked = true; }
    if (omit) { w.put('o'); marked = true; }
    if (p.op[0]) {
        w.put(p.op);
        w.put('.');
    } else if (marked) {
        w.put('.');
    }
    w.put(p.name);
}

void factor_part(writer &w, const ms_part &p, bool omit, bool as_variable, bool c_mark)
{
    // Writes the factor without level, coding or base mark. The error flag is cleared in a copy so
    // that var_part takes its ordinary path and honours the marks.
    if (as_variable) {
        ms_part v = p;
        v.has_e = 0;
        var_part(w, v, c_mark, omit);
        return;
    }
    put_coding(w, p.coding);
    w.put_int(p.level);
    // Negative means no versus level, since 0 is a valid one. Coding 13, level 2 and versus 1 give
    // "r2vs1.x".
    if (p.versus >= 0) {
        w.put("vs");
        w.put_int(p.versus);
    }
    // A base mark takes the place of the omit mark. Base 1 gives "b" even when basenone is set;
    // base 2, or basenone without a base, gives "bn".
    if (p.base || p.basenone) {
        w.put('b');
        if (p.base == 2 || (!p.base && p.basenone)) w.put('n');
    } else if (omit) {
        w.put('o');
    }
    w.put(p.op);
    w.put('.');
    w.put(p.name);
}

// The o mark, operator and "e" run together before a single dot, as in "oLe.X". Id variables
// follow in brackets with their own separators, as in "X[a>b]".
void latent_part(writer &w, const ms_part &p, bool omit)
{
    bool marked = false;
    if (omit) { w.put('o'); marked = true; }
    if (p.op[0]) { w.put(p.op); marked = true; }
    if (p.has_e) { w.put('e'); marked = true; }
    if (marked) w.put('.');
    w.put(p.name);
    if (p.nidvars > 0) {
        w.put('[');
        for (int k = 0; k < p.nidvars && k < MS_PARTS; ++k) {
            w.put(p.idname[k]);
            if (k + 1 < p.nidvars && p.idop[k]) w.put(p.idop[k]);
        }
        w.put(']');
    }
}

void func_part(writer &w, const ms_func_part &f)
{
    // Type 0 is a bare argument list, written without a name or parentheses.
    const bool id = f.type == 0;
    if (!id) {
        if (const char *n = function_name(f.type)) {
            w.put(n);
        } else {
            w.put(f.name);
            w.put('(');
        }
    }
    for (int i = 0; i < f.nargs && i < MS_PARTS; ++i) {
        // argsep[i] stands before argument i, so entry 0 is never read; a zero entry means a
        // comma.
        if (i > 0) w.put(f.argsep[i] ? f.argsep[i] : ',');
        // The position counts within the array that argtype selects (factors, latent variables or
        // plain variables), not within the argument list.
        const int pos = f.argpos[i];
        if (pos < 0 || pos >= MS_PARTS) continue;
        switch (f.argtype[i]) {
        case MS_ST_factor: factor_part(w, f.facs[pos], f.omit, false, false); break;
        case MS_ST_latent: latent_part(w, f.Lvars[pos], f.omit); break;
        default: var_part(w, f.vars[pos], false, f.omit); break;
        }
    }
    if (!id) w.put(')');
}

void spec_term(writer &w, const ms_eldesc *s, int mode)
{
    // Mode 4 names factors as if they were variables, so the level is lost from the text.
    const bool as_variable = mode == 4;
    switch (s->type) {
    // Both types share one path because var_part itself looks at the part's error flag.
    case MS_TT_simple:
    case MS_TT_error:
        if (s->nvars > 0) var_part(w, s->vars[0], false, s->omit);
        return;
    case MS_TT_factor:
        if (s->nfacs > 0) factor_part(w, s->facs[0], s->omit, as_variable, false);
        return;
    case MS_TT_latent:
        if (s->nLvars > 0) latent_part(w, s->Lvars[0], s->omit);
        return;
    case MS_TT_function:
        if (s->nfuncs > 0) func_part(w, s->funcs[0]);
        return;
    case MS_TT_interaction:
    case MS_TT_product: {
        const bool product = s->type == MS_TT_product;
        const char sep = product ? '*' : '#';
        bool first = true;
        // Writes the separator before every piece but the first, whichever kind of part comes
        // first, so empty groups leave no stray separator.
        auto lead = [&](char sp) {
            if (!first) w.put(sp);
            first = false;
        };
        for (int i = 0; i < s->nfuncs && i < MS_PARTS; ++i) {
            lead(sep);
            func_part(w, s->funcs[i]);
        }
        auto factors = [&]() {
            for (int i = 0; i < s->nfacs && i < MS_PARTS; ++i) {
                char sp = sep;
                // atbar[i - 1] belongs between factors i - 1 and i and replaces the usual
                // separator there, as in "1.a|2.b".
                if (i > 0 && s->atbar[i - 1]) sp = static_cast<char>(s->atbar[i - 1]);
                lead(sp);
                // In an interaction a factor written as a variable needs the c mark, as in
                // "c.a#c.b"; in a product it goes without.
                factor_part(w, s->facs[i], s->omit, as_variable, !product && as_variable);
            }
        };
        auto variables = [&]() {
            for (int i = 0; i < s->nvars && i < MS_PARTS; ++i) {
                lead(sep);
                var_part(w, s->vars[i], !product, s->omit);
            }
        };
        // Only a product can put its variables before its factors; an interaction ignores
        // varfirst.
        if (product && s->varfirst) {
            variables();
            factors();
        } else {
            factors();
            variables();
        }
        for (int i = 0; i < s->nLvars && i < MS_PARTS; ++i) {
            lead(sep);
            latent_part(w, s->Lvars[i], s->omit);
        }
        return;
    }
    default:
        return;
    }
}

// ---- stored terms ----------------------------------------------------------------

void stored_factor(writer &w, const ms_fterm *f, int index, bool omit, bool bn_ok, bool marks)
{
    // A contrast coding rules out the "bn" mark, whatever the caller asked for.
    if (f->coding) bn_ok = false;
    put_coding(w, f->coding);
    // index is a position in the level array, not a level value. Outside the array the value 0 is
    // written and no versus level is read.
    const int32_t value = index >= 0 && index < f->nlevels ? f->level[index] : 0;
    w.put_int(value);
    if (f->versus && index >= 0 && index < f->nlevels && f->versus[index] >= 0) {
        w.put("vs");
        w.put_int(f->versus[index]);
    }
    bool b_written = false;
    if (marks) {
        // With no base (negative), "bn" goes on the first level only, and not on a factor with a
        // single level.
        if (bn_ok && index == 0 && f->base < 0 && f->nlevels > 1) {
            w.put("bn");
        } else if (f->base >= 0 && value == f->base) {
            // A base level is not marked omitted as well: with base 1, level 1 gives "1b.x", while
            // an omitted level 2 gives "2o.x".
            w.put('b');
            b_written = true;
        }
        if (omit && !b_written) w.put('o');
    }
    if (f->op) w.put(f->op);
    w.put('.');
    w.put(f->name ? f->name : "");
}

void stored_simple(writer &w, const ms_sterm *t, bool eterm, bool c_mark, bool omit)
{
    // The caller decides whether this is an error term, from the term type or a flag array; the
    // record is not asked.
    if (eterm) {
        if (t->op) w.put(t->op);
        w.put("e.");
        w.put(t->name ? t->name : "");
        return;
    }
    bool marked = false;
    if (c_mark) { w.put('c'); marked = true; }
    if (omit) { w.put('o'); marked = true; }
    if (t->op && t->op[0]) {
        w.put(t->op);
        w.put('.');
    } else if (marked) {
        w.put('.');
    }
    w.put(t->name ? t->name : "");
}

// Gives the same text as latent_part, but from a stored record whose operator and names may be
// null.
void stored_latent(writer &w, const ms_lterm *l, bool omit)
{
    bool marked = false;
    if (omit) { w.put('o'); marked = true; }
    if (l->op && l->op[0]) { w.put(l->op); marked = true; }
    if (l->has_e) { w.put('e'); marked = true; }
    if (marked) w.put('.');
    w.put(l->name ? l->name : "");
    if (l->nidvars > 0) {
        w.put('[');
        for (int k = 0; k < l->nidvars && k < MS_PARTS; ++k) {
            w.put(l->idname[k] ? l->idname[k] : "");
            if (k + 1 < l->nidvars && l->idop[k]) w.put(l->idop[k]);
        }
        w.put(']');
    }
}

void stored_function(writer &w, const ms_fnterm *f)
{
    const bool id = f->type == 0;
    if (!id) {
        if (const char *n = function_name(f->type)) {
            w.put(n);
        } else {
            w.put(f->name);
            w.put('(');
        }
    }
    for (int i = 0; i < f->nargs && i < MS_PARTS; ++i) {
        if (i > 0) w.put(f->argsep[i] ? f->argsep[i] : ',');
        const int pos = f->argpos[i];
        if (pos < 0 || pos >= MS_PARTS) continue;
        switch (f->argtype[i]) {
        case MS_ST_factor:
            // Factor arguments are written without base or omit marks; faclevel is a position in
            // the factor's level array.
            if (f->factor[pos]) stored_factor(w, f->factor[pos], f->faclevel[pos], false, false, false);
            break;
        case MS_ST_latent:
            if (f->Lvar[pos]) stored_latent(w, f->Lvar[pos], false);
            break;
        default:
            if (f->var[pos]) stored_simple(w, f->var[pos], f->var_is_eterm[pos], false, false);
            break;
        }
    }
    if (!id) w.put(')');
}

void stored_term(writer &w, const ms_element *el, bool bn_ok, bool marks)
{
    const ms_term *t = el->term;
    if (!t || !t->rec) return;
    // Plain and latent variables get the omit flag already combined with marks. stored_factor
    // tests marks itself, so it is passed the raw flag.
    const bool omit = marks && el->omit;
    switch (t->type) {
    case MS_TT_simple:
        stored_simple(w, static_cast<const ms_sterm *>(t->rec), false, false, omit);
        return;
    case MS_TT_error:
        stored_simple(w, static_cast<const ms_sterm *>(t->rec), true, false, false);
        return;
    case MS_TT_factor:
        stored_factor(w, static_cast<const ms_fterm *>(t->rec), el->level, el->omit, bn_ok, marks);
        return;
    case MS_TT_latent:
        stored_latent(w, static_cast<const ms_lterm *>(t->rec), omit);
        return;
    case MS_TT_function:
        stored_function(w, static_cast<const ms_fnterm *>(t->rec));
        return;
    case MS_TT_interaction:
    case MS_TT_product: {
        const ms_iterm *it = static_cast<const ms_iterm *>(t->rec);
        const bool product = it->product;
        const char sep = product ? '*' : '#';
        bool first = true;
        auto lead = [&](char sp) {
            if (!first) w.put(sp);
            first = false;
        };
        for (int i = 0; i < it->nfuncs; ++i) {
            lead(sep);
            stored_function(w, it->fnterm[i]);
        }
        // For these types level is the number of the cell, while for a single factor it is a
        // position in its level array.
        const int c = el->level;
        for (int k = 0; k < it->nfacs; ++k) {
            char sp = sep;
            if (k > 0 && it->atbar && it->atbar[k - 1]) sp = static_cast<char>(it->atbar[k - 1]);
            lead(sp);
            int idx = 0;
            // The table has one row per cell and one column per factor: with 2 factors, cell 3 and
            // factor 1 read entry 3*2+1 = 7. The product is formed in 64 bits so it cannot
            // overflow int. Without a usable row the first level is taken.
            if (it->levels && c >= 0 && c < it->ncombos) idx = it->levels[static_cast<int64_t>(c) * it->nfacs + k];
            stored_factor(w, it->factor[k], idx, el->omit, bn_ok, marks);
        }
        for (int k = 0; k < it->nvars; ++k) {
            lead(sep);
            // The flag array may be null, meaning no error terms. Plain variables get the c mark
            // in interactions but not in products.
            stored_simple(w, it->var[k], it->var_is_eterm && it->var_is_eterm[k], !product, omit);
        }
        for (int k = 0; k < it->nLvars; ++k) {
            lead(sep);
            stored_latent(w, it->Lvar[k], omit);
        }
        return;
    }
    default:
        return;
    }
}

// The equation part shared by both writers. has_term: a term follows. The
// result: whether an equation part (a name or "_") was written.
bool equation_part(writer &w, const char *eq, const char *eqprefix, bool freeparm_frame, int mode, int quote,
                   bool has_term)
{
    // Modes 0, 1 and 5 write "_" for an empty name, modes 3 and 4 then write no equation part, and
    // mode 2 never writes one.
    const char *name = nullptr;
    if (mode == 1) {
        name = eqprefix && eqprefix[0] ? eqprefix : "_";
    } else if (mode == 0 || mode == 5) {
        name = eq && eq[0] ? eq : "_";
    } else if ((mode == 3 || mode == 4) && eq && eq[0]) {
        name = eq;
    }
    if (!name) return false;
    // The name runs straight into the term, so equation "/" and parameter b give "/b". With quote
    // 2 only the opening quote is written here; the caller closes it after the term.
    if (has_term && freeparm_frame) {
        if (quote == 2) w.put("`\"");
        w.put(name);
        return true;
    }
    switch (quote) {
    case 1:
        w.put('[');
        w.put(name);
        w.put(']');
        break;
    case 2:
        if (has_term) {
            // Opens an outer compound quote and puts the name in plain quotes inside it. With the
            // caller's closing pair, equation y and term x give `""y":x"'.
            w.put("`\"\"");
            w.put(name);
            w.put("\":");
        } else {
            w.put('"');
            w.put(name);
            w.put('"');
        }
        break;
    default:
        w.put(name);
        if (has_term) w.put(':');
        break;
    }
    return true;
}

}  // namespace

int contrast_op_prefix(int coding, char *buf, int64_t size, int64_t *pos)
{
    // Coding 0 writes nothing, not even a NUL, so the text already in the buffer must be
    // terminated.
    writer w{buf, size, pos};
    put_coding(w, coding);
    return w.ok ? 0 : 1000;
}

int ms_desc_format(const ms_eldesc *desc, int mode, int quote, char *buf, int64_t size)
{
    if (size < 1) return 1000;
    buf[0] = '\0';
    // An unknown mode is not an error: the result is the empty string and 0.
    if (mode < 0 || mode > 5) return 0;
    int64_t pos = 0;
    writer w{buf, size, &pos};
    // Modes 0 and 1 write the equation part alone; from 2 on the term follows.
    const bool has_term = mode >= 2;
    // A free parameter is written without ':' only in the equation "/".
    const bool fp_frame = desc->freeparm && std::strcmp(desc->eq, "/") == 0;
    const bool eq_written = equation_part(w, desc->eq, desc->eqprefix, fp_frame, mode, quote, has_term);
    if (has_term) {
        // The closing quote must match what opened the text: plain quotes when no equation was
        // written, else the compound quote that equation_part opened.
        if (!eq_written && quote == 2) w.put('"');
        spec_term(w, desc, mode);
        if (quote == 2) w.put(eq_written ? "\"'" : "\"");
    }
    return w.ok ? 0 : 1000;
}

int ms_term_format(const ms_element *el, int mode, int quote, int bn_ok, int marks, char *buf, int64_t size,
                   int64_t *pos)
{
    if (mode < 0 || mode > 5) return 0;
    // A stored factor has no form without its level, so mode 4 gives the text of mode 3.
    if (mode == 4) mode = 3;
    // Writes on from the caller's *pos and leaves it at the new end, which lets callers chain
    // elements in one buffer.
    writer w{buf, size, pos};
    const bool has_term = mode >= 2;
    // An element without an equation is treated as one with an empty name.
    const char *eq = el->eq ? el->eq->eq : "";
    const char *prefix = el->eq ? el->eq->eqprefix : "";
    const bool fp_frame = el->freeparm && std::strcmp(eq, "/") == 0;
    const bool eq_written = equation_part(w, eq, prefix, fp_frame, mode, quote, has_term);
    if (has_term) {
        // Unlike ms_desc_format, a term without an equation gets compound quotes too, so the
        // closing pair is the same in both cases.
        if (!eq_written && quote == 2) w.put("`\"");
        stored_term(w, el, bn_ok != 0, marks != 0);
        if (quote == 2) w.put("\"'");
    }
    return w.ok ? 0 : 1000;
}

int ms_element_text_at(const ms_stripe *ms, int index, int mode, int quote, int bn_ok, int marks, char *buf,
                       int64_t size, int64_t *pos)
{
    if (!ms || index < 0 || index >= ms->nel) {
        err_print("matrix stripe index out of range\n");
        return 9000;
    }
    return ms_term_format(ms->heap[index].h_el, mode, quote, bn_ok, marks, buf, size, pos);
}

int ms_element_text(const ms_stripe *ms, int index, int mode, int quote, int bn_ok, int marks, char *buf,
                    int64_t size)
{
    // Cleared first, so that a bad index or an unknown mode leaves an empty string.
    if (size > 0) buf[0] = '\0';
    int64_t pos = 0;
    return ms_element_text_at(ms, index, mode, quote, bn_ok, marks, buf, size, &pos);
}

int ms_elements_text(const ms_stripe *ms, int first, int last, int mode, int quote, int marks, int slash,
                     char *buf, int64_t size)
{
    if (size < 1) return 1000;
    buf[0] = '\0';
    // The range is half open: last is not written and may equal nel.
    if (!ms || first < 0 || last > ms->nel) return 1000;
    int64_t pos = 0;
    writer w{buf, size, &pos};
    for (int i = first; i < last; ++i) {
        if (i != 0 && !w.put(' ')) return 1000;
        // The writer and this call advance the same pos, so blanks, labels and slashes follow each
        // other without gaps. On failure the text written so far stays in the buffer.
        if (int rc = ms_term_format(ms->heap[i].h_el, mode, quote, 1, marks, buf, size, &pos)) return rc;
        if (slash && ms->has_slash && ms->heap[i].slash && !w.put(" /")) return 1000;
    }
    return 0;
}

int ms_terms_text(const ms_stripe *ms, char *buf, int64_t size)
{
    if (size < 1) return 1000;
    // Clears the whole buffer, not just its first byte, so the bytes after the text are zero as
    // well.
    std::memset(buf, 0, static_cast<size_t>(size));
    if (!ms) return 0;
    int64_t pos = 0;
    writer w{buf, size, &pos};
    auto blank = [&]() {
        // Tests the position rather than the term number, so skipped terms leave no leading or
        // double blanks.
        if (pos > 0) w.put(' ');
    };
    for (int j = 0; j < ms->nterms; ++j) {
        const ms_term *t = ms->heap[j].h_term;
        if (!t || !t->rec) continue;
        // Only error, factor and simple terms are listed; the other types pass through without
        // text.
        if (t->type == MS_TT_error) {
            const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
            blank();
            if (s->op) w.put(s->op);
            w.put("e.");
            w.put(s->name ? s->name : "");
        } else if (t->type == MS_TT_factor) {
            const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
            // Each level becomes a word of its own, without base, omit or versus marks: levels 1,
            // 2 and 3 of g give "1.g 2.g 3.g".
            for (int k = 0; k < f->nlevels; ++k) {
                blank();
                put_coding(w, f->coding);
                w.put_int(f->level[k]);
                if (f->op) w.put(f->op);
                w.put('.');
                w.put(f->name ? f->name : "");
            }
        } else if (t->type == MS_TT_simple) {
            const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
            // The constant is left out, and this must be decided before blank() or a stray blank
            // would remain.
            if (s->name && std::strcmp(s->name, "_cons") == 0) continue;
            blank();
            if (s->op && s->op[0]) {
                w.put(s->op);
                w.put('.');
            }
            w.put(s->name ? s->name : "");
        }
        if (!w.ok) return 1000;
    }
    return w.ok ? 0 : 1000;
}
