#include "kernel/programs/update/update_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/update/update_cmd.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/clock.h"
#include "platform/console.h"

update_prompt_fn update_prompt_dialog = update_prompt_terminal;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr uint32_t CHECK_WINDOW_MS = 11000;

// A box shows even under quietly.
struct box_output {
    uint8_t level = interp.output_level, quiet = interp.quiet_level;
    box_output() { interp.quiet_level = 0; }
    ~box_output()
    {
        interp.output_level = level;
        interp.quiet_level = quiet;
    }
};

// A control's caption on a terminal: the accelerator marks go.
std::string caption(std::string s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
        out += s[i];
    }
    return out;
}

std::string with_number(std::string text, int n)
{
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(n));
    return text;
}

// The answer typed at the keyboard: a single-key wait takes one key (on a
// terminal as it is pressed; from piped input the first character of the
// line). Break, the end of input and Enter (an empty line) give an empty
// answer. The prompt is written as the start of a Results line, after the
// question already there, and the line is ended with the key given, so
// that each question stays on the screen (and in a log) with its answer;
// the keyboard's own prompt, which is drawn over the start of the line,
// is not used.
std::string read_answer(const char *prompt)
{
    interp.output_level = LEVEL_TEXT;
    disp_text(prompt);
    disp_flush();
    const int c = terminal_hook.get_key ? terminal_hook.get_key("", 1) : 0;
    std::string answer;
    if (c > 32 && c < 127) answer.assign(1, static_cast<char>(c));
    disp_text((answer + "\n").c_str());
    return answer;
}

}  // namespace

std::string update_ui_text(const char *key, const char *fallback)
{
    char buf[1024];
    l10n_text("ui_ex", key, buf, sizeof buf);
    return std::strcmp(buf, key) == 0 ? std::string(fallback) : std::string(buf);
}

update_box_hooks update_box_host;

int update_box(int icon, const std::string &text, const std::string &detail)
{
    if (update_box_host.show) {
        const int chosen = update_box_host.show(icon, text.c_str(), detail.c_str());
        if (chosen >= 0) return icon == UPDATE_QUESTION && chosen != 0 ? 1 : 0;
    }
    box_output out;
    interp.output_level = icon == UPDATE_ERROR ? LEVEL_ERROR : LEVEL_TEXT;
    disp_set_style();
    disp_text(text.c_str());
    disp_newline();
    if (!detail.empty()) {
        disp_text(detail.c_str());
        disp_newline();
    }
    if (icon != UPDATE_QUESTION || !console_is_tty()) return 0;
    const std::string a = read_answer("(y/n) ");
    return !a.empty() && (a[0] == 'y' || a[0] == 'Y') ? 0 : 1;
}

update_prompt_answer update_prompt_terminal(int interval)
{
    update_prompt_answer a;
    a.always_prompt = perm_settings.update_prompt != 0;
    if (!console_is_tty()) return a;
    box_output out;
    interp.output_level = LEVEL_TEXT;
    const std::string lines[] = {
        caption(update_ui_text("UPDATE_RAD_CHECK_NOW", "&Check for updates now")),
        caption(update_ui_text("UPDATE_RAD_CHECK_NEXT_LAUNCH", "Check &next time Korva is launched")),
        caption(with_number(update_ui_text("UPDATE_RAD_CHECK_IN_DAYS_FMT", "C&heck in {0} days"), interval)),
        caption(update_ui_text("UPDATE_RAD_DISABLE_CHECK", "&Disable automatic update checking")),
    };
    std::string t = "\n" + update_ui_text("UPDATE_PROMPT_TITLE", "Check for Updates") + "\n";
    const std::string days = with_number(update_ui_text("UPDATE_MSGBOX_DAYS_SINCE_LAST_CHECKED_UPDATES_FMT.WIN", ""), interval);
    if (!days.empty()) t += days + "\n";
    for (int i = 0; i < 4; ++i) t += "  " + std::to_string(i + 1) + ". " + lines[i] + "\n";
    disp_text(t.c_str());
    const std::string pick = read_answer("Choose 1 to 4 (1): ");
    // Break leaves the prompt as closing the dialog without OK does.
    if (interp.break_flag) {
        a.cancelled = true;
        return a;
    }
    if (pick.size() == 1 && pick[0] >= '1' && pick[0] <= '4') a.choice = pick[0] - '1';
    const std::string box =
        caption(update_ui_text("UPDATE_CHK_ALWAYS_PROMPT_BEFORE_CHECK", "Always prompt before checking for updates"));
    disp_text((box + "? ").c_str());
    const std::string yes = read_answer(a.always_prompt ? "(y/n, y) " : "(y/n, n) ");
    if (interp.break_flag) {
        a.cancelled = true;
        return a;
    }
    if (!yes.empty()) a.always_prompt = yes[0] == 'y' || yes[0] == 'Y';
    return a;
}

