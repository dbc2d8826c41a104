// The Kavu library and object-file commands: see the header.
#include "kernel/interp/core/text_trim.h"
#include "kernel/kavu/compiler/kavu_klib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// Creates, extends and lists .klib function libraries, and writes single functions to .ko files
// through the same klib_create, klib_open and klib_add_function calls. A command splits its
// argument text into words and options, checks them, and then works on the file, returning 0 or an
// error code. New files are built through a file_out that is either committed or abandoned, while
// klib add writes into the opened library in place, so its refusals come before the first write.
// The reserved-name switch lasts from one command to the next.
constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr size_t KLIB_DIR_MAX = 5287;

// Set by klib OFFICIAL and cleared by klib USER. It holds until the next of these, and
// klib_check_name reads it before refusing the lkavu prefix.
bool official_mode = false;

void text(const std::string &s) { disp_text_at(LEVEL_TEXT, s); }
void error(const std::string &s) { disp_text_at(LEVEL_ERROR, s); }

// A null position becomes empty text, since a std::string cannot be built from a null pointer.
std::string args_text() { return interp.parse.position ? interp.parse.position : ""; }

// Text already wider than w is returned whole: a long number pushes its column to the right and
// loses no digits.
std::string pad_left(const std::string &s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
std::string pad_right(const std::string &s, size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }

// A command line: the words before the comma and the options after it
// (name, and the text inside its parentheses when it has them).
struct command_line {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> options;
    // Runs parallel to options: entry i tells dir() from a bare dir, which both store an empty
    // value. Whatever adds to one must add to the other.
    std::vector<bool> has_value;
};

// Splits the words before the first comma outside parentheses and the
// options after it; 198 after the message for an unbalanced option.
int split_line(const std::string &args, command_line *out)
{
    // Example: "lmy, replace size(50)" gives the word lmy and the options replace (no value) and
    // size (value 50). The depth count keeps a comma inside parentheses, as in dir(a,b), from
    // being taken for the one that starts the options.
    size_t comma = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == '(') ++depth;
        if (args[i] == ')') --depth;
        if (args[i] == ',' && depth == 0) {
            comma = i;
            break;
        }
    }
    const std::string list = args.substr(0, comma);
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) ++i;
        if (i >= list.size()) break;
        size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '\t') ++j;
        out->words.push_back(list.substr(i, j - i));
        i = j;
    }
    if (comma == std::string::npos) return 0;
    const std::string opts = args.substr(comma + 1);
    size_t k = 0;
    while (k < opts.size()) {
        while (k < opts.size() && (opts[k] == ' ' || opts[k] == '\t')) ++k;
        if (k >= opts.size()) break;
        // An option name runs to a blank or "(", so options are separated by blanks. A further
        // comma stays in the name, and check_options then refuses it as unknown.
        size_t e = k;
        while (e < opts.size() && opts[e] != ' ' && opts[e] != '\t' && opts[e] != '(') ++e;
        const std::string name = opts.substr(k, e - k);
        std::string value;
        bool has = false;
        if (e < opts.size() && opts[e] == '(') {
            const size_t close = opts.find(')', e);
            if (close == std::string::npos) {
                disp_kmcl_at(LEVEL_ERROR, "option {bf:" + name + "()} incorrectly specified\n");
                return 198;
            }
            value = text_trim(opts.substr(e + 1, close - e - 1), TEXT_BLANKS_TABS);
            // Blanks are trimmed before the quotes come off, so blanks inside the quotes survive.
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            has = true;
            e = close + 1;
        }
        out->options.push_back({name, value});
        out->has_value.push_back(has);
        k = e;
    }
    return 0;
}

