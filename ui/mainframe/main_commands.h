// The main frame's commands: the routing of every command the menus, the
// toolbar and the kernel hand it, the enabled states and tooltips the idle
// update gives the bars, the requests of the Java UI natives (command 107)
// and the window layer's commands that need one of the frame's windows.
#pragma once
#include <cstdint>
#include <string>

#include <QString>

#include "ui/services/command_ids.h"

// A request record of command 107: the first text (or, for the print
// requests, the print function), the second and third texts.
struct main_java_record {
    const char *first = nullptr;
    const char *second = nullptr;
    const char *third = nullptr;
    int (*print)(const char *) = nullptr;
};

// Routes a command of the frame: id the command id, code the high word (the
// request code of 107), param its parameter, caption the text of the menu
// item chosen (the set name of a preference-set item). Before the kernel's
// start-up is past step 18 only the frame's own handlers run. The result
// of 107 is its request's; otherwise 1 when a handler of the frame took the
// command, 0 when it is left to the bars.
long main_frame_command(int id, int code = 0, intptr_t param = 0, const QString &caption = QString());

// The requests of the Java UI natives: 1 open a dialog by name (raised and
// focused), 2 and 3 print the text in the result or error style, 4 a help
// topic; an unknown code is ignored (0). The file chooser (code 5) takes a
// file_chooser_request as its parameter and is routed by main_frame_command.
long main_java_request(int code, const main_java_record *record);

// The window layer's commands that need a window (app_link.window_command).
int main_window_command(void *target, uint32_t number, intptr_t lparam);

// The customisation of the bars (command 35001), set by the menus; null:
// nothing to customise.
extern void (*main_customize_hook)();

// Installs the kernel's hooks of the frame (commands, printing, title,
// the Java natives' window geometry) and takes them out again.
void main_commands_install();
void main_commands_remove();
