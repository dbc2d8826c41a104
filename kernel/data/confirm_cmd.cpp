// The confirm command.
#include "kernel/data/confirm_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/fs.h"

namespace {

// The command-word separators without "#", so that "str#" stays one word.
const char SEP_WORD[] = " \\\"'`~:;,<>/?!@|$%^&*()-+=[]{}";
// Blanks only.
const char SEP_BLANK[] = " ";
// Blanks and the comma that opens the options of confirm variable.
const char SEP_VARNAME[] = " ,";

parse_ctx *pc() { return &interp.parse; }

bool abbrev(const char *typed, const char *full, int min) { return cmd_abbrev_match(typed, full, min) != 0; }

// "f", "fi", "fil" and "file".
bool is_file_word(const char *w) { return w[0] == 'f' && abbrev(w, "file", 1); }

// Prints the message and hands the code back, so that a check can report and return in one
// statement.
int found_where(const char *token, const char *expected, int code)
{
    confirm_found_where(token, expected);
    return code;
}

// The rest of the line holds another word.
bool more_words() { return tok_next(pc(), SEP_BLANK)[0] != '\0'; }

// Any further word is enough; its content is not looked at. As in the other checks, success
// returns the result of the Break poll and not a plain 0.
int confirm_existence()
{
    if (more_words()) return interp_poll_break();
    return found_where("", "something", 6);
}

// Goes on after a bad word, so one run reports each invalid name in the list; the code 7 comes at
// the end. No word at all gives 6.
int confirm_names()
{
    int bad = 0, words = 0;
    for (;;) {
        std::string w = tok_next(pc(), SEP_BLANK);
        if (w.empty()) break;
        ++words;
        if (name_check(w.c_str(), false) != 0) {
            err_print(w + " invalid name\n");
            bad = 1;
        } else if (name_check_reserved_obj(w.c_str()) != 0) {
            bad = 1;
        }
    }
    if (words == 0) {
        err_print("nothing found where name expected\n");
        return 6;
    }
    return bad ? 7 : interp_poll_break();
}

// A reference name, r(name), e(name) or return(name): the class letter
// (m, r, e or R) and the name; false when the word has none of these forms.
bool split_reference(const std::string &w, char *letter, std::string *name)
{
    // The length of the prefix up to and including the parenthesis. For r(mean), open is 2 and the
    // word has 7 bytes, so the name is the 4 bytes from position 2.
    size_t open = 0;
    if (w.compare(0, 2, "r(") == 0 || w.compare(0, 2, "e(") == 0) {
        *letter = w[0];
        open = 2;
    } else if (w.compare(0, 7, "return(") == 0) {
        *letter = 'R';
        open = 7;
    } else {
        *letter = 'm';
        *name = w;
        return name_check(w.c_str(), false) == 0;
    }
    // Refuses a missing closing parenthesis and an empty name: r() has 3 bytes, which is not more
    // than open + 1.
    if (w.size() <= open + 1 || w.back() != ')') return false;
    *name = w.substr(open, w.size() - open - 1);
    return name_check(name->c_str(), false) == 0;
}

// The lookup takes its class from the global matst.matrix_class, not from an argument. The class
// is switched for the one call and put back before any return, or later matrix lookups would
// search the wrong class.
bool matrix_exists(char letter, const std::string &name)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = mat_class_of_letter(letter);
    matrix_handle h;
    bool found = mat_lookup(name.c_str(), &h) != nullptr;
    matst.matrix_class = saved;
    if (found || letter != 'e') return found;
    // The posted estimation matrices answer for e(b), e(V) and e(Cns).
    const char *posted = name == "b" ? "_b" : name == "V" ? "VCE" : name == "Cns" ? "Cns" : nullptr;
    // Reached for class e when the ordinary lookup found nothing. e(V), for instance, is looked
    // for as VCE among the estimation objects; the comparison is case-sensitive, so e(v) has no
    // such second chance.
    return posted && nobj_find_payload(posted, MAT_CLASS_EST) != nullptr;
}

// The letters are those set by split_reference; R, for return(name), takes the default branch. For
// r, e and R the result must be numeric, so a stored text of the same name does not count as a
// scalar.
bool scalar_exists(char letter, const std::string &name)
{
    switch (letter) {
    case 'm': return nobj_find_payload(name.c_str(), mat_scalar_kind(MAT_CLASS_GLOBAL)) != nullptr;
    case 'r': return ret_lookup(name.c_str()) == RESULT_NUMERIC;
    case 'e': return eret_lookup(name.c_str()) == RESULT_NUMERIC;
    default:
        return result_lookup_kinds(name.c_str(), interp.local_kind + 64, -2, -2) == RESULT_NUMERIC;
    }
}

