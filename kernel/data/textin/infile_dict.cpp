// infile with a dictionary.
#include "kernel/data/textin/infile_dict.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr int MSG_NOT_ALLOWED = 25;
constexpr int LBLNAME_MAX = 128;

bool is(const char *t, const char *w) { return std::strcmp(t, w) == 0; }

void not_allowed(const char *text) { err_msg_arg(text, MSG_NOT_ALLOWED, 0); }

// An integer text from lo to hi: its value, or lo - 1.
int64_t int_in_range(const char *text, int64_t lo, int64_t hi)
{
    // The failure mark lo - 1 lies outside the range, so callers passing 1 test for a result below
    // 1 and the one passing 0 tests for a negative. errno is cleared first because strtoll sets it
    // on overflow but never resets it.
    if (int_text_check(text) != 0) return lo - 1;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return lo - 1;
    return v;
}

// The settings of the rest of the command line.
void dict_settings(syntax_ctx *sc)
{
    // The variables come from the dictionary and infile_dict has already taken the file name, so
    // the rest of the command may hold only if, in and options.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_IN_ALLOWED_WIDE;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
}

// Gives up once the dictionary has been parsed: the variables it created go with the dataset. The
// code is handed back unreported, so a caller that needs a message calls err_report itself.
int fail(dict_reader *r, int rc)
{
    dict_reader_close(r);
    dataset_clear(0);
    return rc;
}

// The directives, by the word typed; 0 for none.
enum directive { D_NONE, D_NEWLINE, D_LINE, D_SKIP, D_COLUMN, D_LRECL, D_LINES, D_FIRST };

directive directive_of(const char *t)
{
    // These words must match in full, so _line and _lines cannot be confused; only
    // _firstlineoffile goes through the abbreviation match.
    if (is(t, "_newline")) return D_NEWLINE;
    if (is(t, "_line")) return D_LINE;
    if (is(t, "_skip")) return D_SKIP;
    if (is(t, "_column")) return D_COLUMN;
    if (is(t, "_lrecl")) return D_LRECL;
    if (is(t, "_lines")) return D_LINES;
    if (cmd_abbrev_match(t, "_firstlineoffile", 6)) return D_FIRST;
    return D_NONE;
}

// Changes the pending place, which the next variable entry copies, or a setting of the whole
// layout. Returns 0 or an error code; _lrecl, _lines and _firstlineoffile may each be given once.
int directive_run(dict_reader *r, dict_layout *layout, directive d)
{
    dict_place &ps = layout->place;
    const int max = d == D_SKIP || d == D_COLUMN ? DICT_COLUMN_MAX
                    : d == D_LRECL                ? DICT_LRECL_MAX
                                                  : DICT_LINE_LIMIT;
    const int n = dict_paren_arg(r, max);
    // dict_paren_arg gives errors as negative codes, so -614 becomes 614 here.
    if (n < 0) return -n;
    switch (d) {
    case D_NEWLINE:
    case D_LINE: {
        const int64_t line = d == D_NEWLINE ? static_cast<int64_t>(ps.line) + n : n;
        if (line > DICT_LINE_LIMIT || (ps.lines_given && line > ps.lines_given)) return 614;
        ps.line = static_cast<int32_t>(line);
        if (ps.line > ps.highest) ps.highest = ps.line;
        // Columns are kept from 0, so -1 can stand for no column given. A column or skip set for
        // the old line does not carry over.
        ps.column = -1;
        ps.skip = 0;
        return 0;
    }
    case D_SKIP:
        // Skips add up, so _skip(2) _skip(3) moves 5; a later _column drops them.
        ps.skip += n;
        return 0;
    case D_COLUMN:
        ps.column = n - 1;
        ps.skip = 0;
        return 0;
    case D_LRECL:
        if (ps.lrecl_given) return 614;
        ps.lrecl_given = true;
        layout->lrecl = n;
        return 0;
    case D_LINES:
        if (ps.lines_given) return 614;
        ps.lines_given = n;
        return 0;
    case D_FIRST:
        if (ps.first_given) return 614;
        ps.first_given = true;
        // Stored from 0: _firstlineoffile(1) gives 0.
        layout->first_line = n - 1;
        return 0;
    default:
        return 614;
    }
}

}  // namespace

