// The automation server's activation file.
#include "ui/app/gui_activation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

constexpr const char *SERVICE_NAME = "org.korva.Automation";

// The bus splits Exec= as a shell would: a path with other characters goes
// in single quotes, a quote inside written as '\''.
std::string exec_quote(const std::string &path)
{
    bool plain = !path.empty();
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
        if (!ok)
            plain = false;
    }
    if (plain)
        return path;
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

int gui_activation_path(std::string &out)
{
    std::string base;
    if (plat_xdg_dir("XDG_DATA_HOME", ".local/share", base) != 0)
        return 1;
    out = base + "/dbus-1/services/" + SERVICE_NAME + ".service";
    return 0;
}

std::string gui_activation_text(const std::string &exe)
{
    return std::string("[D-BUS Service]\nName=") + SERVICE_NAME + "\nExec=" + exec_quote(exe) +
           " --automation\n";
}

int gui_register_server(const std::string &exe)
{
    std::string program = exe;
    if (program.empty() && plat_self_exe(program) != 0)
        return 1;
    if (program.empty() || program[0] != '/')
        return 1;
    // A line end in the path would add lines of its own to the file.
    if (program.find_first_of("\n\r") != std::string::npos)
        return 1;
    std::string path;
    if (gui_activation_path(path) != 0)
        return 1;
    const std::string dir = path.substr(0, path.rfind('/'));
    if (plat_make_dirs(dir, 0700) != 0)
        return 1;
    return plat_write_file_atomic(dir, path, gui_activation_text(program));
}

int gui_unregister_server()
{
    std::string path;
    if (gui_activation_path(path) != 0)
        return 1;
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        return 1;
    return 0;
}
