// Latent variables in factor-variable varlists: names recognised as latent
// (capitalised names, or names listed beforehand), level specifications in
// brackets, the terms of a latent element, and the messages for names that
// are neither variables nor latent variables.
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/fv/fv_parse_internal.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr size_t NAME_LIMIT = 128;
constexpr int MSG_NOT_ALLOWED = 25;

bool capital(const std::string &s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }

std::string level_name(const fv_parser &p, const lv_level &l)
{
    if (l.kind == LV_LEVEL_ALL) return "_all";
    if (l.kind == LV_LEVEL_N) return "_n";
    return p.var_name(l.var);
}

// "[school>class]" of an element.
std::string bracket_text(const fv_parser &p, const fv_element &el)
{
    std::string s = "[";
    for (int i = 0; i < el.lv.n_levels; ++i) {
        if (i) s += '>';
        s += level_name(p, el.lv.levels[i]);
    }
    return s + "]";
}

int not_found(const fv_parser &p, const fv_element &el, const std::string &name, bool latent)
{
    if (latent) latent_name_remove(name.c_str());
    const bool levels = el.has_levels();
    if (levels || latent_names.long_message) {
        const std::string br = levels ? bracket_text(p, el) : std::string();
        std::string s = "{p 0 0 2}";
        s += levels ? "latent variable {bf:" + name + "} not found;{break}" : "variable {bf:" + name + "} not found;{break}";
        if (levels) s += "'{bf:" + name + br + "}' specifies a latent variable at level '{bf:" + br + "}'";
        else s += "Perhaps you meant '{bf:" + name + "}' to specify a latent variable";
        s += ".{break}For '{bf:" + name + br + "}' to be a valid latent variable specification, '{bf:" + name + "}' ";
        s += latent_names.mode != 0 ? "must begin with a capital letter." : "must appear in the {bf:latent()} option.";
        s += "{p_end}\n";
        err_print_kmcl(s);
        return 111;
    }
    err_print_kmcl("variable {bf:" + name + "} not found\n");
    return 111;
}

int cons_with_levels(const fv_parser &p, const fv_element &el)
{
    const std::string br = bracket_text(p, el);
    err_print_kmcl("{p 0 0 2}'_cons" + br + "' not allowed;{break}'_cons" + br +
                   "' specifies a latent variable at level '" + br + "'.{break}'_cons' may not be used in this "
                   "manner.{p_end}\n");
    return 198;
}

int ts_on_latent(const std::string &text, bool e, const std::string &name)
{
    err_print(text + (e ? "e" : "") + "." + name + " not allowed;\n");
    err_print("time-series operators not allowed on latent variables\n");
    return 101;
}

int level_error(int kind) { return fvlist_operator_error(kind, true); }

}  // namespace

bool fv_parser::level_spec_follows() const
{
    parse_save saved;
    parse_ctx_save(pc, &saved);
    static const char seps[] = " \\\"'`:;,/!@|#$%^&()-+={}";
    const std::string t = tok_next(pc, seps);
    parse_ctx_restore(pc, &saved);
    return t.find('[') != std::string::npos;
}

