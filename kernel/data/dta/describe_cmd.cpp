// The _describe command: the dataset in memory or a dataset file.
#include "kernel/data/dta/describe_cmd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/interp/help/about_cmd.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/dta/dta_stream.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr uint64_t OBS_LIMIT = 1099511627775ull;   // 2^40 - 1
constexpr size_t MACRO_TEXT_MAX = 5400;            // bytes of S_FN and S_FNDATE used

// The three helpers send a line at a level; txt and res also put the matching style directive in
// front, so callers pass only the content.
void out(uint8_t level, const std::string &kmcl) { disp_kmcl_at(level, kmcl); }
void txt(const std::string &k) { out(LEVEL_TEXT, "{txt}" + k); }
void res(const std::string &k) { out(LEVEL_RESULT, "{res}" + k); }

// Counts display columns, not bytes, so names with multibyte characters still line up in the
// table.
int64_t cols(const std::string &s) { return ustr_display_width(s.c_str(), (int64_t)s.size(), 0); }

// Never shortens: text already at or over the width comes back unchanged, so callers must
// abbreviate or break the line first.
std::string pad(const std::string &s, int64_t width)
{
    int64_t c = cols(s);
    return c >= width ? s : s + std::string((size_t)(width - c), ' ');
}

// An undefined macro reads as an empty text, which the callers treat as nothing to show.
std::string macro_text(const char *name)
{
    const char *v = mac_value(name);
    std::string s = v ? v : "";
    if (s.size() > MACRO_TEXT_MAX) s.resize(MACRO_TEXT_MAX);
    return s;
}

bool has_notes(const char *owner)
{
    int len = 0;
    const char *t = char_get(owner, "note0", &len);
    return t && t[0];
}

// The format piece: 10 columns, long formats shortened.
std::string format_piece(const char *f)
{
    // The result is ten characters wide in each shortened case, which keeps the later columns in
    // place. "%tdNN/DD/CCYY" has 13 characters and becomes "%td.." with five blanks; a long
    // numeric format keeps its first eight characters and gains two dots.
    std::string s = f;
    if (s.size() <= 10) return pad(s, 10);
    if (s.size() > 1 && s[1] == 'd') return "%d..      ";
    if (s.size() > 1 && s[1] == 't') return s.substr(0, 3) + "..     ";
    return s.substr(0, 8) + "..";
}

// Appends a name to a blank-separated list while it stays below limit
// bytes; once one does not fit, nothing more is appended.
struct name_list {
    std::string text;
    uint64_t limit;
    bool full = false;
    void add(const char *name)
    {
        if (full) return;
        // The blank counts too, and the total must stay strictly below the limit. With limit 8,
        // "ab" and then "cde" make 6 bytes and fit; adding "f" would make 8, so full is set.
        size_t need = text.size() + (text.empty() ? 0 : 1) + std::strlen(name);
        if (need >= limit) {
            full = true;
            return;
        }
        if (!text.empty()) text += ' ';
        text += name;
    }
};

void column_header(int mode)
{
    if (mode == 1)
        txt("    variable  storage   display    value\n      name      type    format     label      variable label\n");
    else
        txt("              storage   display    value\nvariable name   type    format     label      variable label\n");
    txt("{hline}\n");
}

// Finds a "using" token before the first comma; the parse position is kept.
// The position of the word in the line, or null.
char *find_using(parse_ctx *pc)
{
    // The search reads tokens only to look ahead. Stopping at the comma keeps a word "using" among
    // the options from being taken for the file clause.
    parse_save at;
    parse_ctx_save(pc, &at);
    char *found = nullptr;
    for (;;) {
        char *before = pc->position;
        const char *t = tok_next(pc, SYNTAX_SEP_STD);
        if (!t[0] || std::strcmp(t, ",") == 0) break;
        if (std::strcmp(t, "using") == 0) {
            found = pc->token_start ? pc->token_start : before;
            break;
        }
    }
    parse_ctx_restore(pc, &at);
    return found;
}

