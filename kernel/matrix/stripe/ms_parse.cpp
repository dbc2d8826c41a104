// The stripe grammar: elements, equations, terms, interactions, products and
// their parts.
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/fv/fvop.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

// The separator sets are chosen by version: 1100 switches the element set, while the name set
// changes at 1100 and again at 1300. A character missing from a set stays inside the token, so
// widening a set changes where names end for the versions that use it.
const char SEP_ELEMENT_11[] = " \"'`:.@#|[]";
const char SEP_ELEMENT_OLD[] = " \"'`:.[]";
const char SEP_NAME_OLD[] = ".";
const char SEP_NAME_11[] = ".@#|*";
const char SEP_NAME_13[] = ".<>@#|*[]";
const char SEP_LATENT[] = "<>#[]";
const char SEP_FUNC_ARG[] = ".<>@#|*[],()";

// Freed parsed records kept for reuse.
struct spec_cache {
    // ms_desc_free pushes records here and ms_desc_new pops the last one pushed. The array size
    // must agree with the limit of 4 tested in ms_desc_free.
    ms_eldesc *free_list[4] = {};
    int count = 0;
};
spec_cache spec_spare;

// A tab is not a blank here, so it counts as ordinary text throughout the grammar.
bool is_blank(char c) { return c == ' '; }

char *skip_blanks(char *p)
{
    while (is_blank(*p)) ++p;
    return p;
}

// Looks at the next character without consuming it; callers step over it with set_position.
char next_char(parse_ctx *ctx) { return *ctx->position; }

// Moves the position and clears the pushed-back and redelivered marks with it, so that tokenizer
// state belonging to the old place is not carried to the new one. Rewinding by assigning
// ctx->position alone would leave those marks set.
void set_position(parse_ctx *ctx, char *p)
{
    ctx->position = p;
    ctx->pushed_back = 0;
    ctx->redelivered = 0;
}

// In quiet mode the result is 198 with no message; otherwise the code is whatever err_name_msg
// returns.
int name_err(int kind, const char *name, int quiet) { return quiet ? 198 : err_name_msg(kind, name); }

int std_198(int quiet) { return quiet ? 198 : err_report(198); }

int std_950(int quiet) { return quiet ? 950 : err_report(950); }

// The canonical operator text of time-series letters, without its period.
int canonical_op(const std::string &ts, char *out, int quiet)
{
    // The output is emptied first, so absent letters give an empty operator and success. The
    // buffer must hold MS_OP_MAX + 1 bytes, as the length test below lets MS_OP_MAX characters
    // plus the terminator through.
    out[0] = '\0';
    if (ts.empty()) return 0;
    ts_operator rec;
    int rc;
    if (quiet) {
        // The operator parser prints nothing while the quiet-parse flag is set.
        const uint8_t saved = interp.varname_internal;
        interp.varname_internal = 1;
        rc = ts_op_parse(&rec, ts.c_str()) ? 198 : 0;
        // The flag is put back before rc is looked at, so a failed parse restores it as well. In
        // this branch any parser failure becomes 198, while the other branch passes on the
        // parser's own code.
        interp.varname_internal = saved;
    } else {
        rc = ts_op_parse(&rec, ts.c_str());
    }
    if (rc) return rc;
    const std::string t = ts_op_text(&rec, false);
    if (t.size() > static_cast<size_t>(MS_OP_MAX)) return name_err(1, t.c_str(), quiet);
    std::memcpy(out, t.c_str(), t.size() + 1);
    return 0;
}

// Whether the rest of a term, from p, ends here: the end of the text or, in
// a list, a separator of the list.
bool part_ends(const char *p, int in_list)
{
    // For a whole term nothing but the end of the text counts, so a trailing blank means the part
    // has not ended and ms_parse_opvar takes the text as a label. In a list, separators, a comma,
    // a closing parenthesis, a blank or a double quote also end the part.
    const char c = *p;
    if (c == '\0') return true;
    if (in_list) return std::strchr("@#|*,)", c) != nullptr || c == ' ' || c == '"';
    return false;
}

// The level of a factor part from the base its prefix gave.
int fv_value_label_level(ms_part *part, const fvop_spec *res, const char *name, int quiet)
{
    // A numeric base is the level itself. A label base has to be resolved through the data in
    // memory: the variable gives the name of its value label, and the label text is looked up in
    // that set to find the number.
    switch (res->base.kind) {
    case FVB_VALUE:
        part->level = res->base.value;
        return 0;
    case FVB_NOBASE:
        part->level = res->base.value;
        part->basenone = 1;
        return 0;
    case FVB_LABEL: break;
    default: return name_err(2, name, quiet);
    }
    const dsa_mirror &m = dsa_sys.mirror;
    int v = varname_lookup(name, quiet ? 11 : 1, !interp.varabbrev, m.nam, static_cast<int>(m.K));
    // A negative lookup result is an error code with its sign turned, so it is negated back for
    // the caller.
    if (v < 0) return -v;
    if (v == 0 || v > static_cast<int>(m.K)) {
        if (quiet) return 111;
        return err_variable_not_found(name);
    }
    // Variable numbers start at 1, while the name and label tables are arrays of fixed-size slots
    // starting at 0, hence v - 1.
    const char *lblname = m.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    const char *varname = m.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    if (!lblname[0]) {
        if (!quiet) err_print(std::string("variable ") + varname + " does not have a value label\n");
        return 111;
    }
    const vlab_set *set = vlab_find(lblname);
    if (!set) return quiet ? 111 : err_not_found(res->base.text.c_str());
    double x = 0;
    if (vlab_value(set, res->base.text.c_str(), &x)) {
        if (!quiet)
            err_print(std::string("\"") + res->base.text + "\" not found in value label " + lblname + "\n");
        return 111;
    }
    part->level = static_cast<int32_t>(x);
    return 0;
}

// The last argument of fvlist_operator_error is the reverse of this file's quiet flag.
int latent_error(int kind, int quiet) { return fvlist_operator_error(kind, !quiet); }

// The interaction-separator error.
int separator_error(char sep, const char *what, int quiet)
{
    if (quiet) return 198;
    err_print("invalid interaction specification;\n");
    std::string s = std::string("'") + sep + "' may not be used with " + what + "\n";
    err_print(s);
    return 198;
}

// The text keeps its opening parenthesis so that callers can append ")" and show "mean()" in a
// message. MS_FT_other gives an empty string, and callers use the function's own name instead.
const char *function_open_text(int type)
{
    switch (type) {
    case MS_FT_mean: return "mean(";
    case MS_FT_var: return "var(";
    case MS_FT_cov: return "cov(";
    case MS_FT_corr: return "corr(";
    case MS_FT_sd: return "sd(";
    default: return "";
    }
}

