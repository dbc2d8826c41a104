// The syntax command and the two leading-element scanners.
#include "kernel/interp/parse/syntax_cmd.h"

#include <cstring>
#include <string>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/output/text/disp.h"

namespace {

// Translates the line of a syntax command, word by word, into short text forms for the parse
// engine, and later scans the leading anything, name or namelist element of the arguments.
// cmd_syntax runs a translator over the global parse position, whose line_reader can back up to a
// saved place, and stores the strings as locals only once the whole line is good. A leading name
// element goes straight into parse_eng.name_elem instead. syntax_run_parse then runs cmd_parse,
// and syntax_leading_element picks its scanner by the mode left in name_elem, so cmd_syntax has to
// come first.
constexpr size_t OPTIONS_MAX = 5400;
constexpr uint8_t LEVEL_ERROR = 3;

struct spec_error {};

// Reads words of the syntax line with the full separator set.
struct line_reader {
    parse_ctx *pc;
    std::string next() { return tok_next(pc, TOK_SEP_COMMAND); }
    char *mark() const { return pc->position; }
    // The pushed-back flag is cleared together with the move, so that the next read starts from
    // the text at p.
    void back_to(char *p)
    {
        pc->position = p;
        pc->pushed_back = 0;
    }
    // The next word without consuming it.
    std::string peek()
    {
        char *p = mark();
        std::string w = next();
        back_to(p);
        return w;
    }
    // Looks past blanks without moving the position, so "varlist (min=1)" reads the same as
    // "varlist(min=1)".
    bool at_paren()
    {
        char *p = pc->position;
        while (*p == ' ') ++p;
        return *p == '(';
    }
};

bool abbrev(const std::string &t, const char *full, int min) { return cmd_abbrev_match(t.c_str(), full, min) != 0; }

// At most 10 characters are taken, so strtoll cannot overflow. The result can still exceed 32
// bits, and a caller that narrows it has to check the range first.
bool int_text(const std::string &w, long long *out)
{
    if (w.empty() || w.size() > 10 || int_text_check(w.c_str()) != 0) return false;
    *out = std::strtoll(w.c_str(), nullptr, 10);
    return true;
}

// Derives the variable limit from the macro capacity: 645,200 gives (645,200 - 200) / 129 = 5,000.
// At 200 or below the subtraction would wrap or leave nothing, so the default is used.
int32_t maxvar_setting()
{
    uint64_t m = mac_capacity();
    return m > 200 ? static_cast<int32_t>((m - 200) / 129) : MAC_DEFAULT_MAXVAR;
}

// The translation proper; returns false on any error of the line.
struct translator {
    line_reader rd;
    std::string varlist, in, ifs, exp, weight, usng, options;
    bool seen_in = false, seen_if = false, seen_using = false, seen_exp = false, seen_weight = false;

    bool expect(const char *w) { return rd.next() == w; }

    // "= value" after a list word.
    bool eq_int(long long *v) { return rd.next() == "=" && int_text(rd.next(), v); }

    // Builds the form in the order the words are typed: "[varlist(min=2 numeric)]" becomes "opt ex
    // min(2) numeric". The closing "]" is checked last, because the parenthesised part stands
    // inside the bracket.
    bool varlist_element(const std::string &word, bool bracketed)
    {
        varlist = bracketed ? "opt" : "required";
        if (word == "varlist") varlist += " ex";
        else if (word == "varname") varlist += " ex max(1)";
        else if (word == "newvarlist") varlist += " new";
        else varlist += " new max(1)";
        if (rd.at_paren()) {
            rd.next();
            for (;;) {
                std::string w = rd.next();
                if (w == ")") break;
                long long v;
                // An empty word is the end of the line; without this test an unclosed "(" would
                // keep the loop running.
                if (w.empty()) return false;
                if (abbrev(w, "default", 3)) {
                    if (rd.next() != "=") return false;
                    std::string d = rd.next();
                    // default=all is accepted but adds nothing to the form; only none and empty
                    // leave a mark.
                    if (d == "none" || d == "empty") varlist += " none";
                    else if (d != "all") return false;
                } else if (w == "min" || w == "max") {
                    if (!eq_int(&v)) return false;
                    varlist += " " + w + "(" + std::to_string(v) + ")";
                } else if (abbrev(w, "numeric", 3) || abbrev(w, "string", 3) || w == "ts" || w == "fv" ||
                           w == "fvanova" || w == "lv" || abbrev(w, "generate", 3)) {
                    varlist += " " + w;
                } else {
                    return false;
                }
            }
        }
        return !bracketed || expect("]");
    }