// The options allowed (name and whether it takes a value); a repeated or
// unknown option is refused.
int check_options(const command_line &c, const std::vector<std::pair<std::string, bool>> &allowed)
{
    for (size_t i = 0; i < c.options.size(); ++i) {
        bool ok = false;
        for (const auto &a : allowed)
            if (c.options[i].first == a.first) {
                ok = true;
                // The message shows the form that was expected: a bare size is reported as size(),
                // and replace(1) as replace.
                if (a.second != c.has_value[i]) {
                    disp_kmcl_at(LEVEL_ERROR, "option {bf:" + a.first + (a.second ? "()" : "") + "} incorrectly specified\n");
                    return 198;
                }
            }
        if (!ok) {
            disp_kmcl_at(LEVEL_ERROR, "option {bf:" + c.options[i].first + "} not allowed\n");
            return 198;
        }
    }
    return 0;
}

// Null means the option was not given; one given without a value yields an empty string, which is
// how flags such as replace are tested. The pointer leads into c and is good only while c lives
// unchanged.
const std::string *option(const command_line &c, const char *name)
{
    for (const auto &o : c.options)
        if (o.first == name) return &o.second;
    return nullptr;
}

// The file path of NAME.EXT, in the dir option's folder when given, with
// a leading "~" expanded; false after the message when it does not fit.
bool target_path(const std::string &name, const std::string *dir, const char *ext, std::string *out)
{
    char path[PATH_BUF_SIZE];
    const std::string file = name + ext;
    if (dir) {
        if (dir->size() >= KLIB_DIR_MAX) {
            error("dir() too long\n");
            return false;
        }
        // Expansion works in place, so the folder is copied to a writable buffer first. Both the
        // expansion and the join can outgrow the buffer, and both failures get the same message as
        // an overlong dir().
        char folder[PATH_BUF_SIZE];
        std::snprintf(folder, sizeof folder, "%s", dir->c_str());
        if (sysdir_expand(folder) != 0 || path_join(path, folder, file.c_str()) != 0) {
            error("dir() too long\n");
            return false;
        }
    } else {
        if (file.size() >= sizeof path) return false;
        std::snprintf(path, sizeof path, "%s", file.c_str());
    }
    if (path_expand_home(path, 1) != 0) {
        error("file name too long\n");
        return false;
    }
    *out = path;
    return true;
}

// The existence rules of a file to be made: 602 without replace; with it
// an existing file must be one that may be written (it is replaced only
// when the new one is complete), and a new name gets the note.
int existence_rules(const std::string &path, bool replace)
{
    // The writers' rule: a link is an existing entry (replaced as a link),
    // a FIFO or a folder no file to write.
    file_entry_kind kind = ENTRY_NONE;
    if (int rc = file_write_target(path.c_str(), path.c_str(), replace, 0, &kind)) return rc;
    if (kind == ENTRY_REGULAR) {
        // The probe only asks whether the file may be written. It opens without O_TRUNC and closes
        // at once, so the old contents stay intact until the new file is committed.
        const int probe = file_open_flags(path.c_str(), O_WRONLY | O_NOFOLLOW);
        if (probe < 0) return file_erase_refused(path.c_str());
        ::close(probe);
        return 0;
    }
    if (kind == ENTRY_NONE && replace) text("(note: file " + path + " not found)\n");
    return 0;
}

// Called only after the commit has succeeded, so the note never names a file that was not put in
// place.
void created_note(const std::string &path) { disp_kmcl_at(LEVEL_TEXT, "{p 0 4 2}\n(file " + path + " created)\n{p_end}\n"); }

