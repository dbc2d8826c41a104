#include "kernel/programs/update/update_all.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/update/component_update.h"
#include "kernel/programs/update/exe_update.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/programs/update/update_cmd.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_files.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/fs.h"
#include "platform/process.h"

update_spawner update_spawn = plat_spawn;

namespace {

constexpr const char PREFIX[] = "update all";

void rule() { update_kmcl("{.-}\n"); }

// Characters a site may have on the restarted instance's command line:
// none that quotes, expands macros or ends the option.
bool site_travels(const std::string &site)
{
    for (unsigned char c : site)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '`' || c == '\'' || c == '$' || c == '\\') return false;
    return true;
}

void remove_area(const std::string &root)
{
    for (const char *sub : {"bins", "ado", "utilities", "docs"}) update_temp_clear(update_temp_folder(root, sub));
    update_temp_clear(root);
}

// The temporary area goes when nothing was left in it.
void remove_if_empty(const std::string &root)
{
    std::string dir = root;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    ::rmdir(dir.c_str());
}

int parse_options(update_all_options *o)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    bool given = false;
    if (int rc = update_site_from(&o->from, &given)) return rc;
    if (!given) o->from.clear();
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    o->force = opt_find(&tok, sc, "force", 5, false) != 0;
    o->detail = opt_find(&tok, sc, "detail", 6, false) != 0;
    o->nobincheck = opt_find(&tok, sc, "nobincheck", 10, false) != 0;
    o->exit = opt_find(&tok, sc, "exit", 4, false) != 0;
    o->silent = opt_find(&tok, sc, "silent", 6, false) != 0;
    o->justme = opt_find(&tok, sc, "justme", 4, false) != 0;
    return opt_report_leftover(&tok, sc);
}

}  // namespace

std::string update_forwarded_command(const update_all_options &o)
{
    std::string opts;
    auto add = [&](bool on, const char *word) {
        if (on) opts += std::string(opts.empty() ? "" : " ") + word;
    };
    add(o.force, "force");
    add(o.detail, "detail");
    add(o.nobincheck, "nobincheck");
    add(o.exit, "exit");
    add(o.silent, "silent");
    add(o.justme, "justme");
    if (!o.from.empty()) {
        // A web address or an absolute folder, nothing that could leave the
        // quotes or be expanded on the way.
        if (!site_travels(o.from) || o.from.size() > UPDATE_SITE_MAX) return std::string();
        if (!path_is_url(o.from.c_str()) && o.from[0] != '/') return std::string();
        opts += std::string(opts.empty() ? "" : " ") + "from(\"" + o.from + "\")";
    }
    return opts.empty() ? std::string(PREFIX) : std::string(PREFIX) + ", " + opts;
}

bool update_forwarded_check(const std::string &text_in, update_all_options *out)
{
    std::string text = text_in;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    update_all_options o;
    if (text.compare(0, sizeof PREFIX - 1, PREFIX) != 0) return false;
    std::string rest = text.substr(sizeof PREFIX - 1);
    if (!rest.empty()) {
        if (rest.compare(0, 2, ", ") != 0) return false;
        rest.erase(0, 2);
        size_t pos = 0;
        while (pos < rest.size()) {
            if (rest.compare(pos, 6, "from(\"") == 0) {
                const size_t end = rest.find("\")", pos + 6);
                if (end == std::string::npos) return false;
                o.from = rest.substr(pos + 6, end - pos - 6);
                pos = end + 2;
            } else {
                size_t end = rest.find(' ', pos);
                if (end == std::string::npos) end = rest.size();
                const std::string w = rest.substr(pos, end - pos);
                bool *flag = w == "force"        ? &o.force
                             : w == "detail"     ? &o.detail
                             : w == "nobincheck" ? &o.nobincheck
                             : w == "exit"       ? &o.exit
                             : w == "silent"     ? &o.silent
                             : w == "justme"     ? &o.justme
                                                 : nullptr;
                if (!flag) return false;
                *flag = true;
                pos = end;
            }
            if (pos < rest.size()) {
                if (rest[pos] != ' ') return false;
                ++pos;
            }
        }
    }
    // Only the text this routine's twin makes, option for option.
    if (update_forwarded_command(o) != text) return false;
    if (out) *out = o;
    return true;
}

bool update_restart(const std::string &command, bool silent)
{
    const std::string program = update_install_dir().empty() ? std::string(UPDATE_EXE_NAME)
                                                              : update_install_dir() + UPDATE_EXE_NAME;
    disp_newline();
    if (!silent &&
        update_box(UPDATE_QUESTION,
                   update_ui_text("UPDATE_MSGBOX_START_ADMIN_TOOLS.WIN",
                                  "Korva will close and start again to install the updates.  Continue?"),
                   "") == 1)
        return true;
    std::vector<std::string> argv = {program};
    if (ksettings.batch_mode) {
        argv.push_back("-e");
        if (ksettings.win_invisible) argv.push_back("-i");
    }
    argv.push_back("-OnUpdateRestart");
    argv.push_back(command);
    if (update_spawn(argv) != 0) {
        update_box(UPDATE_ERROR, "An error occurred while attempting to initiate the update.", "Unable to restart.");
        return false;
    }
    host_push_text("exit, clear\r");
    return true;
}