    // Fills parse_eng.name_elem in place, not a string of the translator, so a failure here or
    // later in the line leaves it half set until cmd_syntax clears it.
    bool name_element(const std::string &word, bool bracketed)
    {
        syntax_name_elem &ne = parse_eng.name_elem;
        ne = syntax_name_elem{};
        ne.mode = word == "anything" ? 1 : 2;
        ne.required = bracketed ? 0 : 1;
        ne.min_count = 1;
        ne.max_count = word == "name" ? 1 : maxvar_setting();
        ne.id = word == "anything" ? "something" : word;
        ne.result = word == "anything" ? "anything" : "namelist";
        if (rd.at_paren()) {
            rd.next();
            for (;;) {
                std::string w = rd.next();
                if (w == ")") break;
                long long v;
                if (w.empty()) return false;
                if (w == "name") {
                    if (rd.next() != "=") return false;
                    std::string n = rd.next();
                    if (name_check_local(nullptr, n.c_str())) return false;
                    ne.result = n;
                } else if (w == "id") {
                    if (rd.next() != "=") return false;
                    std::string t = rd.next();
                    if (!t.empty() && t[0] == '"') t.erase(0, 1);
                    if (t.size() > 128) return false;
                    ne.id = t;
                } else if (ne.mode == 1 && w == "equalok") {
                    ne.equalok = 1;
                } else if (ne.mode == 1 && w == "everything") {
                    ne.everything = 1;
                } else if (word == "namelist" && (w == "min" || w == "max")) {
                    // The range test comes before the cast below, which keeps the value within
                    // int32_t.
                    if (!eq_int(&v) || v < 1 || v > maxvar_setting()) return false;
                    (w == "min" ? ne.min_count : ne.max_count) = static_cast<int32_t>(v);
                } else if (ne.mode == 2 && w == "local") {
                    ne.local = 1;
                } else {
                    return false;
                }
            }
            // Compared only after ")", since min and max may come in either order; namelist(min=3
            // max=2) fails here.
            if (ne.min_count > ne.max_count) return false;
        }
        return !bracketed || expect("]");
    }

    // if, in, using: optional "/" and, when bracketed, "]".
    bool clause(const std::string &word, bool bracketed)
    {
        // The references choose the flag and the form of the one clause named by word, so the code
        // below serves all three. A second clause of the same kind is an error.
        bool &seen = word == "in" ? seen_in : word == "if" ? seen_if : seen_using;
        std::string &form = word == "in" ? in : word == "if" ? ifs : usng;
        if (seen) return false;
        seen = true;
        form = bracketed ? "opt" : "required";
        char *m = rd.mark();
        if (rd.next() == "/") form += " noprefix";
        else rd.back_to(m);
        return !bracketed || expect("]");
    }

    bool exp_clause(bool bracketed)
    {
        if (seen_exp) return false;
        seen_exp = true;
        exp = bracketed ? "opt" : "required";
        std::string w = rd.next();
        if (w == "/") {
            exp += " noprefix";
            w = rd.next();
        }
        if (w != "exp") return false;
        return !bracketed || expect("]");
    }