// Makes an empty library. The name, the options and the existence rules are settled before
// klib_create runs, so a refused command builds no file.
int klib_create_cmd(const std::string &args)
{
    command_line c;
    if (int rc = split_line(args, &c)) return rc;
    if (c.words.empty()) return err_nothing_found_name("");
    if (c.words.size() > 1) {
        error("'" + c.words[1] + "' found where nothing expected\n");
        return 198;
    }
    const std::string name = c.words[0];
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = check_options(c, {{"replace", false}, {"size", true}, {"dir", true}})) return rc;
    int size = KLIB_DEFAULT_SIZE;
    if (const std::string *v = option(c, "size")) {
        char *end = nullptr;
        const double x = std::strtod(v->c_str(), &end);
        // The end test refuses trailing text such as 50x, and the floor test refuses 2.5 and NaN,
        // which is unequal to itself. The magnitude test refuses infinity and keeps the cast to
        // int in range. 1e2 passes as 100.
        if (v->empty() || *end != 0 || x != std::floor(x) || std::fabs(x) > 1e9) {
            disp_kmcl_at(LEVEL_ERROR, "option {bf:size()} incorrectly specified\n");
            return 198;
        }
        if (int rc = int_range_check("size", static_cast<int>(x), 2, KLIB_SLOTS)) return rc;
        size = static_cast<int>(x);
    }
    if (int rc = klib_check_name(name)) return rc;
    std::string path;
    if (!target_path(name, option(c, "dir"), ".klib", &path)) return 198;
    if (int rc = existence_rules(path, option(c, "replace") != nullptr)) return rc;
    file_out out;
    if (int rc = klib_create(path, size, &out)) return rc;
    // Until the commit succeeds the output is unfinished; on failure it is abandoned so that it is
    // not left pending.
    if (file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        error("error writing file; library corrupt\n");
        return 693;
    }
    created_note(path);
    return 0;
}

// Adds functions to an existing library. The first word is the library and the remaining words are
// the function list, so "lmy f() g()" adds f and g to lmy.
int klib_add_cmd(const std::string &args)
{
    command_line c;
    if (int rc = split_line(args, &c)) return rc;
    if (c.words.empty()) return err_nothing_found_name("");
    const std::string name = c.words[0];
    if (int rc = name_check(name.c_str(), true)) return rc;
    std::string list;
    for (size_t i = 1; i < c.words.size(); ++i) list += c.words[i] + " ";
    std::vector<KavuValue *> fns;
    if (int rc = kavu_function_list(list, &fns)) return rc;
    if (int rc = check_options(c, {{"complete", false}, {"dir", true}})) return rc;
    // The whole list is checked before the library is opened, which is what makes "library
    // unchanged" true in the message. A value without a name is shown as <tmp>.
    for (KavuValue *f : fns)
        if (!kv_is_function(f)) {
            error(std::string(f->name && f->name->name[0] ? f->name->name : "<tmp>") +
                  ":  only functions may be written in libraries\nnothing added; library unchanged\n");
            return 198;
        }
    if (int rc = klib_check_name(name)) return rc;
    std::unique_ptr<klib_dir> d(new (std::nothrow) klib_dir);
    if (!d) return err_report(909);
    int fd;
    if (const std::string *dir = option(c, "dir")) {
        std::string path;
        if (!target_path(name, dir, ".klib", &path)) return 198;
        fd = klib_open(d.get(), path, KLIB_READWRITE, false);
    } else {
        fd = klib_open(d.get(), name, KLIB_READWRITE, true);
    }
    // klib_open returns -1 for a plain open failure, reported here as 603. Other negative results
    // are negated return codes, so -610 comes back as 610.
    if (fd < 0) return fd == -1 ? file_error_rc(603, name.c_str()) : -fd;
    // The names are all looked up before any function is added, so one duplicate refuses the whole
    // list with nothing written.
    for (KavuValue *f : fns)
        if (klib_find_member(d.get(), f->name->name, "")) {
            file_close(fd);
            error(std::string(f->name->name) + "() already in library\n");
            return 110;
        }
    if (option(c, "complete")) {
        bool missing = false;
        // Word 2 of the code is read only when there are more than two words. The loop goes on
        // after a failure so that each incomplete class is reported in one run.
        for (KavuValue *f : fns)
            if (f->rows > 2 && static_cast<int32_t *>(f->data)[2] == KVC_CLASSDEF_MARKER && !kvc_class_all_defined(f)) {
                kvc_class_report_undefined(f);
                missing = true;
            }
        if (missing) {
            file_close(fd);
            return 110;
        }
    }
    // From here the library is being changed in place, which is why the checks above stand before
    // this loop. A new check belongs above it too.
    for (KavuValue *f : fns)
        if (int rc = klib_add_function(fd, d.get(), f, false)) {
            file_close(fd);
            return rc;
        }
    // The result of the close counts, because a delayed write error may show up only there.
    if (file_close(fd) != 0) {
        error("error writing file; library corrupt\n");
        return 693;
    }
    text("(" + std::to_string(fns.size()) + " function" + (fns.size() == 1 ? "" : "s") + " added)\n");
    return 0;
}