int fv_parser::level_step(fv_element *el)
{
    // The element's name heads the level specification in messages.
    if (!el->latent.empty()) {
        el->lv.name = el->latent[0];
        el->lv.name_is_latent = 1;
    } else if (!el->vars.empty()) {
        el->lv.name = el->vars[0];
        el->lv.name_is_latent = 0;
    }
    std::string tok = next_token();
    if (tok != "[") {
        err_print("invalid latent variable specification;\n");
        err_print("'" + tok + "' found where '[' expected\n");
        return 198;
    }
    bool lt = false, gt = false;
    for (;;) {
        tok = next_token();
        // The end of the text right after "[" or a separator.
        if (tok.empty()) return level_error(3);
        lv_level l;
        if (tok == "_all") {
            l.kind = LV_LEVEL_ALL;
        } else if (tok == "_n") {
            l.kind = LV_LEVEL_N;
        } else if (std::strchr(FV_SEP, tok[0])) {
            return level_error(7);
        } else {
            const int v = lookup(tok, false);
            if (v < 0) return -v;
            l.var = v;
            l.kind = LV_LEVEL_VAR;
        }
        const std::string sep = next_token();
        if (sep != "#" && sep != "<" && sep != ">" && sep != "]") return level_error(7);
        if (int rc = lv_spec_check(&el->lv, l.var, l.kind, sep == "]" ? 0 : sep[0])) return rc;
        if (sep == "<") lt = true;
        if (sep == ">") gt = true;
        if (lt && gt) return level_error(5);
        if (sep == "]") break;
    }
    if (lt) {
        // a<b<c is c>b>a: the levels reversed, each separator turned round.
        lv_spec r = el->lv;
        const int n = el->lv.n_levels;
        for (int i = 0; i < n; ++i) {
            r.levels[i] = el->lv.levels[n - 1 - i];
            const char s = i + 1 < n ? el->lv.levels[n - 2 - i].sep : 0;
            r.levels[i].sep = s == '<' ? '>' : s;
        }
        el->lv = r;
    }
    lv_spec_parse(&el->lv);
    if (int rc = lv_level_check(ctx, el->lv)) return rc;
    if (el->lv.n_levels > 1 && el->lv.levels[el->lv.n_levels - 1].kind == LV_LEVEL_N) {
        el->lv.levels[0] = el->lv.levels[el->lv.n_levels - 1];
        el->lv.levels[0].sep = 0;
        el->lv.n_levels = 1;
    }
    int depth = 0;
    for (int i = 0; i < el->lv.n_levels; ++i) {
        el->depth[i] = depth;
        if (el->lv.levels[i].sep == '>') ++depth;
    }
    return 0;
}

int fv_parser::latent_capital(fv_element *el, bool ranges)
{
    const bool levels_follow = level_spec_follows();
    const std::string tok = next_token();
    el->first_name = tok;
    if (storage_type_code(tok.c_str()) != 0 || tok == "_skip" || tok.size() > NAME_LIMIT)
        return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
    bool found_latent = false;
    if (tok == "_all") {
        for (int v = 1; v <= name_count(); ++v)
            if (std::strcmp(var_name(v), "(e)") != 0)
                if (int rc = el->add_var(v)) return rc;
    } else if (tok.find_first_of("*?~") != std::string::npos) {
        bool matched = false;
        if (int rc = wildcard(el, tok, false, &matched)) return rc;
    } else {
        if (int rc = latent_name_check(tok.c_str(), true)) return rc;
        const int at = latent_name_lookup(tok.c_str(), false, latent_names_table(), latent_names.count);
        bool added = false;
        if (at > 0) {
            found_latent = true;
            added = true;
            if (int rc = el->add_latent(at)) return rc;
        } else if (latent_names.mode == 2 || !capital(tok)) {
            const int n = name_count();
            const int v = varname_lookup(tok.c_str(), 11, levels_follow || !interp.varabbrev, names(), n);
            if (v >= 1 && v <= n) {
                added = true;
                if (int rc = el->add_var(v)) return rc;
                if (ranges) {
                    if (next_token() == "-") {
                        const int last = lookup(next_token(), false);
                        if (last < 0) return -last;
                        if (last < v) {
                            err_print("variables out of order\n");
                            return 111;
                        }
                        for (int w = v + 1; w <= last; ++w)
                            if (std::strcmp(var_name(w), "(e)") != 0)
                                if (int rc = el->add_var(w)) return rc;
                    } else {
                        tok_push_back(pc);
                    }
                }
            }
        }
        if (!added) {
            if (int rc = latent_name_add(tok.c_str(), 0)) return rc;
            if (int rc = el->add_latent(latent_names.count)) return rc;
        }
    }
    if (levels_follow)
        if (int rc = level_step(el)) return rc;
    if (!found_latent) {
        for (int i : el->latent) {
            const std::string name = lv_latent_name(i);
            if (name == "_cons" && el->has_levels()) return cons_with_levels(*this, *el);
            if (!capital(name)) return not_found(*this, *el, name, true);
        }
        if (el->has_levels())
            for (int v : el->vars)
                if (!capital(var_name(v))) return not_found(*this, *el, var_name(v), false);
    }
    if (el->has_levels()) {
        for (int v : el->vars) {
            const char *name = var_name(v);
            int at = latent_name_lookup(name, false, latent_names_table(), latent_names.count);
            if (at <= 0) {
                if (int rc = latent_name_add(name, 0)) return rc;
                at = latent_names.count;
            }
            if (int rc = el->add_latent(at)) return rc;
        }
        el->vars.clear();
    }
    return 0;
}

