// The dialog and page member programs.
#include "kernel/dialogs/life/dlg_dialog_members.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/life/dlg_child.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// runguipgm is told this size, while dlg_getsubmit_build allocates one byte more, so a command
// that fills all 10240 bytes is still followed by a zero.
constexpr size_t CMD_SIZE = 10240;   // bytes of a built command
// The threshold for a number that isn't there: a value at or above 2^1023 counts as missing. Tests
// must therefore compare with < or >=, since equality would let larger missing values through.
constexpr double MISSING = 0x1p1023;

// Callers pass on objects they looked up without testing them (click does so with its dialog), so
// a null object has to stay acceptable here. They test the kind of what comes back instead.
cls_item *member(cls_item *object, const char *name)
{
    return cls_follow_quiet(cls_member(object, name));
}

// A member seen from the current object: a path from it, else a global.
cls_item *scoped(const char *name)
{
    return cls_follow_quiet(cls_find_in_context(name));
}

// Window handles are kept in class members as blobs holding the pointer's bits. out is written
// only on success, which is why callers start with a null window.
bool window_of(cls_item *it, dlg_window *out)
{
    uint64_t v = 0;
    if (cls_kind_of(it) != CLS_BLOB || !cls_get_blob(it, &v))
        return false;
    *out = (dlg_window)(uintptr_t)v;
    return true;
}

// The dialog object of the dialog window w: the window's own, else the
// object in scope that holds that window.
cls_item *dialog_of(dlg_window w)
{
    if (cls_item *o = cls_follow_quiet(dlg_window_object(w)))
        return o;
    cls_item *self = cls_follow_quiet(cls.context);
    if (dlg_object_window(self) == w)
        return self;
    // When the current object is not the dialog itself, for example one of its pages, the dialog's
    // global name is read from the rsrcname member. The object found under that name counts only
    // if it holds w, so a name that now denotes another dialog is not taken.
    cls_item *r = member(self, DLG_RSRCNAME);
    if (cls_kind_of(r) == CLS_STRING) {
        cls_item *d = cls_follow_quiet(cls_find_simple(cls_get_string(r)));
        if (dlg_object_window(d) == w)
            return d;
    }
    return nullptr;
}

// The dialog window in scope and its object; false (after the note) when
// there is none.
bool on_screen(const char *note, dlg_window *w, cls_item **dialog)
{
    if (!window_of(scoped(DLG_HWND), w)) {
        dlg_debug(note);
        return false;
    }
    *dialog = dialog_of(*w);
    // True promises a window only. The dialog may still be null when dialog_of finds no owner, and
    // each caller has to cope with that: dlg_submit then does nothing, dlg_savestate returns 111.
    return true;
}

// The end of the line and an empty token both come back as an empty string, so callers need just
// one test for a missing argument.
std::string next_token(const char *separators)
{
    const char *t = tok_next(&interp.parse, separators);
    return t ? t : "";
}

// ---- create -------------------------------------------------------------------------

int dlg_create()
{
    const std::string word = next_token(DLG_SEP_FULL);
    // CHILD is tested first because its parser takes over the rest of the command line, name and
    // options included.
    if (word == "CHILD")
        return dlg_create_child_parse();
    static const struct {
        const char *word, *klass;
        int (*make)(const char *);
    } kinds[] = {
        {"DOUBLE", "d_double", dlg_create_numeric_property},   {"PDOUBLE", "d_pdouble", dlg_create_numeric_property},
        {"BOOLEAN", "d_boolean", dlg_create_numeric_property}, {"PBOOLEAN", "d_pboolean", dlg_create_numeric_property},
        {"STRING", "d_string", dlg_create_string_property},    {"PSTRING", "d_pstring", dlg_create_string_property},
        {"SVECTOR", "d_svector", dlg_create_vector_property},  {"PSVECTOR", "d_psvector", dlg_create_vector_property},
    };
    // The match is exact and case-sensitive. "create PDOUBLE x" calls dlg_create_numeric_property
    // with "d_pdouble"; the maker receives only the class name, and x is still unread on the
    // command line at that point.
    for (const auto &k : kinds)
        if (word == k.word)
            return k.make(k.klass);
    if (word == "LIST" || word == "ARRAY") {
        const std::string name = next_token(DLG_SEP_FULL);
        if (name.empty()) {
            dlg_debug("dlg_create missing name for LIST or ARRAY\n");
            return 198;
        }
        // Creating a name that already exists succeeds and leaves the member and its contents
        // alone, so a dialog can repeat its create statements.
        if (cls_member(cls.context, name.c_str()))
            return 0;
        return cls_add_array_member(cls.context, name.c_str());
    }
    dlg_debug("dlg_create missing or improper name\n");
    return 198;
}