// Gives an r() scalar stored earlier in this command its corrected value in
// its own slot. The r() setter appends, and lookups find the earliest slot,
// so a second store would leave two results of the name and the first value
// found.
void replace_scalar(const char *name, double value)
{
    // ret_lookup leaves its find in results.cursor, which is what makes the write in place
    // possible, so no other lookup may come between the two. When the name is not found as a
    // number in the fast slots, the value is stored in the ordinary way.
    if (ret_lookup(name) == RESULT_NUMERIC && results.cursor.kind == 1) {
        results.r_fast.slot[results.cursor.slot].value = value;
        return;
    }
    ret_set_scalar(name, value, -1);
}

// Declared ahead because cmd_describe hands over to it before its definition at the end.
int describe_using(char *using_at, uint64_t macrolen);

}  // namespace

// Text beginning with "*" starts two columns earlier and in text style, under the notes mark of
// the variable table; other text starts under the variable labels. Callers pass labels of six
// characters to keep the numbers aligned.
void describe_count_line(const char *label, uint64_t n, const char *text)
{
    char num[100];
    std::snprintf(num, sizeof num, "%llu", (unsigned long long)n);
    num_commas(num, 14, numfmt.dp_comma != 0);
    std::string k = "{txt}" + std::string(label) + "{res}" + num;
    if (text[0] == '*') k += std::string(24, ' ') + "{txt}" + kmcl_escape(text);
    else k += std::string(26, ' ') + "{res}" + kmcl_escape(text);
    out(LEVEL_TEXT, k + "\n");
}

// Mode 0 abbreviates the name to 15 columns, mode 1 puts a number before a name cut to 8, and mode
// 2 shows the name in full. Name and format must not be null; the value label name and variable
// label may be. Padding is done before escaping, so markup added by kmcl_escape does not count as
// width. In mode 0 the type field starts at column 15, the format at 24, the value label at 35,
// the notes mark at 44 and the variable label at 46.
void describe_var_line(int mode, int number, const char *name, storage_type type, const char *format,
                       const char *vlname, const char *varlabel, bool notes)
{
    std::string k = "{p 0 48}";
    std::string nm = name;
    if (mode == 1) {
        char b[64];
        std::snprintf(b, sizeof b, "{txt}{bind:%5d. }", number);
        k += b;
        std::string shortn = name_abbrev_display(name, 8);
        k += "{res}{bind:" + kmcl_escape(pad(shortn, 9)) + "}";
    } else if (mode == 2 && cols(nm) >= 16) {
        k += "{res}" + kmcl_escape(nm) + "{p_end}\n{p 0 48}{space 15}";
    } else {
        std::string shown = mode == 0 ? std::string(name_abbrev_display(name, 15)) : nm;
        k += "{res}{bind:" + kmcl_escape(pad(shown, 15)) + "}";
    }
    char tb[64];
    std::snprintf(tb, sizeof tb, "{txt}{bind: %-7s }", storage_type_name(type));
    k += tb;
    k += "{bind:" + kmcl_escape(format_piece(format)) + "}{space 1}";
    std::string vl = vlname ? vlname : "";
    // Eight columns fit with a blank after them. From nine on, the line is broken and the next one
    // resumes at column 44, where the notes mark goes.
    if (cols(vl) >= 9) k += kmcl_escape(vl) + "{p_end}\n{p 0 48}{space 44}";
    else k += "{bind:" + kmcl_escape(pad(vl, 9)) + "}";
    k += std::string("{bind:") + (notes ? "* " : "  ") + "}";
    k += "{res}" + kmcl_escape(varlabel ? varlabel : "") + "{p_end}\n";
    out(LEVEL_TEXT, k);
}