int fv_parser::latent_listed(fv_element *el, bool ranges)
{
    const bool levels_follow = level_spec_follows();
    const int noted = latent_names.count;
    const std::string tok = next_token();
    el->first_name = tok;
    if (storage_type_code(tok.c_str()) != 0 || tok == "_skip" || tok.size() > NAME_LIMIT)
        return err_msg_arg(tok.c_str(), MSG_NOT_ALLOWED, 101);
    if (tok == "_all") {
        if (!levels_follow)
            for (int v = 1; v <= name_count(); ++v)
                if (std::strcmp(var_name(v), "(e)") != 0)
                    if (int rc = el->add_var(v)) return rc;
        for (int i = 1; i <= latent_names.count; ++i)
            if (int rc = el->add_latent(i)) return rc;
    } else if (tok.find_first_of("*?~") != std::string::npos) {
        bool matched = false;
        if (int rc = wildcard(el, tok, true, &matched)) return rc;
        if (!matched) {
            std::string pattern = tok;
            for (char &c : pattern)
                if (c == '~') c = '*';
            err_print_kmcl("variable {bf}" + pattern + "{sf} not found\n");
            return 111;
        }
    } else {
        if (int rc = latent_name_check(tok.c_str(), true)) return rc;
        std::string end;
        if (ranges && next_token() == "-") {
            end = next_token();
            if (end.size() > NAME_LIMIT) return err_msg_arg(end.c_str(), MSG_NOT_ALLOWED, 101);
            if (int rc = latent_name_check(end.c_str(), true)) return rc;
        } else if (ranges) {
            tok_push_back(pc);
        }
        const bool abbrev = interp.varabbrev != 0;
        const int n = name_count();
        auto var_of = [&](const std::string &s) {
            const int v = varname_lookup(s.c_str(), 11, !abbrev, names(), n);
            return v >= 1 && v <= n ? v : 0;
        };
        auto latent_of = [&](const std::string &s) {
            const int l = latent_name_lookup(s.c_str(), abbrev, latent_names_table(), latent_names.count);
            return l > 0 ? l : 0;
        };
        int v = var_of(tok), v_end = end.empty() ? v : var_of(end);
        int l = latent_of(tok), l_end = end.empty() ? l : latent_of(end);
        if (v && v_end < v) v = 0;
        if (l && l_end < l) l = 0;
        if (v && l) {
            const std::string lname = lv_latent_name(l);
            if (lname == var_name(v) || lname == tok) v = 0;
            else if (tok == var_name(v)) l = 0;
            else return err_name_msg(4, tok.c_str());
        }
        if (v) {
            for (int w = v; w <= v_end; ++w)
                if (std::strcmp(var_name(w), "(e)") != 0)
                    if (int rc = el->add_var(w)) return rc;
        } else if (l) {
            for (int w = l; w <= l_end; ++w)
                if (int rc = el->add_latent(w)) return rc;
        } else if (!end.empty()) {
            err_print("'" + tok + "-" + end + "' does not identify a valid range of variables\n");
            return 111;
        } else {
            if (int rc = latent_name_add(tok.c_str(), 0)) return rc;
            if (int rc = el->add_latent(latent_names.count)) return rc;
        }
    }
    if (levels_follow)
        if (int rc = level_step(el)) return rc;
    // Names the element added are no names of the latent() option.
    std::string first_new;
    for (int i : el->latent)
        if (i > noted && first_new.empty()) first_new = lv_latent_name(i);
    if (!first_new.empty()) {
        for (int i = latent_names.count; i > noted; --i) latent_name_remove(lv_latent_name(i));
        return not_found(*this, *el, first_new, false);
    }
    if (el->has_levels()) {
        for (int v : el->vars) {
            const int at = latent_name_lookup(var_name(v), false, latent_names_table(), latent_names.count);
            if (at <= 0) return not_found(*this, *el, var_name(v), false);
            bool seen = false;
            for (int i : el->latent) seen = seen || i == at;
            if (!seen)
                if (int rc = el->add_latent(at)) return rc;
        }
        el->vars.clear();
    }
    return 0;
}