// ---- Execute, Ok, Reset, Cancel, Submit -----------------------------------------------

int dlg_execute()
{
    dlg_window w = nullptr;
    if (!window_of(scoped(DLG_HWND), &w)) {
        dlg_debug("dlg_execute handle for resource not found\n");
        return 111;
    }
    ctrlinfo ci;
    ci.hr = w;
    dlg_ctrlinfo(&ci, true);
    // The lookup by window may not yield the dialog object; handle_message then gets the one
    // dialog_of finds from the current scope.
    if (!ci.rck)
        ci.rck = dialog_of(w);
    const std::string action = dlg_unquoted(next_token(DLG_SEP_FULL).c_str());
    handle_message(&ci, action.c_str());
    // The outcome of the action is not passed on: 111 means only that there was no dialog window,
    // and 0 says the message was handed over.
    return 0;
}

// Clicks the bar button named by the dialog's member button.
int click(const char *button, const char *note_dialog, const char *note_button)
{
    dlg_window w = nullptr;
    cls_item *dialog = nullptr;
    if (!on_screen(note_dialog, &w, &dialog))
        return 111;
    // The button is reached in two steps. The dialog's member, such as _dlg_btnok, holds the name
    // of the button object as a string; that object is a member of the same dialog, and its cwnd
    // holds the window to click.
    cls_item *name = member(dialog, button);
    if (cls_kind_of(name) != CLS_STRING)
        return 111;
    cls_item *btn = member(dialog, cls_get_string(name));
    if (cls_kind_of(btn) != CLS_CLASS)
        return 111;
    dlg_window bw = nullptr;
    if (!window_of(member(btn, "cwnd"), &bw)) {
        dlg_debug(note_button);
        return 111;
    }
    dlg_click_button(bw);
    return 0;
}

int dlg_ok()
{
    return click("_dlg_btnok", "dlg_ok handle for resource not found\n", "dlg_ok handle for button not found\n");
}

int dlg_reset()
{
    return click("_dlg_btnreset", "dlg_reset handle for resource not found\n",
                 "dlg_reset handle for button not found\n");
}

int dlg_cancel()
{
    return click("_dlg_btncancel", "dlg_cancel handle for resource not found\n",
                 "dlg_cancel handle for button not found\n");
}

int dlg_submit()
{
    dlg_window w = nullptr;
    cls_item *dialog = nullptr;
    if (!on_screen("dlg_submit handle for resource not found\n", &w, &dialog))
        return 111;
    // Unlike Ok, Reset and Cancel, Submit goes straight to process_btn with action 3 and needs no
    // button window.
    if (dialog)
        process_btn(dialog, 3);
    return 0;
}

// ---- GetSubmit and SaveState ------------------------------------------------------------

