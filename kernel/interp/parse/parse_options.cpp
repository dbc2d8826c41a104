// Option specifications: reading them and matching the typed options.
#include "kernel/interp/parse/parse_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

const double MISSING = std::ldexp(1.0, 1023);

int32_t maxvar_setting()
{
    uint64_t m = mac_capacity();
    return m > 200 ? static_cast<int32_t>((m - 200) / 129) : MAC_DEFAULT_MAXVAR;
}

bool abbrev(const std::string &t, const char *full, int min) { return cmd_abbrev_match(t.c_str(), full, min) != 0; }

// Words inside an option's parentheses: blanks separate; "=", "<", ">",
// "<=" and ">=" are words of their own; "+" first is a word of its own.
std::vector<std::string> inner_words(const std::string &s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '+') {
        out.emplace_back("+");
        ++i;
    }
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == ' ') {
            flush();
        } else if (c == '=' || c == '<' || c == '>') {
            flush();
            if ((c == '<' || c == '>') && i + 1 < s.size() && s[i + 1] == '=') {
                out.push_back(std::string(1, c) + "=");
                ++i;
            } else {
                out.emplace_back(1, c);
            }
        } else {
            cur += c;
        }
    }
    flush();
    return out;
}

bool int_word(const std::string &w, long long *v)
{
    if (w.empty() || w.size() > 11 || int_text_check(w.c_str()) != 0) return false;
    *v = std::strtoll(w.c_str(), nullptr, 10);
    return *v >= -2147483647LL && *v <= 2147483647LL;
}

bool number_word(const std::string &w, double *v)
{
    const char *e = nullptr;
    int k = num_text_check(w.c_str(), &e);
    if (k == 2) return false;
    if (k == 1) {
        num_from_text(v, w.c_str());
        return true;
    }
    return !num_text_to_double_opt(w.c_str(), v, false);
}