// Reads the member heads of an open library in slot order (each member's
// code is read and walked as well); 0, or 610 after the message.
int read_heads(int fd, const klib_dir *d, std::vector<klib_member_head> *heads)
{
    // Declared outside the loop so that its storage is reused from one member to the next.
    std::vector<int32_t> code;
    for (int32_t i = 0; i < d->count; ++i) {
        // A Break ends the reading with 1 and no message of its own; the caller passes that code
        // on.
        if (interp.break_flag) return 1;
        const int32_t at = d->table_b[i];
        if (at <= 0 || ::lseek(fd, at, SEEK_SET) != at) {
            error("unable to seek; library is corrupt\n");
            return 610;
        }
        klib_member_head h;
        bool bad = klib_read_member(fd, d->classes[i], d->names[i], &h);
        // A member whose sizes disagree, or whose code leaves its words,
        // is as unreadable as a short record.
        bad = bad || !klib_member_fits(fd, at, h);
        if (!bad) {
            // The buffer is sized by the head's word count but filled by its byte count, so the
            // two must agree. klib_member_fits has to come first for that reason.
            code.assign(static_cast<size_t>(h.words), 0);
            auto *p = reinterpret_cast<char *>(code.data());
            size_t left = static_cast<size_t>(h.bytes);
            while (left > 0) {
                // A read may deliver less than was asked, so the loop runs until nothing is left.
                // For 100 bytes, 60 then 40 completes the member; 60 then end of file leaves 40,
                // which marks it bad.
                const ssize_t k = ::read(fd, p, left);
                if (k <= 0) break;
                p += k;
                left -= static_cast<size_t>(k);
            }
            // The walk runs only on code that was read completely, since a short read would leave
            // zero words at its end.
            bad = left != 0 || !klib_code_walk_ok(code.data(), h.words, h.element);
        }
        if (bad) {
            error("unable to read; library is corrupt\n");
            return 610;
        }
        heads->push_back(h);
    }
    return 0;
}

// Sorts the heads in place and prints them, so the caller's slot order is gone afterwards.
void klib_list_members(std::vector<klib_member_head> *heads)
{
    text(std::string("\n      # bytes   type") + std::string(24, ' ') + "name and extent\n");
    disp_kmcl_at(LEVEL_TEXT, "{hline 79}\n");
    // A class member sorts under its class name and then its own name. The plain entry circle has
    // the keys ("circle", "") and so comes just before the member area of class circle, with
    // ("circle", "area").
    auto key1 = [](const klib_member_head &h) { return std::string(h.cls[0] ? h.cls : h.name); };
    auto key2 = [](const klib_member_head &h) { return std::string(h.cls[0] ? h.name : ""); };
    std::vector<klib_member_head> &v = *heads;
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) {
            const int c = std::strcmp(key1(v[j]).c_str(), key1(v[i]).c_str());
            if (c < 0 || (c == 0 && std::strcmp(key2(v[j]).c_str(), key2(v[i]).c_str()) < 0)) std::swap(v[i], v[j]);
        }
    for (const klib_member_head &h : v) {
        // A Break stops the rows but the closing rule is still printed. The flag stays set, and
        // kavu_describe_using turns it into return code 1.
        if (interp.break_flag) break;
        // The padding is applied before the {res} and {txt} directives are joined on, because they
        // take no room on the screen and would upset the column widths.
        std::string line = "{res}" + pad_left(kavu_with_commas(static_cast<uint64_t>(h.bytes)), 13) + "{txt}   " +
                           pad_right(kavu_type_text(h.element, h.organisation, true), 28);
        if (h.cls[0]) line += "{res} ::";
        line += std::string("{res}") + h.name + "{txt}()";
        // One star marks a stamp below KLIB_STAMP_MIN, two stars one above KLIB_STAMP_MAX; a stamp
        // equal to either bound gets no mark.
        if (h.stamp < KLIB_STAMP_MIN) line += "{res}*";
        else if (h.stamp > KLIB_STAMP_MAX) line += "{res}**";
        disp_kmcl_at(LEVEL_TEXT, line + "\n");
    }
    disp_kmcl_at(LEVEL_TEXT, "{hline 79}\n");
}

