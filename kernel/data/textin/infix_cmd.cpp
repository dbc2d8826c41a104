// infix.
#include "kernel/data/textin/infix_cmd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/textin/dict_reader.h"
#include "kernel/data/textin/infile_dict.h"
#include "kernel/data/load_hold.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

// Reads fixed-column text into an empty dataset, with the columns described on the command line or
// in a dictionary. infix_cmd sets inline_columns on the reader, and next_token and push_back
// choose their token source by it, so one parser serves both forms. infix_layout_parse handles the
// directives and passes each column description to column_entry, which creates the variables and
// adds their layout entries. The finished layout is sorted before dict_read_records uses it. Since
// variables exist before any record is read, errors from the layout parse up to that reading go
// through fail, which clears the dataset.
bool is(const std::string &t, const char *w) { return t == w; }

bool dataset_empty() { return dsa_sys.mirror.K == 0 && dsa_sys.mirror.N == 0; }

// An integer text from lo to hi, or lo - 1.
int64_t int_in_range(const std::string &text, int64_t lo, int64_t hi)
{
    // The value lo - 1 stands for every refusal, so callers need only test for a result below lo.
    // With a range of 1 to 10, both "abc" and "11" give 0.
    if (int_text_check(text.c_str()) != 0) return lo - 1;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return lo - 1;
    return v;
}

// Tokens of the column descriptions: the command line, or the dictionary
// across its lines.
std::string next_token(dict_reader *r)
{
    if (r->inline_columns) return tok_next(&interp.parse, TOK_SEP_COMMAND);
    return dict_token_next(r, TOK_SEP_COMMAND);
}

void push_back(dict_reader *r)
{
    // In a dictionary the put-back is a single flag, so only the latest token can be returned, and
    // only once before the next read.
    if (r->inline_columns) tok_push_back(&interp.parse);
    else r->token_back = true;
}

// A name ending in digits: the part before them and their value.
bool split_number(const std::string &name, std::string *stem, int64_t *n)
{
    size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    // Refuses a name without final digits, and more than 18 of them, since 18 digits always fit in
    // 64 bits. The name x12 gives x and 12.
    if (i == name.size() || name.size() - i > 18) return false;
    *stem = name.substr(0, i);
    *n = std::strtoll(name.c_str() + i, nullptr, 10);
    return true;
}

// Closes the reader and removes the variables the descriptions have already created, then hands rc
// back so that callers can clean up and return in one statement.
int fail(dict_reader *r, int rc)
{
    dict_reader_close(r);
    dataset_clear(0);
    return rc;
}

void settings(syntax_ctx *sc, bool dictionary)
{
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_IN_ALLOWED_WIDE;
    sc->options_setting = SYNTAX_ALLOWED;
    // In the dictionary form the file name has been taken before syntax_parse runs, so a second
    // using is refused there; the command-line form must name its data file.
    sc->using_setting = dictionary ? SYNTAX_NOT_ALLOWED : SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
}

