// The terminal device of the Results stream.
#include "kernel/output/kmcl/kmcl_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"

// Turns finished and partial line records into bytes on standard output and answers the stream's
// pause for a key. Creating the stream registers one function for both callbacks, so line and
// event traffic meets in a single switch. A terminal gets styled text and other output gets plain
// text, a choice made at the first event and then kept. The plain text of an unfinished line stays
// in shared state between events, so that the next record can redraw or extend it.
kmcl_terminal_state kmcl_terminal;
terminal_hooks terminal_hook;

std::string kmcl_line_plain(const uint8_t *line)
{
    int len = kmcl_line_text_length(line);
    if (len <= 0)
        return std::string();
    // The record is read-only, so the ASCII conversion works on a copy; the extra byte leaves room
    // for the NUL after a full 255-byte line.
    char text[KMCL_TEXT_MAX + 1];
    std::memcpy(text, kmcl_line_text(line), (size_t)len);
    text[len] = 0;
    kmcl_line_ascii(kmcl_line_runs(line), text);
    return std::string(text, (size_t)len);
}

static const char *box_char(unsigned char b)
{
    switch (b) {
    case 1: return "\u252C";
    case 2: return "\u2534";
    case 3: return "\u251C";
    case 4: return "\u2524";
    case 5: return "\u2518";
    case 6: return "\u2514";
    case 7: return "\u2510";
    case 8: return "\u250C";
    case '+': return "\u253C";
    case '-': return "\u2500";
    case '|': return "\u2502";
    default: return nullptr;
    }
}

static std::string ansi_style(uint16_t style)
{
    // The leading 0 resets everything, so no run inherits from the one before. Style 0x0036 (class
    // 6, bold, underline) gives 0;34;1;4.
    std::string k = "\x1b[0";
    switch (style & KMCL_ST_CLASS) {
    case 1: k += ";1"; break;          // result
    case 4: k += ";31"; break;         // error
    case 5: k += ";1"; break;          // command
    case 6: k += ";34"; break;         // link
    case 7: k += ";1;36"; break;       // highlight
    default: break;
    }
    if (style & KMCL_ST_BOLD)
        k += ";1";
    if (style & KMCL_ST_ITALIC)
        k += ";3";
    if ((style & KMCL_ST_UL) || (style & KMCL_ST_CLASS) == 6)
        k += ";4";
    return k + "m";
}

std::string kmcl_line_ansi(const uint8_t *line)
{
    int len = kmcl_line_text_length(line);
    const char *text = kmcl_line_text(line);
    const uint8_t *runs = kmcl_line_runs(line);
    std::string out;
    int pos = 0;
    while (pos < len) {
        uint16_t style = 0;
        int end = xlit_lookup(runs, pos, &style);
        // A run that ends at or before pos would loop forever; the rest of the line then takes
        // this style.
        if (end <= pos)
            end = len;
        out += ansi_style(style);
        for (int k = pos; k < end && k < len; k++) {
            // Line-drawing codes 1 to 8 are control bytes themselves, so this lookup has to come
            // before the control-byte test.
            const char *b = (style & KMCL_ST_LINE) ? box_char((unsigned char)text[k]) : nullptr;
            const unsigned char c = (unsigned char)text[k];
            if (b)
                out += b;
            else if (c < 0x20 || c == 0x7f)
                // A control byte in the text (a label, a file's line, a
                // site's comment) would drive the terminal: it shows as
                // ".", as type shows it.
                out.push_back('.');
            else
                out.push_back(text[k]);
        }
        pos = end;
    }
    // Without this reset the last run's style would carry on into later output.
    if (!out.empty())
        out += "\x1b[0m";
    return out;
}

static bool is_tty()
{
    if (kmcl_terminal.tty < 0)
        kmcl_terminal.tty = isatty(STDOUT_FILENO) ? 1 : 0;
    return kmcl_terminal.tty == 1;
}

static void out(const std::string &s)
{
    if (!s.empty())
        std::fwrite(s.data(), 1, s.size(), stdout);
}

int32_t kmcl_terminal_device(void *data, const void *line, int32_t event)
{
    (void)data;
    const uint8_t *rec = (const uint8_t *)line;
    bool tty = is_tty();
    switch (event) {
    case KMCL_EV_LINE:
    case KMCL_EV_PARTIAL: {
        if (!rec)
            return 0;
        std::string plain = kmcl_line_plain(rec);
        if (tty) {
            // Redraw the partial line in place.
            if (!kmcl_terminal.shown.empty())
                out("\r\x1b[K");
            out(kmcl_line_ansi(rec));
        } else if (plain.compare(0, kmcl_terminal.shown.size(), kmcl_terminal.shown) == 0) {
            // Only the new tail is written: after "abc" was shown, "abcdef" adds "def". With
            // nothing shown, the whole line goes out.
            out(plain.substr(kmcl_terminal.shown.size()));
        } else {
            // Written text cannot be taken back here, so a changed line starts afresh below the
            // old one.
            out("\n" + plain);
        }
        if (event == KMCL_EV_LINE) {
            out("\n");
            kmcl_terminal.shown.clear();
            if (tty)
                std::fflush(stdout);
        } else {
            // Kept plain even on a terminal, where only its being empty or not matters.
            kmcl_terminal.shown = plain;
        }
        return 0;
    }
    case KMCL_EV_FLUSHED:
        std::fflush(stdout);
        return 0;
    case KMCL_EV_MORE: {
        // Only someone at a keyboard can answer the pause: with standard
        // input not a terminal the key would be taken from the commands
        // still to come, so the output simply goes on.
        if (!isatty(STDIN_FILENO))
            return ' ';
        std::string prompt = rec ? kmcl_line_plain(rec) : std::string("--more--");
        // Pushes out lines still buffered by stdio, so they appear before the prompt.
        std::fflush(stdout);
        int key = terminal_hook.get_key ? terminal_hook.get_key(prompt.c_str(), 1) : 0;
        if (tty)
            out("\r\x1b[K");
        else
            out("\n");
        std::fflush(stdout);
        return key == 0 ? ' ' : key;
    }
    default:
        return 0;
    }
}

int kmcl_terminal_init()
{
    if (out_state.results_stream)
        return 0;
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s)
        return 909;
    s->line_callback = kmcl_terminal_device;
    s->event_callback = kmcl_terminal_device;
    s->device_data = nullptr;
    int w = out_state.linesize;
    // A linesize of 20 becomes 40 and 300 becomes 255, the most text a line record holds.
    s->line_width = w < 40 ? 40 : w > 255 ? 255 : w;
    s->page_length = out_state.pagesize;
    s->underline_capable = 1;
    s->more_enabled = out_state.more ? 1 : 0;
    out_state.results_stream = s;
    out_state.current_stream = s;
    return 0;
}

void kmcl_terminal_shutdown()
{
    kmcl_stream *s = out_state.results_stream;
    if (!s)
        return;
    // Flushing comes first, while the global pointers still lead to this stream; they are cleared
    // before it is freed, so none is left dangling.
    kmcl_flush(s);
    if (out_state.current_stream == s)
        out_state.current_stream = nullptr;
    out_state.results_stream = nullptr;
    kmcl_stream_free(s);
}