// names holds K slots of 129 bytes. Matches are added to flags and none is ever cleared, so the
// caller zeroes the array once and calls this for each token; naming a variable twice does no
// harm. Returns 0, or 111 after printing a message.
int describe_match_vars(uint8_t *flags, const char *names, int K, const char *token, const char *file)
{
    std::string tok = token;
    auto fail = [&](const std::string &what) {
        err_print_kmcl("{p 0 4 2}\n" + what + "\nin file " + kmcl_escape(file) + "\n{p_end}\n");
        return 111;
    };
    if (tok.find_first_of("*?~") == std::string::npos) {
        for (int i = 0; i < K; ++i)
            if (tok == names + (size_t)i * 129) {
                flags[i] = 1;
                return 0;
            }
        return fail("variable " + kmcl_escape(tok) + " not found");
    }
    // A "~" anywhere demands exactly one match, so its flag waits until the count is known. With
    // price and pride in the file, "pri*" flags both, while "pri~" fails and flags neither.
    bool tilde = tok.find('~') != std::string::npos;
    std::string pat = tok;
    std::replace(pat.begin(), pat.end(), '~', '*');
    int hits = 0, first = -1;
    for (int i = 0; i < K; ++i)
        if (ustr_wildcard_match(names + (size_t)i * 129, -1, pat.c_str(), -1)) {
            if (++hits == 1) first = i;
            if (!tilde) flags[i] = 1;
        }
    if (hits == 0) return fail("no variables found matching " + kmcl_escape(tok));
    if (tilde) {
        if (hits > 1) return fail(kmcl_escape(tok) + " matches more than one variable");
        flags[first] = 1;
    }
    return 0;
}

