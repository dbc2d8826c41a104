// Command-window keys over the terminal's line editor, and the key
// translation of the line reader.
#include "kernel/winhost/console/cmdwin_keys.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/help/tab_complete.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/console/term_editor.h"

// Turns command-window keys into edits of the line, history steps, scrolling and submitted lines,
// and turns control bytes read from the keyboard ring into key codes. Text goes to a target chosen
// at each call: the hooks in command_window_editor, else the terminal editor while it is editing,
// else, for the put, insert and submit routines, the ring itself. Submitting splits the edited
// text into lines and pushes them into the ring. The cmdwin state carries the history position,
// the saved line and the modifiers, which must be up to date before cmdwin_keydown is called.
cmdwin_state cmdwin;
command_window_editor_t command_window_editor;

namespace {

// UTF-8 bytes of one code point.
int utf8_encode(uint32_t cp, char *out)
{
    // Writes no terminator, so the caller must use the returned length; out needs room for 4
    // bytes.
    if (cp < 0x80) {
        out[0] = (char)cp;
        return 1;
    }
    // Two bytes carry 5 and 6 bits: 0xE9 becomes 0xC3 0xA9.
    if (cp < 0x800) {
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = (char)(0xE0 | (cp >> 12));
        out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (cp >> 18));
    out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

// Both hooks are needed before the GUI editor counts as present; the other hooks are optional and
// are tested where they are used.
bool gui_editor()
{
    return command_window_editor.get_text && command_window_editor.set_text;
}

bool have_window()
{
    return gui_editor() || term_editor_editing();
}

std::string editor_get_text()
{
    return gui_editor() ? command_window_editor.get_text() : term_editor_get_text();
}

// History and function-key texts keep the undo history (keep_undo 1);
// clearing and the saved line do not.
void editor_set_text(const char *text, int keep_undo = 1)
{
    if (gui_editor())
        command_window_editor.set_text(text, keep_undo);
    else
        term_editor_set_text(text);
}

void editor_insert(const char *text)
{
    // Without an insert hook the whole text is set again with the new piece at its end, the same
    // place key_tab assumes for the caret when there is no caret hook.
    if (gui_editor() && command_window_editor.insert)
        command_window_editor.insert(text);
    else if (gui_editor())
        command_window_editor.set_text((command_window_editor.get_text() + text).c_str(), 1);
    else
        term_editor_insert(text);
}

void show_candidates(const std::vector<std::string> &list)
{
    // The completion list of the editor: the candidates under the line.
    std::fputs("\n", stdout);
    for (const std::string &c : list) {
        std::fputs(c.c_str(), stdout);
        std::fputs("  ", stdout);
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void key_tab()
{
    std::string text = editor_get_text();
    // The caret goes over as a byte offset into the UTF-8 text.
    int caret = !gui_editor()                    ? term_editor_caret()
                : command_window_editor.caret ? command_window_editor.caret()
                                              : (int)text.size();
    std::string insert, partial;
    std::vector<std::string> candidates;
    tab_complete(text.c_str(), &insert, caret, &partial, &candidates);
    // The insertion comes before the list is shown, because the length passed to show_completions
    // below counts the inserted bytes too: a partial of 2 bytes and an insertion of 1 give 3.
    if (!insert.empty())
        editor_insert(insert.c_str());
    if (candidates.empty())
        return;
    if (gui_editor() && command_window_editor.show_completions) {
        std::string list;
        // Candidates are joined with a bar between them and none at the ends, as in
        // "price|pressure".
        for (const std::string &c : candidates)
            list += (list.empty() ? "" : "|") + c;
        command_window_editor.show_completions((int)(partial.size() + insert.size()), list.c_str());
        return;
    }
    show_candidates(candidates);
}

// Shift with the paging and arrow keys: the Results window scrolls (the
// count of what was asked stays for a host without one).
void scroll_results(int pages, int lines)
{
    // Pages and lines add into one count, so a page up and a line up each lower it by 1.
    cmdwin.results_scroll += pages + lines;
    if (command_window_editor.scroll_results)
        command_window_editor.scroll_results(pages, lines);
}

void key_prior()
{
    // Position 0 is the line being typed and position n shows history entry n - 1. The typed line
    // is saved only on leaving 0, so further steps back do not overwrite it; at the last entry the
    // key does nothing.
    if (cmdwin.history_pos < history_count()) {
        if (cmdwin.history_pos == 0)
            cmdwin.saved_line = editor_get_text();
        ++cmdwin.history_pos;
        cmdwin_history_show();
    }
}

void key_next()
{
    // From 1 the position drops to 0 and the saved line returns, or the editor is cleared when
    // nothing was saved. From 0 it drops to -1, which saves the current text, leaves it in the
    // editor and puts the position back to 0.
    --cmdwin.history_pos;
    if (cmdwin.history_pos == 0 && !cmdwin.saved_line.empty()) {
        editor_set_text(cmdwin.saved_line.c_str(), 0);
    } else if (cmdwin.history_pos >= 0) {
        cmdwin_history_show();
    } else {
        cmdwin.saved_line = editor_get_text();
        cmdwin.history_pos = 0;
    }
}

void key_function(int n)
{
    char name[8];
    std::snprintf(name, sizeof name, "F%d", n);
    // The key's text is the macro named F1, F2 and so on; a key without one does nothing.
    const char *value = mac_value(name);
    if (!value)
        return;
    std::string text = value;
    // The text is held to one byte less than the line limit: with a limit of 10, a text of 10 or
    // more is cut to 9. A limit of 0 leaves it empty.
    size_t cap = interp.line_cap > 0 ? (size_t)interp.line_cap : 0;
    if (text.size() >= cap)
        text.resize(cap > 0 ? cap - 1 : 0);
    // A final semicolon or carriage return means run it: "list;" inserts "list" and submits. The
    // cut above comes first, so an ending that was cut off no longer submits.
    if (!text.empty() && text.back() == ';')
        text.back() = '\r';
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
        // The text goes in at the caret, and the submit then takes the whole line, including what
        // was typed before the key.
        cmdwin_insert_text(text.c_str());
        cmdwin_submit();
    } else {
        cmdwin_insert_text(text.c_str());
    }
}

}  // namespace

// Computes a * b / c through a 64-bit product, rounding halves away from zero: 5 * 1 / 2 gives 3
// and -5 * 1 / 2 gives -3. A zero c gives -1.
int32_t mul_div(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t p = (int64_t)a * b;
    int64_t half = (c < 0 ? -c : c) / 2;
    bool negative = (p < 0) != (c < 0);
    int64_t q = ((p < 0 ? -p : p) + half) / (c < 0 ? -(int64_t)c : c);
    return (int32_t)(negative ? -q : q);
}

// Returns 0 when the key was dealt with here and 1 when it is left to the caller.
int cmdwin_keydown(int key)
{
    bool shift = (cmdwin.modifiers & CMDWIN_MOD_SHIFT) != 0;
    bool ctrl = (cmdwin.modifiers & CMDWIN_MOD_CTRL) != 0;
    switch (key) {
    case CMDWIN_VK_CANCEL:
        // While breaks are disabled the key is only noted in pending_break, and break_flag stays
        // as it was.
        if (interp.breaks_enabled)
            interp.break_flag = 1;
        else
            interp.pending_break = 1;
        return 0;
    case CMDWIN_VK_TAB:
        // The terminal editor has no selection.
        if (have_window())
            key_tab();
        return 0;
    case CMDWIN_VK_ESCAPE:
        if (have_window())
            editor_set_text("");
        return 0;
    case CMDWIN_VK_PRIOR:
        if (shift) {
            scroll_results(-1, 0);
            return 0;
        }
        key_prior();
        return 0;
    case CMDWIN_VK_NEXT:
        if (shift) {
            scroll_results(1, 0);
            return 0;
        }
        key_next();
        return 0;
    case CMDWIN_VK_UP:
    case CMDWIN_VK_DOWN:
        // Unshifted arrows are not history keys here; they go back to the caller.
        if (!shift)
            return 1;
        scroll_results(0, key == CMDWIN_VK_UP ? -1 : 1);
        return 0;
    default:
        break;
    }
    // Ctrl+R does what Page Up does, and with Shift it scrolls the results a page up in the same
    // way.
    if (key == 'R' && ctrl && !shift) {
        key_prior();
        return 0;
    }
    if (key == 'R' && ctrl && shift) {
        scroll_results(-1, 0);
        return 0;
    }
    // Covers F1 to F9; F10 and above fall through to the return of 1.
    if (key >= CMDWIN_VK_F1 && key <= CMDWIN_VK_F1 + 8) {
        key_function(key - CMDWIN_VK_F1 + 1);
        return 0;
    }
    return 1;
}

void cmdwin_history_show()
{
    int count = history_count();
    std::string text;
    // Position 0, a position past the end, a failed lookup and an empty entry all fall through to
    // clearing the line.
    if (count > 0 && cmdwin.history_pos > 0 && cmdwin.history_pos <= count &&
        history_entry(cmdwin.history_pos - 1, &text) && !text.empty()) {
        if (interp.line_cap > 0 && text.size() > interp.line_cap - 1)
            text.resize(interp.line_cap - 1);
        cmdwin_put_text(text.c_str());
        return;
    }
    if (have_window())
        editor_set_text("");
}

void cmdwin_put_text(const char *text)
{
    if (have_window()) {
        editor_set_text(text);
        return;
    }
    // Nothing can be replaced in the ring, so the text is pushed without a line end and waits for
    // cmdwin_submit to add it.
    kbd_push_text(text);
}

void cmdwin_submit()
{
    if (!have_window()) {
        // Without a window the text has already been pushed, so only the line end is due.
        kbd_push_char('\r');
        return;
    }
    const std::string text = editor_get_text();
    // Each line of the text goes in whole, or, longer than the line reader
    // takes, as a line it refuses: never cut and run. Without room for all
    // of it nothing goes in and the text stays.
    const size_t longest = interp.line_cap > 1 ? (size_t)interp.line_cap - 1 : SIZE_MAX;
    std::vector<std::string> lines;
    size_t at = 0;
    // A line end that closes the text adds no empty line: "a\r\nb\n" gives "a" and "b". An empty
    // text still gives one empty line, so submitting it pushes a bare return.
    for (;;) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (at >= text.size())
            break;
    }
    // Each line needs its bytes plus one for the return, and a refused line is counted as one:
    // "ab" and "cd" need 6.
    int64_t need = 0;
    for (const std::string &line : lines)
        need += (int64_t)(line.size() > longest ? 0 : line.size()) + 1;
    if (need > kbd_ring_free()) {
        kbd_simple_beep();
        return;
    }
    for (const std::string &line : lines) {
        if (line.size() > longest) {
            kbd_push_refused_line();
            continue;
        }
        kbd_push_text(line.c_str());
        kbd_push_char('\r');
    }
    editor_set_text("");
    if (!gui_editor())
        term_editor_request_submit();
}

void cmdwin_insert_text(const char *text)
{
    if (have_window()) {
        editor_insert(text);
        return;
    }
    kbd_push_text(text);
}

void cmdwin_apply_font(int dpi)
{
    const cmdwin_font &f = cmdwin.font;
    // A negative height is in pixels and is converted at 72 points to the inch: -16 at 96 dpi
    // gives 12. A positive height is taken as points, and 0 leaves the size unchanged.
    int32_t points = f.height < 0 ? -mul_div(f.height, 72, dpi) : f.height;
    if (points > 0)
        cmdwin.style.size = points;
    std::string face;
    for (size_t i = 0; i < f.face.size(); ++i) {
        uint32_t cp = f.face[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < f.face.size()) {
            uint32_t lo = f.face[i + 1];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins a surrogate pair into one code point, 0xD83D 0xDE00 into 0x1F600, and
                // steps over its second half so that it is not encoded again.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        char buf[8];
        int n = utf8_encode(cp, buf);
        face.append(buf, (size_t)(n > 0 ? n : 0));
    }
    cmdwin.style.face = face;
    // Only a weight of exactly 700 counts as bold.
    cmdwin.style.bold = f.weight == 700 ? 1 : 0;
    cmdwin.style.italic = f.italic ? 1 : 0;
}

int cmdwin_first_line_length()
{
    // The editor's own count wins when it has the hook; otherwise the length is in bytes up to the
    // first line end, so "ab\r\ncd" gives 2.
    if (command_window_editor.first_line_length)
        return command_window_editor.first_line_length();
    if (!have_window())
        return 0;
    const std::string text = editor_get_text();
    const size_t end = text.find_first_of("\r\n");
    return (int)(end == std::string::npos ? text.size() : end);
}

// Null until a host sets it; until then win_send_uncaptured answers 0.
long (*win_main_send)(unsigned message, uintptr_t wparam, intptr_t lparam) = nullptr;

long win_send_uncaptured(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    return win_main_send ? win_main_send(message, wparam, lparam) : 0;
}

int kbd_key_code()
{
    for (;;) {
        int c = kbd_read_char();
        switch (c) {
        case 10:
        case 13:
            return 10;
        // Byte 6 is a prefix for a digit: '1' to '9' give 351 to 359 and '0' gives 360. With
        // another byte after it, both are dropped and reading goes on.
        case 6: {
            int d = kbd_read_char();
            if (d == '0')
                return 360;
            if (d >= '1' && d <= '9')
                return 351 + (d - '1');
            continue;
        }
        case 7:
            // Break at a wait does not end it. At the end of input the
            // reader gets 0 and decides.
            if (kbd_ring.input_ended && kbd_ring_count() == 0)
                return 0;
            continue;
        // The control bytes from here on map to codes above 255, which no single byte can equal.
        case 2: return 371;
        case 4: return 338;
        case 5: return 337;
        case 8: return 331;
        case 9: return 339;
        case 11: return 332;
        case 12: return 330;
        case 14: return 329;
        case 15: return 328;
        case 16: return 333;
        case 18: return 370;
        case 20: return 334;
        case 21: return 335;
        case 23: return 341;
        case 24: return 336;
        default:
            return c;
        }
    }
}