// The words of one kind; false when the specification is invalid.
bool kind_words(parse_opt_spec *o, const std::vector<std::string> &w, size_t i)
{
    const std::string &k = w[i++];
    auto eq_int = [&](long long *v) {
        if (i + 1 >= w.size() || w[i] != "=" || !int_word(w[i + 1], v)) return false;
        i += 2;
        return true;
    };
    if (abbrev(k, "string", 3)) {
        o->kind = POK_STRING;
        for (; i < w.size(); ++i) {
            if (w[i] == "asis") o->asis = 1;
            else return false;
        }
        return true;
    }
    if (abbrev(k, "integer", 3) || abbrev(k, "real", 3)) {
        bool is_int = k[0] == 'i';
        o->kind = is_int ? POK_INTEGER : POK_REAL;
        o->real_default = o->required ? MISSING : 0;
        if (i < w.size()) {
            if (is_int) {
                long long v;
                if (!int_word(w[i], &v)) return false;
                o->int_default = static_cast<int32_t>(v);
            } else if (!number_word(w[i], &o->real_default) || !(o->real_default < MISSING)) {
                return false;
            }
            ++i;
        } else if (!o->required) {
            // An optional integer or real option needs its default.
            return false;
        }
        return i == w.size();
    }
    if (k == "cilevel" || k == "crlevel") {
        o->kind = k == "cilevel" ? POK_CILEVEL : POK_CRLEVEL;
        return i == w.size();
    }
    if (abbrev(k, "passthru", 4)) {
        o->kind = POK_PASSTHRU;
        return i == w.size();
    }
    if (k == "numlist") {
        o->kind = POK_NUMLIST;
        o->lower = o->upper = MISSING;
        while (i < w.size()) {
            const std::string &s = w[i];
            long long v;
            double d;
            if (abbrev(s, "ascending", 3)) o->nl_flags |= PNL_ASCENDING, ++i;
            else if (abbrev(s, "descending", 4)) o->nl_flags |= PNL_DESCENDING, ++i;
            else if (abbrev(s, "integer", 3)) o->nl_flags |= PNL_INTEGER, ++i;
            else if (abbrev(s, "missingokay", 4)) o->nl_flags |= PNL_MISSING, ++i;
            else if (s == "sort") o->nl_flags |= PNL_SORT, ++i;
            else if (s == "min" || s == "max") {
                ++i;
                if (!eq_int(&v)) return false;
                if (s == "min") {
                    if (v < 0 || v > o->nl_max) return false;
                    o->nl_min = static_cast<int32_t>(v);
                } else {
                    if (v < o->nl_min || v > 2500) return false;
                    o->nl_max = static_cast<int32_t>(v);
                }
            } else if (s == ">" || s == ">=" || s == "<" || s == "<=") {
                if (i + 1 >= w.size() || !number_word(w[i + 1], &d)) return false;
                if (s[0] == '>') {
                    o->lower = d;
                    o->nl_flags |= s.size() == 2 ? PNL_LOWER_INCL : PNL_LOWER_STRICT;
                } else {
                    o->upper = d;
                    o->nl_flags |= s.size() == 2 ? PNL_UPPER_INCL : PNL_UPPER_STRICT;
                }
                i += 2;
            } else {
                return false;
            }
        }
        return !((o->nl_flags & PNL_ASCENDING) && (o->nl_flags & PNL_DESCENDING));
    }
    if (k == "varlist" || k == "varname" || k == "namelist" || k == "name") {
        bool vars = k[0] == 'v';
        o->kind = vars ? POK_VARLIST : POK_NAMELIST;
        o->min_count = 1;
        o->max_count = (k == "varname" || k == "name") ? 1 : maxvar_setting();
        while (i < w.size()) {
            const std::string &s = w[i];
            long long v;
            if (s == "min" || s == "max") {
                ++i;
                if (!eq_int(&v)) return false;
                if (s == "min") {
                    if (v < 1 || v > o->max_count) return false;
                    o->min_count = static_cast<int32_t>(v);
                } else {
                    if (v < o->min_count || v > maxvar_setting()) return false;
                    o->max_count = static_cast<int32_t>(v);
                }
                continue;
            }
            ++i;
            if (!vars) {
                if (s == "local") o->local = 1;
                else return false;
            } else if (abbrev(s, "numeric", 3)) o->type = 1;
            else if (abbrev(s, "string", 3)) o->type = 2;
            else if (s == "str#") o->type = 3;
            else if (s == "strL") o->type = 4;
            else if (s == "ts") o->ts = 1;
            else if (s == "fv") o->fv = 1;
            else if (s == "fvanova") o->fv = o->fvanova = 1;
            else if (s == "lv") o->fv = o->lv = 1;
            else return false;
        }
        return true;
    }
    return false;
}

void err_line(const std::string &kmcl) { err_print_kmcl(kmcl); }

int required_msg(const parse_opt_spec &o, bool with_parens)
{
    err_line("option {bf}" + o.name + (with_parens ? "()" : "") + "{sf} required\n");
    return 198;
}

int invalid_msg(const parse_opt_spec &o)
{
    err_line("option {bf}" + o.name + "(){sf} invalid\n");
    return 198;
}

std::string local_name(const std::string &n)
{
    return n.substr(0, interp.version < 700 ? 7 : 127);
}

// The raw text of option record i: its name and, when "(" follows, the
// argument to the matching ")".
std::string option_text(const char *p)
{
    const char *s = p;
    while (*p && *p != ' ' && *p != '(' && *p != ',') ++p;
    std::string out(s, p);
    if (*p != '(') return out;
    const char *a = ++p;
    int depth = 1;
    while (*p) {
        if (*p == '"') {
            const char *q = std::strchr(p + 1, '"');
            p = q ? q + 1 : p + std::strlen(p);
            continue;
        }
        if (p[0] == '`' && p[1] == '"') {
            int d = 0;
            while (*p) {
                if (p[0] == '`' && p[1] == '"') ++d, p += 2;
                else if (p[0] == '"' && p[1] == '\'') {
                    p += 2;
                    if (--d == 0) break;
                } else ++p;
            }
            continue;
        }
        if (*p == '(') ++depth;
        if (*p == ')' && --depth == 0) break;
        ++p;
    }
    return out + "(" + std::string(a, p) + ")";
}

