// File associations: the association tool utilities/KorvaAdministrativeTools
// beside the program (a shell script shipped with it) installs the MIME
// types of datasets, graphs, KMCL output and do-files and the desktop
// program's korva-gui.desktop entry, and makes that entry their default.
#pragma once
#include <string>

// How the reset runs the tool: it waits at most wait_limit_ms for it to end
// (pumping the host's events meanwhile) and then ends it; tool, when not
// empty, is run in place of the shipped one.
struct file_assoc_settings_t {
    int wait_limit_ms = 60000;
    std::string tool;
};
extern file_assoc_settings_t file_assoc_settings;

// The shipped tool: the program's folder, "utilities/" and
// "KorvaAdministrativeTools"; empty when the folder cannot be had.
std::string file_assoc_tool_path();

// Runs the tool with "RESET_FILE_ASSOC", the program's full path and
// "Korva15", and waits for it. True when it was started and ended within
// the limit; false when it could not be started or was still running at
// the limit (it is then ended).
bool file_assoc_reset();
