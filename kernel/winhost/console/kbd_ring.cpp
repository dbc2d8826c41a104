// The keyboard ring buffer and the waits on it, with the terminal as the
// host's input pump.
#include "kernel/winhost/console/kbd_ring.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/winhost/console/term_editor.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"

kbd_ring_state kbd_ring;

int kbd_ring_setup(int32_t capacity)
{
    kbd_ring_release();
    if (capacity < 2)
        return 0;
    char *p = static_cast<char *>(std::malloc((size_t)capacity));
    if (!p)
        return 909;
    kbd_ring.storage = p;
    kbd_ring.capacity = capacity;
    kbd_ring.owns_storage = 1;
    kbd_ring.write_pos = kbd_ring.read_pos = 0;
    return 0;
}

void kbd_ring_release()
{
    if (kbd_ring.owns_storage)
        std::free(kbd_ring.storage);
    kbd_ring.storage = nullptr;
    kbd_ring.owns_storage = 0;
    kbd_ring.capacity = 0;
    kbd_ring.write_pos = kbd_ring.read_pos = 0;
    kbd_ring.too_long_ends.clear();
}

void kbd_ring_discard()
{
    kbd_ring.read_pos = kbd_ring.write_pos;
    kbd_ring.too_long_ends.clear();
}

void kbd_ring_attach(char *storage, int32_t capacity)
{
    kbd_ring_release();
    if (!storage)
        return;
    kbd_ring.storage = storage;
    kbd_ring.capacity = capacity;
}

void kbd_ring_detach(const char *storage)
{
    if (storage && kbd_ring.storage == storage) {
        kbd_ring.storage = nullptr;
        kbd_ring.capacity = 0;
        kbd_ring.read_pos = kbd_ring.write_pos = 0;
    }
}

int64_t kbd_ring_count()
{
    if (!kbd_ring.storage || kbd_ring.capacity <= 0)
        return 0;
    uint64_t cap = (uint64_t)kbd_ring.capacity;
    return (int64_t)((kbd_ring.write_pos + cap - kbd_ring.read_pos) % cap);
}

int64_t kbd_ring_free()
{
    if (!kbd_ring.storage || kbd_ring.capacity <= 0)
        return 0;
    return (int64_t)kbd_ring.capacity - 1 - kbd_ring_count();
}

void kbd_simple_beep()
{
    ++kbd_ring.beeps;
    if (isatty(STDOUT_FILENO) == 1) {
        std::fputc('\a', stdout);
        std::fflush(stdout);
    }
}

namespace {

bool queue_empty()
{
    return kbd_ring.write_pos == kbd_ring.read_pos;
}

// Stores one byte; false when the queue was full (the byte is lost).
bool push_one(unsigned char c)
{
    kbd_ring.storage[kbd_ring.write_pos] = (char)c;
    uint64_t next = (kbd_ring.write_pos + 1) % (uint64_t)kbd_ring.capacity;
    if (next == kbd_ring.read_pos) {
        kbd_simple_beep();
        return false;
    }
    kbd_ring.write_pos = next;
    return true;
}

unsigned char take_one(bool consume)
{
    unsigned char c = (unsigned char)kbd_ring.storage[kbd_ring.read_pos];
    if (consume) {
        if (!kbd_ring.too_long_ends.empty() && kbd_ring.too_long_ends.front() == kbd_ring.read_pos) {
            kbd_ring.too_long_ends.erase(kbd_ring.too_long_ends.begin());
            kbd_ring.line_too_long = 1;
        }
        kbd_ring.read_pos = (kbd_ring.read_pos + 1) % (uint64_t)kbd_ring.capacity;
    }
    return c;
}

// The application's idle processing while nothing is queued.
void run_idle()
{
    for (int count = 0; app_idle(count); ++count) {
    }
}

// The most bytes of a line the terminal's input may queue: what the line
// reader keeps of a line (the interpreter's line buffer less its end) and
// what an empty queue holds besides the line's end.
size_t line_room()
{
    size_t room = kbd_ring.capacity > 2 ? (size_t)kbd_ring.capacity - 2 : 0;
    if (interp.line_cap > 1 && interp.line_cap - 1 < room)
        room = (size_t)interp.line_cap - 1;
    return room;
}

// One line of piped standard input, read byte by byte so that nothing
// beyond the line is taken from the descriptor. LF, CR LF and a lone CR
// end a line. -1 at the end of input with nothing read. A line longer than
// the queue takes is read to its end but kept only to one byte past what
// it takes, so that an endless line costs no memory and is still known to
// be too long.
int read_piped_line(std::string &line)
{
    line.clear();
    const size_t keep = line_room() + 1;
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0) {
            if (errno == EINTR) {
                // A Break while the line is being read: what was read stays.
                win_take_console_break();
                continue;
            }
            return any ? 1 : -1;
        }
        if (n == 0)
            return any ? 1 : -1;
        if (kbd_ring.pending_cr_lf) {
            kbd_ring.pending_cr_lf = 0;
            if (c == '\n')
                continue;
        }
        if (c == '\n')
            return 1;
        if (c == '\r') {
            kbd_ring.pending_cr_lf = 1;
            return 1;
        }
        any = true;
        if (line.size() < keep)
            line.push_back(c);
    }
}

