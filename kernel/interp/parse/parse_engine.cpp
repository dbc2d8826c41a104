// The parse engine: specification locals in, parsed locals out.
#include "kernel/interp/parse/parse_engine.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/parse_options.h"
#include "kernel/interp/parse/syntax_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// Turns the specification locals a program left behind into parsed locals of the same names.
// parse_engine reads and deletes the specifications, copies them into the shared syntax_global
// context, runs syntax_parse on it, and then turns the context back into text local by local. The
// order matters: specifications are gone before results are stored, s() is cleared before results
// are added to it, and types are recorded before new variables may be dropped. This object carries
// the syntax mode and the leading name element into that run, so both have to be set before the
// engine is called.
parse_engine_state parse_eng;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t SPEC_READ_MAX = 5400;

int32_t maxvar_setting()
{
    // The macro capacity is 129 x maxvar + 200.
    uint64_t m = mac_capacity();
    // Inverts the capacity formula: 645200 gives (645200 - 200) / 129 = 5000. The test on 200
    // keeps the unsigned subtraction from wrapping around for a small capacity.
    return m > 200 ? static_cast<int32_t>((m - 200) / 129) : MAC_DEFAULT_MAXVAR;
}

// Splits a specification text into words: blanks separate, "(" and ")"
// are words of their own; "#" stays inside a word.
std::vector<std::string> spec_words(const std::string &text)
{
    // The text "min(2) numeric" becomes the words min, (, 2, ) and numeric. The blank is the one
    // separator dropped, so a tab or an equals sign stays inside its word.
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '(' || c == ')') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (c != ' ') out.emplace_back(1, c);
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool abbrev(const std::string &typed, const char *full, int min)
{
    return cmd_abbrev_match(typed.c_str(), full, min) != 0;
}

// For words that must be typed in full, where abbrev would also accept a shortened form.
bool whole(const std::string &typed, const char *full) { return typed == full; }

bool int_word(const std::string &w, int32_t *out)
{
    // The sign counts among the ten characters, so 2147483647 passes while a signed number has at
    // most nine digits. The limit also keeps strtoll far from overflow. On failure *out is left
    // unchanged.
    if (w.empty() || w.size() > 10) return false;
    size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (i == w.size()) return false;
    for (size_t k = i; k < w.size(); ++k)
        if (w[k] < '0' || w[k] > '9') return false;
    long long v = std::strtoll(w.c_str(), nullptr, 10);
    if (v > 2147483647LL || v < -2147483647LL) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Variable numbers start at 1 and names lie in slots of fixed width, so variable 3 starts at 2 *
// DSA_NAME_SLOT. Nothing is checked here or in var_type: callers first make sure that v lies in
// 1..K.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
storage_type var_type(int v) { return dsa_sys.mirror.typ[v - 1]; }

// The type-restriction message: E is " in varlist" or " in option {bf}x(){sf}".
int type_error(const char *what, int v, const char *option)
{
    // For a string variable x under a numeric varlist this yields "string variables not allowed in
    // varlist;" and then "x is a string variable". The word in what names the kind that was found,
    // not the kind that was wanted.
    std::string m = std::string(what) + " variables not allowed in ";
    if (option) m += std::string("option {bf}") + option + "(){sf}";
    else m += "varlist";
    m += ";\n{bf}";
    m += var_name(v);
    m += "{sf} is a ";
    m += what;
    m += " variable\n";
    err_print_kmcl(m);
    return 109;
}

std::string text_span(const compiled_expr *e)
{
    // Returns the expression as typed, cut from between its two text pointers, with outer blanks
    // removed. A null expression, a missing pointer or an end before the start gives an empty
    // text.
    if (!e || !e->text_start || !e->text_end || e->text_end < e->text_start) return "";
    const char *a = e->text_start, *b = e->text_end;
    while (a < b && *a == ' ') ++a;
    while (b > a && b[-1] == ' ') --b;
    return std::string(a, b);
}

}  // namespace