int star_in_interaction(int quiet)
{
    if (!quiet) {
        err_print("invalid interaction specification;\n");
        err_print("'*' may not be used in an interaction\n");
    }
    return 198;
}

// The end of the term text at p: the end, a blank or a double quote,
// parenthesised and bracketed groups passed over.
void term_scan(const char *p, char *first_sep, bool *has_period)
{
    *first_sep = 0;
    *has_period = false;
    // Separators and periods count only at depth 0. In "L[a#b]*x" the '#' lies within brackets, so
    // the first separator is '*' and the term is tried as a product. A blank inside a group does
    // not end the scan, and an unmatched closing bracket leaves the depth at 0.
    int depth = 0;
    for (; *p; ++p) {
        const char c = *p;
        if (depth == 0 && (c == ' ' || c == '"')) break;
        if (c == '(' || c == '[') { ++depth; continue; }
        if (c == ')' || c == ']') { if (depth > 0) --depth; continue; }
        if (depth > 0) continue;
        if (c == '.') *has_period = true;
        if (!*first_sep && (c == '#' || c == '@' || c == '|' || c == '*')) *first_sep = c;
    }
}

// A factor at its base level counts as omitted even without the omit mark of its own.
bool part_omitted(const ms_part &p) { return p.omit || (p.type == MS_ST_factor && p.base); }

// The omitted mark of an interaction or product: every part omitted.
uint8_t all_parts_omitted(const ms_eldesc *s)
{
    // One part that is not omitted settles the answer. With no parts the result would be 1, but
    // parse_interaction asks only after it has found at least two.
    for (int i = 0; i < s->nfuncs; ++i)
        if (!s->funcs[i].omit) return 0;
    for (int i = 0; i < s->nfacs; ++i)
        if (!part_omitted(s->facs[i])) return 0;
    for (int i = 0; i < s->nvars; ++i)
        if (!s->vars[i].omit) return 0;
    for (int i = 0; i < s->nLvars; ++i)
        if (!s->Lvars[i].omit) return 0;
    return 1;
}

int parse_term(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet, int allow_func);

// One part, as a whole term (in_list 0) or appended in a list.
int parse_term_parts(parse_ctx *ctx, ms_eldesc *desc, int version, int in_list, char sep_before, int quiet,
                     int allow_func)
{
    // Kept so that a failed function attempt can be rewound and the same text read again as an
    // ordinary part.
    char *start = ctx->position;
    if (int kind = ms_function_kind(ctx, version, allow_func)) {
        (void)kind;
        // In a list the function is read into the slot after the last counted one. The count goes
        // up only after success, so a failed attempt adds no part to the term.
        ms_func_part *fp = in_list ? (desc->nfuncs < MS_PARTS ? &desc->funcs[desc->nfuncs] : nullptr)
                                   : &desc->funcs[0];
        if (!fp) return name_err(2, start, quiet);
        if (ms_parse_function(ctx, fp, version, in_list, allow_func) == 0) {
            if (!in_list) {
                desc->type = MS_TT_function;
                desc->omit = fp->omit;
                desc->nfuncs = 1;
                return 0;
            }
            // '@' and '|' may not precede a function; the check waits until the function is parsed
            // because the message shows its name.
            if (sep_before == '@' || sep_before == '|') {
                std::string what = std::string(function_open_text(fp->type)) + ")";
                if (fp->type == MS_FT_other) what = std::string(fp->name) + "()";
                return separator_error(sep_before, what.c_str(), quiet);
            }
            ++desc->nfuncs;
            return 0;
        }
        // The text looked like a function but did not parse as one. No message has been printed
        // yet, so the reading below decides which error, if any, is reported.
        set_position(ctx, start);
    }
    ms_part part;
    int rc = ms_parse_opvar(ctx, &part, version, ms_name_seps(version), in_list, quiet);
    if (rc) return rc;
    if (!in_list) {
        switch (part.type) {
        case MS_ST_factor:
            desc->type = MS_TT_factor;
            desc->facs[0] = part;
            desc->nfacs = 1;
            break;
        case MS_ST_latent:
            desc->type = MS_TT_latent;
            desc->Lvars[0] = part;
            desc->nLvars = 1;
            break;
        default:
            desc->type = part.has_e ? MS_TT_error : MS_TT_simple;
            // With neither operator nor name, vars[0] keeps its earlier contents, which
            // ms_desc_clear set to the reset state. The count still becomes 1, so an empty term
            // reads as one nameless variable.
            if (part.op[0] || part.name[0]) desc->vars[0] = part;
            desc->nvars = 1;
            break;
        }
        desc->omit = part.omit;
        return 0;
    }
    if (part.type == MS_ST_variable || part.type == MS_ST_latent) {
        if (sep_before == '@' || sep_before == '|')
            return separator_error(sep_before, part.type == MS_ST_variable ? "continuous variables" : "latent variables",
                                   quiet);
    }
    switch (part.type) {
    case MS_ST_factor:
        if (desc->nfacs >= MS_PARTS) return name_err(2, part.name, quiet);
        if (desc->nfacs > 0) {
            // atbar[i] describes the separator between factor i and factor i + 1, with 0 standing
            // for '#'. For "a@b#c" read as factors, atbar[0] is '@' and atbar[1] is 0. The summary
            // flag depends on the interpreter's version, not on the version argument used for
            // parsing.
            const char s = (sep_before == '@' || sep_before == '|') ? sep_before : 0;
            desc->atbar[desc->nfacs - 1] = static_cast<uint8_t>(s);
            if (s && interp.version > 1400) desc->has_atbar = 1;
        }
        desc->facs[desc->nfacs++] = part;
        break;
    case MS_ST_latent:
        if (desc->nLvars >= MS_PARTS) return name_err(2, part.name, quiet);
        desc->Lvars[desc->nLvars++] = part;
        break;
    default:
        if (desc->nvars >= MS_PARTS) return name_err(2, part.name, quiet);
        desc->vars[desc->nvars++] = part;
        break;
    }
    return 0;
}