// Stops at the first word that is malformed or not found, with 111, unlike confirm_names, which
// reads on. The letter and name are used only after split_reference has accepted the word.
int confirm_stored(bool matrix)
{
    const char *what = matrix ? "matrix " : "scalar ";
    int words = 0;
    for (;;) {
        std::string w = tok_next(pc(), SEP_BLANK);
        if (w.empty()) break;
        ++words;
        char letter;
        std::string name;
        bool found = split_reference(w, &letter, &name) &&
                     (matrix ? matrix_exists(letter, name) : scalar_exists(letter, name));
        if (!found) {
            err_print(what + w + " not found\n");
            return 111;
        }
    }
    if (words == 0) {
        err_print(std::string("nothing found where ") + (matrix ? "matrix" : "scalar") + " name expected\n");
        return 6;
    }
    return interp_poll_break();
}

// Accepts exactly one word. A missing word, a word that fails the text check and a second word all
// give 7, while a qualifier other than integer gives 198.
int confirm_number(const std::string &qualifier)
{
    const bool integer = qualifier == "integer";
    if (!qualifier.empty() && !integer) return err_report(198);
    const char *expected = integer ? "integer" : "number";
    std::string w = tok_next(pc(), SYNTAX_SEP_NUM);
    if (w.empty()) return found_where("", expected, 7);
    bool ok = integer ? int_text_check(w.c_str()) == 0 : num_text_check(w.c_str(), nullptr) != 2;
    if (!ok) return found_where(w.c_str(), expected, 7);
    std::string extra = tok_next(pc(), SYNTAX_SEP_NUM);
    if (!extra.empty()) return found_where(extra.c_str(), "nothing", 7);
    return interp_poll_break();
}

