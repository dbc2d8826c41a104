// The libedit line editor of the terminal host. The editor runs under a
// UTF-8 character locale of its own thread (the kernel keeps the "C"
// locale) and reads its keys through a poll loop, so that Ctrl-C while a
// line is typed reaches the Break words instead of being lost.
#include "kernel/winhost/console/term_editor.h"

#include <histedit.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/console.h"

namespace {

struct term_editor_state {
    EditLine *el = nullptr;
    locale_t utf8 = (locale_t)0;
    int usable = -1;            // -1 not yet decided
    bool editing = false;
    bool broke = false;         // Break arrived while the line was edited
    bool submitted = false;     // a key queued the line itself
    std::string prompt;
};

term_editor_state ed;

// The line's text is UTF-8. A byte that starts no valid UTF-8 character
// (a Latin-1 key, a stray continuation byte) is held in the editor's
// buffer as one of the code points U+DC80 to U+DCFF, which no character
// decodes to, and turns back into the same byte when the line is read, so
// that every byte typed reaches the line as typed.
constexpr wchar_t raw_byte_base = 0xDC80;

// Decodes the first character of bytes[0, have): the number of bytes it
// takes (1 for a byte held raw), or 0 when the bytes are the start of a
// character that needs more of them.
size_t decode_one(const char *bytes, size_t have, wchar_t &wc)
{
    mbstate_t st{};
    size_t n = mbrtowc(&wc, bytes, have, &st);
    if (n == (size_t)-2 && have < MB_LEN_MAX)
        return 0;
    if (n == (size_t)-1 || n == (size_t)-2) {
        wc = raw_byte_base + (unsigned char)bytes[0];
        return 1;
    }
    return n == 0 ? 1 : n;  // a NUL byte is one character
}

std::wstring from_utf8(const char *s, size_t left)
{
    std::wstring out;
    while (left > 0) {
        wchar_t wc;
        size_t n = decode_one(s, left, wc);
        if (n == 0) {  // cut short at the end: each byte as it is
            wc = raw_byte_base + (unsigned char)*s;
            n = 1;
        }
        out.push_back(wc);
        s += n;
        left -= n;
    }
    return out;
}

std::wstring from_utf8(const char *s)
{
    return from_utf8(s, std::strlen(s));
}

std::string to_utf8(const wchar_t *w, size_t count)
{
    std::string out;
    char buf[MB_LEN_MAX];
    for (size_t i = 0; i < count; ++i) {
        if (w[i] >= raw_byte_base && w[i] <= raw_byte_base + 0xFF) {
            out.push_back((char)(w[i] - raw_byte_base));
            continue;
        }
        mbstate_t st{};
        size_t n = wcrtomb(buf, w[i], &st);
        if (n == (size_t)-1) {
            out.push_back('?');
            continue;
        }
        out.append(buf, n);
    }
    return out;
}

// Terminal columns the text takes (a character that cannot be shown takes
// one: the editor draws it as a mark).
size_t columns_of(const std::wstring &w)
{
    size_t cols = 0;
    for (wchar_t c : w) {
        int k = wcwidth(c);
        cols += k < 0 ? 1 : (size_t)k;
    }
    return cols;
}

wchar_t *prompt_fn(EditLine *)
{
    // The prompt is ASCII ("." and the pause texts) or UTF-8.
    static std::wstring wide;
    wide = from_utf8(ed.prompt.c_str());
    return const_cast<wchar_t *>(wide.c_str());
}

// Bytes read from the terminal that belong to the next characters: a
// character's bytes may come in separate reads, and a byte that turns out
// not to continue the one before it starts the next.
struct key_bytes {
    char bytes[MB_LEN_MAX];
    size_t have = 0;
} pending;

// Reads one key: polls standard input so that a Break (SIGINT) wakes the
// wait; multibyte characters are decoded in the editor's locale.
int getc_fn(EditLine *, wchar_t *out)
{
    for (;;) {
        if (pending.have > 0) {
            size_t n = decode_one(pending.bytes, pending.have, *out);
            if (n > 0) {
                pending.have -= n;
                std::memmove(pending.bytes, pending.bytes + n, pending.have);
                return 1;
            }
        }
        struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
        int r = poll(&pfd, 1, 100);
        if (r < 0 && errno != EINTR)
            return -1;
        if (console_break_pending()) {
            win_take_console_break();
            ed.broke = true;
            pending.have = 0;
            return 0;
        }
        if (r <= 0)
            continue;
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (pending.have > 0) {  // the end of input after a cut character
                *out = raw_byte_base + (unsigned char)pending.bytes[0];
                std::memmove(pending.bytes, pending.bytes + 1, --pending.have);
                return 1;
            }
            return n == 0 ? 0 : -1;
        }
        pending.bytes[pending.have++] = c;
    }
}

// Key callbacks: each hands a virtual key to the command-window handler.
unsigned char key_result()
{
    if (ed.submitted)
        return CC_NEWLINE;
    return CC_REDISPLAY;
}