// The kind of the first part read in a list, for the separator error.
const char *first_part_kind(const ms_eldesc *desc, std::string *fname)
{
    // Returns null when the list starts with a factor, the one kind that '@' and '|' may follow.
    // The function text is built in the caller's string so that the returned pointer stays valid
    // after this returns.
    if (desc->nfuncs) {
        const ms_func_part &f = desc->funcs[0];
        *fname = f.type == MS_FT_other ? std::string(f.name) + "()" : std::string(function_open_text(f.type)) + ")";
        return fname->c_str();
    }
    if (desc->nLvars) return "latent variables";
    if (desc->nvars) return "continuous variables";
    return nullptr;
}

// An interaction (product set: a product).
int parse_interaction(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet, int allow_func, bool product)
{
    // The parts are appended at these counts, so they must start at zero; parse_term may call this
    // a second time on the same record.
    desc->nfacs = desc->nvars = desc->nLvars = desc->nfuncs = 0;
    desc->has_atbar = 0;
    std::memset(desc->atbar, 0, sizeof desc->atbar);
    if (int rc = parse_term_parts(ctx, desc, version, 1, 0, quiet, allow_func)) return rc;
    if (!product) {
        // parse_term_parts sees just the separator before a part, so it cannot judge the one that
        // follows the first part. That one is checked here, before it is consumed.
        const char c = next_char(ctx);
        if (c == '@' || c == '|') {
            std::string fname;
            if (const char *what = first_part_kind(desc, &fname)) return separator_error(c, what, quiet);
        }
    }
    for (;;) {
        const char c = next_char(ctx);
        if (product) {
            // A product accepts only '*' between its parts and an interaction accepts '#', '@' and
            // '|'. Mixing the two gives the same error from either side.
            if (c == '#' || c == '@' || c == '|') return star_in_interaction(quiet);
            if (c != '*') break;
        } else {
            if (c == '*') return star_in_interaction(quiet);
            if (c != '#' && c != '@' && c != '|') break;
        }
        set_position(ctx, ctx->position + 1);
        // '#' is passed on as 0, the plain separator; '@' and '|' keep their character so that
        // they can be checked and stored.
        const char sep = product ? 0 : (c == '#' ? 0 : c);
        if (int rc = parse_term_parts(ctx, desc, version, 1, sep, quiet, allow_func)) return rc;
    }
    const char c = next_char(ctx);
    if (c != '\0' && c != ' ' && c != '"') return name_err(2, ctx->position, quiet);
    // A separator that joined nothing (a label such as "|" taken whole by
    // its first part) makes no interaction: the caller reads a single part.
    if (desc->nfacs + desc->nvars + desc->nLvars + desc->nfuncs < 2) return -2;
    desc->omit = all_parts_omitted(desc);
    if (!product) {
        // Names and operators are compared but levels are not, so "1.a#2.a" is rejected as well as
        // "1.a#1.a". Products skip this test, and so may repeat a factor.
        for (int i = 0; i < desc->nfacs; ++i)
            for (int j = i + 1; j < desc->nfacs; ++j)
                if (std::strcmp(desc->facs[i].name, desc->facs[j].name) == 0 &&
                    std::strcmp(desc->facs[i].op, desc->facs[j].op) == 0) {
                    if (!quiet) err_print("interaction with duplicate factor variables not allowed\n");
                    return 198;
                }
    }
    return 0;
}

// A whole term.
int parse_term(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet, int allow_func)
{
    // Decides between a single part, an interaction and a product by scanning ahead for the first
    // separator. The text may still be a label that merely contains such a character, so an
    // interaction that fails can fall back to a single part.
    set_position(ctx, skip_blanks(ctx->position));
    // Before version 1100 the separators have no special meaning here, and the whole text is one
    // part.
    if (version < 1100) return parse_term_parts(ctx, desc, version, 0, 0, quiet, allow_func);
    char first_sep;
    bool has_period;
    term_scan(ctx->position, &first_sep, &has_period);
    if (!first_sep) return parse_term_parts(ctx, desc, version, 0, 0, quiet, allow_func);
    const bool product = first_sep == '*';
    char *start = ctx->position;
    desc->type = product ? MS_TT_product : MS_TT_interaction;
    // Without a period the text may turn out to be a label such as "a|b|", so the first attempt is
    // silent. With a period it is taken to be operator syntax and its errors are reported at once.
    int rc = parse_interaction(ctx, desc, version, has_period ? quiet : 1, allow_func, product);
    // A term with a period gets no second reading, except when fewer than two parts were found.
    if (rc == 0 || (has_period && rc != -2)) return rc;
    set_position(ctx, start);
    if (rc == 198 || rc == -2) {
        // The failed attempt may have counted some parts; they must be dropped before the text is
        // read as one part.
        desc->nfacs = desc->nvars = desc->nLvars = desc->nfuncs = 0;
        desc->has_atbar = 0;
        std::memset(desc->atbar, 0, sizeof desc->atbar);
        // Version 1099 selects the name separators that consist of a period alone, so '#', '@',
        // '|' and '*' stay inside the name, and the part can be stored whole as a label.
        return parse_term_parts(ctx, desc, 1099, 0, 0, quiet, allow_func);
    }
    // Other codes are real errors. The first attempt was silent, so unless the caller wants quiet
    // the same text is parsed again just to print its message.
    if (quiet) return rc;
    desc->type = product ? MS_TT_product : MS_TT_interaction;
    return parse_interaction(ctx, desc, version, quiet, allow_func, product);
}

