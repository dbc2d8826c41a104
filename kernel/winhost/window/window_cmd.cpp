// The window command, message boxes and the window-management routines.
#include "kernel/winhost/window/window_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/commands.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/viewer/viewer_windows.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/win_file_dialog.h"
#include "kernel/winhost/window/winmanage_cmd.h"
#include "platform/console.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25, ERR_REQUIRED = 26, ERR_ALREADY_DEFINED = 42;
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

// A question answered at the keyboard: the key y or Y (on a terminal as it
// is pressed; from piped input the first character of the line) is yes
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
// Graph windows are the kept graphs (gr_window.h) on every host; Viewer
// windows and the named sets of window preferences belong to the desktop
// program (winmanage_request), and a host without them finds none.

namespace {

// The graph window of the name, or the active one without a name; null
// when there is none or the graph has no window.
gr_device *named_graph_window(const std::string &name)
{
    gr_device *dev = name.empty() ? gr_active_device(1) : gr_find_device(name.c_str(), 1);
    return dev && dev->scr_window ? dev : nullptr;
}

}  // namespace

int winmanage_close_graph()
{
    std::string name;
    if (int rc = optional_name_only(&name))
        return rc;
    graph_window_close(name.c_str());
    return 0;
}

int winmanage_forward_graph()
{
    std::string name;
    if (int rc = optional_name_only(&name))
        return rc;
    // Shown again it repaints and comes to the top of the window order.
    if (gr_device *dev = named_graph_window(name))
        graph_window_show(dev, true);
    return 0;
}

int winmanage_print_graph()
{
    std::string name;
    if (int rc = optional_name_only(&name))
        return rc;
    // The named or active graph, also the static one while graphics is off.
    gr_device *dev = name.empty() ? gr_active_device(1) : gr_find_device(name.c_str(), 1);
    if (dev)
        graph_print(dev);
    return 0;
}

int winmanage_close_viewer()
{
    // Words after the name are ignored.
    const std::string name = next_word();
    if (name == "_all")
        viewer_close_all();
    else
        winmanage_request(WM_CLOSE_VIEWER, name.c_str());
    return 0;
}

char *winmanage_name_arg(char *buf, size_t size, int *rc)
{
    if (rc)
        *rc = 0;
    if (!buf || size == 0)
        return buf;
    const std::string name = next_word();
    const std::string more = name.empty() ? std::string() : next_word();
    if (!more.empty()) {
        const int code = not_allowed(more);
        if (rc)
            *rc = code;
        buf[0] = '\0';
        return buf;
    }
    std::snprintf(buf, size, "%s", name.c_str());
    return buf;
}

int winmanage_print_viewer()
{
    char name[PREFS_NAME_MAX + 1];
    int rc = 0;
    winmanage_name_arg(name, sizeof name, &rc);
    if (rc)
        return rc;
    return winmanage_request(WM_PRINT_VIEWER, name);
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
    if (int rc = prefs_name(&name))
        return rc;
    return winmanage_request(WM_PREFS_LOAD, name.c_str());
}

int winmanage_prefs_save()
{
    std::string name;
    // Without a main frame there are no window preferences to save.
    if (int rc = prefs_name(&name))
        return rc;
    return winmanage_request(WM_PREFS_SAVE, name.c_str());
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
    // The window gets the new name's title and the graph the new name. No
    // such graph: nothing happens. The new name must be a valid name and no
    // other graph's, so that each graph stays reachable by its name.
    gr_device *dev = gr_find_device(current.c_str(), 1);
    if (!dev)
        return 0;
    if (renamed.size() >= sizeof dev->name || name_check(renamed.c_str(), false)) {
        err_print(renamed + " invalid name\n");
        return 198;
    }
    if (gr_device *other = gr_find_device(renamed.c_str(), 1); other && other != dev)
        return err_msg_arg(renamed.c_str(), ERR_ALREADY_DEFINED, 110);
    std::snprintf(dev->name, sizeof dev->name, "%s", renamed.c_str());
    if (dev->scr_window) {
        dev->scr_keep_order = 1;
        graph_window_show(dev, true);
    }
    return 0;
}