// ---- locals ---------------------------------------------------------------------

int parse_local_put(const char *name, const std::string &text)
{
    // The stored name carries a leading underscore: "varlist" is kept as "_varlist". The three
    // local routines build it the same way, so callers pass the bare name.
    std::string stored = std::string("_") + name;
    return mac_store(stored.c_str(), text.c_str());
}

std::string parse_local_get(const char *name)
{
    std::string stored = std::string("_") + name;
    const char *v = mac_value(stored.c_str());
    // An absent local reads as an empty text; parse_local_exists is the way to tell whether a
    // local is there.
    return v ? std::string(v) : std::string();
}

bool parse_local_exists(const char *name)
{
    std::string stored = std::string("_") + name;
    return mac_value(stored.c_str()) != nullptr;
}

// ---- element specifications -------------------------------------------------------

int parse_varlist_spec(const char *element, parse_elem_spec *rec)
{
    *rec = parse_elem_spec{};
    // Without max() the upper limit is the current maxvar setting, so it has to be read anew for
    // each specification.
    rec->max_count = maxvar_setting();
    // Outside syntax mode new variables stay by default; in syntax mode the word generate has to
    // ask for it.
    rec->generate = parse_eng.syntax_mode ? 0 : 1;
    if (!parse_local_exists(element)) {
        // The other fields keep their defaults, so callers test setting against 3 before they rely
        // on them.
        rec->setting = 3;
        return 0;
    }
    std::string text = parse_local_get(element);
    // Text beyond SPEC_READ_MAX bytes is ignored, which can cut the last word short.
    if (text.size() > SPEC_READ_MAX) text.resize(SPEC_READ_MAX);
    // The result is later stored under this same name. Deleting the specification first means that
    // an element the user omitted leaves no local, instead of the specification text. It is
    // deleted even when a bad word ends the call with 197.
    parse_local_put(element, "");
    rec->setting = 0;

    std::vector<std::string> w = spec_words(text);
    for (size_t i = 0; i < w.size(); ++i) {
        // Words are applied from left to right and a later one overrides an earlier one: "required
        // optional" ends as optional. Some words set several fields, as lv also turns on fv.
        const std::string &s = w[i];
        if (abbrev(s, "required", 3)) rec->setting = 1;
        else if (abbrev(s, "optional", 3)) rec->setting = 0;
        else if (whole(s, "new")) rec->existing = 0;
        else if (abbrev(s, "existing", 2)) rec->existing = 1;
        else if (whole(s, "ts")) rec->ts = 1;
        else if (whole(s, "fv")) rec->fv = 1;
        else if (whole(s, "fvanova")) rec->fv = rec->fvanova = 1;
        else if (whole(s, "lv")) rec->fv = rec->lv = 1;
        else if (abbrev(s, "generate", 3)) rec->generate = 1;
        else if (whole(s, "min") || whole(s, "max")) {
            int32_t v;
            // The bound on i is tested first, so the three words after min or max can be read. For
            // min ( 2 ) at i = 0 the index moves to 3, and the loop step then passes the closing
            // parenthesis.
            if (i + 3 >= w.size() || w[i + 1] != "(" || !int_word(w[i + 2], &v) || w[i + 3] != ")")
                return err_report(197);
            (s == "min" ? rec->min_count : rec->max_count) = v;
            i += 3;
        } else if (abbrev(s, "noprefix", 3)) rec->prefix = 0;
        else if (abbrev(s, "prefix", 1)) rec->prefix = 1;
        else if (whole(s, "none")) rec->none = 1;
        else if (abbrev(s, "numeric", 3)) rec->type = 1;
        else if (abbrev(s, "string", 3)) rec->type = 2;
        else if (whole(s, "str#")) rec->type = 3;
        else if (whole(s, "strL")) rec->type = 4;
        else {
            static const struct { const char *w; uint8_t k; } kinds[] = {
                {"aweight", PW_AW}, {"fweight", PW_FW}, {"iweight", PW_IW}, {"pweight", PW_PW}};
            bool found = false;
            for (const auto &k : kinds)
                if (abbrev(s, k.w, 2)) {
                    // Has to come before the bit is added, since an empty set is what marks the
                    // first kind. "aw fw" gives weights 1 | 2 = 3 and the default kind 1.
                    if (!rec->weights) rec->default_weight = k.k;
                    rec->weights |= k.k;
                    found = true;
                }
            if (!found) return err_report(197);
        }
    }
    // Catches contradictory limits such as min(3) max(2), and also a lone min() above the maxvar
    // setting.
    if (rec->min_count > rec->max_count) return err_report(197);
    return 0;
}