int dlg_getsubmit()
{
    dlg_window w = nullptr;
    cls_item *dialog = nullptr;
    if (!on_screen("dlg_submit handle for resource not found\n", &w, &dialog))
        return 111;
    std::string command;
    // The command is built before the property name is read. That order works because the build
    // saves and restores the parser, leaving the name as the next token. A failed build leaves
    // command empty, and the empty text is then displayed or stored.
    dlg_getsubmit_build(dialog, &command);
    const std::string token = next_token(DLG_SEP_FULL);
    if (token.empty()) {
        disp_text((command + "\n").c_str());
        return 0;
    }
    // With a name given, the command goes into the value member of that property of the dialog,
    // and nothing is displayed.
    cls_item *prop = member(dialog, dlg_unquoted(token.c_str()));
    if (cls_kind_of(prop) != CLS_CLASS) {
        dlg_debug("STRING property not found\n");
        return 111;
    }
    cls_item *value = member(prop, "value");
    if (!value) {
        dlg_debug("dlg_submit value key not found\n");
        return 111;
    }
    return cls_set_string(value, command.c_str());
}

int dlg_savestate()
{
    dlg_window w = nullptr;
    cls_item *dialog = nullptr;
    if (!on_screen("dlg_submit handle for resource not found\n", &w, &dialog))
        return 111;
    if (!dialog)
        return 111;
    // This member names the global that holds the saved state. If it is not a string, there is no
    // state to renew and the call succeeds without doing anything.
    cls_item *bck = member(dialog, DLG_CLSBCK);
    if (cls_kind_of(bck) != CLS_STRING)
        return 0;
    // The name is copied because it is needed again after the old snapshot has been dropped.
    const std::string name = cls_get_string(bck);
    cls_item *snap = cls_global(name.c_str());
    if (!snap || cls_kind_of(cls_follow_quiet(cls_find_simple(name.c_str()))) != CLS_CLASS)
        return 0;
    if (cls_kind_of(member(dialog, DLG_CLSRNAME)) != CLS_STRING)
        return 0;
    // The old snapshot goes first so that the new one can be taken under the same name. A class
    // type of that name is not an instance and is kept.
    if (cls_kind_of(snap) != CLS_CLASSTYPE)
        cls_drop_global(name.c_str(), false);
    cls_item *target = nullptr;
    dlg_snapshot(dialog, &target, name.c_str());
    return 0;
}

// ---- titles, tabs and the scale -----------------------------------------------------------

// The rest of the statement as one text argument, evaluated.
std::string title_argument()
{
    const std::string rest = dlg_unquoted(next_token("").c_str());
    char out[DLG_TEXT_SIZE];
    dlg_arg_text(rest.c_str(), out);
    return out;
}

int dlg_settitle()
{
    const std::string title = title_argument();
    cls_item *self = cls_follow_quiet(cls.context);
    // A string tabtitle on the current object marks it as a page: the title then goes to the
    // page's label and window. Otherwise the dialog named by rsrcname is retitled.
    if (cls_kind_of(member(self, "tabtitle")) == CLS_STRING) {
        cls_item *label = member(self, "label");
        if (!label) {
            dlg_debug("dlg_settitle label not found\n");
            return 111;
        }
        cls_set_string(label, title.c_str());
        dlg_window pw = nullptr;
        // The label is already stored here, so a page without a window keeps its new title and the
        // call still succeeds.
        if (!window_of(member(self, "_dlg_dwnd"), &pw))
            return 0;
        ctrlinfo ci;
        ci.hp = pw;
        dlg_ctrlinfo(&ci, true);
        if (ci.hr)
            dlg_set_window_text(ci.hr, title.c_str());
        return 0;
    }
    cls_item *r = scoped(DLG_RSRCNAME);
    cls_item *dialog =
        cls_kind_of(r) == CLS_STRING ? cls_follow_quiet(cls_find_simple(cls_get_string(r))) : nullptr;
    if (cls_kind_of(dialog) != CLS_CLASS) {
        dlg_debug("dlg_settitle rsrcname not found\n");
        return 111;
    }
    dlg_set_title_text(dialog, title.c_str());
    ctrlinfo ci;
    ci.rck = dialog;
    dlg_ctrlinfo(&ci, true);
    // The window found by the lookup comes first, then the one the dialog object holds. With
    // neither, only the stored title changes.
    dlg_window hr = ci.hr ? ci.hr : (dlg_window)dlg_object_window(dialog);
    if (hr)
        dlg_set_window_text(hr, title.c_str());
    return 0;
}