const char *dict_data_name_token(dict_reader *r)
{
    // A quoted name comes with its opening quote in front, which is dropped; an empty name is left
    // for the caller to refuse.
    const char *t = dict_token_next(r, TOK_SEP_STRING);
    return t[0] == '"' ? t + 1 : t;
}

// Reads an optional "(n)" with n from 1 to max. Without a parenthesis the value is 1 and the token
// is put back for the next reader. Real values start at 1, which leaves negative results free for
// errors.
int dict_paren_arg(dict_reader *r, int max)
{
    const char *t = dict_token_next(r, TOK_SEP_COMMAND);
    if (!is(t, "(")) {
        r->token_back = true;
        return 1;
    }
    const std::string num = dict_token_next(r, TOK_SEP_COMMAND);
    const int64_t v = int_in_range(num.c_str(), 1, max);
    if (v < 1) {
        not_allowed(num.c_str());
        return -614;
    }
    if (!is(dict_token_next(r, TOK_SEP_COMMAND), ")")) return -614;
    return static_cast<int>(v);
}

// Reads what follows the % sign, up to a blank or a closing brace. For 8.2f the last character
// gives the kind, 8 the width and 2 the decimals. A lone letter leaves the width at 0.
int dict_infmt_parse(dict_reader *r, dict_entry *e)
{
    const std::string f = dict_token_here(r, " }");
    if (f.empty()) return 120;
    const char letter = f.back();
    char kind;
    // e, f and g are all read as f, while s and S stay distinct.
    if (letter == 'e' || letter == 'f' || letter == 'g') kind = 'f';
    else if (letter == 's' || letter == 'S') kind = letter;
    else return 120;
    e->fmt = kind;
    e->width = 0;
    e->decimals = 0;
    if (f.size() == 1) return 0;
    const std::string body = f.substr(0, f.size() - 1);
    const size_t dot = body.find('.');
    const std::string w = body.substr(0, dot);
    const int64_t wmax = kind == 'f' ? 30 : DICT_FIELD_MAX;
    const int64_t width = int_in_range(w.c_str(), 1, wmax);
    if (width < 1) {
        not_allowed(w.c_str());
        return 120;
    }
    e->width = static_cast<int32_t>(width);
    if (dot == std::string::npos) return 0;
    const std::string d = body.substr(dot + 1);
    // A point is refused for strings even with nothing after it; for numbers, 8.f passes with 0
    // decimals.
    if (kind != 'f') return 120;
    if (d.empty()) return 0;
    // Decimals must be fewer than the width: 8.7f passes and 8.8f is refused.
    const int64_t dec = int_in_range(d.c_str(), 0, width - 1);
    if (dec < 0) {
        not_allowed(d.c_str());
        return 120;
    }
    e->decimals = static_cast<uint8_t>(dec);
    return 0;
}

