// SIGINT sets a flag that the polling layer turns into the interpreter's
// Break.
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace {

// The handler may do little more than store to this type; volatile makes each poll read it afresh.
volatile std::sig_atomic_t break_requested = 0;

void on_sigint(int)
{
    break_requested = 1;
}

}  // namespace

bool console_is_tty()
{
    return isatty(STDIN_FILENO) == 1;
}

int console_columns()
{
    struct winsize ws {};
    // The ioctl can succeed and still give zero columns, which callers get as the same 0.
    if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0)
        return 0;
    return ws.ws_col;
}

void console_install_break()
{
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    // An interrupted read is resumed rather than failing, so Break is noticed by polling.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

bool console_break_pending()
{
    return break_requested != 0;
}

bool console_take_break()
{
    if (!break_requested)
        return false;
    break_requested = 0;
    return true;
}

void console_request_break()
{
    break_requested = 1;
}