int update_all()
{
    const bool page = page_mode();
    if (page) {
        rule();
        update_kmcl("{hilite:update all}\n");
        rule();
    }
    update_all_options o;
    if (int rc = parse_options(&o)) return rc;
    const bool silent = o.silent || ksettings.batch_mode;
    if (int rc = update_site_contact(o.from.empty() ? update_state.site : o.from, false)) return rc;

    const std::string root = update_temp_root();
    const std::string install = update_install_dir();
    if (o.force && plat_is_dir(root.c_str())) remove_area(root);

    // The check pass: nothing is written; only the ado check's code counts.
    bool need_exe = false, need_util = false, need_docs = false, need_ado = false;
    const std::string &site = update_state.site;
    exe_check(UPDATE_PLATFORM, UPDATE_EXE_NAME, site, install, root, o.force, o.justme, true, &need_exe, o.detail);
    component_check(COMP_UTILITIES, site, component_target(COMP_UTILITIES), root, o.force, true, &need_util, o.detail,
                    UPDATE_UTIL_CLASS);
    component_check(COMP_DOCS, site, component_target(COMP_DOCS), root, o.force, true, &need_docs, o.detail, "");
    if (int rc = component_check(COMP_ADO, site, component_target(COMP_ADO), root, o.force, true, &need_ado, o.detail, ""))
        return rc;
    const std::string today = update_today();
    winpref_set("set_w", "update_query_date", today.c_str());

    if (!need_exe && !need_util && !need_docs && !need_ado) {
        update_status_display(true);
        if (page) rule();
        return 0;
    }
    if (!host_documents_may_close()) return 1;
    if (data_changed_count()) {
        if (!silent)
            update_box(UPDATE_ERROR,
                       update_ui_text("UPDATE_MSGBOX_CHANGES_TO_DATA_NOT_SAVED_1",
                                      "The data in memory have changed since they were last saved."),
                       update_ui_text("UPDATE_MSGBOX_CHANGES_TO_DATA_NOT_SAVED_2",
                                      "Save or clear the data before updating."));
        return err_report(4);
    }
    if (!o.nobincheck)
        if (int rc = exe_running_checks(need_exe, silent)) return rc;

    if (!ksettings.on_update_restart) {
        // The user's instance: a folder this user cannot write is never
        // written with raised rights.
        if (dir_check_writable(install.c_str(), 1)) return 603;
        // The restarted instance installs from the site checked here, also
        // when that was the current site rather than a from() option.
        if (o.from.empty() && update_state.site != KORVA_UPDATE_SITE) o.from = update_state.site;
        const std::string command = update_forwarded_command(o);
        if (command.empty()) {
            err_print(o.from + " cannot be handed to the restarted Korva\n");
            return 198;
        }
        if (!update_restart(command, silent)) {
            update_text("Update aborted due to failed restart.\n");
            return 1;
        }
        remove_if_empty(root);
        return 0;
    }

    // The restarted instance: download, then install.
    if (int rc = dir_ensure(root, nullptr)) return rc;
    disp_newline();
    int rc = exe_check(UPDATE_PLATFORM, UPDATE_EXE_NAME, site, install, root, o.force, o.justme, false, &need_exe, o.detail);
    if (rc == 0)
        rc = component_check(COMP_UTILITIES, site, component_target(COMP_UTILITIES), root, o.force, false, &need_util,
                             o.detail, UPDATE_UTIL_CLASS);
    if (rc == 0)
        rc = component_check(COMP_DOCS, site, component_target(COMP_DOCS), root, o.force, false, &need_docs, o.detail, "");
    if (rc == 0)
        rc = component_check(COMP_ADO, site, component_target(COMP_ADO), root, o.force, false, &need_ado, o.detail, "");
    if (rc) return rc;
    disp_newline();
    disp_flush();

    const int breaks = break_enable(0);
    struct step {
        bool needed;
        std::string target;
        int (*run)(const std::string &target, const std::string &root, const update_all_options &o);
    };
    const step steps[] = {
        {need_exe, install,
         [](const std::string &t, const std::string &r, const update_all_options &op) {
             return exe_install(t, update_temp_folder(r, "bins"), op.justme, op.detail);
         }},
        {need_util, component_target(COMP_UTILITIES),
         [](const std::string &t, const std::string &r, const update_all_options &op) {
             return component_install(COMP_UTILITIES, t, update_temp_folder(r, "utilities"), false, op.force, op.detail);
         }},
        {need_docs, component_target(COMP_DOCS),
         [](const std::string &t, const std::string &r, const update_all_options &op) {
             return component_install(COMP_DOCS, t, update_temp_folder(r, "docs"), false, op.force, op.detail);
         }},
        {need_ado, component_target(COMP_ADO),
         [](const std::string &t, const std::string &r, const update_all_options &op) {
             return component_install(COMP_ADO, t, update_temp_folder(r, "ado"), true, op.force, op.detail);
         }},
    };
    for (const step &s : steps) {
        if (!s.needed) continue;
        rc = update_locked(s.target, false, [&] { return s.run(s.target, root, o); });
        if (rc) {
            break_enable(breaks);
            return rc;
        }
    }
    remove_area(root);
    update_text("\nAll files were successfully installed.\n");
    if (page) rule();
    disp_flush();
    win_pump_pending(0);
    winpref_set("set_w", "update_prompt_date", today.c_str());
    break_enable(breaks);

    if (o.exit || ksettings.batch_mode) {
        host_sleep(2000);
        host_push_key(255);
        host_push_text("exit\r");
    } else {
        update_installed_exit(silent);
    }
    update_text("\nThe update has completed.  You should restart Korva now.\n");
    disp_flush();
    return 0;
}