// Parses one variable entry: optional type, name, then optional value label, input format and
// variable label, in that order. The first token is already in the reader. On an error the
// variable may already exist, and infile_dict clears the dataset.
int dict_var_parse(dict_reader *r, dict_layout *layout)
{
    const dict_place &ps = layout->place;
    std::string name = r->tok.token;
    storage_type type = storage_type_code(name.c_str());
    // A first token that is no storage type is itself the name, and the variable is a float.
    if (type != 0) name = dict_token_next(r, TOK_SEP_COMMAND);
    else type = ST_FLOAT;
    if (name.size() > 128 || name == "_all") {
        not_allowed(name.c_str());
        return 614;
    }
    if (varname_check_new(name.c_str(), type) != 0) return 614;
    dict_entry e;
    // Relies on the new variable being the last in the dataset by now; numbers count from 1, hence
    // the - 1 for its slot below.
    e.var = static_cast<int32_t>(dsa_sys.mirror.K);
    e.line = ps.line;
    e.column = ps.column;
    e.skip = ps.skip;
    const char *t = dict_token_next(r, TOK_SEP_COMMAND);
    if (is(t, ":")) {
        if (!storage_type_is_numeric(type)) {
            err_report(181);
            return 614;
        }
        const std::string lbl = std::string(dict_token_next(r, TOK_SEP_COMMAND)).substr(0, LBLNAME_MAX);
        if (!lbl.empty() && name_rule_label(lbl.c_str()) != NAME_OK) {
            err_nothing_found_name(lbl.c_str());
            return 614;
        }
        dsa_store *s = dsa_sys.cur;
        char *slot = dsa_slot(s->lbl, static_cast<uint32_t>(e.var - 1));
        // The extra byte is the closing NUL, so up to 129 bytes are written to the slot.
        std::memcpy(slot, lbl.c_str(), lbl.size() + 1);
        t = dict_token_next(r, TOK_SEP_COMMAND);
    }
    if (is(t, "%")) {
        if (int rc = dict_infmt_parse(r, &e)) return rc;
        t = dict_token_next(r, TOK_SEP_COMMAND);
    }
    if (t[0] == '"') {
        const std::string label = std::string(t + 1).substr(0, VARLAB_MAX_BYTES);
        var_label_set(e.var, label.c_str(), nullptr);
        t = dict_token_next(r, TOK_SEP_COMMAND);
    }
    layout->entries.push_back(e);
    // The last token read fits no part of this entry and begins the next one, or is the closing
    // brace.
    r->token_back = true;
    return 0;
}

// Parses the dictionary and creates its variables as it goes. Returns an unreported error code, 1
// after Break. A data file that cannot be opened is no error here, since the using() option may
// still name another.
int infile_dict_parse(syntax_ctx *sc, dict_reader *r, dict_layout *layout, bool *missing_data)
{
    *missing_data = false;
    if (dict_line_read(r, true, 0, false)) return 612;
    const char *t = dict_token_next(r, TOK_SEP_COMMAND);
    if (is(t, "infile")) t = dict_token_next(r, TOK_SEP_COMMAND);
    if (!is(t, "dictionary")) return 613;
    std::string data_file;
    t = dict_token_next(r, TOK_SEP_COMMAND);
    if (is(t, "using")) {
        data_file = dict_data_name_token(r);
        if (data_file.empty()) return 612;
        t = dict_token_next(r, TOK_SEP_COMMAND);
    }
    if (!is(t, "{")) return 614;
    dict_layout_reset(layout);
    dict_place &ps = layout->place;
    t = dict_token_next(r, TOK_SEP_COMMAND);
    while (!is(t, "}")) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // Tested before each item, so once capacity entries are stored only the closing brace is
        // accepted.
        if (static_cast<int32_t>(layout->entries.size()) >= layout->capacity) return 907;
        // Text that ends before the closing brace would otherwise reach dict_var_parse as an empty
        // name.
        if (t[0] == '\0') return 612;
        if (t[0] == '*') {
            // A star makes the rest of the line a comment: loading the next line drops it.
            if (dict_line_read(r, true, 0, false)) return 612;
        } else if (directive d = directive_of(t); d != D_NONE) {
            if (int rc = directive_run(r, layout, d)) return rc;
        } else if (int rc = dict_var_parse(r, layout)) {
            return rc;
        } else {
            // The entry took the pending place; the next starts afresh.
            ps.column = -1;
            ps.skip = 0;
        }
        t = dict_token_next(r, TOK_SEP_COMMAND);
    }
    if (layout->entries.empty()) return 614;
    if (ps.lines_given) {
        // directive_run checks lines only against a _lines already seen. This catches one given
        // later: _line(4) followed by _lines(3) fails here.
        if (ps.lines_given < ps.highest) return 614;
        layout->lines = ps.lines_given;
    } else {
        layout->lines = ps.highest;
    }
    dict_layout_sort(layout);
    // Opened last because the same reader delivers the dictionary. With no data file named,
    // reading goes on with the reader as the dictionary left it.
    if (!data_file.empty() && dict_data_open(sc, r, data_file.c_str(), true) != 0) *missing_data = true;
    return 0;
}