// ---- weights ---------------------------------------------------------------------

int wgt_note_assumed_ex(syntax_ctx *ctx, int kind, bool force)
{
    // A kind the user typed is kept and no note is printed. Otherwise both kind fields are set
    // before the tests below, so the kind is settled even when the note is suppressed.
    if (ctx->weight_typed != 0) return 0;
    ctx->weight_typed = static_cast<uint8_t>(kind);
    ctx->weight_kind = static_cast<uint8_t>(kind);
    if (interp.by_phase == 2) return 0;
    if (!ctx->has_weight) return 0;
    if (interp.from_program && !force) return 0;
    const char *word = kind == PW_AW ? "analytic" : kind == PW_FW ? "frequency" : kind == PW_IW ? "importance"
                                                                                               : "sampling";
    // The note is printed at output level 1 whatever the current level is, and the caller's level
    // is then put back.
    uint8_t saved = interp.output_level;
    interp.output_level = 1;
    std::string note = std::string("(") + word + " weights assumed)\n";
    disp_text(note.c_str());
    interp.output_level = saved;
    return 0;
}

int wgt_note_assumed(syntax_ctx *ctx, int kind)
{
    return wgt_note_assumed_ex(ctx, kind, false);
}

void wgt_kind_name(char *out, int kind)
{
    // Each word has seven letters, so out needs room for at least eight bytes.
    std::strcpy(out, kind == PW_AW ? "aweight" : kind == PW_FW ? "fweight" : kind == PW_IW ? "iweight" : "pweight");
}

// ---- the varlist text --------------------------------------------------------------

int parse_varlist_text(syntax_ctx *ctx, int type, const char *option, const std::string &sortindex,
                       const std::string &byindex, std::string *out)
{
    out->clear();
    // Two paths lead to the text: a list with factor-variable parts is written term by term, and
    // any other list variable by variable from ctx->varlist.
    if (ctx->fvlist && ctx->fv_setting == 1 && syn_has_fv_parts(ctx)) {
        // A list with factor-variable content is written as its terms; its
        // simple variables must be numeric under a numeric restriction.
        if (type == 1)
            for (int i = 0; i < ctx->var_count; ++i) {
                const int v = ctx->varlist[i];
                // Entries that do not number an existing variable are passed over, because the
                // type and name lookups would read outside their arrays.
                if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) continue;
                const storage_type t = var_type(v);
                if (storage_type_is_str(t) || t == ST_STRL) return type_error("string", v, option);
            }
        if (int rc = fvlist_terms_text_all(ctx->fvlist, out)) return rc;
        // Tells the program through s(fvops) that the list has factor-variable content; s(lvops)
        // is added when there are latent terms.
        if (sret_set_macro("fvops", "true")) return 950;
        if (ctx->fvlist->n_latent_terms > 0 && sret_set_macro("lvops", "true")) return 950;
        return 0;
    }
    if (ctx->fvlist)
        if (int rc = syn_vars_from_fvlist_checked(ctx, ctx->fvlist)) return rc;
    for (int i = 0; i < ctx->var_count; ++i) {
        int v = ctx->varlist[i];
        if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) continue;
        const char *name = var_name(v);
        // By-prefix variables are left out of the text, just as parse_engine leaves them out of
        // its count.
        if ((!sortindex.empty() && sortindex == name) || (!byindex.empty() && byindex == name)) continue;
        storage_type t = var_type(v);
        bool is_str = storage_type_is_str(t) || t == ST_STRL;
        // A strL variable counts as a string for types 1 and 2, but type 3 accepts str# alone and
        // type 4 strL alone. The first variable that does not fit ends the call with 109.
        switch (type) {
        case 1: if (is_str) return type_error("string", v, option); break;
        case 2: if (!is_str) return type_error("numeric", v, option); break;
        case 3: if (!storage_type_is_str(t)) return type_error("non-str#", v, option); break;
        case 4: if (t != ST_STRL) return type_error("non-strL", v, option); break;
        default: break;
        }
        if (!out->empty()) *out += ' ';
        // var_refs may be null, and an entry may have no operator; the bare name is written then.
        const ts_operator *op = ctx->var_refs ? ctx->var_refs[i].op : nullptr;
        if (op && ts_op_is_active(op)) *out += ts_op_text(op, true);
        *out += name;
    }
    // The text has to fit into a macro: with a capacity of 645200 the longest one accepted has
    // 645195 bytes.
    if (out->size() > mac_capacity() - 5) return err_report(103);
    return 0;
}