// The numlist reader writes the option's local itself.
int numlist_option(const parse_opt_spec &o, const std::string &text, const std::string &lname)
{
    parse_ctx tok{};
    std::string stored = "_" + lname;
    double low = (o.nl_flags & (PNL_LOWER_INCL | PNL_LOWER_STRICT)) ? o.lower : -MISSING;
    double high = (o.nl_flags & (PNL_UPPER_INCL | PNL_UPPER_STRICT)) ? o.upper : MISSING;
    int rc = numlist_expand(&tok, text.c_str(), stored.c_str(), o.nl_min, o.nl_max, static_cast<int>(o.nl_flags),
                            low, high);
    if (rc == 0) return 0;
    err_line(o.name + "() invalid -- ");
    return numlist_error(rc, o.nl_max == 1);
}

int varlist_option(const parse_opt_spec &o, const std::string &text, const std::string &sortindex,
                   const std::string &byindex, std::string *value)
{
    syntax_ctx *ctx = &syntax_global;
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    ctx->varlist_existing = 1;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->tsops_setting = o.ts ? 0 : 3;
    ctx->fv_setting = o.fv ? 1 : 3;
    ctx->fv_latent = o.lv;
    if (int rc = varlist_parse(&pc, ctx)) {
        err_line("(error in option {bf:" + o.name + "()})\n");
        return rc;
    }
    if (*tok_next(&pc, TOK_SEP_COMMAND)) {
        err_line(o.name + "() does not contain a valid " + (o.max_count == 1 ? "varname" : "varlist") + "\n");
        return 198;
    }
    if (ctx->var_count < o.min_count || ctx->var_count > o.max_count) {
        int code = ctx->var_count < o.min_count ? 102 : 103;
        return err_report_with_prefix((o.name + "()").c_str(), code, true);
    }
    if (int rc = parse_varlist_text(ctx, o.type, o.name.c_str(), sortindex, byindex, value)) return rc;
    for (int i = 0; i < ctx->var_count; ++i)
        if (ctx->var_refs && ctx->var_refs[i].op && ts_op_is_active(ctx->var_refs[i].op))
            if (sret_set_macro("tsops", "true")) return 950;
    return 0;
}

int namelist_option(const parse_opt_spec &o, const std::string &text)
{
    int count = 0;
    const char *p = text.c_str();
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char *s = p;
        while (*p && *p != ' ') ++p;
        std::string w(s, p);
        if (o.local) {
            if (int rc = name_check_local(nullptr, w.c_str())) return rc;
        } else if (name_check(w.c_str(), false)) {
            // The name is typed text: shown as characters, never as markup.
            err_line(kmcl_escape(w) + " invalid name\n");
            return 198;
        }
        ++count;
    }
    if (count < o.min_count) {
        err_line("option " + o.name + "():  too few names specified\n");
        return 102;
    }
    if (count > o.max_count) {
        err_line("option " + o.name + "():  too many names specified\n");
        return 103;
    }
    return 0;
}

}  // namespace

bool parse_opt_name(const std::string &written, std::string *stored, int *min)
{
    if (written.empty() || written.size() > static_cast<size_t>(interp.version < 600 ? 10 : 128)) return false;
    size_t u = 0;
    while (u < written.size() && written[u] == '_') ++u;
    size_t c = u;
    while (c < written.size() && written[c] >= 'A' && written[c] <= 'Z') ++c;
    *stored = written;
    for (size_t i = u; i < c; ++i) (*stored)[i] = static_cast<char>((*stored)[i] - 'A' + 'a');
    *min = c > u ? static_cast<int>(c) : static_cast<int>(written.size());
    return true;
}