// The name has an extension: a "." among its last eleven characters, not
// first, with no "/", "\" or ":" after it.
bool has_extension(const std::string &name)
{
    const size_t dot = name.rfind('.');
    // The count includes the dot: in "lmy.klib" it is 8 - 3 = 5, so this is an extension. ".klib"
    // is refused because its dot comes first, and "a.b/lmy" by the slash after the dot.
    if (dot == std::string::npos || dot == 0 || name.size() - dot > 11) return false;
    return name.find_first_of("/\\:", dot) == std::string::npos;
}

}  // namespace

// Judges only the part after the last slash or backslash, so "dir/lmy" is tested as lmy. A name
// that ends in a slash leaves nothing and is refused.
int klib_check_name(const std::string &name)
{
    const size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty() || last[0] != 'l') {
        error(name + " invalid .klib library name;\nlibrary names must start with letter lowercase l\n");
        return 198;
    }
    // The bare word lkavu is refused as well as longer names that start with it, while lkav
    // passes.
    if (!official_mode && last.size() >= 5 && last.compare(0, 5, "lkavu") == 0) {
        error(name + " invalid .klib library name;\nprefix lkavu reserved for official libraries\n");
        return 198;
    }
    return 0;
}

int kavu_klib_cmd(int)
{
    const std::string args = text_trim(args_text(), TEXT_BLANKS_TABS);
    // The comma also ends the subcommand and stays with the rest, so that split_line can still
    // find where the options begin.
    const size_t e = args.find_first_of(" \t,");
    const std::string word = args.substr(0, e);
    const std::string rest = e == std::string::npos ? "" : text_trim(args.substr(e), TEXT_BLANKS_TABS);
    if (word.empty()) {
        error("nothing found where subcommand expected\n");
        return 198;
    }
    if (word == "create") return klib_create_cmd(rest);
    if (word == "add") return klib_add_cmd(rest);
    // Accepts q, qu, que, quer and query. An empty word would match too, which is why it is
    // refused above.
    const bool query = word.size() <= 5 && std::string("query").compare(0, word.size(), word) == 0;
    if (word == "index" || query || word == "OFFICIAL" || word == "USER") {
        if (!rest.empty()) {
            error("'" + rest.substr(0, rest.find_first_of(" \t")) + "' found where nothing expected\n");
            return 198;
        }
        if (word == "index") {
            klib_index();
            text(".klib libraries to be searched are now\n    " + setv.kavulibs + "\n");
        } else if (query) {
            // query rebuilds the list only when it is marked stale, whereas index does so each
            // time; either way the text shown is current.
            if (klib_index_stale) klib_index();
            text(".klib libraries to be searched are\n    " + setv.kavulibs + "\n");
        } else {
            official_mode = word == "OFFICIAL";
        }
        return 0;
    }
    error(word + ":  invalid klib subcommand\n");
    return 198;
}