    // w is the first word after "[", already read by the caller. Kinds keep their typed order and
    // each may appear once: "[fw aw/]" becomes "fw aw noprefix". An unknown word, or the empty one
    // at the end of the line, matches no flag and ends the loop with an error.
    bool weight_list(std::string w)
    {
        if (seen_weight || seen_exp) return false;
        seen_weight = true;
        bool aw = false, fw = false, pw = false, iw = false;
        for (;; w = rd.next()) {
            if (w == "]") break;
            if (w == "/") {
                if (rd.next() != "]") return false;
                weight += " noprefix";
                break;
            }
            bool *flag = nullptr;
            const char *code = nullptr;
            if (abbrev(w, "aweight", 2)) flag = &aw, code = " aw";
            else if (abbrev(w, "fweight", 2)) flag = &fw, code = " fw";
            else if (abbrev(w, "pweight", 2)) flag = &pw, code = " pw";
            else if (abbrev(w, "iweight", 2)) flag = &iw, code = " iw";
            if (!flag || *flag) return false;
            *flag = true;
            weight += code;
        }
        // Each piece was added with a blank in front, so the first one is taken off here.
        if (!weight.empty() && weight[0] == ' ') weight.erase(0, 1);
        return true;
    }

    // The raw argument of an option word, up to the matching ")".
    bool raw_argument(std::string *arg)
    {
        char *p = rd.pc->position;
        while (*p == ' ') ++p;
        if (*p != '(') return false;
        ++p;
        int depth = 1;
        const char *start = p;
        while (*p) {
            // A quoted string is skipped whole, so a parenthesis inside it does not change the
            // depth.
            if (*p == '"') {
                const char *q = std::strchr(p + 1, '"');
                if (!q) return false;
                p = const_cast<char *>(q) + 1;
                continue;
            }
            if (*p == '(') ++depth;
            if (*p == ')' && --depth == 0) break;
            ++p;
        }
        if (!*p) return false;
        arg->assign(start, static_cast<const char *>(p));
        rd.back_to(p + 1);
        return true;
    }

    // Reads to the end of the line. An option outside brackets is required and gets a "+", placed
    // just after "(" when it has an argument: "Level(real) [Robust]" becomes "Level(+real)
    // Robust". With optional_all the caller has already consumed "[,", so the stretch starts open
    // and needs its own "]".
    bool options_part(bool optional_all)
    {
        bool open = optional_all;   // inside an optional stretch
        bool closed_all = false;
        for (;;) {
            char *m = rd.mark();
            char *p = m;
            while (*p == ' ') ++p;
            if (!*p) break;
            if (*p == '[') {
                // Optional stretches do not nest.
                if (open) return false;
                rd.back_to(p + 1);
                open = true;
                continue;
            }
            if (*p == ']') {
                if (!open) return false;
                rd.back_to(p + 1);
                open = false;
                if (optional_all) closed_all = true;
                continue;
            }
            // An option word runs to a blank, a bracket or "(".
            const char *s = p;
            while (*p && *p != ' ' && *p != '(' && *p != '[' && *p != ']') ++p;
            std::string word(s, static_cast<const char *>(p));
            rd.back_to(p);
            options += word;
            if (*p == '(') {
                std::string arg;
                if (!raw_argument(&arg)) return false;
                options += "(";
                if (!open) options += "+";
                options += arg + ") ";
            } else {
                if (!open) options += "+";
                options += " ";
            }
            // Tested after each option, with the added "+" signs and blanks counted in the length.
            if (options.size() > OPTIONS_MAX) return false;
        }
        (void)closed_all;
        // The line ended inside an optional stretch, so its "]" is missing.
        if (open) return false;
        while (!options.empty() && options.back() == ' ') options.pop_back();
        return true;
    }

