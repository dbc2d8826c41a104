// The window command, message boxes and the window-management routines.
#include "kernel/winhost/window/window_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/commands.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/viewer/viewer_windows.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/subwin_cmd.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/win_file_dialog.h"
#include "platform/console.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25, ERR_REQUIRED = 26;
constexpr size_t PREFS_NAME_MAX = 130;

int not_allowed(const std::string &word, bool report = true)
{
    return report ? err_msg_arg(word.c_str(), ERR_NOT_ALLOWED, 101) : 101;
}

// The next word (full separator set), a quoted one without its opening quote.
std::string next_word()
{
    const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    return t[0] == '"' ? std::string(t + 1) : std::string(t);
}

// An optional name and nothing after it; 0, or 101 after the message.
int optional_name_only(std::string *name)
{
    *name = next_word();
    if (name->empty())
        return 0;
    const std::string more = next_word();
    return more.empty() ? 0 : not_allowed(more);
}

// A message box shows even under quietly.
struct box_output {
    uint8_t level = interp.output_level, quiet = interp.quiet_level;
    box_output()
    {
        interp.output_level = LEVEL_TEXT;
        interp.quiet_level = 0;
    }
    ~box_output()
    {
        interp.output_level = level;
        interp.quiet_level = quiet;
    }
};

// A question answered at the keyboard: a line beginning with y or Y is yes
// (0), any other answer, and Break, no (1).
int ask_yes_no()
{
    disp_flush();
    const int c = kbd_get_char("(y/n) ", 1);
    return c == 'y' || c == 'Y' ? 0 : 1;
}

}  // namespace

int message_box(int kind, void *owner, const char *t1, const char *t2, const char *t3, const char *t4)
{
    if (kind < MSGBOX_STOP || kind > MSGBOX_QUESTION2)
        return 2;
    // 1. The lines of the box: each further text only after a non-empty one.
    std::string text = t1 ? t1 : "";
    const char *more[3] = {t2, t3, t4};
    for (const char *t : more) {
        if (!t || !*t)
            break;
        text += "\n";
        text += t;
    }
    // The desktop program shows a real box; its lines end in CR LF.
    if (app_link.message_box) {
        std::string boxed = t1 ? t1 : "";
        for (const char *t : more) {
            if (!t || !*t)
                break;
            boxed += "\r\n";
            boxed += t;
        }
        return app_link.message_box(kind, owner, boxed.c_str());
    }
    box_output out;
    disp_set_style();
    disp_text(text.c_str());
    disp_newline();
    switch (kind) {
    case MSGBOX_STOP:
    case MSGBOX_ABORT:
        return 1;
    case MSGBOX_NOTE:
    case MSGBOX_NOTE2:
        return 0;
    default:
        // Without a terminal nobody can answer: as in batch mode.
        if (!console_is_tty())
            return err_report(8002);
        return ask_yes_no();
    }
}

int window_stopbox(void *owner, bool report)
{
    // 1.
    if (ksettings.batch_mode)
        return err_report(8002);
    // 2. and 3. The kind.
    const std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.empty())
        return report ? err_report(198) : 198;
    static const struct {
        const char *name;
        int min;
        int kind;
    } kinds[] = {
        {"cont", 1, MSGBOX_NOTE},   {"note", 1, MSGBOX_NOTE}, {"rusure", 1, MSGBOX_QUESTION},
        {"abort", 2, MSGBOX_ABORT}, {"stop", 2, MSGBOX_STOP}, {"again", 2, MSGBOX_QUESTION},
    };
    int kind = -1;
    for (const auto &k : kinds)
        if (cmd_abbrev_match(word.c_str(), k.name, k.min)) {
            kind = k.kind;
            break;
        }
    if (kind < 0)
        return not_allowed(word, report);
    // 4. Four texts, each a blank-delimited word or a quoted text.
    std::string texts[4];
    for (std::string &t : texts) {
        const char *w = tok_next(&interp.parse, " ");
        if (w[0] == '"')
            ++w;
        if (!*w)
            continue;
        char value[DLG_TEXT_SIZE];
        dlg_arg_text(w, value);
        t = value;
        if (t.size() > (size_t)MSGBOX_TEXT_MAX) {
            err_print("Warning: Message text exceeded maximum length\n");
            t.resize(MSGBOX_TEXT_MAX);
        }
    }
    // 5.
    return message_box(kind, owner, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str());
}

int cmd_window(int)
{
    const std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.empty())
        return err_report(198);
    const char *w = word.c_str();
    if (cmd_abbrev_match(w, "stopbox", 4))
        return window_stopbox(nullptr, true);
    if (cmd_abbrev_match(w, "control", 1))
        return wdctl();
    if (cmd_abbrev_match(w, "dialog", 1))
        return wdlg();
    if (cmd_abbrev_match(w, "fopen", 2))
        return win_file_dialog(0);
    if (cmd_abbrev_match(w, "fsave", 2))
        return win_file_dialog(1);
    if (cmd_abbrev_match(w, "menu", 1))
        return cmd_wmenu(0);
    if (cmd_abbrev_match(w, "manage", 3))
        return subwin();
    if (word == "push") {
        const char *rest = interp.parse.position;
        while (*rest == ' ')
            ++rest;
        if (*rest)
            history_push(rest);
        interp.parse.position += std::strlen(interp.parse.position);
        return 0;
    }
    return not_allowed(word);
}

// ---- window manage ----------------------------------------------------------------------
// The terminal host has no graph or Viewer windows and no named sets of
// window preferences: what names such a window finds none, and nothing
// changes.

int winmanage_close_graph()
{
    std::string name;
    return optional_name_only(&name);
}

int winmanage_forward_graph()
{
    std::string name;
    return optional_name_only(&name);
}

int winmanage_print_graph()
{
    std::string name;
    return optional_name_only(&name);
}

int winmanage_close_viewer()
{
    // Words after the name are ignored.
    const std::string name = next_word();
    if (name == "_all")
        viewer_close_all();
    return 0;
}

char *winmanage_name_arg(char *buf, size_t size)
{
    if (!buf || size == 0)
        return buf;
    const std::string name = next_word();
    const std::string more = name.empty() ? std::string() : next_word();
    if (!more.empty()) {
        not_allowed(more);
        buf[0] = '\0';
        return buf;
    }
    std::snprintf(buf, size, "%s", name.c_str());
    return buf;
}

int winmanage_print_viewer()
{
    char name[PREFS_NAME_MAX + 1];
    winmanage_name_arg(name, sizeof name);
    return 0;
}

namespace {

// The name of a preference set (at most 130 bytes) and nothing after it.
int prefs_name(std::string *name)
{
    *name = next_word();
    if (name->size() > PREFS_NAME_MAX)
        name->resize(PREFS_NAME_MAX);
    const std::string more = name->empty() ? std::string() : next_word();
    if (!more.empty())
        return not_allowed(more);
    return name->empty() ? 198 : 0;
}

}  // namespace

int winmanage_prefs_load()
{
    std::string name;
    return prefs_name(&name);
}

int winmanage_prefs_save()
{
    std::string name;
    // Without a main frame (app_link.main_frame) there are no window
    // preferences to save.
    return prefs_name(&name);
}

int winmanage_rename_graph()
{
    const std::string current = next_word();
    if (current.empty())
        return err_msg_arg("current graph name", ERR_REQUIRED, 100);
    const std::string renamed = next_word();
    if (renamed.empty())
        return err_msg_arg("new graph name", ERR_REQUIRED, 100);
    const std::string more = next_word();
    if (!more.empty())
        return not_allowed(more);
    return 0;
}