// Queues a line and the carriage return that ends it. A line longer than
// a command line may be is never cut and run: only its end is queued, with
// the mark that makes the line reader refuse it. During a single-key wait
// piped input delivers whole lines, so the first byte of the line (a
// carriage return for an empty one) is the key and the rest of the line
// goes with it.
void queue_line(const std::string &line)
{
    if (kbd_ring.single_key_wait) {
        push_one(line.empty() ? '\r' : (unsigned char)line[0]);
        return;
    }
    if (line.size() > line_room()) {
        kbd_push_refused_line();
        return;
    }
    for (char c : line)
        if (!push_one((unsigned char)c))
            return;
    push_one('\r');
}

}  // namespace

void kbd_raise_key_interrupt()
{
    if (kbd_ring.single_key_wait)
        kbd_ring.key_interrupt = 1;
}

void kbd_push_refused_line()
{
    kbd_raise_key_interrupt();
    if (!kbd_ring.storage)
        return;
    const uint64_t at = kbd_ring.write_pos;
    if (push_one('\r'))
        kbd_ring.too_long_ends.push_back(at);
}

void kbd_push_char(unsigned char c)
{
    if (!kbd_ring.storage)
        return;
    push_one(c);
}

void kbd_push_text(const char *text)
{
    kbd_raise_key_interrupt();
    if (!kbd_ring.storage || !text)
        return;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        if (!push_one(*p))
            return;
}

int kbd_pump_terminal(int timeout_ms)
{
    if (!queue_empty())
        return 1;
    if (kbd_ring.input_ended)
        return -1;
    std::string line;
    // A single-key wait on a terminal takes one key as it is pressed; the
    // prompt is the editor's to draw where the editor is used.
    if (kbd_ring.single_key_wait && isatty(STDIN_FILENO) == 1) {
        int r = term_editor_read_key(term_editor_usable() ? kbd_ring.title.c_str() : nullptr, line);
        if (r < 0) {
            kbd_ring.input_ended = 1;
            return -1;
        }
        if (r == 0)
            return 0;
        push_one((unsigned char)line[0]);
        return 1;
    }
    if (term_editor_usable()) {
        int r = term_editor_read_line(". ", line);
        if (r < 0) {
            kbd_ring.input_ended = 1;
            return -1;
        }
        if (r == 0)
            return 0;
        // A key of the editor (a function key whose text ends in ";") has
        // queued its line with its end already: nothing more goes in.
        if (r == 2)
            return 1;
        queue_line(line);
        return 1;
    }
    struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&pfd, 1, timeout_ms);
    if (ready < 0) {
        win_take_console_break();
        return 0;
    }
    if (ready == 0)
        return 0;
    if (read_piped_line(line) < 0) {
        kbd_ring.input_ended = 1;
        return -1;
    }
    queue_line(line);
    return 1;
}

