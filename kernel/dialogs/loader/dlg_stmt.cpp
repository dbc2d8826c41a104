// The statements of a definition's top level and of its blocks: VERSION,
// POSITION, DEFINE, SYNCHRONOUS_ONLY, MODAL, INCLUDE, the bar buttons,
// DIALOG, SCRIPT, LIST and PROGRAM headers, and the lines of LIST blocks.
#include "kernel/dialogs/loader/dlg_stmt.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// The dot is in none of the three sets, so a name such as a.b arrives as one token and is then
// refused by dlg_name_valid instead of being split in two.
const char DLG_SEP_STMT[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char DLG_SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";
const char DLG_SEP_DEFINE[] = " \\\"'`~:;,<>/?!|#$%^&*()=[]{}";

// The DEFINE names of a parse and the string members holding their values.
struct dlg_define_index {
    // The pointers are borrowed: the members belong to def->define_obj, and deleting the index
    // releases none of them. The loader drops the index before it lets that object go, so no entry
    // outlives its member.
    std::unordered_map<std::string, cls_item *> members;
};

namespace {

constexpr int TEXT_BAR_LABEL = 256;
constexpr int TEXT_BAR_ACTION = 1024;
// "##|_new" is what a HELP view text may get appended.
constexpr int HELP_SUFFIX_MAX = 7;

void error_text(const std::string &text) { err_print(text); }

// The text at pc's position with its trailing blanks removed.
std::string rest_of_line(const parse_ctx *pc)
{
    // A position of null counts as an empty rest of line.
    std::string s = pc->position ? pc->position : "";
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    s.erase(0, b);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// True when nothing but blanks is left on the line.
bool line_done(parse_ctx *pc)
{
    const char *t = tok_next(pc, DLG_SEP_STMT);
    if (!*t)
        return true;
    // The token read for the test goes back, so an answer of false leaves the line as it was.
    tok_push_back(pc);
    return false;
}

void copy_text(char *dst, size_t size, const char *src)
{
    // Text that does not fit is cut at size - 1 bytes, the result always ends in a null byte, and
    // a null src gives an empty string.
    std::snprintf(dst, size, "%s", src ? src : "");
}

// The bar buttons' keywords in the record's order.
const char *const BAR_KEYWORDS[DLG_BTN_COUNT] = {"OK", "CANCEL", "SUBMIT", "RESET", "HELP", "COPY"};

// The four digits of a VERSION number: "d", "d.f", "d.fg", "dd", "dd.f"
// and "dd.fg" give 0d00, 0dfg, ddfg ...; -1 for any other shape.
int version_digits(const char *text)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t n = std::strlen(text);
    size_t ints = 0;
    while (ints < n && digit(text[ints]))
        ++ints;
    if (ints < 1 || ints > 2)
        return -1;
    // The four places are tens, units, tenths and hundredths. "9.25" fills 0, 9, 2, 5 and gives
    // 925; "14.1" fills 1, 4, 1, 0 and gives 1410, the same as "14.10".
    int d[4] = {0, 0, 0, 0};
    if (ints == 1)
        d[1] = text[0] - '0';
    else
        d[0] = text[0] - '0', d[1] = text[1] - '0';
    if (ints == n)
        return d[0] * 1000 + d[1] * 100;
    if (text[ints] != '.')
        return -1;
    // ints is below n here, so the subtraction cannot wrap. "14." leaves 0 digits and "14.123"
    // leaves 3, and both are refused.
    const size_t fracs = n - ints - 1;
    if (fracs < 1 || fracs > 2)
        return -1;
    for (size_t i = 0; i < fracs; ++i) {
        if (!digit(text[ints + 1 + i]))
            return -1;
        d[2 + i] = text[ints + 1 + i] - '0';
    }
    return d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
}

int version_unsupported(const char *text)
{
    // The message appears only under debug; the code 9 is returned either way.
    if (interp.debug)
        error_text(std::string("VERSION") + " " + text + " not supported\n");
    return 9;
}

// One SCRIPT, LIST or PROGRAM header after its keyword: the name, and
// nothing after it. 0, 198 or 101.
int block_header(parse_ctx *pc, char *name, size_t size)
{
    // The name is held in a string of its own, so that reading on in line_done cannot change it.
    const std::string n = tok_next(pc, DLG_SEP_STMT);
    if (!dlg_name_valid(n.c_str()))
        return 198;
    if (!line_done(pc))
        return 101;
    copy_text(name, size, n.c_str());
    return 0;
}

template <class T>
T *new_record()
{
    // The memory is zeroed and no constructor runs, so T must be plain data for which all zeros is
    // a valid empty record. The line and entry counts of new blocks start at 0 because of this.
    T *r = static_cast<T *>(mem_alloc(sizeof(T)));
    if (r)
        std::memset(static_cast<void *>(r), 0, sizeof(T));
    return r;
}

int stmt_position(parse_ctx *pc, dlg_def *def)
{
    if (def->pos_seen) {
        if (interp.debug)
            error_text(std::string("POSITION") + " already defined\n");
        return 110;
    }
    if (int rc = dlg_def_position(pc, &def->pos, def))
        return rc;
    // Set only after the position was read without error. The loader refuses a definition that
    // ends with this flag still 0.
    def->pos_seen = 1;
    return 0;
}

int stmt_script(parse_ctx *pc, dlg_def *def)
{
    if (def->script_count >= DLG_SCRIPTS_MAX)
        return dlg_too_many("SCRIPT blocks", DLG_SCRIPTS_MAX);
    // 32 characters of up to four bytes in UTF-8 take 128 bytes, so the longest valid name fits
    // with its terminator.
    char name[136];
    if (int rc = block_header(pc, name, sizeof name))
        return rc;
    auto *s = new_record<dlg_def_script>();
    if (!s)
        return 909;
    copy_text(s->name, sizeof s->name, name);
    // The record goes one past the finished blocks. script_count stays as it is while the lines
    // are stored through this slot, and rises only at the block's END, so the limit test above is
    // what keeps the index inside the array.
    def->scripts[def->script_count] = s;
    def->state = DLG_ST_SCRIPT_BEGIN;
    return 0;
}

int stmt_list(parse_ctx *pc, dlg_def *def)
{
    if (def->list_count >= DLG_LISTS_MAX)
        return dlg_too_many("LIST blocks", DLG_LISTS_MAX);
    char name[136];
    if (int rc = block_header(pc, name, sizeof name))
        return rc;
    auto *l = new_record<dlg_def_list>();
    if (!l)
        return 909;
    copy_text(l->name, sizeof l->name, name);
    // The open list stays at index list_count, where dlg_list_entry finds it for every line up to
    // END.
    def->lists[def->list_count] = l;
    def->state = DLG_ST_LIST_BEGIN;
    return 0;
}

int stmt_program(parse_ctx *pc, dlg_def *def)
{
    if (def->program_count >= DLG_PROGRAMS_MAX)
        return dlg_too_many("PROGRAM blocks", DLG_PROGRAMS_MAX);
    char name[136];
    if (int rc = block_header(pc, name, sizeof name))
        return rc;
    auto *p = new_record<dlg_def_program>();
    if (!p)
        return 909;
    copy_text(p->name, sizeof p->name, name);
    def->programs[def->program_count] = p;
    // From here the next line must be BEGIN alone. Inside the block an INCLUDE line is obeyed,
    // whereas a SCRIPT block stores such a line as text.
    def->state = DLG_ST_PROGRAM_BEGIN;
    return 0;
}

// The value a DEFINE stores for its value token.
std::string define_value(const std::string &v, const dlg_def *def)
{
    // These are the numbers held at the moment the DEFINE is read; they are stored as text, so a
    // later change of last_pos does not alter the name's value.
    const dlg_pos &last = dlg_loader.last_pos;
    auto abbreviates = [&](const char *full) {
        // "@xs" ... "@xsize": at least three characters of the full word.
        return v.size() >= 3 && v.size() <= std::strlen(full) && std::strncmp(full, v.c_str(), v.size()) == 0;
    };
    if (v == "@x")
        return std::to_string(last.x);
    if (v == "@y")
        return std::to_string(last.y);
    if (v == "@cx" || abbreviates("@xsize"))
        return std::to_string(last.cx);
    if (v == "@cy" || abbreviates("@ysize"))
        return std::to_string(last.cy);
    // A value that names an earlier DEFINE takes a copy of its text: after DEFINE a 10, DEFINE b a
    // stores "10" in b, and redefining a later leaves b alone. The @ words above cannot be hidden
    // this way, since no valid name holds an @.
    if (cls_item *m = dlg_define_find(def, v.c_str()))
        return cls_get_string(m);
    // Anything else is stored as written, without arithmetic: +10 stays the three characters
    // "+10".
    return v;
}

}  // namespace

int dlg_too_many(const std::string &what, int limit)
{
    // Printed whether or not debug is on, unlike the messages about VERSION and a repeated
    // POSITION.
    error_text("too many " + what + "; the limit is " + std::to_string(limit) + "\n");
    return 1001;
}

int dlg_too_long(const std::string &what, int limit)
{
    error_text(what + " too long; the limit is " + std::to_string(limit) + " bytes\n");
    return 1004;
}

bool dlg_name_valid(const char *name)
{
    if (!name || !*name)
        return false;
    // The limit counts characters, not bytes, so a name in accented letters may take more than 32
    // bytes.
    if (ustr_len(name, -1) > DLG_NAME_CHARS_MAX)
        return false;
    // Only length and forbidden characters are tested; a name may begin with a digit.
    return std::strpbrk(name, "\\!@#$%^&*()-+=[]{}:;,~<>?/|.'\"") == nullptr;
}

// ---- options -------------------------------------------------------------------

dlg_opts::dlg_opts() { std::memset(static_cast<void *>(&tok_), 0, sizeof tok_); }

dlg_opts::~dlg_opts()
{
    // ctx_ is freed only when its initialisation succeeded, which includes the case where the
    // parse after it failed.
    if (ready_)
        syntax_ctx_free(&ctx_);
}

int dlg_opts::parse(parse_ctx *pc)
{
    if (int rc = syntax_ctx_init(&ctx_))
        return rc;
    ready_ = true;
    // With every other part of the standard syntax ruled out, only options are accepted on the
    // rest of the line.
    ctx_.varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx_.if_setting = SYNTAX_NOT_ALLOWED;
    ctx_.in_setting = SYNTAX_NOT_ALLOWED;
    ctx_.using_setting = SYNTAX_NOT_ALLOWED;
    ctx_.weight_setting = SYNTAX_NOT_ALLOWED;
    ctx_.exp_setting = SYNTAX_NOT_ALLOWED;
    ctx_.options_setting = SYNTAX_ALLOWED;
    return syntax_parse(pc, &ctx_);
}

void dlg_opts::text(const char *name, int min, char *dst, int size, int max_words)
{
    // Emptied first, so that callers can test the first byte to see whether a default is needed,
    // even when nothing was parsed.
    dst[0] = '\0';
    if (!ready_)
        return;
    if (!opt_string_arg(&tok_, &ctx_, name, min, dst, size, max_words)) {
        dst[0] = '\0';
        // Kept for leftover(), so a statement can make several fetches and check for failure once
        // at the end.
        rc_ = 909;
    }
}

int dlg_opts::onoff(const char *name, int min, int dflt)
{
    return ready_ ? opt_switch(&tok_, &ctx_, name, min, dflt) : dflt;
}

bool dlg_opts::given(const char *name, int min)
{
    return ready_ && opt_find(&tok_, &ctx_, name, min, false) != 0;
}

int dlg_opts::integer(const char *name, int min, int dflt)
{
    return ready_ ? opt_int_arg(&tok_, &ctx_, name, min, dflt) : dflt;
}

int dlg_opts::leftover()
{
    // Call this after the last fetch: an option not yet fetched by then counts as one the
    // statement does not know. A failed fetch takes precedence over that report.
    if (rc_)
        return rc_;
    return ready_ ? opt_report_leftover(&tok_, &ctx_) : 0;
}

// ---- the statements ------------------------------------------------------------------

int dlg_stmt_version(parse_ctx *pc, dlg_def *def)
{
    const std::string number = tok_next(pc, DLG_SEP_NUMBER);
    if (number.empty()) {
        if (interp.debug)
            error_text(std::string("VERSION") + " statement missing version number\n");
        return 198;
    }
    const int v = version_digits(number.c_str());
    // A malformed number comes back as -1 and has no test of its own; it is refused here because
    // it lies below the lowest version, which must therefore stay above -1.
    if (v < DLG_VERSION_MIN || v > DLG_VERSION_MAX)
        return version_unsupported(number.c_str());

    // The operating systems the definition is for. This host answers to
    // UNIX, and the definitions written for WINDOWS run here too.
    bool unix_word = false, windows_word = false, any = false;
    for (;;) {
        const std::string w = tok_next(pc, DLG_SEP_STMT);
        if (w.empty())
            break;
        any = true;
        if (w == "UNIX") {
            unix_word = true;
        } else if (w == "WINDOWS") {
            windows_word = true;
        } else if (w != "MACINTOSH") {
            // When no text is found for the message, its key is shown in its place.
            const char *text = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_INVALID_OS_FMT", "%s", w.c_str());
            dlg_msgbox(DLG_ICON_ERROR, nullptr, text ? text : "PDIALOG_MSGBOX_INVALID_OS_FMT", nullptr);
            return 198;
        }
    }
    // No system named means any system. MACINTOSH alone is refused, while MACINTOSH UNIX passes,
    // because one matching word is enough.
    if (any && !unix_word && !windows_word) {
        dlg_msgbox(DLG_ICON_ERROR, nullptr, l10n_ui_ex(0, "PDIALOG_MSGBOX_DIALOG_NOT_FOR_OS"), nullptr);
        return 198;
    }
    // Version and state change only after the whole line has passed.
    def->version = v;
    def->state = DLG_ST_TOP;
    return 0;
}

int dlg_stmt_dispatch(parse_ctx *pc, dlg_def *def, const char *kw)
{
    const std::string k = kw;
    if (k == "POSITION")
        return stmt_position(pc, def);
    if (k == "DEFINE")
        return dlg_stmt_define(pc, def);
    if (k == "SYNCHRONOUS_ONLY") {
        def->synchronous_only = 1;
        return 0;
    }
    if (k == "MODAL") {
        def->modal = 1;
        return 0;
    }
    if (k == "INCLUDE")
        return dlg_stmt_include(pc, def);
    // b is also the index into def->bar, def->bar_seen and the tables of defaults, so all of them
    // must keep the same order as the keywords.
    for (int b = 0; b < DLG_BTN_COUNT; ++b)
        if (k == BAR_KEYWORDS[b])
            return dlg_stmt_barbutton(pc, def, b);
    if (k == "DIALOG") {
        // dlg_stmt_dialog stores into pages[page_count] without a test of its own, so this check
        // has to come before the call.
        if (def->page_count >= DLG_PAGES_MAX)
            return dlg_too_many("DIALOG blocks", DLG_PAGES_MAX);
        return dlg_stmt_dialog(pc, def);
    }
    if (k == "SCRIPT")
        return stmt_script(pc, def);
    if (k == "LIST")
        return stmt_list(pc, def);
    if (k == "PROGRAM")
        return stmt_program(pc, def);
    return 198;
}

int dlg_stmt_barbutton(parse_ctx *pc, dlg_def *def, int which)
{
    if (def->bar_seen[which])
        return 110;
    const std::string name = tok_next(pc, DLG_SEP_STMT);
    if (!dlg_name_valid(name.c_str()))
        return 198;
    // The button is built in a local record and copied into def only at the end, so a failing line
    // leaves the slot and its seen flag untouched.
    dlg_def_barbutton b{};
    copy_text(b.name, sizeof b.name, name.c_str());
    dlg_opts o;
    if (int rc = o.parse(pc))
        return rc;
    // Only the options that belong to the button are fetched. A uaction or target on HELP, or a
    // view on another button, is therefore reported by leftover() as an error.
    o.text("label", 1, b.label, TEXT_BAR_LABEL);
    if (which == DLG_BTN_HELP) {
        // The view text gets "##|_new" or "|_new" appended; it must leave
        // room for that in the u-action.
        o.text("view", 4, b.action, TEXT_BAR_ACTION - HELP_SUFFIX_MAX);
    } else {
        o.text("uaction", 7, b.action, TEXT_BAR_ACTION);
        o.text("target", 6, b.target, TEXT_BAR_ACTION);
    }
    if (int rc = o.leftover())
        return rc;

    static const char *const labels[DLG_BTN_COUNT] = {"OK", "Cancel", nullptr, "RESET", "HELP", "COPY"};
    static const char *const actions[DLG_BTN_COUNT] = {"command", "", "command", "_dlg_reset", "help contents",
                                                       "command"};
    static const char *const targets[DLG_BTN_COUNT] = {"korva", "", "korva", "", "", "clipboard"};
    // An option given with empty text gets the default just like an absent one. SUBMIT has no
    // entry in labels because its label comes from the localized texts.
    if (!b.label[0]) {
        if (which == DLG_BTN_SUBMIT)
            l10n_text("ui_ex", "BTN_SUBMIT", b.label, sizeof b.label);
        else
            copy_text(b.label, sizeof b.label, labels[which]);
    }
    if (!b.action[0])
        copy_text(b.action, sizeof b.action, actions[which]);
    if (!b.target[0])
        copy_text(b.target, sizeof b.target, targets[which]);
    if (which == DLG_BTN_HELP) {
        // The default action passes through here too: "help contents" becomes "help
        // contents##|_new". A view that already holds "##", such as "help x##y", becomes "help
        // x##y|_new". With at most 1016 bytes of view and 7 of suffix, the result fits 1024 with
        // its terminator.
        std::string view = b.action;
        while (!view.empty() && view.back() == ' ')
            view.pop_back();
        view += view.find("##") == std::string::npos ? "##|_new" : "|_new";
        copy_text(b.action, sizeof b.action, view.c_str());
        b.target[0] = '\0';
    }
    def->bar[which] = b;
    def->bar_seen[which] = 1;
    return 0;
}

int dlg_stmt_dialog(parse_ctx *pc, dlg_def *def)
{
    const std::string name = tok_next(pc, DLG_SEP_STMT);
    if (!dlg_name_valid(name.c_str()))
        return 198;
    auto *page = new_record<dlg_def_page>();
    if (!page)
        return 909;
    copy_text(page->name, sizeof page->name, name.c_str());
    dlg_opts o;
    int rc = o.parse(pc);
    if (!rc) {
        o.text("title", 2, page->title, sizeof page->title);
        // label stands in for a missing title. When a title is given, label is not fetched, so a
        // line with both fails in leftover().
        if (!page->title[0])
            o.text("label", 1, page->title, sizeof page->title);
        o.text("tabtitle", 3, page->tabtitle, sizeof page->tabtitle);
        rc = o.leftover();
    }
    if (rc) {
        // def does not hold the page yet, so it has to be freed here; from the assignment below on
        // it belongs to the record.
        mem_free(page);
        return rc;
    }
    def->pages[def->page_count] = page;
    def->state = DLG_ST_DIALOG_BEGIN;
    return 0;
}

int dlg_stmt_define(parse_ctx *pc, dlg_def *def)
{
    const std::string name = tok_next(pc, DLG_SEP_STMT);
    if (!dlg_name_valid(name.c_str()))
        return 198;
    // The value is worked out before the name is stored, so DEFINE a a reads the old value of a.
    // With no value on the line the name gets an empty string.
    const std::string value = define_value(tok_next(pc, DLG_SEP_DEFINE), def);
    if (!line_done(pc))
        return 101;
    if (!def->define_obj || !def->define_index)
        return 4010;
    // A repeated DEFINE overwrites the value in the same member, so the index entry stays valid.
    if (cls_item *m = dlg_define_find(def, name.c_str()))
        return cls_set_string(m, value.c_str());
    // Every member of the define object is a DEFINE's, so a name the index
    // lacks is new to the object too.
    cls_item *made = nullptr;
    if (int rc = cls_add_new_string_member(def->define_obj, name.c_str(), value.c_str(), &made))
        return rc;
    def->define_index->members.emplace(name, made);
    return 0;
}

cls_item *dlg_define_find(const dlg_def *def, const char *name)
{
    // A missing index, or an empty name, is answered as not found, so lookups are allowed before
    // the index is made and after it is dropped.
    if (!def || !def->define_index || !name || !*name)
        return nullptr;
    const auto &members = def->define_index->members;
    const auto it = members.find(name);
    return it == members.end() ? nullptr : it->second;
}

int dlg_define_index_make(dlg_def *def)
{
    def->define_index = new (std::nothrow) dlg_define_index;
    return def->define_index ? 0 : 909;
}

void dlg_define_index_drop(dlg_def *def)
{
    // Deleting null does nothing, so this may run when the index was never made or is already
    // gone.
    delete def->define_index;
    def->define_index = nullptr;
}

int dlg_reader_push(dlg_def *def, const char *name, const char *ext)
{
    char path[PATH_BUF_SIZE];
    if (!adopath_find(name, ext, 1, path)) {
        // Keeps the name with its extension, for example "common.idlg", beside the code 601.
        std::snprintf(def->not_found, sizeof def->not_found, "%s.%s", name, ext);
        return 601;
    }
    int rc = 0;
    dlg_reader *r = textfile_open(path, &rc);
    if (!r)
        return rc ? rc : 603;
    // The new file becomes the current one at once, and the file below resumes when it ends. The
    // stack's limit is not tested here: a caller pushing onto a stack that is not empty must do so
    // first, as dlg_stmt_include does.
    def->readers[def->reader_count++] = r;
    def->reader = r;
    return 0;
}

int dlg_stmt_include(parse_ctx *pc, dlg_def *def)
{
    // The count is the depth of files now open, not the total included, since a finished file is
    // popped. This limit is also what ends a file that includes itself.
    if (def->reader_count >= DLG_READERS_MAX)
        return err_report(1000);
    const std::string name = tok_next(pc, DLG_SEP_STMT);
    if (name.empty() || std::strpbrk(name.c_str(), "\\!@#$%^&*()-+=[]{}:;,~<>?/|.'\""))
        return err_nothing_found_name(name.c_str());
    // Empty names and forbidden characters are already dealt with above, so only a name that is
    // too long gets this message.
    if (!dlg_name_valid(name.c_str()))
        return err_name_msg(1, name.c_str());
    if (!line_done(pc))
        return 101;
    // The parse state is left alone, so a file included inside a DIALOG or PROGRAM block supplies
    // more lines of that block.
    return dlg_reader_push(def, name.c_str(), "idlg");
}

int dlg_list_entry(parse_ctx *pc, dlg_def *def, const char *first)
{
    dlg_def_list *list = def->lists[def->list_count];
    // Only the first token is compared, so a line such as END of list closes the block as well.
    if (std::strcmp(first, "END") == 0) {
        ++def->list_count;
        def->state = DLG_ST_TOP;
        return 0;
    }
    if (list->count >= DLG_LIST_ENTRIES_MAX)
        return dlg_too_many(std::string("entries in LIST ") + list->name, DLG_LIST_ENTRIES_MAX);
    // The first token was read to look for END; without putting it back, the entry would lose its
    // first word.
    tok_push_back(pc);
    // The line from its first token, trimmed, less one pair of enclosing
    // double quotes and then one pair of compound quotes.
    std::string text = rest_of_line(pc);
    // The size test keeps a line holding a single quote character from being taken as a pair.
    if (text.size() > 1 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    // Each compound quote is two bytes, so at least four are needed for the opening and closing
    // ones not to overlap; exactly four leave an empty entry.
    if (text.size() >= 4 && text.compare(0, 2, "`\"") == 0 && text.compare(text.size() - 2, 2, "\"'") == 0)
        text = text.substr(2, text.size() - 4);
    // The buffer is shared by all calls, so each entry is copied into a block of its own below.
    // The length limit applies to the converted text, in bytes, not to the line as written.
    static char value[DLG_TEXT_SIZE];
    dlg_arg_text(text.c_str(), value);
    const size_t n = std::strlen(value);
    if (n > (size_t)DLG_LIST_ENTRY_MAX)
        return dlg_too_long(std::string("entry ") + std::to_string(list->count + 1) + " of LIST " + list->name,
                            DLG_LIST_ENTRY_MAX);
    char *entry = static_cast<char *>(mem_alloc(n + 1));
    if (!entry)
        return 909;
    std::memcpy(entry, value, n + 1);
    list->entries[list->count++] = entry;
    return 0;
}