// Stores the size results first, then splits: a "using" clause goes to describe_using, otherwise
// the data in memory are described. Because r() already holds N, k and width at the split, both
// branches correct them with replace_scalar instead of storing them again.
int cmd_describe(int)
{
    dsa_store *s = dsa_sys.cur;
    uint64_t N = s ? dsa_nobs(s) : 0;
    int K = s ? (int)s->K : 0;
    // The record's width is the end of its last field: a last variable at offset 12 that takes 8
    // bytes gives 20. Without variables it is 0.
    uint64_t W = s && K ? s->off[K - 1] + (uint64_t)storage_type_width(s->typ[K - 1]) : 0;
    ret_clear();
    ret_set_scalar("N", (double)N, -1);
    ret_set_scalar("k", K, -1);
    ret_set_scalar("width", (double)W, -1);
    // The reported maximum is one less than the smaller of the store's limit and OBS_LIMIT, so a
    // limit of 1000 is reported as 999.
    uint64_t nmax = s ? std::min<uint64_t>(s->_N_max, OBS_LIMIT) - 1 : OBS_LIMIT - 1;
    ret_set_scalar("N_max", (double)nmax, 1200);
    ret_set_scalar("k_max", s ? s->K_max : 0, 1200);
    ret_set_scalar("widthmax", s ? (double)s->width_max : 0, 1200);

    uint64_t macrolen = mac_capacity();
    // Must come before the parse below, which forbids using and would look up words before it as
    // variables in memory instead of in the file.
    if (char *u = find_using(&interp.parse)) return describe_using(u, macrolen);

    ret_set_scalar("changed", data_changed_count() > 0 ? 1 : 0, -1);
    syntax_ctx &sx = syntax_global;
    // syntax_global is shared with other commands, so the settings this form relies on are all
    // assigned here.
    sx.varlist_setting = SYNTAX_ALLOWED;
    sx.if_setting = SYNTAX_NOT_ALLOWED;
    sx.in_setting = SYNTAX_NOT_ALLOWED;
    sx.weight_setting = SYNTAX_NOT_ALLOWED;
    sx.exp_setting = SYNTAX_NOT_ALLOWED;
    sx.using_setting = SYNTAX_NOT_ALLOWED;
    sx.options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, &sx)) return rc;
    parse_ctx tok{};
    bool shrt = opt_switch(&tok, &sx, "short", 1, 0);
    bool detail = opt_switch(&tok, &sx, "detail", 1, 0);
    bool date = opt_switch(&tok, &sx, "date", 2, 1);
    bool all = opt_switch(&tok, &sx, "all", 3, 0);
    bool want_list = opt_switch(&tok, &sx, "varlist", 4, 0);
    bool numbers = opt_switch(&tok, &sx, "numbers", 1, 0);
    bool fullnames = opt_switch(&tok, &sx, "fullnames", 1, 0);
    // Both options choose the one layout mode that describe_var_line takes, so they exclude each
    // other.
    if (numbers && fullnames) {
        err_print("options numbers and fullnames may not be combined\n");
        return 198;
    }
    if (int rc = opt_report_leftover(&tok, &sx)) return rc;
    int mode = numbers ? 1 : fullnames ? 2 : 0;
    bool typed = sx.has_varlist != 0;
    std::vector<int> list;
    if (typed)
        list.assign(sx.varlist, sx.varlist + sx.var_count);
    else
        for (int v = 1; v <= K; ++v) list.push_back(v);

    out(LEVEL_TEXT, "\n");
    // The estimation-sample variable is hidden unless option all is given. e is then 1 and is
    // taken off both the variable count and the width, as that variable is one byte wide: 13
    // variables of 44 bytes are shown as 12 of 43.
    int evar = s ? varname_find_last_e() : 0;
    int e = evar > 0 && !all ? 1 : 0;
    if (e) {
        replace_scalar("k", K - 1);
        replace_scalar("width", (double)(W - 1));
    }
    std::string label = interp.data_label;
    if (!typed) {
        std::string fn = macro_text("S_FN");
        std::string line = "{txt}Contains data";
        if (!fn.empty()) line += " from {res}" + kmcl_escape(fn);
        out(LEVEL_TEXT, line + "\n");
        std::string notes = !shrt && has_notes("_dta") ? "(_dta has notes)" : "";
        std::string dt = date ? macro_text("S_FNDATE") : "";
        // Drops leading blanks; a date made only of blanks becomes empty.
        dt.erase(0, dt.find_first_not_of(' ') == std::string::npos ? dt.size() : dt.find_first_not_of(' '));
        int64_t ls = interp.linesize;
        // A label that fits beside the observation count stays on that line. A longer one is
        // broken at words: the first piece goes beside the count and the others follow on lines
        // indented by 48.
        if ((int64_t)label.size() < ls - 46) {
            describe_count_line("  obs:", N, label.c_str());
        } else {
            text_cursor c = text_cursor_new(label.c_str());
            text_cursor_next_word2(&c, ls - 48, 1);
            describe_count_line("  obs:", N, std::string(c.start, (size_t)c.length).c_str());
            while (text_cursor_next_word2(&c, ls - 48, 1) > 0)
                res(std::string(48, ' ') + kmcl_escape(std::string(c.start, (size_t)c.length)) + "\n");
        }
        describe_count_line(" vars:", (uint64_t)(K - e), dt.c_str());
        if (detail) describe_count_line("width:", W - (uint64_t)e, "");
        // Data bytes plus the space taken by strL values and their bookkeeping, less a fixed 72.
        // With no data and all strL counters at 0 this is -72, so the sum is kept signed and
        // raised to 0 before the conversion, which would otherwise turn it into a huge number.
        int64_t S = (int64_t)((W - (uint64_t)e) * N) + (int64_t)dsa_sys.strl_value_bytes +
                    24 * (int64_t)dsa_sys.strl_nodes + 48 * (int64_t)dsa_sys.strl_cells - 72;
        describe_count_line(" size:", (uint64_t)std::max<int64_t>(S, 0), notes.c_str());
        if (!shrt && !list.empty()) txt("{hline}\n");
    }
    ret_set_macro("datalabel", label.c_str(), -1);
    // Leaving here needs no cleanup; once the work buffer is taken, the later exits have to
    // release it.
    if (interp.break_flag) return 1;

    char *buf = workbuf_take();
    if (!buf) return 909;
    name_list names{std::string(), macrolen};
    // Option short drops the variable lines unless variables were typed. With short and varlist
    // but nothing typed, the loop still runs, without printing, to collect the names.
    bool print = (!shrt && !list.empty()) || (shrt && typed);
    bool walk = print || (shrt && want_list);
    if (print) column_header(mode);
    bool any_notes = false;
    int rc = 0;
    if (walk)
        for (int v : list) {
            const char *name = dsa_slot(s->nam, (uint32_t)(v - 1));
            // Collected before the skip test, otherwise a silent walk would leave r(varlist)
            // empty.
            names.add(name);
            if ((v == evar && !all) || !print) continue;
            char vlab[VARLAB_BUF_SIZE];
            var_label_get(v, vlab);
            bool nt = has_notes(name);
            any_notes = any_notes || nt;
            // Numbers close the gap left by the hidden variable: if it is number 5, variable 6 is
            // shown as 5, while 1 to 4 keep their numbers.
            int number = e && v > evar ? v - 1 : v;
            describe_var_line(mode, number, name, s->typ[v - 1], dsa_slot(s->fmt, (uint32_t)(v - 1)),
                              dsa_slot(s->lbl, (uint32_t)(v - 1)), vlab, nt);
            if (interp.break_flag) {
                workbuf_release(buf);
                return 1;
            }
        }
    if (want_list) ret_set_macro("varlist", names.text.c_str(), -1);
    if (any_notes && !typed) txt(std::string(44, ' ') + "* indicated variables have notes\n");
    name_list sorted{std::string(), macrolen};
    std::string sort_k;
    // srt lists 1-based variable numbers in sort order and ends at the first 0, or after K entries
    // when all variables are sort keys. A missing store or list gives an empty sort line.
    for (int i = 0; s && s->srt && i < K && s->srt[i] > 0; ++i) {
        const char *name = dsa_slot(s->nam, (uint32_t)(s->srt[i] - 1));
        sorted.add(name);
        sort_k += (i ? "  " : "") + kmcl_escape(name);
    }
    if (want_list) ret_set_macro("sortlist", sorted.text.c_str(), -1);
    if (!typed) {
        if (!shrt && !list.empty()) txt("{hline}\n");
        out(LEVEL_TEXT, "{txt}Sorted by: {res}" + sort_k + "\n");
        if (data_changed_count() != 0) res("     Note: Dataset has changed since last saved.\n");
    }
    workbuf_release(buf);
    return rc ? rc : (interp.break_flag ? 1 : 0);
}