unsigned char on_key(int vk, int modifiers)
{
    cmdwin.modifiers = modifiers;
    int unhandled = cmdwin_keydown(vk);
    cmdwin.modifiers = 0;
    if (unhandled)
        return CC_NORM;
    return key_result();
}

unsigned char k_prior(EditLine *, int) { return on_key(CMDWIN_VK_PRIOR, 0); }
unsigned char k_next(EditLine *, int) { return on_key(CMDWIN_VK_NEXT, 0); }
unsigned char k_ctrl_r(EditLine *, int) { return on_key('R', CMDWIN_MOD_CTRL); }
unsigned char k_tab(EditLine *, int) { return on_key(CMDWIN_VK_TAB, 0); }
unsigned char k_escape(EditLine *, int) { return on_key(CMDWIN_VK_ESCAPE, 0); }
template <int N>
unsigned char k_fn(EditLine *, int)
{
    return on_key(CMDWIN_VK_F1 + N - 1, 0);
}

bool init_editor()
{
    ed.utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    if (ed.utf8 == (locale_t)0)
        ed.utf8 = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
    locale_t old = ed.utf8 ? uselocale(ed.utf8) : (locale_t)0;
    ed.el = el_init("korva", stdin, stdout, stderr);
    if (ed.el) {
        el_set(ed.el, EL_EDITOR, "emacs");
        el_wset(ed.el, EL_PROMPT, prompt_fn);
        el_wset(ed.el, EL_GETCFN, getc_fn);
        struct binding {
            const char *name;
            unsigned char (*fn)(EditLine *, int);
            std::vector<const char *> keys;
        };
        const binding bindings[] = {
            {"korva-prior", k_prior, {"\033[A", "\033OA", "\033[5~"}},
            {"korva-next", k_next, {"\033[B", "\033OB", "\033[6~"}},
            {"korva-ctrl-r", k_ctrl_r, {"^R"}},
            {"korva-tab", k_tab, {"^I"}},
            {"korva-escape", k_escape, {"\033\033"}},
            {"korva-f1", k_fn<1>, {"\033OP", "\033[11~"}},
            {"korva-f2", k_fn<2>, {"\033OQ", "\033[12~"}},
            {"korva-f3", k_fn<3>, {"\033OR", "\033[13~"}},
            {"korva-f4", k_fn<4>, {"\033OS", "\033[14~"}},
            {"korva-f5", k_fn<5>, {"\033[15~"}},
            {"korva-f6", k_fn<6>, {"\033[17~"}},
            {"korva-f7", k_fn<7>, {"\033[18~"}},
            {"korva-f8", k_fn<8>, {"\033[19~"}},
            {"korva-f9", k_fn<9>, {"\033[20~"}},
        };
        for (const binding &b : bindings) {
            el_set(ed.el, EL_ADDFN, b.name, b.name, b.fn);
            for (const char *k : b.keys)
                el_set(ed.el, EL_BIND, k, b.name, nullptr);
        }
    }
    if (ed.utf8)
        uselocale(old);
    return ed.el != nullptr;
}

// Runs f under the editor's character locale.
template <class F>
auto in_locale(F f)
{
    locale_t old = ed.utf8 ? uselocale(ed.utf8) : (locale_t)0;
    struct restore {
        locale_t old;
        ~restore()
        {
            if (ed.utf8)
                uselocale(old);
        }
    } r{old};
    return f();
}

}  // namespace

namespace {

// The most cells (rows times columns) of a terminal window that the editor
// works in. It keeps a copy of the whole screen and fills it again at each
// change of size, which on a window of 65,535 by 65,535 takes seconds and
// gigabytes; a larger window is read without it, line by line as the
// terminal gives them, until it is made smaller.
constexpr uint64_t EDITOR_CELLS_MAX = 4u << 20;

bool window_fits_editor()
{
    struct winsize ws {};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0)
        return true;
    return (uint64_t)ws.ws_row * (uint64_t)ws.ws_col <= EDITOR_CELLS_MAX;
}

}  // namespace

bool term_editor_usable()
{
    if (!window_fits_editor())
        return false;
    if (ed.usable < 0)
        ed.usable = (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && init_editor()) ? 1 : 0;
    return ed.usable == 1;
}