int parse_option_spec_text(const char *text, std::vector<parse_opt_spec> *list)
{
    const char *p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) return 0;
        if (list->size() >= PARSE_OPTSPEC_MAX) return 197;
        parse_opt_spec o;
        const char *s = p;
        while (*p && *p != ' ' && *p != '(') ++p;
        std::string word(s, p);
        if (word == "*" && *p != '(') {
            o.kind = POK_REST;
            list->push_back(o);
            continue;
        }
        if (*p == '(') {
            // Name(kind ...): the "no" stays part of the name.
            const char *a = ++p;
            int depth = 1;
            while (*p && !(*p == ')' && depth == 1)) {
                if (*p == '(') ++depth;
                if (*p == ')') --depth;
                ++p;
            }
            if (*p != ')') return 197;
            std::string inner(a, p);
            ++p;
            if (!parse_opt_name(word, &o.name, &o.min_abbrev)) return 197;
            std::vector<std::string> w = inner_words(inner);
            size_t i = 0;
            if (i < w.size() && w[i] == "+") {
                o.required = 1;
                ++i;
            }
            if (i >= w.size()) return 197;
            if (!kind_words(&o, w, i)) return 197;
        } else {
            if (!word.empty() && word.back() == '+') {
                o.required = 1;
                word.pop_back();
            }
            if (word.size() > 2 && word[0] == 'n' && word[1] == 'o' &&
                (word[2] == '_' || (word[2] >= 'A' && word[2] <= 'Z'))) {
                o.no_flag = 1;
                word.erase(0, 2);
            }
            if (!parse_opt_name(word, &o.name, &o.min_abbrev)) return 197;
            o.kind = POK_FLAG;
        }
        list->push_back(o);
    }
}

int parse_option_spec(std::vector<parse_opt_spec> *list)
{
    list->clear();
    if (!parse_local_exists("options")) return 0;
    std::string text = parse_local_get("options");
    parse_local_put("options", "");
    if (parse_option_spec_text(text.c_str(), list)) {
        list->clear();
        return err_report(197);
    }
    return 0;
}

