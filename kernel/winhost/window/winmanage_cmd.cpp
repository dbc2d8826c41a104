// window manage and subwin: the subcommands, their words and numbers, and
// what each asks of the graph windows or of the desktop program's windows.
#include "kernel/winhost/window/winmanage_cmd.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/file_assoc.h"
#include "kernel/winhost/window/window_cmd.h"

winmanage_state_t winmanage_state;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25;
constexpr size_t NAME_MAX_BYTES = 130;

int not_allowed(const std::string &word) { return err_msg_arg(word.c_str(), ERR_NOT_ALLOWED, 101); }

// The next word as the tokenizer gives it (a quoted word keeps its opening
// quote).
std::string next_raw() { return tok_next(&interp.parse, TOK_SEP_COMMAND); }

// The next blank-delimited word (a number keeps its sign).
std::string next_blank_word() { return tok_next(&interp.parse, " "); }

// A whole word, or at least min characters of name.
bool is_word(const std::string &typed, const char *name, int min = 0)
{
    return cmd_abbrev_match(typed.c_str(), name, min > 0 ? min : (int)std::strlen(name)) != 0;
}

// The line must end here: 0, or the left-over word is not allowed.
int line_end()
{
    const std::string more = next_raw();
    return more.empty() ? 0 : not_allowed(more);
}

// A number of decimal digits only. 0 with the value; 198 when the word is
// missing and required; 101 for any other word; -1 when it is missing and
// optional.
int read_number(int32_t *value, bool required)
{
    const std::string w = next_blank_word();
    if (w.empty())
        return required ? err_report(198) : -1;
    if (w.size() > 9)
        return not_allowed(w);
    for (char c : w)
        if (!std::isdigit((unsigned char)c))
            return not_allowed(w);
    *value = (int32_t)std::stol(w);
    return 0;
}

// The window words of position, size and plotarea.
enum move_target { MOVE_GRAPH, MOVE_RESULTS, MOVE_VIEWER, MOVE_NONE };

move_target move_window(const std::string &w)
{
    if (is_word(w, "graph"))
        return MOVE_GRAPH;
    if (is_word(w, "results", 5))
        return MOVE_RESULTS;
    if (is_word(w, "viewer", 5) || is_word(w, "help"))
        return MOVE_VIEWER;
    return MOVE_NONE;
}

// The graph window position and size act on: the active graph's, when it
// has a window.
gr_device *active_graph_window()
{
    gr_device *dev = gr_active_device(GR_KIND_WINDOW);
    return dev && dev->scr_window ? dev : nullptr;
}

// position window x y [width height]
int position_cmd()
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    const move_target t = move_window(w);
    if (t == MOVE_NONE)
        return not_allowed(w);
    int32_t x = 0, y = 0, width = -1, height = -1;
    if (int rc = read_number(&x, true))
        return rc;
    if (int rc = read_number(&y, true))
        return rc;
    int rc = read_number(&width, false);
    if (rc > 0)
        return rc;
    if (rc == 0) {
        // A third number requires a fourth.
        if (int rc4 = read_number(&height, true))
            return rc4;
    } else {
        width = -1;
    }
    if (int rc2 = line_end())
        return rc2;
    if (t == MOVE_GRAPH) {
        if (gr_device *dev = active_graph_window())
            graph_window_move(dev, x, y, width, height);
        return 0;
    }
    return winmanage_request(t == MOVE_RESULTS ? WM_MOVE_RESULTS : WM_MOVE_VIEWER, nullptr, x, y, width, height);
}

// size window width height, and plotarea graph width height.
int size_cmd(bool plotarea)
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    const move_target t = move_window(w);
    if (t == MOVE_NONE || (plotarea && t != MOVE_GRAPH))
        return not_allowed(w);
    int32_t width = 0, height = 0;
    if (int rc = read_number(&width, true))
        return rc;
    if (int rc = read_number(&height, true))
        return rc;
    if (int rc = line_end())
        return rc;
    if (t == MOVE_GRAPH) {
        // The left edge stays; the top moves up by the 32 pixels of the
        // caption the new size counts in.
        gr_device *dev = active_graph_window();
        int32_t rect[4];
        if (dev && graph_window_rect(dev, rect))
            graph_window_move(dev, rect[0], rect[1] - 32, width, height);
        return 0;
    }
    return winmanage_request(t == MOVE_RESULTS ? WM_MOVE_RESULTS : WM_MOVE_VIEWER, nullptr, -1, -1, width, height);
}

// forward log|help|viewer [name]
int forward_viewer()
{
    char name[NAME_MAX_BYTES + 1];
    int rc = 0;
    winmanage_name_arg(name, sizeof name, &rc);
    if (rc)
        return rc;
    return winmanage_request(WM_FORWARD_VIEWER, name);
}