// One column description whose first token is the current one; the
// entries are added. 0, 614, or a code already printed (rc_printed set).
int column_entry(dict_reader *r, dict_layout *layout, bool *printed)
{
    dict_place &ps = layout->place;
    // The new variables follow those already present, so they are numbered from before + 1 to
    // before + made.
    const int before = static_cast<int>(dsa_sys.mirror.K);
    int made = 0;
    if (int rc = infix_names_parse(r, &made)) {
        *printed = rc != 614;
        return rc;
    }
    if (made == 0) return 614;
    const std::string c = next_token(r);
    // This number may be a line or a column, and only the next token tells which. A value out of
    // range for a column is therefore not refused until after the colon test.
    int64_t first = int_in_range(c, 1, DICT_COLUMN_MAX);
    if (int_text_check(c.c_str()) != 0) return 614;
    int32_t line = ps.line;
    std::string t = next_token(r);
    if (is(t, ":")) {
        const int64_t l = int_in_range(c, 1, DICT_LINE_LIMIT);
        if (l < 1) return 614;
        line = static_cast<int32_t>(l);
        if (line > ps.highest) ps.highest = line;
        first = int_in_range(next_token(r), 1, DICT_COLUMN_MAX);
        t = next_token(r);
    }
    if (first < 1) return 614;
    // Without a hyphen the field is a single column, and the token read in looking for one goes
    // back.
    int64_t last = first;
    if (is(t, "-")) {
        last = int_in_range(next_token(r), 1, DICT_COLUMN_MAX);
        if (last < 1) return 614;
    } else {
        push_back(r);
    }
    const int64_t columns = last - first + 1;
    const int64_t width = columns / made;
    // The columns must divide evenly among the names: x1-x3 in 1-12 gives three fields of width 4,
    // while 1-11 is refused. A last column before the first gives no positive width and fails here
    // too.
    if (width < 1 || columns % made != 0) return 614;
    // Checked for the whole group before any entry is added, so the layout never passes its
    // capacity.
    if (static_cast<int64_t>(layout->entries.size()) + made > layout->capacity) {
        *printed = true;
        return err_report(907);
    }
    // Has to come before the entries are made, because their format letter is taken from the final
    // storage type.
    if (int rc = infix_retype_by_width(before + 1, made, width)) {
        *printed = true;
        return rc;
    }
    const dsa_store *s = dsa_sys.cur;
    for (int k = 0; k < made; ++k) {
        dict_entry e;
        e.var = before + 1 + k;
        e.fmt = storage_type_is_numeric(s->typ[e.var - 1]) ? 'f' : 's';
        e.width = static_cast<int32_t>(width);
        e.line = line;
        // Columns are typed from 1 but kept from 0: x1-x3 in 1-12 start at 0, 4 and 8.
        e.column = first - 1 + static_cast<int64_t>(k) * width;
        e.skip = 0;
        layout->entries.push_back(e);
    }
    return 0;
}

}  // namespace

// Fits the storage type to the field width by dropping the new variables and creating them again
// under the same names. Looking at the first one is enough, as the names of one description share
// a type. A one-column number becomes a byte, a string field of 10 columns becomes str10, and a
// strL stays as it is.
int infix_retype_by_width(int first_new, int count, int64_t width)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[first_new - 1];
    storage_type want = t;
    if (storage_type_is_numeric(t)) {
        if (width == 1) want = ST_BYTE;
    } else if (t != ST_STRL && width > 1) {
        // Below version 1300 a wide field is capped at 244. From 1300 on, a width above ST_STR_MAX
        // turns the variable into a strL.
        if (interp.version < 1300) want = static_cast<storage_type>(width > 244 ? 244 : width);
        else want = width > ST_STR_MAX ? static_cast<storage_type>(ST_STRL) : static_cast<storage_type>(width);
    }
    if (want == t) return 0;
    std::vector<std::string> names;
    try {
        // The names are copied while the variables still exist. If memory runs out here, nothing
        // has been dropped yet.
        for (int k = 0; k < count; ++k) names.emplace_back(dsa_slot(s->nam, static_cast<uint32_t>(first_new - 1 + k)));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // The new variables are the last in the dataset, so earlier ones keep their numbers, and those
    // created again in the same order get their old numbers back.
    dsa_drop_vars_after(s, static_cast<uint32_t>(first_new - 1), 1);
    for (const std::string &n : names)
        if (int rc = varname_check_new(n.c_str(), want)) return rc;
    return 0;
}