int parse_apply_options(const std::vector<parse_opt_spec> &list, const std::string &sortindex,
                        const std::string &byindex)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx tok{};
    bool rest = false;
    const uint64_t M = mac_capacity();
    std::vector<char> buf(M);
    for (const parse_opt_spec &o : list) {
        if (o.kind == POK_REST) {
            rest = true;
            continue;
        }
        std::string lname = local_name(o.name);
        parse_local_put(lname.c_str(), "");
        std::string value;
        const char *nm = o.name.c_str();
        int mn = o.min_abbrev;
        switch (o.kind) {
        case POK_FLAG: {
            int r = opt_switch(&tok, ctx, nm, mn, o.no_flag);
            if (r == o.no_flag) {
                if (o.required) return required_msg(o, false);
            } else {
                value = r ? o.name : "no" + o.name;
            }
            break;
        }
        case POK_STRING:
            buf[0] = '\0';
            if (o.asis) opt_string_arg_raw(&tok, ctx, nm, mn, buf.data(), static_cast<int>(M - 1));
            else opt_string_arg(&tok, ctx, nm, mn, buf.data(), static_cast<int>(M - 1), 1 << 20);
            value = buf.data();
            if (o.required && value.empty()) return required_msg(o, true);
            break;
        case POK_INTEGER: {
            int v = opt_int_arg(&tok, ctx, nm, mn, o.int_default);
            if (o.required && v == PARSE_INT_NO_DEFAULT) {
                buf[0] = '\0';
                opt_string_arg_raw(&tok, ctx, nm, mn, buf.data(), static_cast<int>(M - 1));
                if (!buf[0]) return required_msg(o, true);
                return invalid_msg(o);
            }
            value = std::to_string(v);
            break;
        }
        case POK_REAL: {
            double v = o.real_default;
            int n = opt_number_args(&tok, ctx, nm, mn, &v, 1, false);
            if (o.required && n == 0) {
                buf[0] = '\0';
                opt_string_arg_raw(&tok, ctx, nm, mn, buf.data(), static_cast<int>(M - 1));
                if (!buf[0]) return required_msg(o, true);
                return invalid_msg(o);
            }
            if (n == 0) v = o.real_default;
            char out[DISPLAY_BUFFER_SIZE];
            uint8_t saved = numfmt.dp_comma;
            numfmt.dp_comma = 0;
            dfmt_number_to(out, interp.version >= 1000 ? "%18.0g" : "%9.0g", v);
            numfmt.dp_comma = saved;
            const char *b = out;
            while (*b == ' ') ++b;
            value = b;
            break;
        }
        case POK_NUMLIST: case POK_VARLIST: case POK_PASSTHRU: case POK_NAMELIST: {
            buf[0] = '\0';
            opt_string_arg_raw(&tok, ctx, nm, mn, buf.data(), static_cast<int>(M - 1));
            std::string text = buf.data();
            if (text.find_first_not_of(' ') == std::string::npos) {
                if (o.required) return required_msg(o, true);
                continue;
            }
            if (o.kind == POK_NUMLIST) {
                if (int rc = numlist_option(o, text, lname)) return rc;
                continue;
            } else if (o.kind == POK_VARLIST) {
                if (int rc = varlist_option(o, text, sortindex, byindex, &value)) return rc;
            } else if (o.kind == POK_PASSTHRU) {
                value = o.name + "(" + text + ")";
            } else {
                if (int rc = namelist_option(o, text)) return rc;
                value = text;
            }
            break;
        }
        case POK_CILEVEL: case POK_CRLEVEL: {
            char arg[81] = {};
            opt_string_arg_raw(&tok, ctx, nm, mn, arg, sizeof arg);
            double level;
            if (!arg[0]) {
                level = o.kind == POK_CILEVEL ? perm_settings.cilevel : perm_settings.credlevel;
            } else {
                int rc = o.kind == POK_CILEVEL ? level_parse(&level, arg, true) : clevel_parse(&level, arg, true);
                if (rc) return rc;
            }
            char t[LEVEL_TEXT_SIZE];
            value = fmt_level_text(t, level);
            break;
        }
        default:
            break;
        }
        if (!value.empty())
            if (parse_local_put(lname.c_str(), value)) return 950;
    }

    if (rest) {
        std::string all;
        for (int i = 0; i < ctx->option_count; ++i) {
            if (ctx->option_flags[i] != 0) continue;
            std::string t = option_text(ctx->options[i]);
            if (interp.version < 600) {
                // The older form: the name cut to 20 characters and the
                // argument as the string reader gives it, blanks collapsed
                // and a quoted argument closed again.
                size_t paren = t.find('(');
                std::string name = t.substr(0, paren);
                if (name.size() > 20) name.resize(20);
                if (paren == std::string::npos) {
                    t = name;
                } else {
                    std::string arg = t.substr(paren + 1, t.size() - paren - 2);
                    size_t a = arg.find_first_not_of(' ');
                    arg = a == std::string::npos ? "" : arg.substr(a);
                    std::string v;
                    if (!arg.empty() && arg[0] == '"') {
                        size_t q = arg.find('"', 1);
                        v = arg.substr(0, q == std::string::npos ? arg.size() : q) + "\"";
                    } else {
                        for (char ch : arg)
                            if (ch != ' ' || (!v.empty() && v.back() != ' ')) v += ch;
                        while (!v.empty() && v.back() == ' ') v.pop_back();
                    }
                    t = name + "(" + v + ")";
                }
            }
            ctx->option_flags[i] = OPT_USED;
            all += " " + t;
            if (all.size() > M) return err_report(1003);
        }
        if (parse_local_put("options", all.empty() ? "" : all.substr(1))) return 950;
    }
    return opt_report_leftover(&tok, ctx);
}
