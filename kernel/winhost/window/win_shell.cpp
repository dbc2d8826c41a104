// Shell escapes, waits, notify and signals on Linux.
#include "kernel/winhost/window/win_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/clock.h"
#include "platform/console.h"

extern char **environ;

namespace {

std::atomic<int> terminate_requested{0};
// SIGTERMs received so far; each makes the wake descriptor readable, so
// that a question's own event loop, which runs no wait of the kernel,
// sees it.
std::atomic<int> terminate_count{0};
int signal_pipe[2] = {-1, -1};

// Made once, by whichever comes first: the signals' installation or the
// event loop that watches it.
void signal_pipe_open()
{
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signal_pipe[0] = signal_pipe[1] = -1;
}

// "%s not allowed" for a word left after the arguments; 0 when none.
int rest_not_allowed()
{
    char *tok = tok_next(&interp.parse, " ");
    if (!*tok)
        return 0;
    return err_msg_arg(tok, 25, 101);
}

// Shell escapes are refused in every batch mode (also with -es, which lets
// the batch notice go but must not let programs run unattended).
bool shell_refused(int &rc)
{
    if (ksettings.batch_noninteractive || ksettings.batch_mode) {
        rc = err_report(8002);
        return true;
    }
    if (ksettings.blockshell) {
        rc = err_report(8003);
        return true;
    }
    return false;
}

// Splits text into words at blanks; double quotes group a word.
std::vector<std::string> split_words(const char *text)
{
    std::vector<std::string> words;
    std::string cur;
    bool in_quote = false, have = false;
    for (const char *p = text; *p; ++p) {
        if (*p == '"') {
            in_quote = !in_quote;
            have = true;
        } else if (*p == ' ' && !in_quote) {
            if (have) words.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += *p;
            have = true;
        }
    }
    if (have)
        words.push_back(cur);
    return words;
}

}  // namespace

void on_signal(int sig)
{
    // A hang-up (the terminal closed, the connection dropped) ends the
    // session as SIGTERM does: the running command stops and the session
    // ends in order, removing its temporary files.
    if (sig == SIGTERM || sig == SIGHUP) {
        terminate_requested.store(1);
        terminate_count.fetch_add(1);
        if (signal_pipe[1] >= 0) {
            const int saved = errno;
            const char byte = 't';
            const ssize_t written = write(signal_pipe[1], &byte, 1);
            (void)written;
            errno = saved;
        }
    }
    console_request_break();
}

void signals_install()
{
    signal_pipe_open();
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGABRT, &sa, nullptr);
    // SIGTERM interrupts a blocked read so the line reader can end the session.
    sa.sa_flags = 0;
    sigaction(SIGTERM, &sa, nullptr);
    // So does SIGHUP, unless the session was started to outlive its
    // terminal (nohup leaves it ignored).
    struct sigaction hup {};
    if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &sa, nullptr);
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
}

bool signal_terminate_requested()
{
    return terminate_requested.load() != 0;
}

int signal_wake_fd()
{
    signal_pipe_open();
    return signal_pipe[0];
}