// The dialog object that holds the page (through its _dlg_resource or the
// page window).
cls_item *page_dialog(cls_item *page, dlg_window pw, ctrlinfo *ci)
{
    // ci is filled here for the caller too: dlg_tab_setactive goes on to use it, with the dialog
    // added, to activate the tab.
    ci->hp = pw;
    dlg_ctrlinfo(ci, true);
    if (ci->rck)
        return ci->rck;
    cls_item *r = member(page, DLG_RESOURCE);
    if (cls_kind_of(r) == CLS_STRING)
        return cls_follow_quiet(cls_find_simple(cls_get_string(r)));
    cls_item *n = scoped(DLG_RSRCNAME);
    return cls_kind_of(n) == CLS_STRING ? cls_follow_quiet(cls_find_simple(cls_get_string(n))) : nullptr;
}

int dlg_settabtitle()
{
    cls_item *self = cls_follow_quiet(cls.context);
    cls_item *tab = member(self, "tabtitle");
    if (!tab) {
        dlg_debug("dlg_settabtitle tabtitle not found\n");
        return 111;
    }
    const std::string title = title_argument();
    // The title is stored before any window is looked for, so the later returns of 0 mean the text
    // is kept even though no tab was redrawn.
    cls_set_string(tab, title.c_str());
    dlg_window pw = nullptr;
    if (!window_of(member(self, "_dlg_dwnd"), &pw))
        return 0;
    cls_item *ti = member(self, "tabindex");
    // A tabindex that is absent or not a number becomes MISSING, which the test before the tab is
    // touched rejects.
    const double index = cls_kind_of(ti) == CLS_DOUBLE ? cls_get_double(ti) : MISSING;
    ctrlinfo ci;
    cls_item *dialog = page_dialog(self, pw, &ci);
    cls_item *th = member(dialog, "_dlg_thwnd");
    if (!th) {
        dlg_debug("dlg_settabtitle thwnd key not found\n");
        return 0;
    }
    dlg_window tw = nullptr;
    if (!window_of(th, &tw)) {
        dlg_debug("dlg_settabtitle thwnd not found\n");
        return 0;
    }
    // The test must come before the cast, because converting a number as large as 2^1023 to int is
    // undefined. An index of 2 passes and retitles tab 2.
    if (index < MISSING)
        dlg_set_tab_text(tw, (int)index, title.c_str());
    return 0;
}

int dlg_tab_setactive()
{
    cls_item *self = cls_follow_quiet(cls.context);
    dlg_window pw = nullptr;
    if (!window_of(member(self, "_dlg_dwnd"), &pw)) {
        dlg_debug("dlg_tab_setactive dwnd key not found\n");
        return 0;
    }
    cls_item *ti = member(self, "tabindex");
    const double index = cls_kind_of(ti) == CLS_DOUBLE ? cls_get_double(ti) : MISSING;
    ctrlinfo ci;
    cls_item *dialog = page_dialog(self, pw, &ci);
    // The same guard protects the cast to int below; a page without an index or a dialog is left
    // as it is, with success.
    if (index >= MISSING || !dialog)
        return 0;
    // The tab and the page it shows: selecting the tab alone leaves the
    // page that was in front on the screen.
    ci.rck = dialog;
    return dlg_tab_activate(&ci, (int)index);
}

