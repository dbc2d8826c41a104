// What the project manager takes from elsewhere and that tests stand in
// for: the do-file editor setting ExcludeDot (whether adding a folder
// leaves out names that start with a dot), filled by the editor's
// settings, and how a file or folder is shown in the desktop's file
// manager.
#pragma once
#include <QString>

struct proj_open_hooks_t {
    // The editor's ExcludeDot setting; null: off.
    bool (*exclude_dot)() = nullptr;
    // Shows the file selected in the file manager; null: gui_explorer_show_file.
    void (*show_file)(const QString &path) = nullptr;
    // Opens the folder; null: QDesktopServices.
    void (*open_folder)(const QString &folder) = nullptr;
};
extern proj_open_hooks_t proj_open_hooks;

inline bool proj_setting_exclude_dot()
{
    return proj_open_hooks.exclude_dot && proj_open_hooks.exclude_dot();
}