int update_check_prompt(int *shown)
{
    if (shown) *shown = 0;
    // Not in batch mode, after -noup or -q, with checking off, inside a
    // do-file, in the instance an update started, or while a first command
    // waits in the keyboard queue (a question would take its keys).
    if (ksettings.batch_mode || ksettings.update_check_off || !perm_settings.update_query || interp.do_depth > 0 ||
        ksettings.on_update_restart || host_keys_waiting() > 0)
        return 0;
    // Too late: the profile do-files ran for the check's window or longer,
    // or that long has passed since they finished.
    const uint32_t profiles_done = static_cast<uint32_t>(interp.session_start_clock);
    if (profiles_done - static_cast<uint32_t>(interp.profiles_start_clock) >= CHECK_WINDOW_MS ||
        plat_clock_ms() - profiles_done >= CHECK_WINDOW_MS)
        return 0;
    const std::string today = update_today();
    char stored[UPDATE_DATE_MAX + 2] = {};
    winpref_get("set_w", "update_prompt_date", "", stored, sizeof stored);
    if (stored[0] && update_day(today) - update_day(stored) < perm_settings.update_interval) return 0;
    if (perm_settings.update_prompt) {
        if (shown) *shown = 1;
        const update_prompt_answer a = update_prompt_dialog(perm_settings.update_interval);
        if (a.cancelled) return 0;
        perm_settings.update_prompt = a.always_prompt ? 1 : 0;
        winpref_set("set_w", "update_prompt", a.always_prompt ? "1" : "0");
        switch (a.choice) {
        case 1: return 0;
        case 2:
            winpref_set("set_w", "update_prompt_date", today.c_str());
            return 0;
        case 3:
            perm_settings.update_query = 0;
            winpref_set("set_w", "update_query", "0");
            return 0;
        default: break;
        }
    }
    disp_newline();
    if (LEVEL_TEXT >= interp.quiet_level) {
        disp_text_at(LEVEL_TEXT, "Checking for updates...\n");
        disp_flush();
    } else {
        win_pump_pending(0);
    }
    const int32_t temp_level = interp.tempfile_count;
    int rc = update_site_contact(update_state.site, false);
    if (rc) {
        if (rc != 610) err_print("unable to check for update; verify Internet settings are correct.\n");
        temp_files_drop(temp_level);
        return rc;
    }
    rc = update_query(false);
    disp_newline();
    disp_kmcl_at(LEVEL_TEXT, "Click to {netpref_d:edit automatic update checking} preferences\n");
    temp_files_drop(temp_level);
    winpref_set("set_w", "update_prompt_date", today.c_str());
    winpref_set("set_w", "update_query_date", today.c_str());
    return rc;
}

void update_installed_exit(bool silent)
{
    if (!silent) {
        if (!l10n.resources_loaded) {
            ui_resources_load();
            l10n.resources_loaded = true;
        }
        const std::string ok = caption(update_ui_text("BTN_OK", "OK"));
        std::string detail = update_ui_text("UPDATE_MSGBOX_UPDATE_INSTALLED_FMT", "");
        const size_t at = detail.find("{0}");
        if (at != std::string::npos) detail.replace(at, 3, ok);
        update_box(UPDATE_INFO, update_ui_text("UPDATE_MSGBOX_UPDATE_INSTALLED", "The update has been installed."),
                   detail);
    }
    host_sleep(2000);
    ksettings.relaunch = 1;
    host_push_key(255);
    host_push_text("exit\r");
}