    bool run()
    {
        // 1. The optional first element.
        char *start = rd.mark();
        std::string w = rd.next();
        bool bracketed = false;
        if (w == "[") {
            bracketed = true;
            w = rd.next();
        }
        if (w == "varlist" || w == "varname" || w == "newvarlist" || w == "newvarname") {
            if (!varlist_element(w, bracketed)) return false;
        } else if (w == "anything" || w == "name" || w == "namelist") {
            if (!name_element(w, bracketed)) return false;
        } else {
            // Going back to the start also returns a "[" already read, which may open an optional
            // clause or a weight list, as in "[if]".
            rd.back_to(start);
        }
        // 2. The other elements.
        for (;;) {
            w = rd.next();
            if (w.empty()) return true;
            bracketed = false;
            if (w == "[") {
                char *m = rd.mark();
                std::string n = rd.next();
                // "[," makes the whole option list optional. Either form of the list consumes the
                // rest of the line, so options have to be the last element.
                if (n == ",") return options_part(true);
                bracketed = true;
                if (n == "in" || n == "if" || n == "using") {
                    if (!clause(n, true)) return false;
                } else if (n == "=") {
                    if (!exp_clause(true)) return false;
                } else {
                    // The word after "[" is none of the known clauses, so it is given back and
                    // read as the first weight kind.
                    rd.back_to(m);
                    if (!weight_list(rd.next())) return false;
                }
                continue;
            }
            if (w == "in" || w == "if" || w == "using") {
                if (!clause(w, false)) return false;
            } else if (w == "=") {
                if (!exp_clause(false)) return false;
            } else if (w == ",") {
                return options_part(false);
            } else {
                return false;
            }
        }
    }
};

int store_or_delete(const char *name, const std::string &form)
{
    return parse_local_put(name, form);
}

}  // namespace

int cmd_syntax(int arg)
{
    (void)arg;
    // The element lives in the engine and outlasts this call; without the reset, a line with no
    // name element would keep the one of an earlier syntax command.
    parse_eng.name_elem = syntax_name_elem{};
    translator t{line_reader{&interp.parse}};
    if (!t.run()) {
        // name_element may have filled the record before a later word failed, so it is cleared
        // again.
        parse_eng.name_elem = syntax_name_elem{};
        return err_report(197);
    }
    const struct { const char *name; const std::string *form; } locals[] = {
        {"varlist", &t.varlist}, {"in", &t.in}, {"if", &t.ifs}, {"exp", &t.exp},
        {"weight", &t.weight}, {"using", &t.usng}, {"options", &t.options}};
    // Elements that were not given are passed on as well, with empty text. The first failing store
    // ends the command with its code.
    for (const auto &l : locals)
        if (int rc = store_or_delete(l.name, *l.form)) return rc;
    return interp.break_flag;
}

// The mode flag is on only during this one call. The return code is held back so that the flag is
// cleared after a failed parse too.
int syntax_run_parse()
{
    parse_eng.syntax_mode = 1;
    int rc = cmd_parse(0);
    parse_eng.syntax_mode = 0;
    return rc;
}

int syntax_leading_element()
{
    return parse_eng.name_elem.mode == 1 ? parse_balance_check() : parse_namelist_element();
}

namespace {

// The id names the element in the message, so an anything element without id= reports "invalid
// something: quotes do not match".
int element_error(const std::string &id, const char *msg)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(("invalid " + id + ": " + msg + "\n").c_str());
    return 198;
}

bool is_weight_word(const std::string &w)
{
    return abbrev(w, "aweight", 2) || abbrev(w, "fweight", 2) || abbrev(w, "iweight", 2) ||
           abbrev(w, "pweight", 2) || abbrev(w, "cellsize", 4) || abbrev(w, "frequency", 4) ||
           abbrev(w, "weight", 1);
}

}  // namespace