// The equation name at the position.
int parse_equation(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet)
{
    // Takes the name from quotes, from the text before a colon, or from all that remains, then
    // puts it in canonical form. On success the position is left on the colon, if there is one,
    // for the caller to step over.
    char *start = skip_blanks(ctx->position);
    set_position(ctx, start);
    std::string name;
    char *after;
    if (*start == '"' || (*start == '`' && start[1] == '"')) {
        const bool compound = *start == '`';
        // tok_quoted_end gives the place just after the closing quote, or null when the quote is
        // not closed; in that case the name runs to the end of the text. Compound quotes take two
        // characters at either end, plain ones take one.
        char *q = tok_quoted_end(start);
        char *text_first = start + (compound ? 2 : 1);
        char *text_end;
        if (q) {
            text_end = q - (compound ? 2 : 1);
            after = q;
        } else {
            text_end = text_first + std::strlen(text_first);
            after = text_end;
        }
        name.assign(text_first, static_cast<size_t>(text_end - text_first));
        // A colon inside the quotes also marks an equation, so "eq:" in quotes gives the name eq.
        if (!name.empty() && name.back() == ':') name.pop_back();
    } else {
        char *colon = std::strchr(start, ':');
        after = colon ? colon : start + std::strlen(start);
        name.assign(start, static_cast<size_t>(after - start));
        if (version < 1100 && !colon) {
            // The old rule: an operator prefix is passed over.
            fvop_spec res;
            std::string ts;
            // The call is made for moving the position past the prefix; ts and res are not used
            // afterwards.
            if (int rc = fvop_parse(ctx, &ts, &res, 0, 1, 1, quiet)) return rc;
            const char *tok = tok_next(ctx, SEP_ELEMENT_OLD);
            name = tok;
            if (next_char(ctx) == '.') {
                if (!quiet) {
                    err_prefix(name.c_str());
                    err_print("operator invalid\n");
                }
                return 198;
            }
            after = ctx->position;
        }
    }
    if (version >= 1100) {
        // From version 1500 a leading '/' belongs to the equation name but not to the term
        // grammar. It is set aside while the rest is parsed and put back in front afterwards.
        const bool slash = version >= 1500 && !name.empty() && name[0] == '/';
        std::string text = slash ? name.substr(1) : name;
        if (text.size() > static_cast<size_t>(PARSE_TOKEN_MAX)) return name_err(1, name.c_str(), quiet);
        // The name is parsed as a term in a copy with a context of its own, so the caller's text
        // and position are untouched by the attempt.
        char *copy = static_cast<char *>(mem_alloc(text.size() + 8));
        ms_eldesc *inner = ms_desc_new();
        if (!copy || !inner) {
            mem_free(copy);
            ms_desc_free(inner);
            return std_950(quiet);
        }
        std::memcpy(copy, text.c_str(), text.size() + 1);
        parse_ctx local;
        parse_ctx_point(&local, copy);
        // The parse is quiet and allows functions whatever the version. A failure is not an error:
        // the name is then kept as it was written.
        int rc = parse_term(&local, inner, version, 1, 1);
        bool whole = rc == 0 && *skip_blanks(local.position) == '\0';
        if (rc == 0 && !whole) {
            mem_free(copy);
            ms_desc_free(inner);
            set_position(ctx, start);
            return -1;   // the caller's test for ':' or for remaining text fails
        }
        // Formatting the parsed term gives different spellings of one name the same stored text,
        // which matters when names are compared. If formatting fails, the written text stays.
        if (whole && !text.empty()) {
            std::vector<char> out(PARSE_TOKEN_SIZE);
            if (ms_desc_format(inner, 2, 0, out.data(), static_cast<int64_t>(out.size())) == 0) text = out.data();
        }
        mem_free(copy);
        ms_desc_free(inner);
        name = slash ? "/" + text : text;
    }
    // The length is tested after the canonical form is known, because formatting may have changed
    // it. The copy below relies on this bound.
    if (name.size() > static_cast<size_t>(MS_EQ_MAX)) return name_err(1, name.c_str(), quiet);
    // A lone underscore stands for the empty equation name.
    if (name == "_") name.clear();
    std::memcpy(desc->eq, name.c_str(), name.size() + 1);
    set_position(ctx, after);
    return 0;
}

// An element.
int parse_element(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet)
{
    char *start = skip_blanks(ctx->position);
    set_position(ctx, start);
    // This first token is a probe for the form of the element. The branches that need the text
    // again go back to start before they parse it.
    const char *tok = tok_next(ctx, ":");
    char *after_tok = ctx->position;
    if (tok[0] == '"') {
        set_position(ctx, start);
        int rc = parse_equation(ctx, desc, version, quiet);
        if (rc > 0) return rc;
        if (rc < 0) return std_198(quiet);
        set_position(ctx, skip_blanks(ctx->position));
        const char c = next_char(ctx);
        if (c != ':' && c != '\0') return std_198(quiet);
        // A quoted equation may stand at the end of the text, so the colon is optional here,
        // unlike in the unquoted branch below.
        if (c == ':') set_position(ctx, ctx->position + 1);
    } else if (tok[0] && *after_tok == ':' && std::strcmp(tok, ":") != 0 && !(tok[0] == '/' && version < 1500)) {
        set_position(ctx, start);
        int rc = parse_equation(ctx, desc, version, quiet);
        if (rc > 0) return rc;
        if (next_char(ctx) != ':' || rc < 0) return std_198(quiet);
        set_position(ctx, ctx->position + 1);
        // "eq:" with nothing after it is a complete element: a simple term whose vars[0] is still
        // in the state the clearing left it.
        if (*skip_blanks(ctx->position) == '\0') {
            desc->type = MS_TT_simple;
            return 0;
        }
    } else if (std::strcmp(tok, ":") == 0) {
        // no equation
    } else if (tok[0] == '/') {
        set_position(ctx, start + 1);
        // From version 1500 "/x" is the term x in the equation "/". Before that, "/x" is the
        // equation x with the variable _cons, and only an optional colon may follow the name.
        if (version >= 1500) {
            desc->eq[0] = '/';
            desc->eq[1] = '\0';
        } else {
            int rc = parse_equation(ctx, desc, version, quiet);
            if (rc > 0) return rc;
            if (rc < 0) return std_198(quiet);
            if (next_char(ctx) == ':') set_position(ctx, ctx->position + 1);
            if (*skip_blanks(ctx->position) != '\0') return std_198(quiet);
            desc->type = MS_TT_simple;
            ms_part_reset(&desc->vars[0]);
            std::strcpy(desc->vars[0].name, "_cons");
            desc->nvars = 1;
            return 0;
        }
    } else {
        // There was no equation, so the probe is undone and the whole text is read as a term.
        set_position(ctx, start);
    }
    return parse_term(ctx, desc, version, quiet, 0);
}

}  // namespace

const char *ms_element_seps(int version) { return version >= 1100 ? SEP_ELEMENT_11 : SEP_ELEMENT_OLD; }

const char *ms_name_seps(int version)
{
    return version >= 1300 ? SEP_NAME_13 : version >= 1100 ? SEP_NAME_11 : SEP_NAME_OLD;
}