int infix_names_parse(dict_reader *r, int *made)
{
    *made = 0;
    // The caller has already read the first token, so it is taken from the parser's current token
    // and not with next_token. If it is no storage type it is a name, and goes back to be read in
    // the loop.
    std::string t = r->inline_columns ? std::string(interp.parse.token) : std::string(r->tok.token);
    storage_type type = storage_type_code(t.c_str());
    // A bare str starts at width 1; infix_retype_by_width widens it once the columns are known.
    if (type == 0 && t == "str") type = 1;
    if (type == 0) {
        type = ST_FLOAT;
        push_back(r);
    }
    for (;;) {
        t = next_token(r);
        // An integer cannot be a name, so it ends the list and goes back to column_entry as the
        // first column or line.
        if (int_text_check(t.c_str()) == 0) {
            push_back(r);
            return 0;
        }
        if (t.empty()) return 614;
        if (int rc = varname_check_new(t.c_str(), type)) return rc;
        ++*made;
        if (next_token(r) != "-") {
            push_back(r);
            continue;
        }
        const std::string last = next_token(r);
        std::string stem1, stem2;
        int64_t a = 0, b = 0;
        if (!split_number(t, &stem1, &a) || !split_number(last, &stem2, &b) || stem1 != stem2 || a > b) return 614;
        // The first name was created before the hyphen was seen, so the range starts one later:
        // x1-x4 adds x2, x3 and x4, for four in all.
        for (int64_t n = a + 1; n <= b; ++n) {
            if (int rc = varname_check_new((stem1 + std::to_string(n)).c_str(), type)) return rc;
            ++*made;
        }
    }
}

int infix_layout_parse(syntax_ctx *sc, dict_reader *r, dict_layout *layout, bool *missing_data)
{
    *missing_data = false;
    std::string data_file;
    if (!r->inline_columns) {
        if (dict_line_read(r, true, 0, false)) return err_report(612);
        if (next_token(r) != "infix" || next_token(r) != "dictionary") return err_report(613);
        std::string t = next_token(r);
        if (t == "using") {
            // Only remembered for now: the reader still has the dictionary to get through, so the
            // data file is opened once the layout is complete.
            data_file = dict_data_name_token(r);
            if (data_file.empty()) return err_report(612);
            t = next_token(r);
        }
        if (t != "{") return err_report(614);
    }
    dict_layout_reset(layout);
    dict_place &ps = layout->place;
    const char *end = r->inline_columns ? "," : "}";
    bool printed = false;
    int rc = 0;
    std::string t = next_token(r);
    // On the command line a word such as if ends the list as a comma does. In a dictionary such a
    // word also stops the loop, but is then refused because it is not the closing brace.
    while (t != end && !name_is_syntax_word(t.c_str())) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (static_cast<int32_t>(layout->entries.size()) >= layout->capacity) return err_report(907);
        if (t == "/") {
            if (ps.line >= DICT_LINE_LIMIT) return err_report(614);
            ++ps.line;
            // The highest line in use is tracked because it becomes the number of lines per record
            // when none is given.
            if (ps.line > ps.highest) ps.highest = ps.line;
        } else if (int_text_check(t.c_str()) == 0) {
            const int64_t n = int_in_range(t, 1, DICT_LINE_LIMIT);
            if (n < 1) return err_report(614);
            const std::string w = next_token(r);
            if (w == ":") {
                ps.line = static_cast<int32_t>(n);
                if (ps.line > ps.highest) ps.highest = ps.line;
            } else if (w == "records" || w == "lines") {
                ps.lines_given = static_cast<int32_t>(n);
            } else if (w.size() >= 5 && cmd_abbrev_match(w.c_str(), "firstlineoffile", 5)) {
                if (ps.first_given) return err_report(614);
                ps.first_given = true;
                layout->first_line = static_cast<int32_t>(n - 1);
            } else {
                return err_report(614);
            }
        } else if (!r->inline_columns && t[0] == '*') {
            // A star drops the rest of its dictionary line by moving on to the next one.
            if (dict_line_read(r, true, 0, false)) return err_report(614);
        } else if ((rc = column_entry(r, layout, &printed)) != 0) {
            return printed ? rc : err_report(614);
        }
        t = next_token(r);
    }
    // The token that ended the list belongs to the rest of the command, so it goes back for
    // syntax_parse to read.
    if (r->inline_columns) push_back(r);
    else if (t != "}") return err_report(614);
    if (layout->entries.empty()) return err_report(614);
    if (ps.lines_given) {
        // More lines than the entries use are accepted, as with 3 lines and entries on 1 and 2
        // only; fewer would leave entries outside the record.
        if (ps.lines_given < ps.highest) return err_report(614);
        layout->lines = ps.lines_given;
    } else {
        layout->lines = ps.highest;
    }
    dict_layout_sort(layout);
    if (!data_file.empty()) {
        str_copy_n(sc->using_name, data_file.c_str(), SYNTAX_USING_SIZE);
        if (dict_data_open(sc, r, data_file.c_str(), true) != 0) *missing_data = true;
    }
    return 0;
}

