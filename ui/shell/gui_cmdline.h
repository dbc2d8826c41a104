// The desktop program's command line: the automation switches, the
// program's own interface switches, and every other argument kept (as
// UTF-8) for the kernel's main routine, which reads its own switches and the
// file argument from them as korva does. Also the optional choice of the
// start-up folder from the settings.
//
// A switch is given as -name, --name or /name. The automation switches
// (embedding, automation, regserver, register, unregserver, unregister) are
// recognised only in lower case; the interface switches in any case.
// Arguments that are not the program's own switches reach the kernel as
// typed: -x stays a kernel switch, and a path (also one beginning with "/")
// that holds a blank is put in double quotes unless --no-auto-quote came
// before it.
#pragma once
#include <cstdint>

// At most this many arguments reach the kernel, element 0 (null) included.
constexpr int GUI_CMDLINE_MAX_ARGS = 500;

enum gui_shell_command : int {
    GUI_SHELL_NOTHING = 0,      // an ordinary start
    GUI_SHELL_REGISTER = 1,     // --regserver, --register
    GUI_SHELL_UNREGISTER = 2,   // --unregserver, --unregister
};

struct gui_cmdline {
    // The interface switches, 1 once given.
    int32_t legacy_up = 0;
    int32_t no_uac_update = 0;
    int32_t on_update_restart = 0;
    int32_t no_auto_quote = 0;
    int32_t use_registry_startin = 0;
    int32_t finish_network_update = 0;
    // The automation switches.
    uint8_t run_embedded = 0;
    uint8_t run_automated = 0;
    int32_t shell_command = GUI_SHELL_NOTHING;
    // The kernel's arguments: argv[0] is null, argv[1 .. argc-1] the kept
    // arguments, each a kernel memory block; argv[argc] is null.
    int32_t argc = 1;
    char *argv[GUI_CMDLINE_MAX_ARGS + 1] = {};
    // "--" was seen: what follows is not a switch of the program.
    uint8_t switches_ended = 0;
};

// Frees every kept argument and starts the object afresh.
void gui_cmdline_reset(gui_cmdline *cl);

// Handles one argument (after the program's name), in order.
void gui_cmdline_param(gui_cmdline *cl, const char *arg);

// Handles argv[1 .. argc-1] of the process.
void gui_cmdline_parse(gui_cmdline *cl, int argc, char **argv);

// True when the path (possibly in double quotes) has the extension ext
// (without the dot), ignoring case.
bool gui_file_has_extension(const char *path, const char *ext);

// True when a kept argument asks the kernel for batch mode (-b, -s, -e,
// -es, as korva reads its switches).
bool gui_cmdline_batch(const gui_cmdline *cl);

// With --use-registry-startin and no file argument of a known kind, makes
// the folder the settings name current (the user's key "Korva15Start",
// then the machine-wide one): the Documents folder when "UsePersonalDir"
// begins with 1, else "StartUpDir". personal_dir is the user's Documents
// folder (empty when it is not known). Returns 1 when the folder changed.
int gui_choose_startup_dir(const gui_cmdline *cl, const char *personal_dir);

// Reads the start-up folder of one settings store (system 0 the user's,
// 1 the machine-wide): *use_personal set when the personal folder is to be
// used, else the folder in dir (at most 5,285 bytes). 0, or 1 when the
// values are missing.
int gui_read_startup_dir(int system, int *use_personal, char *dir, int size);