// Saves one function as NAME.ko. The name may be typed as f or f(), while any other use of a
// parenthesis, such as f(x), is refused.
int kavu_kosave_cmd(int)
{
    command_line c;
    if (int rc = split_line(args_text(), &c)) return rc;
    if (c.words.empty()) return err_nothing_found_name("");
    std::string name = c.words[0];
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0) {
        name.resize(name.size() - 2);
    } else if (name.find('(') != std::string::npos) {
        error("'" + name + "' found where name expected\n");
        return 198;
    }
    if (c.words.size() > 1) {
        error("'" + c.words[1] + "' found where nothing expected\n");
        return 198;
    }
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = check_options(c, {{"replace", false}, {"complete", false}, {"dir", true}})) return rc;
    KavuValue *f = kv_find_function(nullptr, name.c_str(), nullptr);
    // A function that belongs to a class is treated as not found, so only free-standing functions
    // can be saved.
    if (!f || (f->name && f->name->member)) {
        error(name + "() not found\n");
        return 111;
    }
    std::string path;
    if (!target_path(name, option(c, "dir"), ".ko", &path)) return 198;
    if (int rc = existence_rules(path, option(c, "replace") != nullptr)) return rc;
    // The object file is built beside the target and moved onto it only
    // when complete: a failed write leaves an old file as it was.
    file_out out;
    if (int rc = klib_create(path, KLIB_KO_SIZE, &out)) return rc;
    std::unique_ptr<klib_dir> d(new (std::nothrow) klib_dir);
    if (!d) {
        file_out_abandon(&out);
        return err_report(909);
    }
    // The function goes into the temporary file when there is one, otherwise into the output path
    // itself. Opening the target by name here would bypass the commit.
    const std::string &built = out.temp.empty() ? out.path : out.temp;
    const int fd = klib_open(d.get(), built, KLIB_READWRITE, false);
    if (fd < 0) {
        file_out_abandon(&out);
        return fd == -1 ? file_error_rc(603, path.c_str()) : -fd;
    }
    // The complete check is handed to klib_add_function here, whereas klib_add_cmd does its own
    // beforehand and passes false.
    int rc = klib_add_function(fd, d.get(), f, option(c, "complete") != nullptr);
    // The file is closed in every case, and committed only if both the add and the close
    // succeeded. The last test keeps an earlier code: an add that returned 110 stays 110, while a
    // failed close after a good add gives 693.
    if ((file_close(fd) != 0 || (rc == 0 && file_out_commit(&out) != 0)) && rc == 0) {
        error("error writing file; library corrupt\n");
        rc = 693;
    }
    if (rc != 0) {
        file_out_abandon(&out);
        return rc;
    }
    created_note(path);
    return 0;
}

// Lists the members of a library file without loading its functions: it reads the header, then the
// member heads, then prints them sorted.
int kavu_describe_using(const std::string &args)
{
    // The file name runs to the first of these separators, so paths with
    // "/", "\", ":" and "." are one word.
    const char *const SEPS = " \t\"'`;,<>()=[]{}|";
    const std::string a = text_trim(args, TEXT_BLANKS_TABS);
    const size_t end = a.find_first_of(SEPS);
    const std::string name = a.substr(0, end);
    if (name.empty()) {
        error("nothing found where filename expected\n");
        return 198;
    }
    const std::string after = end == std::string::npos ? "" : text_trim(a.substr(end), TEXT_BLANKS_TABS);
    if (!after.empty()) {
        error("'" + after.substr(0, after.find_first_of(" \t")) + "' found where nothing expected\n");
        return 198;
    }
    std::string path = name;
    // A name with an extension is used as the path it is; one without is searched for along the
    // ado-path as a .klib file.
    if (!has_extension(name)) {
        char found[PATH_BUF_SIZE];
        if (!adopath_find(name.c_str(), "klib", 1, found)) {
            error(name + ".klib not found\n");
            return 601;
        }
        path = found;
    }
    std::unique_ptr<klib_dir> d(new (std::nothrow) klib_dir);
    if (!d) return err_report(909);
    const int fd = file_open_whole(path.c_str(), path.c_str());
    if (fd == -601) return 601;
    if (fd < 0) return file_error_rc(601, path.c_str());
    // klib_open is not used here, so the path is filled in by hand before the header is read.
    d->path = path;
    std::string msg;
    int rc = klib_read_header(d.get(), fd, &msg);
    if (rc != 0) {
        file_close(fd);
        error(msg + "\n");
        return rc;
    }
    std::vector<klib_member_head> heads;
    rc = read_heads(fd, d.get(), &heads);
    // The heads hold all that the listing needs, so the file is closed before the result is tested
    // and no return below has to do it.
    file_close(fd);
    if (rc != 0) return rc;
    text("(library contains " + std::to_string(d->count) + " member" + (d->count == 1 ? "" : "s") + ")\n\n");
    if (!heads.empty()) klib_list_members(&heads);
    // A Break during the listing still returns 1, although the reading itself succeeded.
    return interp.break_flag ? 1 : 0;
}
