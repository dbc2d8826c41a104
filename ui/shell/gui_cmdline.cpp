// The desktop program's command line and the start-up folder.
#include "ui/shell/gui_cmdline.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/files.h"
#include "include/korva/host/memory.h"
#include "include/korva/host/startup.h"
#include "platform/settings_store.h"

namespace {

// An interface switch: its names (the first as documented, the second the
// same words run together), compared ignoring case; the flag it sets; and,
// for the update switches the kernel's update procedure reads itself, the
// form in which they reach the kernel.
struct interface_switch {
    const char *names[2];
    int32_t gui_cmdline::*flag;
    const char *kernel_form;
};

const interface_switch interface_switches[] = {
    {{"/use-registry-startin", "/useregistrystartin"}, &gui_cmdline::use_registry_startin, nullptr},
    {{"/no-auto-quote", "/noautoquote"}, &gui_cmdline::no_auto_quote, nullptr},
    {{"/on-update-restart", "/onupdaterestart"}, &gui_cmdline::on_update_restart, "-OnUpdateRestart"},
    {{"/finish-network-update", "/finishnetworkupdate"}, &gui_cmdline::finish_network_update, nullptr},
    {{"/no-uac-update", "/nouacupdate"}, &gui_cmdline::no_uac_update, "-NoUACUpdate"},
    {{"/legacy-up", "/legacyup"}, &gui_cmdline::legacy_up, "-LegacyUp"},
};

// The automation switches, compared exactly.
enum automation_effect { RUN_EMBEDDED, RUN_AUTOMATED, SHELL_UNREGISTER, SHELL_REGISTER };
const struct {
    const char *name;
    automation_effect effect;
} automation_switches[] = {
    {"/embedding", RUN_EMBEDDED},      {"/automation", RUN_AUTOMATED},
    {"/unregserver", SHELL_UNREGISTER}, {"/unregister", SHELL_UNREGISTER},
    {"/regserver", SHELL_REGISTER},     {"/register", SHELL_REGISTER},
};

// The extensions of file arguments that keep the start-up folder.
const char *const file_kinds[] = {"dta", "do", "gph", "kmcl", "krhlp"};

constexpr const char *START_KEY_FORMAT = "%sStart";
constexpr const char *PROFILE_NAME = "Korva15";
constexpr int FOLDER_TEXT_MAX = 5285;

// Keeps one argument as a kernel block of its length plus 4 bytes at
// position pos (the others move up); dropped when the array is full or the
// block cannot be had.
void keep_at(gui_cmdline *cl, int pos, const std::string &text)
{
    if (cl->argc >= GUI_CMDLINE_MAX_ARGS)
        return;
    const size_t size = text.size() + 4;
    char *block = static_cast<char *>(host_mem_alloc(size));
    if (!block)
        return;
    std::memset(block, 0, size);
    std::memcpy(block, text.data(), text.size());
    for (int i = cl->argc; i > pos; --i)
        cl->argv[i] = cl->argv[i - 1];
    cl->argv[pos] = block;
    ++cl->argc;
    cl->argv[cl->argc] = nullptr;
}

bool has_blank(const std::string &s)
{
    return s.find_first_of(" \t") != std::string::npos;
}

}  // namespace

void gui_cmdline_reset(gui_cmdline *cl)
{
    for (int i = 0; i <= GUI_CMDLINE_MAX_ARGS; ++i)
        host_mem_free(cl->argv[i]);
    *cl = gui_cmdline{};
}

void gui_cmdline_param(gui_cmdline *cl, const char *arg)
{
    if (!arg)
        return;
    const std::string text = arg;
    // The switch's name after "-", "--" or "/"; "--" itself ends the
    // program's switches (and the kernel's: it is kept).
    const char *name = nullptr;
    if (!cl->switches_ended) {
        if (text == "--") {
            cl->switches_ended = 1;
            keep_at(cl, cl->argc, text);
            return;
        }
        if (text.size() > 2 && text.compare(0, 2, "--") == 0)
            name = arg + 2;
        else if (text.size() > 1 && (text[0] == '-' || text[0] == '/'))
            name = arg + 1;
    }
    if (name) {
        const std::string working = std::string("/") + name;
        for (const interface_switch &s : interface_switches) {
            if (strcasecmp(working.c_str(), s.names[0]) == 0 || strcasecmp(working.c_str(), s.names[1]) == 0) {
                cl->*s.flag = 1;
                // The kernel's update procedure reads these among its own
                // switches, which come before every other argument.
                if (s.kernel_form)
                    keep_at(cl, 1, s.kernel_form);
                return;
            }
        }
        for (const auto &s : automation_switches) {
            if (working == s.name) {
                switch (s.effect) {
                case RUN_EMBEDDED: cl->run_embedded = 1; break;
                case RUN_AUTOMATED: cl->run_automated = 1; break;
                case SHELL_UNREGISTER: cl->shell_command = GUI_SHELL_UNREGISTER; break;
                case SHELL_REGISTER: cl->shell_command = GUI_SHELL_REGISTER; break;
                }
                return;
            }
        }
        // A kernel switch reaches the kernel as typed.
        if (text[0] == '-') {
            keep_at(cl, cl->argc, text);
            return;
        }
        // An argument that begins with "/" is a path.
    }
    if (!cl->no_auto_quote && has_blank(text))
        keep_at(cl, cl->argc, "\"" + text + "\"");
    else
        keep_at(cl, cl->argc, text);
}