// The input wait's pump: the host's, when it has one (a desktop host runs
// its window events and reads its own input), else the terminal.
static int pump_input(int timeout_ms)
{
    return app_link.pump ? app_link.pump(timeout_ms) : kbd_pump_terminal(timeout_ms);
}

int kbd_read_char()
{
    if (!kbd_ring.storage)
        return 0;
    if (queue_empty()) {
        uint8_t saved = kbd_ring.waiting;
        kbd_ring.waiting = 1;
        while (queue_empty()) {
            run_idle();
            // The busy and ready notices go out while the kernel waits too:
            // the ready one is due 100 ms after the prompt, when nothing may
            // come to wake the wait for a long time.
            line_input_run_timers();
            int r = pump_input(std::max(line_input_timer_wait(510), 1));
            line_input_run_timers();
            win_take_console_break();
            if (interp.break_flag) {
                kbd_ring.waiting = saved;
                return 7;
            }
            if (kbd_ring.key_interrupt) {
                kbd_ring.key_interrupt = 0;
                kbd_ring.waiting = saved;
                return 32;
            }
            if (r < 0 && queue_empty()) {
                kbd_ring.waiting = saved;
                return 0;
            }
        }
        kbd_ring.waiting = saved;
    }
    win_pump_input();
    if (kbd_ring.key_interrupt) {
        kbd_ring.key_interrupt = 0;
        return 32;
    }
    if (!kbd_ring.storage)
        return 0;
    return take_one(true);
}

int kbd_wait_char(const char *prompt, int consume)
{
    if (!kbd_ring.storage)
        return 0;
    // A batch run never waits for a key without a terminal: the wait ends
    // at once as a wake request would end it.
    if (queue_empty() && ksettings.batch_mode && isatty(STDIN_FILENO) != 1)
        return 32;
    if (queue_empty()) {
        uint8_t saved = kbd_ring.waiting;
        kbd_ring.waiting = 1;
        kbd_ring.title = prompt ? prompt : "";
        kbd_ring.wake_request = 0;
        // The prompt shows where the key is awaited: as the main window's
        // title (which then flashes) where the host has one; a terminal
        // shows it in its text. A batch run keeps standard output free of
        // everything: its prompt goes to standard error.
        if (prompt && *prompt && app_link.wait_title) {
            app_link.wait_title(prompt);
        } else if (prompt && *prompt && !term_editor_usable()) {
            std::FILE *out = ksettings.batch_mode ? stderr : stdout;
            std::fputs(prompt, out);
            std::fflush(out);
        }
        int result = -1;
        while (queue_empty()) {
            // The busy and ready notices go out during this wait as during
            // the wait for a line.
            line_input_run_timers();
            int r = pump_input(std::max(line_input_timer_wait(510), 1));
            line_input_run_timers();
            win_take_console_break();
            if (interp.break_flag) {
                result = 7;
                break;
            }
            if (kbd_ring.wake_request || kbd_ring.key_interrupt) {
                kbd_ring.wake_request = kbd_ring.key_interrupt = 0;
                result = 32;
                break;
            }
            if (r < 0 && queue_empty()) {
                result = 0;
                break;
            }
        }
        kbd_ring.waiting = saved;
        if (result >= 0)
            return result;
    }
    win_pump_input();
    if (kbd_ring.wake_request || kbd_ring.key_interrupt) {
        kbd_ring.wake_request = kbd_ring.key_interrupt = 0;
        return 32;
    }
    if (!kbd_ring.storage || queue_empty())
        return 0;
    return take_one(consume != 0);
}

int kbd_get_char(const char *prompt, int consume)
{
    kbd_ring.single_key_wait = 1;
    int key = kbd_wait_char(prompt, consume);
    kbd_ring.single_key_wait = 0;
    kbd_restore_title();
    return key;
}

void kbd_restore_title()
{
    kbd_ring.title = kbd_ring.normal_title;
    if (app_link.wait_title)
        app_link.wait_title(nullptr);
}

int kbd_read_key()
{
    const uint8_t saved = kbd_ring.single_key_wait;
    kbd_ring.single_key_wait = 1;
    const int key = kbd_read_char();
    kbd_ring.single_key_wait = saved;
    return key;
}
