// The window layer's command handler on the terminal host.
#include "kernel/winhost/console/win_command.h"

#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/win_shell.h"
#include "kernel/winhost/window/win_prefs_save.h"

namespace {

constexpr size_t MENU_TEXT_MAX = 5291;

// The key-wait interrupt: a single-key wait in progress returns a blank.
void key_wait_interrupt()
{
    kbd_push_text("");
}

// The text after word up to its closing parenthesis (at most max chars);
// false when the word is not directly followed by "(" or has no ")".
bool paren_argument(const std::string &text, const char *word, size_t max, std::string &out,
                    bool &present)
{
    size_t at = text.find(word);
    present = at != std::string::npos;
    if (!present)
        return true;
    size_t open = at + std::strlen(word);
    if (open >= text.size() || text[open] != '(')
        return false;
    size_t close = text.find(')', open + 1);
    if (close == std::string::npos)
        return false;
    out = text.substr(open + 1, close - open - 1);
    if (out.size() > max)
        out.resize(max);
    return true;
}

}  // namespace

void win_queue_hidden(const char *text)
{
    std::string cmd = "\xff";
    cmd += text ? text : "";
    cmd += '\r';
    kbd_push_text(cmd.c_str());
}

int win_menu_entry_run(int entry, const char *text)
{
    if (!text)
        return 0;
    std::string t = text;
    // The entry's own actions: the window layer's commands and macros, and
    // the check marks that mirror a macro.
    if (t.rfind("XEQ", 0) == 0)
        return user_menu_action(app_link.main_frame, t.c_str());
    if (t.rfind("CHECK", 0) == 0) {
        user_menu_check_toggle(entry, t.c_str());
        return 0;
    }
    if (t.rfind("DB ", 0) == 0) {
        std::string rest = t.substr(3);
        size_t comma = rest.find(',');
        std::string dialog = rest.substr(0, comma);
        std::string options = comma == std::string::npos ? "" : rest.substr(comma + 1);
        std::string name, message;
        bool has_name = false, has_message = false;
        if (!paren_argument(options, "__NAME", 127, name, has_name) ||
            !paren_argument(options, "__MESSAGE", 5290, message, has_message))
            return 0;
        const int rc = dlg_open_by_name(dialog.c_str(), has_name ? name.c_str() : "", false,
                                        has_message ? message.c_str() : "", nullptr, 0, nullptr);
        // The menu tells the user when its dialog did not open.
        return rc ? dlg_open_error_box(rc, dialog.c_str()) : 0;
    }
    if (t.size() > MENU_TEXT_MAX)
        t.resize(MENU_TEXT_MAX);
    win_queue_hidden(t.c_str());
    return 0;
}

void win_print_window(void *window, int flag)
{
    // Without a main frame there is no active window to print.
    if (!window && !app_link.main_frame)
        return;
    if (app_link.print_window)
        app_link.print_window(window, flag);
}

int win_command(void *target, uint32_t command, intptr_t lparam)
{
    // Commands that arrive during start-up, or before the queue exists, are
    // dropped, and so are those the Command window received itself.
    if (ksettings.kernel_progress < 19 || !kbd_ring.storage)
        return 0;
    if (target && target == app_link.command_window)
        return 0;
    uint32_t number = command & 0xffffu;
    bool menu = (command >> 16) == 0;
    if (menu && number >= WIN_MENU_ENTRY_FIRST && number <= WIN_MENU_ENTRY_LAST) {
        int entry = (int)(number - WIN_MENU_ENTRY_FIRST);
        return user_menu_run(entry);
    }
    if (menu && number >= 5000 && number <= 5999)
        return 0;   // a graph window by number: none on this host
    switch (number) {
    case 38813:
    case 88:
        key_wait_interrupt();
        return 0;
    case 38812:
        if (interp.results_stream)
            interp.results_stream->more_enabled = 0;
        key_wait_interrupt();
        return 0;
    case 33187:
    case 269:
        win_queue_hidden("varmanage");
        return 0;
    case 86:
    case 87:
        // An open Data Editor is raised and asked for the mode; without one
        // the command opens it.
        if (app_link.data_editor_menu && app_link.data_editor_menu(number == 86 ? 1 : 0)) return 0;
        win_queue_hidden(number == 86 ? "edit" : "browse");
        return 0;
    case 263:
        if (app_link.data_editor_menu) {
            app_link.data_editor_menu(-1);
            return 0;
        }
        win_queue_hidden("edit");
        return 0;
    case 89:
        interp.break_flag = interp.breaks_enabled ? 1 : 0;
        return 0;
    case 103:
        line_input.line_hidden_shows_prompt = 1;
        win_queue_hidden("cls");
        return 0;
    case 124:
        kbd_push_text("update query\r");
        return 0;
    case 157:
        prefs_save_all();
        return 0;
    case 158: {
        // The window layer reads its preferences again (a named set being
        // loaded, or the saved ones): the translator and graph export
        // records take what the store holds.
        prefs_load_translators();
        char v[16];
        winpref_get("Overall", "Prefsave", "no", v, sizeof v);
        if (std::strcmp(v, "yes") == 0)
            proxy_settings();
        return 0;
    }
    case 154:
    case 173:
        return 0;
    default:
        // Everything else needs a window, a dialog or a browser: the host's
        // main window does it; the terminal host has none.
        if (app_link.window_command)
            return app_link.window_command(target, number, lparam);
        return 0;
    }
}