int infix_cmd(syntax_ctx *sc, dict_reader *r, dict_layout *layout)
{
    parse_ctx *pc = &interp.parse;
    opt_clear_precheck(pc);
    if (!dataset_empty()) return err_report(18);
    const bool dictionary = std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "using") == 0;
    parse_save after{};
    if (dictionary) {
        char name[PARSE_TOKEN_SIZE];
        if (int rc = tok_next_string(pc, name)) return err_report(rc);
        // Marks the place just after the dictionary name, from which syntax_parse later reads the
        // conditions and options.
        parse_ctx_save(pc, &after);
        str_copy_n(sc->using_name, name, SYNTAX_USING_SIZE);
        if (path_default_ext(sc, "dct")) return err_report(7197);
        // No variable exists yet, so the code is returned without going through fail.
        if (int rc = dict_data_open(sc, r, sc->using_name, false)) return rc;
        r->inline_columns = false;
    } else {
        tok_push_back(pc);
        r->inline_columns = true;
    }
    // A data file the dictionary names but that cannot be opened is
    // reported when the data are opened below, unless using() names another.
    bool missing = false;
    if (int rc = infix_layout_parse(sc, r, layout, &missing)) return fail(r, rc);
    // The file the data come from unless using() names another: the
    // dictionary's data file, or the dictionary itself.
    // The parse below empties the using name; both forms come back after it.
    const std::string data = dictionary ? std::string(sc->using_name) : std::string();
    const std::string data_typed = dictionary ? std::string(path_typed_name(sc)) : std::string();
    if (dictionary) parse_ctx_restore(pc, &after);
    settings(sc, dictionary);
    if (int rc = syntax_parse(pc, sc)) return fail(r, rc);
    if (dictionary) {
        str_copy_n(sc->using_name, data.c_str(), SYNTAX_USING_SIZE);
        str_copy_n(sc->using_typed, data_typed.c_str(), SYNTAX_USING_SIZE);
    }

    parse_ctx tok{};
    char file[SYNTAX_USING_SIZE] = {};
    const bool other = opt_file_arg(&tok, sc, 1, file, "using", false) != 0;
    if (other) {
        if (int rc = dict_data_open(sc, r, file, false)) return fail(r, rc);
    } else {
        // Copied first, so that the name passed does not point into sc, which the call also
        // receives.
        const std::string name = sc->using_name;
        if (int rc = dict_data_open(sc, r, name.c_str(), false)) return fail(r, rc);
    }
    opt_switch(&tok, sc, "clear", 5, 0);
    if (int rc = opt_report_leftover(&tok, sc)) return fail(r, rc);

    const int rc = dict_read_records(sc, r, layout);
    dict_reader_close(r);
    note_obs_read();
    // Done whatever code the reading returned, so that variables and observations left by a
    // stopped reading are still counted as a change to the data.
    if (dsa_sys.mirror.K > 0 || dsa_sys.mirror.N > 0) {
        interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
        data_changed_advance();
    }
    return rc;
}

int cmd_infix(int)
{
    syntax_ctx sc;
    if (int rc = syntax_ctx_init(&sc)) return rc;
    dict_reader r;
    r.command = "infix";
    // Each step runs only if the one before gave 0, while the clean-up below runs in every case.
    // The reader may already be closed by then, by fail or at the end of infix_cmd.
    int rc = dict_reader_init(&r);
    dict_layout layout;
    if (rc == 0) rc = dict_layout_alloc(&layout);
    load_hold hold;
    if (rc == 0 && (rc = load_hold_begin(&interp.parse, &hold)) == 0)
        rc = load_hold_end(&hold, alloc_guarded([&sc, &r, &layout] { return infix_cmd(&sc, &r, &layout); }));
    dict_reader_close(&r);
    dict_layout_free(&layout);
    syntax_ctx_free(&sc);
    return rc;
}