bool ms_name_valid(const char *name)
{
    // A blank is not among the forbidden characters, so a name containing one can pass. Callers
    // that must refuse blanks test for them separately, as ms_parse_opvar does after a prefix and
    // ms_parse_function does for arguments. Digits are accepted after the first character, which
    // has to be a letter or an underscore.
    static const char forbidden[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    if (!name[0]) return false;
    if (ustr_len(name, -1) > 32) return false;
    for (const char *p = name; *p; ++p)
        if (std::strchr(forbidden, *p)) return false;
    return name[0] == '_' || ustr_starts_with_letter(name, -1) == 1;
}

// The reset state is not all zero bytes: versus is -1 and coding is FVC_default. Memory cleared
// with memset therefore still has to go through here.
void ms_part_reset(ms_part *p)
{
    p->type = MS_ST_variable;
    p->op[0] = '\0';
    p->name[0] = '\0';
    p->nidvars = 0;
    for (int k = 0; k < MS_PARTS; ++k) {
        p->idname[k][0] = '\0';
        p->idop[k] = 0;
        p->iddepth[k] = 0;
    }
    p->level = 0;
    p->base = 0;
    p->basenone = 0;
    p->coding = FVC_default;
    p->versus = -1;
    p->omit = 0;
    p->has_e = 0;
}

void ms_func_part_reset(ms_func_part *f)
{
    // The counts say how many parts need resetting, so these loops must run before the counts are
    // zeroed below. The second test keeps the index inside the arrays whatever the count holds.
    for (int i = 0; i < f->nfacs && i < MS_PARTS; ++i) ms_part_reset(&f->facs[i]);
    for (int i = 0; i < f->nvars && i < MS_PARTS; ++i) ms_part_reset(&f->vars[i]);
    for (int i = 0; i < f->nLvars && i < MS_PARTS; ++i) ms_part_reset(&f->Lvars[i]);
    f->type = MS_FT_id;
    f->name[0] = '\0';
    f->nargs = f->nfacs = f->nvars = f->nLvars = 0;
    for (int k = 0; k < MS_PARTS; ++k) {
        f->argtype[k] = 0;
        f->argpos[k] = 0;
        f->argsep[k] = 0;
    }
    f->omit = 0;
}

void ms_desc_clear(ms_eldesc *s)
{
    s->eq[0] = '\0';
    s->eqprefix[0] = '\0';
    s->eqvalue = MS_MISSING;
    s->type = MS_TT_simple;
    // Resetting by count avoids walking through every slot of a large record. The counts must
    // still hold their old values here, and they are zeroed only after these loops.
    for (int i = 0; i < s->nfacs && i < MS_PARTS; ++i) ms_part_reset(&s->facs[i]);
    for (int i = 0; i < s->nvars && i < MS_PARTS; ++i) ms_part_reset(&s->vars[i]);
    for (int i = 0; i < s->nLvars && i < MS_PARTS; ++i) ms_part_reset(&s->Lvars[i]);
    for (int i = 0; i < s->nfuncs && i < MS_PARTS; ++i) ms_func_part_reset(&s->funcs[i]);
    // The first part of each array is read as a whole term's part even when its
    // count is 0 (an element with an empty term).
    ms_part_reset(&s->vars[0]);
    s->nfacs = s->nvars = s->nLvars = s->nfuncs = 0;
    std::memset(s->atbar, 0, sizeof s->atbar);
    s->has_atbar = s->varfirst = s->omit = s->freeparm = 0;
}

// Drops the level variables from the latent parts of the term and of its functions. It goes
// through all the slots, not just the counted ones.
void ms_desc_clear_levelvars(ms_eldesc *s)
{
    for (int i = 0; i < MS_PARTS; ++i) {
        s->Lvars[i].nidvars = 0;
        for (int j = 0; j < MS_PARTS; ++j) s->funcs[i].Lvars[j].nidvars = 0;
    }
}

ms_eldesc *ms_desc_new()
{
    ms_eldesc *s;
    if (spec_spare.count > 0) {
        s = spec_spare.free_list[--spec_spare.count];
    } else {
        s = static_cast<ms_eldesc *>(mem_alloc(sizeof(ms_eldesc)));
        if (!s) return nullptr;
        // A fresh record has no valid counts, so every slot is reset explicitly this once. Later
        // clears touch the counted slots and vars[0].
        std::memset(s, 0, sizeof *s);
        for (int i = 0; i < MS_PARTS; ++i) {
            ms_part_reset(&s->facs[i]);
            ms_part_reset(&s->vars[i]);
            ms_part_reset(&s->Lvars[i]);
            ms_func_part *f = &s->funcs[i];
            // Setting the counts to MS_PARTS makes ms_func_part_reset pass over all the nested
            // parts; it then sets the counts to 0 itself.
            f->nfacs = f->nvars = f->nLvars = MS_PARTS;
            ms_func_part_reset(f);
        }
    }
    // A reused record still holds the contents it was freed with, so both paths end in a clear.
    ms_desc_clear(s);
    return s;
}

// Null is accepted and ignored. Up to four records are kept as they are for ms_desc_new, so a
// pointer must not be used after this call even though its memory may not have been released.
void ms_desc_free(ms_eldesc *desc)
{
    if (!desc) return;
    if (spec_spare.count < 4) {
        spec_spare.free_list[spec_spare.count++] = desc;
        return;
    }
    mem_free(desc);
}

int ms_parse_opvar(parse_ctx *ctx, ms_part *part, int version, const char *name_seps, int in_list, int quiet)
{
    // The part is back in its reset state before anything can fail, so an early return leaves no
    // data from an earlier parse in it.
    ms_part_reset(part);
    char *part_start = skip_blanks(ctx->position);
    set_position(ctx, part_start);

    // 1. The operator prefix.
    fvop_spec res;
    std::string ts;
    if (int rc = fvop_parse(ctx, &ts, &res, 0, 1, 1, quiet)) return rc;
    // Movement of the position is the test for a prefix, and it must be taken before the name is
    // read.
    const bool prefixed = ctx->position != part_start;

    // 2. The time-series letters in canonical form.
    char op[MS_OP_MAX + 1];
    if (int rc = canonical_op(ts, op, quiet)) return rc;

    // 3. The name; a period after it means the text before the period was
    // no prefix.
    char *name_start = ctx->position;
    std::string before_period;
    std::string name = tok_next(ctx, name_seps);
    bool after_period = false;
    // fvop_parse has already taken a valid prefix, so a period still standing here means that the
    // text before it was not one. For "zz.x", with zz no operator, before_period is "zz" and name
    // is "x".
    if (next_char(ctx) == '.') {
        before_period = name;
        set_position(ctx, ctx->position + 1);
        name = tok_next(ctx, name_seps);
        after_period = true;
    }

    // 4. Before version 11 nothing may follow the name.
    if (version < 1100 && *skip_blanks(ctx->position) != '\0') return name_err(1, name_start, quiet);

    const bool valid = !after_period && ms_name_valid(name.c_str());
    // Once an operator has been read the text can no longer be a label, so a blank or a name wider
    // than 32 columns is an error instead of a reason to take the text whole.
    if (prefixed && !after_period &&
        (name.find(' ') != std::string::npos || ustr_display_width(name.c_str(), -1, 0) > 32))
        return name_err(1, name.c_str(), quiet);

    // 5. A latent part, or the end of the part.
    const bool latent = valid && next_char(ctx) == '[';
    // An empty name passes here so that a bare operator or an empty term can be classified; the
    // steps below refuse it where a name is required.
    const bool operated = latent || (!after_period && (valid || name.empty()) && part_ends(ctx->position, in_list));
    if (!operated) {
        // 6. An invalid operator before a period, or a label taken whole.
        if (after_period && ms_name_valid(name.c_str())) {
            if (!quiet) {
                err_prefix(before_period.c_str());
                err_print("operator invalid\n");
            }
            return 198;
        }
        // The label runs from before any prefix to the end of the text, separators included, and
        // not merely to the next separator. In a list this can use up the remaining parts, which
        // is how parse_interaction comes to find fewer than two.
        char *end = part_start + std::strlen(part_start);
        std::string raw(part_start, static_cast<size_t>(end - part_start));
        while (!raw.empty() && raw.back() == ' ') raw.pop_back();
        if (raw.size() > static_cast<size_t>(MS_NAME_MAX)) return name_err(1, raw.c_str(), quiet);
        ms_part_reset(part);
        part->type = MS_ST_variable;
        std::memcpy(part->name, raw.c_str(), raw.size() + 1);
        set_position(ctx, end);
        return 0;
    }

    // 7. Classification.
    if (latent) {
        // A factor operator cannot be combined with a latent variable.
        if (res.i) return latent_error(1, quiet);
        part->type = MS_ST_latent;
        part->omit = res.o;
        part->has_e = res.e;
        ms_text_copy(part->op, op, MS_OP_MAX);
        ms_text_copy(part->name, name.c_str(), MS_NAME_MAX);
        return ms_parse_latent(ctx, part, quiet);
    }
    if (res.i) {
        if (name.empty()) return name_err(2, name.c_str(), quiet);
        part->type = MS_ST_factor;
        part->omit = res.o;
        part->base = res.b;
        part->coding = res.coding;
        part->versus = res.versus;
        ms_text_copy(part->op, op, MS_OP_MAX);
        ms_text_copy(part->name, name.c_str(), MS_NAME_MAX);
        // The level is worked out last because a label base needs the variable's name, already
        // stored in the part.
        return fv_value_label_level(part, &res, part->name, quiet);
    }
    // A whole term may be an operator alone or empty, but a part of a list must have a name.
    if (name.empty() && in_list) return name_err(2, name.c_str(), quiet);
    part->type = MS_ST_variable;
    part->omit = res.o;
    part->has_e = res.e;
    ms_text_copy(part->op, op, MS_OP_MAX);
    ms_text_copy(part->name, name.c_str(), MS_NAME_MAX);
    return 0;
}

int ms_parse_latent(parse_ctx *ctx, ms_part *part, int quiet)
{
    // Without a bracket the part simply has no level variables, and the position stays where it
    // is.
    if (next_char(ctx) != '[') {
        part->nidvars = 0;
        return 0;
    }
    set_position(ctx, ctx->position + 1);
    std::vector<std::string> names;
    std::vector<char> seps;   // separator after each name
    bool has_lt = false, has_gt = false;
    for (;;) {
        // The loop reads a name and then a separator in turn, so seps[i] is what follows names[i]
        // and the last entry is 0. The steps below depend on both vectors having the same length.
        std::string tok = tok_next(ctx, SEP_LATENT);
        if (tok.empty()) return latent_error(3, quiet);
        if (tok == "]") {
            // Only an opening "]" with nothing read before it means an empty list; it leaves
            // nidvars at 0.
            if (names.empty() && seps.empty()) break;   // "[]"
            return latent_error(7, quiet);                // a separator right before "]"
        }
        if (tok == "<" || tok == ">" || tok == "#" || tok == "[") return latent_error(7, quiet);
        if (int rc = name_check(tok.c_str(), !quiet)) return rc;
        if (names.size() >= static_cast<size_t>(MS_PARTS)) return latent_error(4, quiet);
        names.push_back(tok);
        std::string sep = tok_next(ctx, SEP_LATENT);
        if (sep.empty()) return latent_error(3, quiet);
        if (sep == "]") {
            seps.push_back(0);
            break;
        }
        if (sep != "<" && sep != ">" && sep != "#") return latent_error(7, quiet);
        if (sep == "<") has_lt = true;
        if (sep == ">") has_gt = true;
        // '<' and '>' give opposite nesting orders, so one list may use either but not both. '#'
        // may be mixed with either.
        if (has_lt && has_gt) return latent_error(5, quiet);
        seps.push_back(sep[0]);
    }
    // '<' lists are stored in the '>' form.
    if (has_lt) {
        std::vector<std::string> rn(names.rbegin(), names.rend());
        std::vector<char> rs;
        // The separators are reversed along with the names, and the closing 0 is added again at
        // the end. For "a<b#c" the names become c, b, a and the separators '#', '>', 0, which
        // reads "c#b>a".
        for (size_t i = 0; i + 1 < seps.size(); ++i) rs.push_back(seps[seps.size() - 2 - i] == '<' ? '>' : seps[seps.size() - 2 - i]);
        rs.push_back(0);
        names = rn;
        seps = rs;
    }
    // In '#' crossings _all drops out and _n absorbs its neighbour.
    for (size_t i = 0; i + 1 < names.size();) {
        if (seps[i] != '#') {
            ++i;
            continue;
        }
        const bool a_all = names[i] == "_all", b_all = names[i + 1] == "_all";
        const bool a_n = names[i] == "_n", b_n = names[i + 1] == "_n";
        // "a#_all" keeps a, and "_n#a" keeps _n. The '#' entry is the one erased, so the surviving
        // name takes over the separator that followed the pair. The index is not advanced, because
        // the survivor may be crossed with the next name too.
        if (b_all || a_n) {
            // keep the left one
            names.erase(names.begin() + static_cast<long>(i) + 1);
            seps.erase(seps.begin() + static_cast<long>(i));
        } else if (a_all || b_n) {
            names.erase(names.begin() + static_cast<long>(i));
            seps.erase(seps.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // This check comes after the crossings are reduced, so "a#_all" is accepted while "a>_all" is
    // refused, as is "_n>a".
    for (size_t i = 0; i < names.size(); ++i) {
        const char *bad = nullptr;
        if (names[i] == "_all" && i != 0) bad = "{bf:_all} is not the first level variable";
        if (names[i] == "_n" && i + 1 != names.size()) bad = "{bf:_n} is not the last level variable";
        if (!bad) continue;
        if (!quiet) {
            err_print("invalid latent variable specification;\n");
            std::string list;
            for (size_t k = 0; k < names.size(); ++k) {
                list += names[k];
                if (seps[k]) list += seps[k];
            }
            err_print_kmcl("{p 0 0 2}{bf:" + kmcl_escape(part->name) + "}{bf:[" + kmcl_escape(list) +
                           "]} is not valid because " + bad + "{p_end}\n");
        }
        return 198;
    }
    // A list that ends in _n is reduced to _n alone: "a>b>_n" is stored as one name.
    if (names.size() > 1 && names.back() == "_n") {
        names.assign(1, "_n");
        seps.assign(1, 0);
    }
    part->nidvars = static_cast<int32_t>(names.size());
    int depth = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        ms_text_copy(part->idname[k], names[k].c_str(), MS_NAME_MAX);
        part->idop[k] = seps[k];
        // The depth is the number of '>' before the name, so names crossed with '#' share a depth.
        // For "a>b#c" the depths are 0, 1 and 1.
        part->iddepth[k] = depth;
        if (seps[k] == '>') ++depth;
    }
    return 0;
}

// Tells from the text alone whether a function starts here, and returns 0 if not. The position is
// not moved, so a caller may ask and then read the text in another way.
int ms_function_kind(parse_ctx *ctx, int version, int allow)
{
    if (version < 1500 && !allow) return 0;
    const char *p = skip_blanks(ctx->position);
    const char *open = nullptr;
    // The search stops at a blank or a double quote, so a parenthesis in later text does not make
    // this a function.
    for (const char *q = p; *q && *q != ' ' && *q != '"'; ++q)
        if (*q == '(') {
            open = q;
            break;
        }
    if (!open) return 0;
    static const struct { const char *text; int kind; } known[] = {
        {"mean(", MS_FT_mean}, {"var(", MS_FT_var}, {"cov(", MS_FT_cov}, {"corr(", MS_FT_corr}, {"sd(", MS_FT_sd},
    };
    // The compared text includes the parenthesis, so "means(x)" does not match mean and falls
    // through to the test for a general name.
    for (const auto &k : known)
        if (std::strncmp(p, k.text, std::strlen(k.text)) == 0) return k.kind;
    std::string name(p, static_cast<size_t>(open - p));
    // An operator prefix contains a period, which makes the name invalid, so text such as "c.f(x)"
    // is not taken as a function.
    if (name.size() < 129 && ms_name_valid(name.c_str())) return MS_FT_other;
    return 0;
}

// Failures return 198 without a message and may leave the position and fp partly advanced. The
// caller rewinds and ignores the part, as parse_term_parts does.
int ms_parse_function(parse_ctx *ctx, ms_func_part *fp, int version, int in_list, int allow)
{
    ms_func_part_reset(fp);
    const int kind = ms_function_kind(ctx, version, allow);
    if (!kind) return 198;
    std::string seps = std::string(ms_element_seps(version)) + ",()*";
    std::string name = tok_next(ctx, seps.c_str());
    if (next_char(ctx) != '(') return 198;
    set_position(ctx, ctx->position + 1);
    bool hash_used = false;
    // Empty parentheses are accepted and give a function with no arguments.
    if (next_char(ctx) != ')' && next_char(ctx) != '\0') {
        for (;;) {
            if (fp->nargs >= MS_PARTS) return 198;
            ms_part part;
            if (ms_parse_opvar(ctx, &part, version, SEP_FUNC_ARG, 1, 1)) return 198;
            if (std::strchr(part.name, ' ')) return 198;
            // Arguments go into three arrays by kind, and argtype with argpos keep their written
            // order. For f(x,1.a,y) the positions are 0, 0 and 1: x and y are variables 0 and 1,
            // and 1.a is factor 0.
            int32_t *count = part.type == MS_ST_factor ? &fp->nfacs : part.type == MS_ST_latent ? &fp->nLvars : &fp->nvars;
            ms_part *arr = part.type == MS_ST_factor ? fp->facs : part.type == MS_ST_latent ? fp->Lvars : fp->vars;
            if (*count >= MS_PARTS) return 198;
            fp->argtype[fp->nargs] = part.type;
            fp->argpos[fp->nargs] = *count;
            arr[(*count)++] = part;
            ++fp->nargs;
            const char c = next_char(ctx);
            if (c == ')') break;
            if (c == ',' || c == '*' || c == '#') {
                if (fp->nargs >= MS_PARTS) return 198;
                // nargs has already been raised, so this entry is the separator before the next
                // argument. A '*' is stored as a comma, so the two cannot be told apart later.
                fp->argsep[fp->nargs] = c == '#' ? '#' : ',';
                if (c == '#') hash_used = true;
                set_position(ctx, ctx->position + 1);
                continue;
            }
            return 198;
        }
    }
    if (next_char(ctx) != ')') return 198;
    set_position(ctx, ctx->position + 1);
    const char after = next_char(ctx);
    // A separator of the enclosing list may follow the parenthesis only when a list is being read.
    // Any other text means that this is not a function.
    if (!(after == '\0' || after == ' ' || after == '"' ||
          (in_list && (after == '@' || after == '#' || after == '|' || after == '*'))))
        return 198;
    int type = kind;
    // Equivalent spellings are brought to one type: cov(x) and cov(x,x) become var(x), and
    // var(x,y) becomes cov(x,y). An argument list that uses '#' is left as written.
    if (!hash_used && (type == MS_FT_var || type == MS_FT_cov || type == MS_FT_corr)) {
        if (fp->nargs == 1) {
            type = MS_FT_var;
        } else if (fp->nargs == 2) {
            const ms_part *a = nullptr, *b = nullptr;
            // argpos indexes the array of the argument's own kind, so two arguments can be
            // compared only when their kinds agree. Differing kinds leave both pointers null and
            // count as unequal.
            if (fp->argtype[0] == fp->argtype[1]) {
                const ms_part *arr = fp->argtype[0] == MS_ST_factor ? fp->facs
                                     : fp->argtype[0] == MS_ST_latent ? fp->Lvars : fp->vars;
                a = &arr[fp->argpos[0]];
                b = &arr[fp->argpos[1]];
            }
            if (a && b && ms_part_cmp(a, b) == 0) {
                // two equal arguments: var of one
                int32_t *count = fp->argtype[0] == MS_ST_factor ? &fp->nfacs
                                 : fp->argtype[0] == MS_ST_latent ? &fp->nLvars : &fp->nvars;
                *count = 1;
                // The second argument is dropped by lowering the counts and clearing its
                // separator; its slot in the array is not wiped.
                fp->nargs = 1;
                fp->argsep[1] = 0;
                type = MS_FT_var;
            } else if (type == MS_FT_var) {
                type = MS_FT_cov;
            }
        } else if (fp->nargs > 2) {
            return 198;
        }
    }
    // A function is omitted when it has arguments and all of them are omitted, so one without
    // arguments is not.
    uint8_t omit = fp->nargs > 0;
    for (int i = 0; i < fp->nfacs; ++i)
        if (!part_omitted(fp->facs[i])) omit = 0;
    for (int i = 0; i < fp->nvars; ++i)
        if (!fp->vars[i].omit) omit = 0;
    for (int i = 0; i < fp->nLvars; ++i)
        if (!fp->Lvars[i].omit) omit = 0;
    fp->omit = omit;
    fp->type = type;
    if (type == MS_FT_other) ms_text_copy(fp->name, name.c_str(), MS_NAME_MAX);
    return 0;
}

int ms_desc_parse_tok(parse_ctx *ctx, ms_eldesc *desc, int version, int quiet, int mode, int clear)
{
    // Without clear, fields this parse does not set keep their earlier values.
    if (clear) ms_desc_clear(desc);
    char *start = skip_blanks(ctx->position);
    set_position(ctx, start);
    char *cut = nullptr;
    char cut_char = 0;
    char *resume = nullptr;
    // Quotes around the whole text are removed here. In mode 1 they are left for parse_equation,
    // which handles a quoted name itself.
    if (mode != 1 && (*start == '"' || (*start == '`' && start[1] == '"'))) {
        const bool compound = *start == '`';
        char *q = tok_quoted_end(start);
        char *inner_first = start + (compound ? 2 : 1);
        char *inner_end = q ? q - (compound ? 2 : 1) : inner_first + std::strlen(inner_first);
        // In an element the quotes may enclose the equation alone, as in "eq":x, or end in a
        // colon. Then they must stay in place for parse_element to see.
        const bool quoted_eq = mode == 0 && ((q && *q == ':') || (inner_end > inner_first && inner_end[-1] == ':'));
        if (!quoted_eq) {
            set_position(ctx, inner_first);
            // The closing quote is overwritten with a terminator so that the parsers see just the
            // inner text. The text must therefore be writable. An unclosed quote already ends at
            // the terminator and needs no cut.
            if (*inner_end) {
                cut = inner_end;
                cut_char = *inner_end;
                *cut = '\0';
            }
            resume = q;
        }
    }
    char *parse_start = ctx->position;
    int rc;
    if (mode == 0) {
        rc = parse_element(ctx, desc, version, quiet);
    } else if (mode == 1) {
        rc = parse_equation(ctx, desc, version, quiet);
        // A negative result means that the name did not use up its text and the position is back
        // at its start, so the test for remaining text turns it into 198.
        if (rc < 0) rc = 0;   // the remaining text fails below
    } else {
        rc = parse_term(ctx, desc, version, quiet, 0);
    }
    // Success requires that all the text be used, or all the text inside the quotes when they were
    // removed.
    if (rc == 0 && *skip_blanks(ctx->position) != '\0') {
        if (!quiet) {
            err_print("invalid matrix stripe;\n");
            err_print(std::string(parse_start) + "\n");
        }
        rc = 198;
    }
    if (cut) {
        *cut = cut_char;
        // The overwritten character is restored after failures too, but the position moves past
        // the closing quote only on success.
        if (rc == 0 && resume) set_position(ctx, resume);
    }
    // From version 1500 a leading '/' in the equation name marks a free parameter, whether the
    // name is "/" alone or "/eq".
    if (version >= 1500 && desc->eq[0] == '/') desc->freeparm = 1;
    return rc;
}

int ms_desc_parse(parse_ctx *ctx, ms_eldesc *desc, const char *text, int version, int quiet, int mode, int clear)
{
    // With no text given, the parse works directly on the context and moves its position.
    if (!text) return ms_desc_parse_tok(ctx, desc, version, quiet, mode, clear);
    parse_save saved;
    parse_ctx_save(ctx, &saved);
    const size_t n = std::strlen(text);
    // ms_desc_parse_tok may write a terminator into the text, so a const string has to be copied
    // first.
    char *copy = static_cast<char *>(mem_alloc(n + 1));
    if (!copy) {
        parse_ctx_restore(ctx, &saved);
        return std_950(quiet);
    }
    std::memcpy(copy, text, n + 1);
    parse_ctx_point(ctx, copy);
    int rc = ms_desc_parse_tok(ctx, desc, version, quiet, mode, clear);
    mem_free(copy);
    // The context still points into the freed copy until this restore, so nothing may read from it
    // in between.
    parse_ctx_restore(ctx, &saved);
    return rc;
}

namespace {

// ms_canon_term with the term's type.
int canon_term(char *text, int *type)
{
    // Canonical terms are single words, so a blank is refused before anything is allocated.
    if (std::strchr(text, ' ')) return 198;
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return 950;
    // The version is raised to at least 1499, which turns on interactions and latent brackets even
    // when the interpreter runs at an older version. Functions still need 1500, because mode 2
    // does not allow them by itself.
    const int version = interp.version < 1499 ? 1499 : interp.version;
    parse_ctx ctx{};
    int rc = ms_desc_parse(&ctx, desc, text, version, 1, 2, 1);
    // The result is written over the input, so the buffer must have room for PARSE_TOKEN_SIZE
    // bytes however short the text is.
    if (rc == 0) rc = ms_desc_format(desc, 2, 0, text, PARSE_TOKEN_SIZE) ? 198 : 0;
    *type = desc->type;
    ms_desc_free(desc);
    return rc;
}

}  // namespace

// Rewrites the term in place and returns 0, or returns an error code without printing a message.
int ms_canon_term(char *text)
{
    int type;
    return canon_term(text, &type);
}

// Accepts only simple and error terms. A term of another type gives 101, and by then its text has
// already been rewritten in canonical form.
int ms_canon_term_plain(char *text)
{
    int type;
    if (int rc = canon_term(text, &type)) return rc;
    return type == MS_TT_simple || type == MS_TT_error ? 0 : 101;
}