int fv_parser::latent_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops)
{
    const bool levels = el.has_levels();
    fv_lvar_levels lv;
    lv.n = el.lv.n_levels;
    for (int i = 0; i < lv.n; ++i) {
        lv.var[i] = el.lv.levels[i].var;
        lv.kind[i] = el.lv.levels[i].kind;
        lv.sep[i] = static_cast<uint8_t>(el.lv.levels[i].sep);
        lv.depth[i] = el.depth[i];
    }
    const int nops = ops.count > 0 ? ops.count : 1;
    // A latent-kind term for a latent name (var 0) or an observed variable.
    auto latent_kind = [&](const std::string &name, int ident, int var) {
        for (int k = 0; k < nops; ++k) {
            std::string text;
            tsop_text(ops, k, &text);
            ts_operator op{};
            if (!text.empty()) {
                if (var == 0 || levels) return ts_on_latent(text, st.e_flag != 0, name);
                if (int rc = ts_op_parse(&op, (text + ".").c_str())) return rc;
                if (ts_op_is_active(&op) && is_string_var(var)) {
                    err_print(name + ":  may not use time-series operators on string variables\n");
                    return 109;
                }
            }
            if (int rc = fvlist_add_latent_term(list, nullptr, name.c_str(), name.c_str(), ident, lv, &op, st.e_flag))
                return rc;
        }
        return 0;
    };
    if (st.e_flag || levels) {
        for (int v : el.vars)
            if (int rc = latent_kind(var_name(v), v, v)) return rc;
    } else if (!el.vars.empty()) {
        fv_element observed = el;
        observed.latent.clear();
        if (int rc = st.factor_default ? factor_terms(list, st, observed, ops) : plain_terms(list, st, observed, ops))
            return rc;
    }
    for (int i : el.latent) {
        const std::string name = lv_latent_name(i);
        if (latent_names.level_counts[static_cast<size_t>(i - 1)] > 0) {
            for (int k = 0; k < nops; ++k) {
                std::string text;
                tsop_text(ops, k, &text);
                if (!text.empty()) {
                    err_print(text + "." + name + " not allowed;\n");
                    err_print("time-series operators not allowed on latent variables\n");
                    return 101;
                }
                if (int rc = fvlist_add_factor_term(list, nullptr, name.c_str(), i, nullptr, &st.ops, true,
                                                    st.in_interaction != 0))
                    return rc;
            }
        } else if (st.ops.i) {
            lv_spec shown = el.lv;
            shown.name = i;
            shown.name_is_latent = 1;
            err_print_kmcl("{p 0 0 2}factor-variable operators not allowed on latent variable " +
                           lv_list_text(ctx, shown) + "{p_end}\n");
            return 198;
        } else if (int rc = latent_kind(name, i, 0)) {
            return rc;
        }
    }
    return 0;
}
