// pwd, cd and chdir over the process's current directory.
#include "kernel/winhost/window/win_curdir.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/gui_status.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t CWD_SIZE = 5286;

// The folder text followed by a line end in the current style.
int show_line(const char *text)
{
    disp_text(text);
    return disp_newline();
}

// 1 when the parse context holds another token (it is left consumed).
bool more_tokens()
{
    tok_next(&interp.parse, TOK_SEP_COMMAND);
    return interp.parse.token[0] != '\0';
}

}  // namespace

int win_chdir(char *path, int quiet)
{
    if (!path || !*path)
        return 170;
    if (std::strcmp(path, ".") != 0 && std::strcmp(path, "..") != 0) {
        // A folder name that cannot be expanded is tried as typed; the
        // system then refuses it with the message below.
        path_expand_home(path, 1, PATH_BUF_SIZE);
    }
    if (chdir(path) != 0) {
        if (!quiet) {
            interp.output_level = LEVEL_ERROR;
            disp_text("unable to change to ");
            disp_text(path);
            disp_newline();
        }
        return 170;
    }
    char cwd[CWD_SIZE];
    if (!win_getcwd(cwd))
        return 0;
    std::strcpy(path, cwd);
    gui_status_set_text(path);
    if (!quiet)
        show_line(path);
    return 0;
}

int cmd_pwd(int arg)
{
    (void)arg;
    if (interp.by_phase != 0)
        return err_report(190);
    if (more_tokens())
        return err_report(198);
    char cwd[CWD_SIZE];
    if (!win_getcwd(cwd)) {
        interp.output_level = LEVEL_ERROR;
        disp_text("Windows refuses to provide that information");
        disp_newline();
        return 9001;
    }
    interp.output_level = LEVEL_TEXT;
    show_line(cwd);
    return 0;
}

int cmd_cd(int arg)
{
    if (interp.by_phase != 0)
        return err_report(190);
    std::string dir(PATH_BUF_SIZE, '\0');
    int rc = tok_next_string(&interp.parse, dir.data());
    if (dir[0] == '\0')
        return cmd_pwd(arg);
    if (rc != 0)
        return err_report(rc);
    if (more_tokens())
        return err_report(198);
    interp.output_level = LEVEL_TEXT;
    return win_chdir(dir.data(), 0);
}