// An existing file (or, with new, a free name that can be created). A file
// tested as new is created exclusively, so an existing file is never taken
// for a free name, and only the file just created is deleted again.
int confirm_file(const std::string &qualifier)
{
    const bool is_new = qualifier == "new";
    if (!qualifier.empty() && !is_new) return err_report(198);
    std::string typed = tok_next(pc(), TOK_SEP_STRING);
    // The token can still carry its opening quote, which is removed here. An empty quoted name is
    // therefore treated like a missing one.
    if (!typed.empty() && typed[0] == '"') typed.erase(0, 1);
    if (typed.empty()) return found_where("", "filename", 7);
    char path[PATH_BUF_SIZE];
    // The terminating zero has to fit as well, which the strcpy below relies on. The error code
    // follows the question asked: 603 for a new file, 601 for an existing one. Messages quote the
    // name as typed, not the expanded path.
    if (typed.size() + 1 > sizeof path) return file_error_rc(is_new ? 603 : 601, typed.c_str());
    std::strcpy(path, typed.c_str());
    if (path_expand_home(path, 1, sizeof path) == 2 || path_prefix_cwd(path) != 0)
        return file_error_rc(is_new ? 603 : 601, typed.c_str());
    std::string extra = tok_next(pc(), TOK_SEP_STRING);
    if (!extra.empty()) return found_where(extra[0] == '"' ? extra.c_str() + 1 : extra.c_str(), "nothing", 7);
    if (!is_new) {
        // Opened without waiting: a FIFO would hold the open until a writer
        // came, and it is no file to read.
        int fd = plat_open_no_special(path);
        if (fd == -2) return file_not_regular(typed.c_str());
        if (fd < 0) return file_error_rc(601, typed.c_str());
        struct stat st {};
        // A folder can be opened for reading, so a successful open does not prove that there is a
        // file. The test uses the descriptor and so looks at the very object that was opened.
        bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        close(fd);
        if (folder) return file_error_rc(601, typed.c_str());
        return 0;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is missing still counts as a
    // name in use.
    if (lstat(path, &st) == 0) return file_error_rc(602, typed.c_str());
    // Creating the file shows whether the name can really be used, permissions included. If the
    // name is taken after the lstat, O_EXCL makes the open fail with EEXIST, and the answer is 602
    // as for a file found earlier.
    int fd = file_open_mode(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return file_error_rc(errno == EEXIST ? 602 : 603, typed.c_str());
    close(fd);
    unlink(path);
    return 0;
}

int confirm_format(const std::string &qualifier)
{
    enum { ANY, NUMERIC, STRING, DATE, TS } kind;
    std::string expected;
    if (qualifier.empty()) {
        kind = ANY;
        expected = "format";
    } else if (qualifier == "numeric") {
        kind = NUMERIC;
        expected = "numeric format";
    } else if (qualifier.size() >= 3 && abbrev(qualifier.c_str(), "string", 3)) {
        kind = STRING;
        expected = "string format";
    } else if (qualifier == "date") {
        kind = DATE;
        expected = "date format";
    } else if (qualifier == "ts") {
        kind = TS;
        expected = "ts format";
    } else {
        return err_report(198);
    }
    std::string w = tok_next(pc(), SEP_BLANK);
    if (w.empty()) return found_where("", expected.c_str(), 7);
    const char *t = w.c_str();
    bool ok;
    switch (kind) {
    case ANY: ok = !fmt_parse(t, 13, nullptr); break;
    case NUMERIC: ok = !fmt_parse(t, 1, nullptr); break;
    case STRING: ok = !fmt_parse(t, 2, nullptr); break;
    case DATE: {
        // Steps over the percent sign and an optional minus for left alignment: in both %td and
        // %-td, p ends on the t. The word is not empty here, so p reaches the terminator at the
        // furthest.
        const char *p = t + 1 + (t[1] == '-');
        ok = !fmt_parse(t, 1, nullptr) && (*p == 'd' || *p == 't');
        break;
    }
    default: {
        // The same step as for dates, but a leading d is refused: %d satisfies date and not ts,
        // while %td satisfies both.
        const char *p = t + 1 + (t[1] == '-');
        ok = !fmt_parse(t, 1, nullptr) && *p == 't';
        break;
    }
    }
    if (!ok) return found_where(t, expected.c_str(), 7);
    std::string extra = tok_next(pc(), SEP_BLANK);
    if (!extra.empty()) return found_where(extra.c_str(), "nothing", 7);
    return interp_poll_break();
}

// The position of the comma that opens the options, or null.
char *options_comma(char *text)
{
    for (char *p = text; *p; ++p)
        if (*p == ',') return p;
    return nullptr;
}

// Reads the exact option behind the comma of confirm variable; the parse
// position is put back to the first name. 0 or the option check's code.
int variable_options(bool *exact)
{
    *exact = false;
    // The options are read before the names, since exact changes how the names are looked up. For
    // "price mpg, exact" the position jumps to the comma, the options are parsed, and the position
    // returns to price.
    char *start = pc()->position;
    char *comma = options_comma(start);
    if (!comma) return 0;
    pc()->position = comma;
    pc()->pushed_back = 0;
    syntax_ctx *sc = &syntax_global;
    int rc = syntax_parse_options(pc(), SYNTAX_NOT_ALLOWED);
    if (rc == 0) {
        parse_ctx tok{};
        *exact = opt_find(&tok, sc, "exact", 2, false) != 0;
        rc = opt_report_leftover(&tok, sc);
    }
    // Done on failure too. The push-back state is cleared together with the position, because it
    // belongs to the place just left.
    pc()->position = start;
    pc()->pushed_back = 0;
    return rc;
}

// The next variable word, or "" at a comma or the end.
std::string next_varword()
{
    // The comma arrives as a word of its own. Turning it into an empty string lets the callers'
    // loops end in the same way before options and at the end of the line.
    std::string w = tok_next(pc(), SEP_VARNAME);
    return w == "," ? std::string() : w;
}

int confirm_new_variables()
{
    std::string first = next_varword();
    if (first.empty()) return found_where("", "varname", 7);
    std::set<std::string> seen;
    const int K = (int)dsa_sys.mirror.K;
    for (std::string w = first; !w.empty(); w = next_varword()) {
        // A negative result is a return code with its sign reversed, so -v is what the command
        // returns.
        int v = varname_lookup(w.c_str(), 0, true, dsa_sys.mirror.nam, K);
        if (v < 0) return -v;
        // Each name is free in the data on its own, so repeats within the list need the set: "a b
        // a" fails with 110 at the third word.
        if (!seen.insert(w).second) {
            err_print("new variable " + w + " mentioned more than once\n");
            return 110;
        }
    }
    return interp_poll_break();
}

int confirm_variables(const std::string &qualifier)
{
    // The qualifier is settled before any name is read, so an unknown one gives 198 whatever
    // follows. Storage type names are tried before abbreviations of string, and a word that is
    // both would be taken as a type.
    enum { ANY, STRING, FIXED, NUMERIC, TYPE } test;
    storage_type want = 0;
    std::string expected;
    if (qualifier.empty()) {
        test = ANY;
    } else if (qualifier == "str#") {
        test = FIXED;
        expected = "str# variable";
    } else if (qualifier == "numeric") {
        test = NUMERIC;
        expected = "numeric variable";
    } else if ((want = storage_type_code(qualifier.c_str())) != 0) {
        test = TYPE;
        expected = std::string(storage_type_name(want)) + " variable";
    } else if (qualifier.size() >= 3 && abbrev(qualifier.c_str(), "string", 3)) {
        test = STRING;
        expected = "string variable";
    } else {
        return err_report(198);
    }
    bool exact = false;
    if (int rc = variable_options(&exact)) return rc;
    std::string first = next_varword();
    if (first.empty()) return found_where("", "varname", 7);
    const int K = (int)dsa_sys.mirror.K;
    for (std::string w = first; !w.empty(); w = next_varword()) {
        // Abbreviated names are accepted unless the exact option is given or interp.varabbrev is
        // off.
        int v = varname_lookup(w.c_str(), 1, exact || !interp.varabbrev, dsa_sys.mirror.nam, K);
        if (v < 0) return -v;
        // Positions count from 1, hence the v - 1 below; this test keeps the index inside the type
        // array.
        if (v < 1 || v > K) return err_variable_not_found(w.c_str());
        const storage_type t = dsa_sys.mirror.typ[v - 1];
        bool ok = true;
        switch (test) {
        case ANY: break;
        // The string test takes fixed-length strings and ST_STRL, the str# test just below only
        // the fixed-length ones. A storage type must match exactly: another numeric type of
        // different width does not pass.
        case STRING: ok = storage_type_is_str(t) || t == ST_STRL; break;
        case FIXED: ok = storage_type_is_str(t); break;
        case NUMERIC: ok = storage_type_is_numeric(t); break;
        case TYPE: ok = t == want; break;
        }
        if (!ok) return found_where(w.c_str(), expected.c_str(), 7);
    }
    return interp_poll_break();
}

// The forms that may follow a qualifier (or stand alone).
int confirm_qualified(const char *word, const std::string &qualifier, bool *matched)
{
    *matched = true;
    // The order and minimum lengths settle short words: f means file, because format needs at
    // least fo. When no form fits, the 0 returned below is not a success; the caller must look at
    // matched first.
    if (abbrev(word, "variable", 1))
        return qualifier == "new" ? confirm_new_variables() : confirm_variables(qualifier);
    if (abbrev(word, "number", 1)) return confirm_number(qualifier);
    if (is_file_word(word)) return confirm_file(qualifier);
    if (abbrev(word, "format", 2)) return confirm_format(qualifier);
    *matched = false;
    return 0;
}

}  // namespace

void confirm_found_where(const char *token, const char *expected)
{
    // At most the token's first 39 bytes, ending on a whole character: a cut
    // inside a character would leave a stray byte in the message.
    std::string cut = token ? token : "";
    cut.resize(static_cast<size_t>(ustr_whole_prefix(cut.data(), static_cast<int64_t>(cut.size()), 39)));
    err_print("'" + cut + "' found where " + expected + " expected\n");
}

int cmd_confirm(int)
{
    // The command refuses to run under the by prefix.
    if (interp.by_phase != 0) return err_report(190);
    std::string word = tok_next(pc(), SEP_WORD);
    const char *w = word.c_str();
    // These forms take no qualifier and are tried first. A word that matches one of them is never
    // read as a qualifier.
    if (abbrev(w, "existence", 1)) return confirm_existence();
    if (word == "name" || word == "names") return confirm_names();
    if (abbrev(w, "matrix", 3)) return confirm_stored(true);
    if (abbrev(w, "scalar", 3)) return confirm_stored(false);
    bool matched;
    // The word is first tried as a form standing alone. In "confirm numeric variable x", numeric
    // fits none, so it becomes the qualifier and the next word, variable, selects the check.
    int rc = confirm_qualified(w, "", &matched);
    if (matched) return rc;
    // The literal qualifiers compared above have at most seven letters, so cutting at nine bytes
    // cannot turn a longer word into one of them.
    std::string qualifier = word.substr(0, 9);
    std::string second = tok_next(pc(), SEP_WORD);
    rc = confirm_qualified(second.c_str(), qualifier, &matched);
    if (matched) return rc;
    return err_report(198);
}