// ---- the engine ---------------------------------------------------------------------

int parse_engine(char *out)
{
    (void)out;
    syntax_ctx *ctx = &syntax_global;

    // 1. The leading name element of a syntax line.
    if (parse_eng.syntax_mode && parse_eng.name_elem.mode != 0)
        if (int rc = syntax_leading_element()) return rc;

    // 2. Element specifications.
    parse_elem_spec vl, us, ifs, ins, ex, wt;
    // Reading stops at the first bad specification, so the locals of the elements after it are
    // then still in place.
    const struct { const char *name; parse_elem_spec *rec; } elems[] = {
        {"varlist", &vl}, {"using", &us}, {"if", &ifs}, {"in", &ins}, {"exp", &ex}, {"weight", &wt}};
    for (const auto &e : elems)
        if (int rc = parse_varlist_spec(e.name, e.rec)) return rc;

    // 3. The by-prefix variables.
    std::string sortindex, byindex;
    // Both names stay in use to the end: for the count, the varlist text and the options. An empty
    // name excludes nothing.
    mac_by_index_names(&sortindex, &byindex);

    // 4. =exp and weights exclude each other; weights are never required.
    if ((ex.setting != 3 && wt.setting != 3) || wt.setting == 1) return err_report(198);

    // 5. Option specifications.
    std::vector<parse_opt_spec> opts;
    if (int rc = parse_option_spec(&opts)) return rc;

    // 6. s() is cleared when operators or factor variables may appear.
    if (vl.ts || vl.fv) nobj_free_kind(NOBJ_SMACRO);

    // 7. The standard-syntax context.
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    // The specification's 3 is translated to the parser's own SYNTAX_NOT_ALLOWED, while 0 and 1
    // pass through unchanged. The operator and factor-variable settings take plain numbers
    // instead.
    ctx->varlist_setting = vl.setting == 3 ? static_cast<uint8_t>(SYNTAX_NOT_ALLOWED) : vl.setting;
    ctx->varlist_existing = vl.existing;
    ctx->tsops_setting = vl.ts ? 0 : 3;
    ctx->fv_setting = vl.fv ? 1 : 3;
    ctx->fv_latent = vl.lv;
    ctx->in_setting = ins.setting == 3 ? static_cast<uint8_t>(SYNTAX_NOT_ALLOWED) : ins.setting;
    ctx->using_setting = us.setting == 3 ? static_cast<uint8_t>(SYNTAX_NOT_ALLOWED) : us.setting;
    ctx->weight_setting = wt.setting == 3 ? SYNTAX_NOT_ALLOWED : SYNTAX_ALLOWED;
    ctx->weights_allowed = wt.weights;
    ctx->exp_setting = ex.setting == 3 ? static_cast<uint8_t>(SYNTAX_NOT_ALLOWED) : ex.setting;
    ctx->exp_kind = SYNTAX_EXP_ANY;
    // The parser is told only whether an if is allowed; a required one is checked after the parse,
    // in step 10.
    ctx->if_setting = ifs.setting == 3 ? SYNTAX_NOT_ALLOWED : SYNTAX_ALLOWED;
    ctx->options_setting = opts.empty() ? SYNTAX_NOT_ALLOWED : SYNTAX_ALLOWED;
    // Set for the one call of syntax_parse and reset before rc is tested, so a failed parse does
    // not leave it on.
    syntax_module.program_under_by = interp.program_by_group;

    // 8. The standard parser.
    int rc = syntax_parse(&interp.parse, ctx);
    syntax_module.program_under_by = 0;
    if (rc) return rc;

    // 9. An omitted varlist means every variable unless none or not allowed.
    if (!ctx->has_varlist && (vl.setting == 3 || vl.none)) ctx->var_count = 0;

    // 10. Counts and the required if: a factor-variable list counts its
    // terms.
    int count = 0;
    // By-prefix variables are not counted. A number above K has no name to compare, so it is
    // counted without that test.
    for (int i = 0; i < ctx->var_count; ++i) {
        int v = ctx->varlist[i];
        if (v < 1) continue;
        if (v <= static_cast<int>(dsa_sys.mirror.K)) {
            const char *n = var_name(v);
            if ((!sortindex.empty() && sortindex == n) || (!byindex.empty() && byindex == n)) continue;
        }
        ++count;
    }
    const bool latent = ctx->fvlist && ctx->fvlist->n_latent_terms > 0;
    // The number of terms replaces the number of variables. A list with only latent terms has no
    // variables and still counts this way.
    if (ctx->fvlist && ctx->has_varlist && (latent || ctx->var_count > 0)) count = ctx->fvlist->n_terms;
    if (vl.setting != 3) {
        // With min(2) max(3), one variable gives 102 and four give 103.
        if (count < vl.min_count) return err_report(102);
        if (count > vl.max_count) return err_report(103);
    }
    if (ifs.setting == 1 && !ctx->has_if) {
        interp.output_level = LEVEL_ERROR;
        disp_text("if exp required\n");
        return 100;
    }

    // 11. The varlist local.
    if (vl.setting != 3 && (ctx->var_count > 0 || latent) && (ctx->has_varlist || !vl.none)) {
        std::string text;
        if (int r = parse_varlist_text(ctx, vl.type, nullptr, sortindex, byindex, &text)) return r;
        if (int r = parse_local_put("varlist", text)) return r;
    }

    // 12. typlist and the new variables of syntax.
    if (parse_eng.syntax_mode && vl.setting != 3 && !vl.existing) {
        // Clears any earlier typlist, so that nothing stale remains when there are no variables to
        // describe.
        parse_local_put("typlist", "");
        if (ctx->var_count > 0) {
            std::string types;
            for (int i = 0; i < ctx->var_count; ++i) {
                int v = ctx->varlist[i];
                if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) continue;
                if (!types.empty()) types += ' ';
                types += storage_type_name(var_type(v));
            }
            if (int r = parse_local_put("typlist", types)) return r;
            // Without generate the new variables served only to check names and types. Both are
            // already stored as text by now, so everything after committed_vars can be dropped.
            if (!vl.generate && dsa_sys.cur && static_cast<int32_t>(dsa_sys.mirror.K) > interp.committed_vars)
                dsa_drop_vars_after(dsa_sys.cur, static_cast<uint32_t>(interp.committed_vars), 0);
        }
    }

    // 13. s(tsops).
    bool ts_used = false;
    // One active operator anywhere in the list is enough. This has to follow step 6, which would
    // otherwise clear the result again.
    for (int i = 0; i < ctx->var_count; ++i)
        if (ctx->var_refs && ctx->var_refs[i].op && ts_op_is_active(ctx->var_refs[i].op)) ts_used = true;
    if (ts_used)
        if (sret_set_macro("tsops", "true")) return 950;

    // 14. in.
    if (ctx->has_in && interp.by_phase == 0) {
        // With observations 1 to 10 the local holds "in 1/10", or "1/10" under noprefix.
        std::string t = ins.prefix ? "in " : "";
        t += std::to_string(ctx->first) + "/" + std::to_string(ctx->last);
        if (int r = parse_local_put("in", t)) return r;
    }

    // 15. using.
    if (ctx->using_name[0]) {
        std::string t;
        // noprefix gives the bare file name. From version 600 on the name is put in compound
        // quotes, which keep a name with blanks or quotes in one piece.
        if (!us.prefix) t = ctx->using_name;
        else if (interp.version < 600) t = std::string("using ") + ctx->using_name;
        else t = std::string("using `\"") + ctx->using_name + "\"'";
        if (int r = parse_local_put("using", t)) return r;
    }

    // 16. if.
    if (ctx->has_if) {
        std::string t = (ifs.prefix ? "if " : "") + text_span(ctx->if_expr);
        if (int r = parse_local_put("if", t)) return r;
    }

    // 17. exp and weight.
    if (ctx->has_weight) {
        // has_weight covers =exp as well as weights. Step 4 let at most one of the two be
        // specified, so the prefix choice comes from whichever was.
        bool prefix = ex.setting != 3 ? ex.prefix : wt.prefix;
        std::string t = (prefix ? "= " : "") + text_span(ctx->exp_expr);
        if (int r = parse_local_put("exp", t)) return r;
        if (wt.setting != 3) {
            // Forced, because the note would otherwise be suppressed inside a program. It has to
            // run before weight_typed is read below, as it fills in the default kind when the user
            // gave none.
            wgt_note_assumed_ex(ctx, wt.default_weight, true);
            char kind[16];
            wgt_kind_name(kind, ctx->weight_typed);
            if (int r = parse_local_put("weight", kind)) return r;
        }
    }

    // 18. Options.
    if (int r = parse_apply_options(opts, sortindex, byindex)) return r;

    // 19. New variables that stay are filled with missing values.
    if (dsa_sys.cur) {
        dsa_store *s = dsa_sys.cur;
        // Covers just the variables added since the last commit. When step 12 dropped them, the
        // loop has nothing to do.
        for (int v = interp.committed_vars + 1; v <= static_cast<int>(s->K); ++v) {
            win_poll_now();
            // A break returns before committed_vars is advanced, so the new variables still count
            // as uncommitted.
            if (interp.break_flag) return 1;
            storage_type t = s->typ[v - 1];
            for (uint64_t r = 1; r <= dsa_sys.mirror.N; ++r) {
                switch (t) {
                case ST_DOUBLE: case ST_OLD_DOUBLE: dsa_put_double(s, v, r, missing_double(0)); break;
                case ST_FLOAT: case ST_OLD_FLOAT: dsa_put_float(s, v, r, missing_float(0)); break;
                case ST_LONG: case ST_OLD_LONG: dsa_put_long(s, v, r, missing_long(0)); break;
                case ST_INT: case ST_OLD_INT: dsa_put_int(s, v, r, missing_int(0)); break;
                case ST_BYTE: case ST_OLD_BYTE: dsa_put_byte(s, v, r, missing_byte(0)); break;
                default:
                    // For a str# variable the type code is also the cell width in bytes, so this
                    // zeroes the whole cell and leaves an empty string.
                    if (storage_type_is_str(t)) std::memset(dsa_cell_at(s, v, r), 0, t);
                    break;
                }
            }
        }
        // From here on the filled variables belong to the dataset, and a later run neither drops
        // nor refills them.
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    return 0;
}