void gui_cmdline_parse(gui_cmdline *cl, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        gui_cmdline_param(cl, argv[i]);
}

bool gui_file_has_extension(const char *path, const char *ext)
{
    if (!path || !ext)
        return false;
    const std::string p = path;
    const std::string dot_ext = std::string(".") + ext;
    const size_t dot = p.rfind('.');
    if (dot_ext.size() >= p.size() || dot == std::string::npos)
        return false;
    std::string before = p.substr(0, dot);
    while (!before.empty() && std::isspace((unsigned char)before.back()))
        before.pop_back();
    if (before.empty())
        return false;
    const std::string tail = p.substr(dot);
    if (tail.size() == dot_ext.size())
        return strcasecmp(tail.c_str(), dot_ext.c_str()) == 0;
    if (tail.size() > dot_ext.size()) {
        const std::string head = tail.substr(0, dot_ext.size() + 1);
        return strcasecmp(head.c_str(), (dot_ext + "\"").c_str()) == 0 ||
               strcasecmp(head.c_str(), (dot_ext + " ").c_str()) == 0;
    }
    return false;
}

bool gui_cmdline_batch(const gui_cmdline *cl)
{
    std::vector<const char *> switches;
    for (int i = 1; i < cl->argc; ++i) {
        const char *a = cl->argv[i];
        if (!a || a[0] != '-' || a[1] == '\0' || std::strcmp(a, "--") == 0)
            break;
        switches.push_back(a + 1);
    }
    return host_start_switches_batch((int)switches.size(), switches.data());
}

int gui_read_startup_dir(int system, int *use_personal, char *dir, int size)
{
    char key[64];
    std::snprintf(key, sizeof key, START_KEY_FORMAT, PROFILE_NAME);
    auto get = [system, &key](const char *name, std::string &value) {
        return system ? settings_get_system(key, name, value) : settings_get(key, name, value);
    };
    std::string flag;
    if (get("UsePersonalDir", flag) != 0)
        return 1;
    *use_personal = 0;
    if (!flag.empty() && flag[0] == '1') {
        *use_personal = 1;
        return 0;
    }
    std::string folder;
    if (get("StartUpDir", folder) != 0 || size <= 0)
        return 1;
    size_t n = folder.size();
    if (n > (size_t)FOLDER_TEXT_MAX)
        n = FOLDER_TEXT_MAX;
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    std::memcpy(dir, folder.data(), n);
    dir[n] = '\0';
    return 0;
}

int gui_choose_startup_dir(const gui_cmdline *cl, const char *personal_dir)
{
    if (!cl->use_registry_startin)
        return 0;
    for (int i = 1; i < cl->argc; ++i) {
        if (!cl->argv[i])
            continue;
        for (const char *ext : file_kinds)
            if (gui_file_has_extension(cl->argv[i], ext))
                return 0;
    }
    char folder[HOST_PATH_MAX] = "";
    bool found = false;
    for (int system = 0; system <= 1 && !found; ++system) {
        int use_personal = 0;
        char dir[FOLDER_TEXT_MAX + 1];
        if (gui_read_startup_dir(system, &use_personal, dir, sizeof dir) != 0)
            continue;
        const char *chosen = dir;
        if (use_personal) {
            if (!personal_dir || !*personal_dir)
                continue;
            chosen = personal_dir;
        }
        std::snprintf(folder, sizeof folder, "%.*s", FOLDER_TEXT_MAX, chosen);
        found = true;
    }
    if (!found || !folder[0])
        return 0;
    // The kernel expands "~/" and makes the folder current, quietly; a
    // folder that cannot be made current changes nothing.
    return host_file_chdir(folder, 1) == 0 ? 1 : 0;
}