int infile_dict(syntax_ctx *sc, dict_reader *r, dict_layout *layout)
{
    parse_ctx *pc = &interp.parse;
    if (interp.by_phase != 0) return err_report(190);
    char name[PARSE_TOKEN_SIZE];
    if (int rc = tok_next_string(pc, name)) return err_report(rc);
    parse_save after;
    // The rest of the command waits until the dictionary has created its variables, because an if
    // condition may use them.
    parse_ctx_save(pc, &after);
    str_copy_n(sc->using_name, name, SYNTAX_USING_SIZE);
    if (path_default_ext(sc, "dct")) return err_report(7197);
    if (int rc = dict_data_open(sc, r, sc->using_name, false)) return rc;
    textin_text("\n");
    bool missing = false;
    if (int rc = infile_dict_parse(sc, r, layout, &missing)) {
        dict_reader_close(r);
        dataset_clear(0);
        return err_report(rc);
    }

    parse_ctx_restore(pc, &after);
    dict_settings(sc);
    // Copied now, before opening a using() file can change the reader's name.
    const std::string data_named = missing ? r->data_name : std::string();
    if (int rc = syntax_parse(pc, sc)) return fail(r, rc);
    parse_ctx tok{};
    layout->automatic = opt_switch(&tok, sc, "automatic", 1, 0) != 0;
    if (opt_switch(&tok, sc, "ebcdic", 6, 0)) {
        layout->ebcdic = true;
        // The entries were built before the options were known, so the flag is set on each of them
        // afterwards.
        for (dict_entry &e : layout->entries) e.ebcdic = true;
    }
    char file[SYNTAX_USING_SIZE] = {};
    // A file in using() replaces the dictionary's, even one that opened. Only without it is the
    // unopened file reported.
    if (opt_file_arg(&tok, sc, 1, file, "using", false)) {
        if (int rc = dict_data_open(sc, r, file, false)) return fail(r, rc);
    } else if (missing) {
        file_error_msg(data_named.c_str(), "not found");
        return fail(r, err_report(614));
    }
    // clear is accepted and its result unused; looking it up keeps it from being reported as a
    // leftover option.
    opt_switch(&tok, sc, "clear", 5, 0);
    if (int rc = opt_report_leftover(&tok, sc)) return fail(r, rc);

    textin_text("\n");
    // An error from here on does not clear the dataset: what was read stays, is marked as changed,
    // and the code is returned at the end.
    const int rc = dict_read_records(sc, r, layout);
    dict_reader_close(r);
    note_obs_read();
    if (dsa_sys.mirror.K > 0 || dsa_sys.mirror.N > 0) {
        data_changed_advance();
        if (layout->automatic) dfmt_widen_for_labels(1, static_cast<int>(dsa_sys.mirror.K));
    }
    return rc;
}

int infile_dict_run(syntax_ctx *sc)
{
    dict_reader r;
    if (int rc = dict_reader_init(&r)) return rc;
    dict_layout layout;
    if (int rc = dict_layout_alloc(&layout)) return rc;
    // Some ways out of infile_dict leave the reader open and others have closed it, so the close
    // below must tolerate a second call.
    const int rc = infile_dict(sc, &r, &layout);
    dict_reader_close(&r);
    dict_layout_free(&layout);
    return rc;
}