// Collects the text of an anything element up to the first stop word outside all parentheses and
// brackets: "a (b, c) if x" gives "a (b, c)". The stack holds the characters still open. The
// position is left on the stop word, so that the engine reads it as the next element.
int parse_balance_check()
{
    const syntax_name_elem &ne = parse_eng.name_elem;
    // The result local is given empty text first, so the error returns and the empty optional case
    // below need no store of their own.
    parse_local_put(ne.result.c_str(), "");
    parse_ctx *pc = &interp.parse;
    pc->pushed_back = 0;
    while (*pc->position == ' ') ++pc->position;
    char *start = pc->position;
    char *stop = nullptr;
    std::string stack;
    for (;;) {
        char *p = pc->position;
        while (*p == ' ') ++p;
        if (!*p) {
            if (!stack.empty()) return element_error(ne.id, "unmatched open parenthesis or bracket");
            stop = p;
            pc->position = p;
            break;
        }
        // Quoted text, plain or compound, is stepped over whole, so commas, stop words and
        // brackets inside it have no effect.
        if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
            char *e = tok_quoted_end(p);
            if (!e) return element_error(ne.id, "quotes do not match");
            pc->position = e;
            continue;
        }
        pc->position = p;
        pc->pushed_back = 0;
        std::string t = tok_next(pc, TOK_SEP_COMMAND);
        if (t == ")" || t == "]") {
            if (stack.empty()) return element_error(ne.id, "unmatched close parenthesis or bracket");
            // The popped character has to be the partner of the closing one; a count alone would
            // accept "(a]".
            char open = stack.back();
            stack.pop_back();
            if (open == '(' && t == "]") return element_error(ne.id, "( closed by ]");
            if (open == '[' && t == ")") return element_error(ne.id, "[ closed by )");
            continue;
        }
        if (t == "(" || t == "[") {
            // An outermost "[" may start a weight. Two words are read ahead and the position is
            // put back: "[fw=pop]" ends the element before the bracket, while the bracket in
            // "x[1]" is an ordinary one and goes on the stack.
            if (t == "[" && stack.empty()) {
                char *m = pc->position;
                std::string w = tok_next(pc, TOK_SEP_COMMAND);
                std::string eq = tok_next(pc, TOK_SEP_COMMAND);
                pc->position = m;
                pc->pushed_back = 0;
                if (is_weight_word(w) && eq == "=") {
                    stop = p;
                    break;
                }
            }
            // 49 levels may be open at once; the 50th opening is refused.
            if (stack.size() >= 49) return element_error(ne.id, "too many nested parentheses or brackets");
            stack += t[0];
            continue;
        }
        // Stop words count only at the outer level. everything lets if, in and using through and
        // equalok lets "=" through, but a comma ends the element in either case.
        if (stack.empty()) {
            if (!ne.everything && (t == "if" || t == "in" || t == "using")) { stop = p; break; }
            if (!ne.equalok && t == "=") { stop = p; break; }
            if (t == ",") { stop = p; break; }
        }
    }
    std::string text(start, stop);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    pc->position = stop;
    pc->pushed_back = 0;
    if (text.empty()) {
        if (ne.required) return err_msg_arg(ne.id.c_str(), 26, 100);
        return 0;
    }
    return parse_local_put(ne.result.c_str(), text);
}

// Checks and counts names up to a stop word, then stores the stretch of the line from the first
// name to the end of the last, so blanks between names stay as typed.
int parse_namelist_element()
{
    const syntax_name_elem &ne = parse_eng.name_elem;
    parse_local_put(ne.result.c_str(), "");
    parse_ctx *pc = &interp.parse;
    pc->pushed_back = 0;
    char *first = nullptr, *last_end = nullptr;
    int count = 0;
    for (;;) {
        char *p = pc->position;
        while (*p == ' ') ++p;
        pc->position = p;
        std::string t = tok_next(pc, TOK_SEP_COMMAND);
        if (t.empty() || t == "with" || t == "using" || t == "if" || t == "in" || t == "%" || t == "=" ||
            t == ",") {
            // The stop word is given back unread for the element that follows.
            pc->position = p;
            pc->pushed_back = 0;
            break;
        }
        if (ne.local) {
            if (int rc = name_check_local(nullptr, t.c_str())) return rc;
        } else if (name_check(t.c_str(), false)) {
            interp.output_level = LEVEL_ERROR;
            disp_text((t + " invalid name\n").c_str());
            return 198;
        }
        if (!first) first = p;
        last_end = pc->position;
        ++count;
    }
    // Tested ahead of the limits, so an optional list with min=2 may still be left out entirely.
    if (count == 0) {
        if (ne.required) return err_msg_arg(ne.id.c_str(), 26, 100);
        return 0;
    }
    // One name under min=2 prints "too few" and returns 102; a name beyond max_count gives 103.
    if (count < ne.min_count || count > ne.max_count) {
        interp.output_level = LEVEL_ERROR;
        disp_text((ne.id + ":  too " + (count < ne.min_count ? "few" : "many") + " specified\n").c_str());
        return count < ne.min_count ? 102 : 103;
    }
    return parse_local_put(ne.result.c_str(), std::string(first, last_end));
}