namespace {

// The using form: the file's header, types, names and sort list, and the
// three descriptor fields of each listed variable, never the data.
int describe_using(char *using_at, uint64_t macrolen)
{
    // Tokens typed before "using" select variables of the file.
    std::vector<std::string> tokens;
    {
        // The main parse position is put back after the tokens are read. The rest of the command
        // is parsed with a separate context that starts at the word "using", which is why a
        // variable list is not allowed there.
        parse_save at;
        parse_ctx_save(&interp.parse, &at);
        while (interp.parse.position < using_at) {
            // "*", "?" and "~" stay inside a token: they make patterns.
            const char *t = tok_next(&interp.parse, OPT_SEP_VARLIST);
            if (!t[0] || std::strcmp(t, "using") == 0) break;
            tokens.push_back(t);
        }
        parse_ctx_restore(&interp.parse, &at);
    }
    parse_ctx pc{};
    parse_ctx_point(&pc, using_at);
    syntax_ctx &sx = syntax_global;
    sx.varlist_setting = SYNTAX_NOT_ALLOWED;
    sx.if_setting = SYNTAX_NOT_ALLOWED;
    sx.in_setting = SYNTAX_NOT_ALLOWED;
    sx.weight_setting = SYNTAX_NOT_ALLOWED;
    sx.exp_setting = SYNTAX_NOT_ALLOWED;
    sx.using_setting = SYNTAX_REQUIRED;
    sx.options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&pc, &sx)) return rc;
    parse_ctx tok{};
    bool shrt = opt_switch(&tok, &sx, "short", 1, 0);
    bool detail = opt_switch(&tok, &sx, "detail", 1, 0);
    bool want_list = opt_switch(&tok, &sx, "varlist", 4, 0);
    bool date = opt_switch(&tok, &sx, "date", 2, 1);
    if (int rc = opt_report_leftover(&tok, &sx)) return rc;
    // Typed variables suppress the header and footer, leaving just the table.
    bool header = tokens.empty();
    if (path_default_ext(&sx, "dta")) return err_report(7197);

    int rc = 0;
    // Opened by the name as typed, which the messages then show.
    dtaio *io = dtaio_open(path_typed_name(&sx), 0, DTAIO_DEFAULT_CAP, 1, &rc);
    if (!io) return rc;
    // Closes the file on every return from here on, including the many error exits.
    struct closer {
        dtaio *io;
        ~closer() { dtaio_close(io); }
    } close_at_end{io};

    dta_header hdr{};
    hdr.filetype = 1;
    dta_section_pos pos{};
    if ((rc = dta_read_descriptors(io, &hdr, &pos)) != 0) return rc;
    // An empty timestamp makes the observation line end without a date.
    if (!date) hdr.timestamp[0] = 0;
    int K = hdr.K;
    int64_t N = hdr.N;
    // These take the place of the figures for the data in memory that cmd_describe stored before
    // it came here.
    replace_scalar("N", (double)N);
    replace_scalar("k", K);

    // Every fixed section lies inside the file before anything is sized by K.
    struct stat st {};
    // If the file's size cannot be had, -1 switches off the length test and only a negative K is
    // refused. Without the test, a damaged count could ask for 129 bytes of names for each of a
    // huge number of variables.
    int64_t fsize = ::fstat(io->fd, &st) == 0 ? (int64_t)st.st_size : -1;
    if (K < 0 || (fsize >= 0 && pos.pos[7] > fsize)) {
        err_print(".dta file corrupt\n");
        err_print_kmcl("{p 4 4 2}\nThe file unexpectedly ended before it should have.\n{p_end}\n");
        return 612;
    }

    const char *opened = io->name_opened[0] ? io->name_opened : io->name;
    if (header) {
        std::string lab = hdr.label;
        std::string k = "\n{txt}Contains data" + std::string(33, ' ');
        // "Contains data" and 33 blanks fill 46 columns, the start of the variable labels. A label
        // over 32 bytes is broken into pieces at words, and the further pieces are indented by 48.
        if (lab.size() <= 32) {
            out(LEVEL_TEXT, k + "{res}" + kmcl_escape(lab) + "\n");
        } else {
            text_cursor c = text_cursor_new(lab.c_str());
            text_cursor_next_word2(&c, 31, 1);
            out(LEVEL_TEXT, k + "{res}" + kmcl_escape(std::string(c.start, (size_t)c.length)));
            while (text_cursor_next_word2(&c, 31, 1) > 0)
                res("\n" + std::string(48, ' ') + kmcl_escape(std::string(c.start, (size_t)c.length)));
            out(LEVEL_TEXT, "\n");
        }
        ret_set_macro("datalabel", hdr.label, -1);
        std::string ts = hdr.timestamp;
        // For a text of blanks only, find_first_not_of gives npos, the largest size_t, so min
        // picks the length and the whole text is erased.
        ts.erase(0, std::min(ts.find_first_not_of(' '), ts.size()));
        describe_count_line("  obs:", (uint64_t)N, ts.c_str());
        describe_count_line(" vars:", (uint64_t)K, "");
    }

    char *buf = workbuf_take();
    if (!buf) return err_report(909);
    struct releaser {
        char *p;
        ~releaser() { workbuf_release(p); }
    } release_at_end{buf};
    std::vector<storage_type> types;
    std::vector<int32_t> srt;
    std::vector<char> names;
    std::vector<uint8_t> flags;
    // The extra elements keep the arrays non-empty when the file has no variables. Names use the
    // 129-byte slots that describe_match_vars expects, and flags start at 0.
    try {
        types.resize((size_t)K + 1);
        srt.resize((size_t)K + 2);
        names.resize((size_t)K * 129 + 1);
        flags.resize((size_t)K + 1);
    } catch (...) {
        return err_report(909);
    }
    // The only seek before types, names and sort list are read. Those three reads follow in this
    // order with no other seek made here, so they should not be rearranged.
    if ((rc = dta_seek_check(io, pos.pos[1], 0)) != 0) return rc;
    int64_t reclen = 0;
    if ((rc = dta_read_vartypes(io, &hdr, 0, types.data(), &reclen)) != 0) return rc;
    uint64_t W = (uint64_t)reclen;
    replace_scalar("width", (double)W);
    if (header) {
        if (detail) describe_count_line("width:", W, "");
        bool any_strl = false;
        for (int i = 0; i < K; ++i)
            if (storage_type_is_ref(types[(size_t)i])) any_strl = true;
        // Counts 4 bytes more than the record for each observation: 100 observations of width 20
        // give 2400. The contents of strL values are not in this figure, so the line adds "+
        // strLs" when the file has such variables.
        uint64_t size = (uint64_t)N * (W + 4);
        if (hdr.release >= 116 && any_strl) {
            char num[100];
            std::snprintf(num, sizeof num, "%llu", (unsigned long long)size);
            num_commas(num, 14, numfmt.dp_comma != 0);
            out(LEVEL_TEXT, std::string("{txt} size:{res}") + num + " + strLs\n");
        } else {
            describe_count_line(" size:", size, "");
        }
    }
    if ((rc = dta_read_varnames(io, &hdr, names.data())) != 0) return rc;
    if (!header) {
        // Each token adds its matches to the same flags, and the first one that fails ends the
        // command with its message already printed.
        for (const std::string &t : tokens)
            if ((rc = describe_match_vars(flags.data(), names.data(), K, t.c_str(), opened)) != 0) return rc;
    } else {
        std::fill(flags.begin(), flags.end(), 1);
    }
    if ((rc = dta_read_sortlist(io, &hdr, srt.data())) != 0) return rc;

    bool list = !shrt;
    // A rule closes the header; without a header a blank line is printed instead. Only short with
    // a header prints nothing here.
    if (!shrt && header) txt("{hline 79}\n");
    else if (!shrt) out(LEVEL_TEXT, "\n");
    else if (!header) out(LEVEL_TEXT, "\n");
    if (list) {
        column_header(0);
        // Field widths depend on the file's release. Formats, value label names and variable
        // labels lie in three separate sections, where the field of variable i starts i widths in;
        // at a width of 49, the field for i = 3 is 147 bytes in. Hence the seek before each read.
        int fw = dta_format_width(hdr.release), nw = dta_name_width(hdr.release);
        for (int i = 0; i < K; ++i) {
            if (!flags[(size_t)i]) continue;
            char fmt[64] = {}, vln[140] = {}, vlab[VARLAB_BUF_SIZE + 8] = {};
            if ((rc = dta_seek_check(io, pos.pos[12] + (int64_t)i * fw, 0)) != 0) return rc;
            if ((rc = dta_get_bytes(io, fmt, fw)) != 0) return rc;
            // The last byte is forced to 0 so that a field filled to its full width still ends as
            // a C string.
            fmt[fw - 1] = 0;
            if ((rc = dta_seek_check(io, pos.pos[13] + (int64_t)i * nw, 0)) != 0) return rc;
            if ((rc = dta_get_bytes(io, vln, nw)) != 0) return rc;
            vln[nw - 1] = 0;
            if ((rc = dta_seek_check(io, pos.pos[14] + (int64_t)i * dta_varlabel_width(hdr.release), 0)) != 0)
                return rc;
            if ((rc = dta_read_varlabel_one(io, &hdr, vlab)) != 0) return rc;
            // The file reader's own type for strL variables is turned into the ordinary one, so
            // that the type is shown as for data in memory.
            storage_type t = types[(size_t)i] == ST_FILEPOS ? (storage_type)ST_STRL : types[(size_t)i];
            describe_var_line(2, i + 1, names.data() + (size_t)i * 129, t, fmt, vln, vlab, false);
            if (interp.break_flag) return 1;
        }
    }
    std::string sort_k;
    name_list all_names{std::string(), macrolen}, sorted{std::string(), macrolen};
    // The numbers come from the file, so one beyond K ends the list just as 0 does; used as an
    // index it would read outside the names.
    for (int i = 0; i < K && srt[(size_t)i] > 0 && srt[(size_t)i] <= K; ++i) {
        const char *nm = names.data() + (size_t)(srt[(size_t)i] - 1) * 129;
        sort_k += kmcl_escape(nm) + "  ";
        sorted.add(nm);
    }
    if (header) {
        if (!shrt) txt("{hline 79}\n");
        out(LEVEL_TEXT, "{txt}Sorted by: {res}" + sort_k + "\n");
    }
    if (want_list) {
        for (int i = 0; i < K; ++i) all_names.add(names.data() + (size_t)i * 129);
        // A shortened list would look complete to a program reading r(), so neither macro is
        // stored when either list overflows. The variable list covers the whole file, even if only
        // some variables were typed.
        if (all_names.full || sorted.full) {
            err_print("too many variables\n");
            return 103;
        }
        ret_set_macro("varlist", all_names.text.c_str(), -1);
        ret_set_macro("sortlist", sorted.text.c_str(), -1);
    }
    return interp.break_flag ? 1 : 0;
}

}  // namespace