void signal_wake_drain()
{
    char bytes[64];
    while (signal_pipe[0] >= 0 && read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void signal_terminate_take()
{
    static bool taken = false;
    static int seen = 0;
    if (!signal_terminate_requested())
        return;
    if (taken) {
        // The question that an earlier SIGTERM raised is still up: a
        // further SIGTERM brings it to the front, whatever state the user
        // left it in, and asks nothing more.
        const int count = terminate_count.load();
        if (count != seen && app_link.terminate_request) {
            seen = count;
            app_link.terminate_request();
        }
        return;
    }
    if (app_link.terminate_request) {
        // A window's host ends as its close box would, once the running
        // command has stopped on the Break that the same signal raised and
        // the session waits for a line. The questions pump events, which
        // come back here: the request is taken while they are asked. When
        // the user keeps the session, the request is spent; another
        // SIGTERM asks again. A dialog or question of the user's own that
        // is open keeps the request: the next wait, once its loop has
        // ended, takes it up again.
        if (interp.main_busy || !kbd_ring.waiting)
            return;
        taken = true;
        seen = terminate_count.load();
        const int r = app_link.terminate_request();
        if (r == 0)
            terminate_requested.store(0);
        if (r != 1)
            taken = false;
        return;
    }
    taken = true;
    // Standard input now ends: the line reader ends the session at its
    // next wait as at the end of input, after the running command stopped
    // on the Break that the same signal raised.
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
}

int cmd_winexec(int shell_flag)
{
    int rc = 0;
    if (shell_refused(rc))
        return rc;
    char *text = interp.parse.position ? interp.parse.position : const_cast<char *>("");
    while (*text == ' ')
        ++text;
    workbuf_scope buf(interp.line_cap ? interp.line_cap : 4096);
    if (!buf.p)
        return 9710;

    std::vector<std::string> argv_s;
    if (shell_flag) {
        const char *sh = mac_value("S_SHELL");
        std::string program = sh && *sh ? sh : "/bin/sh";
        argv_s.push_back(program);
        if (*text) {
            argv_s.push_back("-c");
            argv_s.push_back(text);   // the text as one argument, never re-quoted
        }
    } else {
        argv_s = split_words(text);
        if (argv_s.empty())
            return 0;
    }
    std::vector<char *> argv;
    for (std::string &s : argv_s)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // What the session has shown so far comes before the program's output.
    disp_flush();
    std::fflush(stdout);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err == ENOENT || err == ENOTDIR) {
        file_error_msg(shell_flag ? argv[0] : text, "not found");
        return 601;
    }
    if (err == ENOEXEC) {
        interp.output_level = 3;
        disp_text(text);
        disp_text(" is not a Windows executable.\n");
        return 9000;
    }
    if (err != 0)
        return err;
    if (!shell_flag) {
        // Reap the program when it ends without waiting for it here.
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sa.sa_flags = SA_NOCLDWAIT;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGCHLD, &sa, nullptr);
        return 0;
    }
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        struct timespec ts {0, 100 * 1000 * 1000};
        nanosleep(&ts, nullptr);
        win_pump_pending(0);
    }
    return 0;
}

int win_sleep(uint32_t ms)
{
    uint32_t start = plat_clock_ms();
    long step_ns = ms <= 100 ? 1000000L : 10000000L;
    while (plat_clock_ms() - start < ms) {
        if (interp.break_flag)
            return interp.break_flag;
        struct timespec ts {0, step_ns};
        nanosleep(&ts, nullptr);
        win_pump_pending(0);
    }
    return interp.break_flag;
}

int cmd_sleep(int)
{
    char *tok = tok_next(&interp.parse, " ");
    std::string word = tok;
    int kind = num_text_check(word.c_str(), nullptr);
    if (word.empty() || kind == 2)
        return err_name_msg(5, word.c_str());
    double v = 0;
    if (kind == 1)
        num_from_text(&v, word.c_str());
    else
        v = std::atof(word.c_str());
    if (int rc = rest_not_allowed())
        return rc;
    if (!(v > 0))
        return interp.break_flag;
    return win_sleep(v > 4294967295.0 ? 4294967295u : (uint32_t)v);
}

int cmd_notify(int)
{
    char *tok = tok_next(&interp.parse, " ");
    std::string msg = tok[0] == '"' ? tok + 1 : tok;
    if (msg.size() > 255)
        msg.resize(255);
    if (msg.empty())
        msg = l10n_ui_ex(0, "LBL_WINDOW_MAIN_NEEDS_ATTENTION");
    if (int rc = rest_not_allowed())
        return rc;
    if (kbd_ring_count() > 0 || winpoll.window_dialog)
        return 0;
    // Never wait for a key without a terminal or in any batch mode.
    if (ksettings.batch_mode || !console_is_tty())
        return 0;
    int key = kbd_wait_char(msg.c_str(), 1);
    kbd_restore_title();
    if (key == 3 || key == 'q') {
        interp.break_flag = 1;
        return 1;
    }
    return interp.break_flag;
}
