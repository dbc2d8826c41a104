// Line input on the terminal host. Standard input stands for the keyboard
// ring buffer: on a terminal the prompt shows and the typed text is already
// on the screen; otherwise (a do-file fed on standard input) each line is
// echoed after the prompt as the Command window's lines are.
#include "kernel/winhost/console_line.h"

#include <cstring>
#include <string>

#include "kernel/interp/interp_state.h"
#include "kernel/output/disp.h"
#include "kernel/winhost/win_poll.h"
#include "platform/console.h"

console_state console;

int console_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line)
{
    (void)from_file;
    (void)directive_mode;
    if (console.calls++ % 2 == 0)
        win_poll_now();
    uint8_t saved_level = interp.output_level;
    interp.output_level = 4;

    char *buf = interp.cmdline;
    if (blank_line && buf[0] != '\0')
        disp_newline();
    disp_set_style();
    if (console.tty) {
        disp_flush();
        std::fputs(". ", stdout);
        std::fflush(stdout);
    } else {
        disp_kmcl(". ");
    }

    std::string line;
    if (!console_read(line)) {
        // End of input ends the session.
        if (!console.tty)
            disp_newline();
        else
            std::fputs("\n", stdout);
        buf[0] = '\0';
        interp.shutdown = 1;
        interp.output_level = saved_level;
        return 0;
    }

    bool hidden = !line.empty() && (unsigned char)line[0] == 255;
    if (hidden)
        line.erase(0, 1);
    size_t n = line.size();
    if ((int64_t)n > capacity - 1)
        n = capacity > 0 ? (size_t)(capacity - 1) : 0;
    std::memcpy(buf, line.data(), n);
    buf[n] = '\0';

    if (!console.tty) {
        if (!hidden) {
            disp_text_mode(buf, 2);
        }
        disp_newline();
    }
    interp.output_level = saved_level;

    while (n > 0 && buf[n - 1] == ' ')
        buf[--n] = '\0';
    return (int)n;
}