int term_editor_read_line(const char *prompt, std::string &line)
{
    line.clear();
    if (!term_editor_usable())
        return -1;
    ed.prompt = prompt ? prompt : "";
    ed.broke = false;
    ed.submitted = false;
    ed.editing = true;
    // The prompt may already stand on the line (the Results stream shows
    // it); the editor draws it again from the first column.
    std::fputs("\r", stdout);
    std::fflush(stdout);
    // The terminal goes to the editor's mode before the prompt is drawn: the
    // editor would draw it first and set the mode after, and a key typed in
    // between met the terminal's own line editing and echo.
    el_set(ed.el, EL_PREP_TERM, 1);
    int count = 0;
    const wchar_t *w = in_locale([&] { return el_wgets(ed.el, &count); });
    ed.editing = false;
    if (ed.broke) {
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    if (ed.submitted)
        return 2;
    if (!w)
        return -1;
    line = in_locale([&] { return to_utf8(w, (size_t)count); });
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // The Results stream writes the prompt and the line again when it
    // echoes them: go back to the start of the edited rows.
    int columns = 80;
    el_get(ed.el, EL_GETTC, "co", &columns);
    if (columns <= 0)
        columns = 80;
    size_t width = in_locale([&] { return columns_of(from_utf8(ed.prompt.c_str())) + columns_of(from_utf8(line.c_str())); });
    size_t rows = width / (size_t)columns + 1;
    std::printf("\033[%zuA\r", rows);
    std::fflush(stdout);
    return 1;
}

namespace {

// Waits up to ms for a byte of the terminal and takes it; false when none
// came (or the wait failed).
bool next_byte_within(int ms, char &c)
{
    struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, ms) <= 0)
        return false;
    return read(STDIN_FILENO, &c, 1) == 1;
}

// The rest of the key that began with first, as far as the terminal has
// sent it at once: the continuation bytes of a UTF-8 character, or the
// escape sequence of a special key (ESC [ parameters final, ESC O letter,
// or ESC and one character for a key pressed with Alt).
void rest_of_key(unsigned char first, std::string &key)
{
    const int wait_ms = 30;
    char c;
    if (first == 0x1b) {
        if (!next_byte_within(wait_ms, c))
            return;
        key.push_back(c);
        if (c == 'O') {
            if (next_byte_within(wait_ms, c))
                key.push_back(c);
        } else if (c == '[') {
            // Parameters and intermediates, up to the final byte.
            while (key.size() < 16 && next_byte_within(wait_ms, c)) {
                key.push_back(c);
                if ((unsigned char)c >= 0x40 && (unsigned char)c <= 0x7e)
                    break;
            }
        }
        return;
    }
    // The continuation bytes that the lead byte announces.
    int follow = 0;
    if (first >= 0xc0 && first <= 0xdf)
        follow = 1;
    else if (first >= 0xe0 && first <= 0xef)
        follow = 2;
    else if (first >= 0xf0 && first <= 0xf7)
        follow = 3;
    // A terminal sends a character's bytes together; a lead byte that no
    // continuation follows soon is a key of its own.
    for (int i = 0; i < follow && next_byte_within(wait_ms, c); ++i) {
        key.push_back(c);
        if (((unsigned char)c & 0xc0) != 0x80)
            return;
    }
}

}  // namespace

int term_editor_read_key(const char *prompt, std::string &key)
{
    key.clear();
    struct termios saved {};
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &saved) != 0)
        return -1;
    // Each key as it is pressed, not echoed; Ctrl-C stays the terminal's
    // interrupt, which is Break. The mode changes at once (TCSANOW): keys
    // typed ahead are kept.
    struct termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (prompt && *prompt) {
        std::fputs("\r", stdout);
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    int result = -1;
    for (;;) {
        struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
        const int r = poll(&pfd, 1, 100);
        if (r < 0 && errno != EINTR)
            break;
        if (console_break_pending()) {
            win_take_console_break();
            result = 0;
            break;
        }
        if (r <= 0)
            continue;
        char c;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        key.push_back(c);
        rest_of_key((unsigned char)c, key);
        result = 1;
        break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return result;
}

bool term_editor_editing()
{
    return ed.editing;
}

std::string term_editor_get_text()
{
    if (!ed.el)
        return std::string();
    return in_locale([&] {
        const LineInfoW *li = el_wline(ed.el);
        return to_utf8(li->buffer, (size_t)(li->lastchar - li->buffer));
    });
}

int term_editor_caret()
{
    if (!ed.el)
        return 0;
    return in_locale([&] {
        const LineInfoW *li = el_wline(ed.el);
        return (int)to_utf8(li->buffer, (size_t)(li->cursor - li->buffer)).size();
    });
}

void term_editor_set_text(const char *text)
{
    if (!ed.el)
        return;
    in_locale([&] {
        const LineInfoW *li = el_wline(ed.el);
        int len = (int)(li->lastchar - li->buffer);
        el_cursor(ed.el, len);
        if (len > 0)
            el_wdeletestr(ed.el, len);
        std::wstring w = from_utf8(text ? text : "");
        if (!w.empty())
            el_winsertstr(ed.el, w.c_str());
        return 0;
    });
}

void term_editor_insert(const char *text)
{
    if (!ed.el || !text || !*text)
        return;
    in_locale([&] {
        std::wstring w = from_utf8(text);
        el_winsertstr(ed.el, w.c_str());
        return 0;
    });
}

void term_editor_request_submit()
{
    ed.submitted = true;
}

void term_editor_shutdown()
{
    if (ed.el) {
        el_end(ed.el);
        ed.el = nullptr;
    }
    if (ed.utf8) {
        freelocale(ed.utf8);
        ed.utf8 = (locale_t)0;
    }
    ed.usable = -1;
}