int dlg_setscale_adjh()
{
    const std::string text = title_argument();
    cls_item *r = scoped(DLG_RSRCNAME);
    if (cls_kind_of(r) != CLS_STRING) {
        dlg_debug("dlg_setscale_adjh rsrcname not found\n");
        return 111;
    }
    cls_item *dialog = cls_follow_quiet(cls_find_simple(cls_get_string(r)));
    if (cls_kind_of(dialog) != CLS_CLASS)
        return 111;
    const char *exponent = nullptr;
    // Form 0 is text for strtod, form 1 needs num_from_text, and any other form returns 0 with the
    // scale unchanged. exponent points into text, so text must not change before the offset is
    // taken.
    const int form = num_text_check(text.c_str(), &exponent);
    double x = 0;
    if (form == 0) {
        std::string t = text;
        // strtod knows only e as the exponent letter in decimal numbers. With exponent at the d of
        // "1d3", the offset is 1 and the copy becomes "1e3", read as 1000.
        if (exponent)
            t[exponent - text.c_str()] = 'e';
        x = std::strtod(t.c_str(), nullptr);
    } else if (form == 1) {
        num_from_text(&x, text.c_str());
    } else {
        return 0;
    }
    return dlg_set_number(dialog, "scale_adj_x", x);
}

// Gives new and destructor an entry in the table, so that dialog_member finds them and calling
// them succeeds without effect.
int does_nothing()
{
    return 0;
}

}  // namespace

bool dlg_uaction_is_program(const char *uaction)
{
    if (!uaction || !*uaction)
        return false;
    // At most 32 characters, an invalid byte counting as one.
    if (ustr_len(uaction, -1) > 32)
        return false;
    // The list leaves out the underscore, so "my_prog" passes while "/run" or "a.b" is refused.
    // Callers can then use the text directly as a member name.
    return std::strpbrk(uaction, "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") == nullptr;
}

int dlg_getsubmit_build(cls_item *dialog, std::string *out)
{
    // Follows a chain of names: the dialog names its submit button, the button's uaction names a
    // PROGRAM, and the dialog holds that PROGRAM's lines as an array. Where a link is missing, 0
    // is returned and out is not touched, so callers should pass an empty string.
    cls_item *btnname = member(dialog, "_dlg_btnsubmit");
    if (cls_kind_of(btnname) != CLS_STRING)
        return 0;
    cls_item *btn = member(dialog, cls_get_string(btnname));
    cls_item *ua = member(btn, "uaction");
    if (cls_kind_of(ua) != CLS_STRING)
        return 0;
    const std::string uaction = cls_get_string(ua);
    if (!dlg_uaction_is_program(uaction.c_str()))
        return 0;
    cls_item *lines = member(dialog, uaction.c_str());
    if (cls_kind_of(lines) != CLS_ARRAY)
        return 0;
    parse_save saved;
    // Running the PROGRAM can move the interpreter's parser, so its state is put back before
    // either return; the calling member program still has its own arguments to read.
    parse_ctx_save(&interp.parse, &saved);
    std::string buffer(CMD_SIZE + 1, '\0');
    std::string ename;
    const int rc = runguipgm(buffer.data(), (int)CMD_SIZE, lines, dialog, true, &ename);
    parse_ctx_restore(&interp.parse, &saved);
    // buffer is always 10241 bytes long. Going through c_str cuts it at the first zero, so the
    // command doesn't carry the unused bytes along.
    const std::string command = buffer.c_str();
    if (rc) {
        dlg_debug("error " + std::to_string(rc) + "\n");
        dlg_debug("cmd was |" + command + "|\n");
        out->clear();
        return rc;
    }
    *out = command;
    return 0;
}

dlg_member_fn dialog_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"create", dlg_create},         {"Execute", dlg_execute},     {"Ok", dlg_ok},
        {"Submit", dlg_submit},         {"Reset", dlg_reset},         {"Cancel", dlg_cancel},
        {"GetSubmit", dlg_getsubmit},   {"SaveState", dlg_savestate}, {"settitle", dlg_settitle},
        {"settabtitle", dlg_settabtitle}, {"setactive", dlg_tab_setactive}, {"setscale_hadj", dlg_setscale_adjh},
        {"new", does_nothing},          {"destructor", does_nothing},
    };
    // Names are compared exactly, case included: "Submit" is found, "submit" gives null.
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