int forward_cmd()
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    if (is_word(w, "graph"))
        return winmanage_forward_graph();
    if (is_word(w, "log") || is_word(w, "help") || is_word(w, "viewer"))
        return forward_viewer();
    int op = 0;
    if (is_word(w, "results"))
        op = WM_FORWARD_RESULTS;
    else if (is_word(w, "command"))
        return 0;
    else if (is_word(w, "review"))
        op = WM_FORWARD_REVIEW;
    else if (is_word(w, "variable") || is_word(w, "variables"))
        op = WM_FORWARD_VARIABLES;
    else if (is_word(w, "dialog"))
        op = WM_FORWARD_DIALOG;
    else if (is_word(w, "doeditor"))
        op = WM_FORWARD_DOEDITOR;
    else
        return not_allowed(w);
    return winmanage_request(op, nullptr);
}

int close_cmd()
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    if (is_word(w, "graph"))
        return winmanage_close_graph();
    if (is_word(w, "log") || is_word(w, "help") || is_word(w, "viewer"))
        return winmanage_close_viewer();
    int op = 0;
    if (is_word(w, "review"))
        op = WM_CLOSE_REVIEW;
    else if (is_word(w, "variables"))
        op = WM_CLOSE_VARIABLES;
    else if (is_word(w, "doeditor"))
        op = WM_CLOSE_DOEDITOR;
    else
        return not_allowed(w);
    if (int rc = line_end())
        return rc;
    return winmanage_request(op, nullptr);
}

int print_cmd()
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    if (is_word(w, "graph"))
        return winmanage_print_graph();
    // The log prints as a Viewer only for programs of version 6 and lower.
    if (is_word(w, "viewer", 4) || (is_word(w, "log") && interp.version <= 600))
        return winmanage_print_viewer();
    return not_allowed(w);
}

int prefs_cmd()
{
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    if (is_word(w, "load"))
        return winmanage_prefs_load();
    if (is_word(w, "save"))
        return winmanage_prefs_save();
    int32_t number = 0;
    if (is_word(w, "default") || is_word(w, "widescreen"))
        number = 299;
    else if (is_word(w, "combined"))
        number = 300;
    else if (is_word(w, "maximized"))
        number = 301;
    else if (is_word(w, "compact"))
        number = 302;
    else
        return not_allowed(w);
    if (int rc = line_end())
        return rc;
    return winmanage_request(WM_MAIN_COMMAND, nullptr, number);
}

// maintitle title|reset
int maintitle_cmd()
{
    std::string title = next_raw();
    const bool reset = title == "reset";
    if (!title.empty() && title[0] == '"')
        title.erase(0, 1);
    if (title.empty())
        return err_report(198);
    if (int rc = line_end())
        return rc;
    if (reset) {
        winmanage_state.main_title.clear();
        return winmanage_request(WM_MAINTITLE, nullptr);
    }
    // A token holds at most 5,291 bytes: with its quote dropped the title
    // fits the window layer's 5,290.
    winmanage_state.main_title = title;
    return winmanage_request(WM_MAINTITLE, title.c_str());
}

}  // namespace

int winmanage_request(int op, const char *text, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!app_link.window_manage)
        return 0;
    const int32_t numbers[4] = {x, y, w, h};
    return app_link.window_manage(op, text, numbers);
}

int subwin()
{
    if (ksettings.batch_mode)
        return err_report(8002);
    const std::string w = next_raw();
    if (w.empty())
        return err_report(198);
    if (is_word(w, "close"))
        return close_cmd();
    if (is_word(w, "rename")) {
        const std::string what = next_raw();
        if (what.empty())
            return err_report(198);
        if (!is_word(what, "graph"))
            return not_allowed(what);
        return winmanage_rename_graph();
    }
    if (is_word(w, "forward"))
        return forward_cmd();
    if (is_word(w, "minimize") || is_word(w, "restore")) {
        if (int rc = line_end())
            return rc;
        return winmanage_request(is_word(w, "minimize") ? WM_MINIMIZE : WM_RESTORE, nullptr);
    }
    if (is_word(w, "maintitle"))
        return maintitle_cmd();
    if (is_word(w, "update")) {
        const std::string what = next_raw();
        if (what.empty())
            return err_report(198);
        if (!is_word(what, "variable"))
            return not_allowed(what);
        if (int rc = line_end())
            return rc;
        return winmanage_request(WM_UPDATE_VARIABLES, nullptr);
    }
    if (is_word(w, "prefs"))
        return prefs_cmd();
    if (is_word(w, "print"))
        return print_cmd();
    if (is_word(w, "position", 5))
        return position_cmd();
    if (is_word(w, "size"))
        return size_cmd(false);
    if (is_word(w, "plotarea", 4))
        return size_cmd(true);
    if (is_word(w, "associate")) {
        if (int rc = line_end())
            return rc;
        if (!file_assoc_reset())
            err_print("file associations failed to reset\n");
        return 0;
    }
    if (is_word(w, "docklabel")) {
        if (int rc = line_end())
            return rc;
        disp_text_at(LEVEL_TEXT, "(-window manage ");
        disp_text_at(LEVEL_TEXT, "docklabel");
        disp_text_at(LEVEL_TEXT, "- irrelevant in this version of Korva)\n");
        return 0;
    }
    return not_allowed(w);
}

int cmd_subwin(int)
{
    return subwin();
}
