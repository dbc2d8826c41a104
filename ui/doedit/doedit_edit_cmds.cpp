// The editing commands of the do-file editor's view (see the header).
#include "ui/doedit/doedit_edit_cmds.h"

#include <algorithm>
#include <string>

#include <QApplication>

#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_view.h"

namespace {

using SB = QsciScintillaBase;
using ul = unsigned long;

// Carries out the do-file editor's commands by sending messages to the Scintilla component behind
// the view. doedit_edit_command maps an id either to one message or to a function here that works
// out positions from lines, fold levels and styles, and passes ids it does not know to the find
// code. Positions are byte offsets that move with every insertion or deletion, so the functions
// read them again or carry the shift along. Comments are recognised by style number, which is why
// styles are brought up to date before they are read. Edits made of several steps are grouped so
// that one Undo takes them back.
long line_of(const DoEditView *v, long pos) { return v->Send(SB::SCI_LINEFROMPOSITION, (ul)pos); }
long line_start(const DoEditView *v, long line) { return v->Send(SB::SCI_POSITIONFROMLINE, (ul)line); }
long line_end(const DoEditView *v, long line) { return v->Send(SB::SCI_GETLINEENDPOSITION, (ul)line); }
long indent_pos(const DoEditView *v, long line) { return v->Send(SB::SCI_GETLINEINDENTPOSITION, (ul)line); }
// The cast through unsigned char keeps bytes above 127 from turning negative.
int char_at(const DoEditView *v, long pos) { return (int)(unsigned char)v->Send(SB::SCI_GETCHARAT, (ul)pos); }
int style_at(const DoEditView *v, long pos) { return (int)v->Send(SB::SCI_GETSTYLEAT, (ul)pos); }

// The bytes [a, b) of the text.
std::string text_range(const DoEditView *v, long a, long b)
{
    std::string s;
    if (b > a)
        s.reserve((size_t)(b - a));
    for (long p = a; p < b; ++p)
        s.push_back((char)char_at(v, p));
    return s;
}

// With a start position of 0, rfind can match only at the very beginning, so the rest of the
// string is not searched.
bool starts_with(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// The first and last line of the selection: a selection spanning lines
// whose end stands at the start of its line leaves that last line out.
void selected_lines(const DoEditView *v, long a, long b, long *first, long *last)
{
    *first = line_of(v, a);
    *last = line_of(v, b);
    if (*last > *first && b == line_start(v, *last))
        --*last;
}

// Styles 1 to 5 count as block comments here; 6 and 7 are the line comments that
// doedit_add_block_comment treats apart.
bool is_block_comment_style(int s) { return s >= 1 && s <= 5; }

}  // namespace

void doedit_select_line(DoEditView *v)
{
    const long l = line_of(v, v->Send(SB::SCI_GETCURRENTPOS));
    if (l >= 0 && l < v->Send(SB::SCI_GETLINECOUNT))
        v->Send(SB::SCI_SETSEL, (ul)line_start(v, l), line_end(v, l));
}

void doedit_shift_lines(DoEditView *v, bool right)
{
    const unsigned int key = right ? SB::SCI_TAB : SB::SCI_BACKTAB;
    const long a = v->Send(SB::SCI_GETSELECTIONSTART), b = v->Send(SB::SCI_GETSELECTIONEND);
    // A bare caret or a selection over several lines is left to the component, whose Tab and
    // Backtab handle both cases.
    if (a == -1 || a == b || line_of(v, b) > line_of(v, a)) {
        v->Send(key);
        return;
    }
    // A selection inside one line: the caret is put at the line's start so
    // that the component changes the indentation, then the same text is
    // selected again.
    const long l = line_of(v, a);
    const long e = line_end(v, l);
    const long s0 = line_start(v, l);
    v->Send(SB::SCI_SETSEL, (ul)s0, s0);
    v->Send(key);
    // The change in the line's end is the width added or removed. If the end goes from 20 to 24, d
    // is 4 and a selection 8 to 12 becomes 12 to 16. The lower bound s0 matters when shifting left
    // removes the blanks in which the selection began.
    const long d = line_end(v, l) - e;
    v->Send(SB::SCI_SETSEL, (ul)std::max(s0, a + d), std::max(s0, b + d));
}

void doedit_reindent(DoEditView *v)
{
    const long w = v->Send(SB::SCI_GETTABWIDTH);
    long first, last;
    selected_lines(v, v->Send(SB::SCI_GETSELECTIONSTART), v->Send(SB::SCI_GETSELECTIONEND), &first, &last);
    // Styles and fold levels brought up to date through the line after the
    // last one, whose level tells whether the last line closes a block.
    const long lines = v->Send(SB::SCI_GETLINECOUNT);
    v->Send(SB::SCI_COLOURISE, 0, line_end(v, std::min(last + 1, lines - 1)));
    v->Send(SB::SCI_BEGINUNDOACTION);
    for (long g = first; g <= last; ++g) {
        // The mask keeps the level number and drops the flag bits stored with it. Numbers start at
        // 1024 for the outermost level.
        const long m = v->Send(SB::SCI_GETFOLDLEVEL, (ul)g) & 0xFFF;
        const long n = v->Send(SB::SCI_GETFOLDLEVEL, (ul)(g + 1)) & 0xFFF;
        // A line that closes a block still has the inner level, while the next line is lower, so
        // it moves out by one. A closing brace at 1025 followed by 1024 gets t = 1024 and so
        // column 0; a body line at 1025 followed by 1025 gets one tab width.
        long t = n < m ? m - 1 : m;
        if (g > 0) {
            // The line above continues onto this one with "///".
            const long from = indent_pos(v, g - 1), to = line_end(v, g - 1);
            // All three slashes must have style 6, so that "///" inside a string or a block
            // comment does not indent the next line. The break limits the addition to one level.
            for (long p = from; p + 3 <= to; ++p)
                if (char_at(v, p) == '/' && char_at(v, p + 1) == '/' && char_at(v, p + 2) == '/' &&
                    style_at(v, p) == 6 && style_at(v, p + 1) == 6 && style_at(v, p + 2) == 6) {
                    ++t;
                    break;
                }
        }
        long u = 0;
        const long ip = indent_pos(v, g), ep = line_end(v, g);
        // A line of nothing but blanks is set to column 0, which strips its blanks.
        if (ep <= ip) {
            t = 0;
        } else if (is_block_comment_style(style_at(v, ip))) {
            const bool marker = ip + 1 < ep && is_block_comment_style(style_at(v, ip + 1)) &&
                                ((char_at(v, ip) == '/' && char_at(v, ip + 1) == '*') ||
                                 (char_at(v, ip) == '*' && char_at(v, ip + 1) == '/'));
            if (!marker)
                u = 3;
        }
        const long cols = ep <= ip ? 0 : std::max(0L, (t - 1024) * w + u);
        v->Send(SB::SCI_SETLINEINDENTATION, (ul)g, cols);
    }
    v->Send(SB::SCI_ENDUNDOACTION);
}

bool doedit_toggle_line_comments(DoEditView *v, int mode, bool test_only)
{
    const long a = v->Send(SB::SCI_GETSELECTIONSTART);
    long b = v->Send(SB::SCI_GETSELECTIONEND);
    const bool empty = a == b;
    long first, last;
    selected_lines(v, a, b, &first, &last);
    // The test-only pass must leave no trace: it opens no undo group, which also lets it return
    // from inside the loop.
    if (!test_only)
        v->Send(SB::SCI_BEGINUNDOACTION);
    int seen = 0;   // test-only: 1 uncommented lines so far, 2 commented
    for (long l = first; l <= last; ++l) {
        const long ip = indent_pos(v, l);
        const std::string p = text_range(v, ip, line_end(v, l));
        // A line that begins with a star is judged by "*", any other by "//". A leading "///" is a
        // continuation and not a comment, so such a line counts as uncommented. So does a blank
        // line, which makes a commented block around it mixed.
        const char *prefix = starts_with(p, "*") ? "* " : "// ";
        const std::string bare(prefix, std::char_traits<char>::length(prefix) - 1);
        const bool commented = !starts_with(p, "///") && starts_with(p, bare.c_str());
        if (test_only) {
            const int state = commented ? 2 : 1;
            if (seen && seen != state)
                return false;
            seen = state;
            continue;
        }
        // Mode 0 strips commented lines but still comments the others; a nonzero mode adds a
        // marker to every line, even one that has one.
        if (mode == 0 && commented) {
            // The blank after the marker goes too when there is one: "// x" loses 3 bytes, "//x"
            // loses 2.
            const long n = starts_with(p, prefix) ? (long)std::char_traits<char>::length(prefix) : (long)bare.size();
            v->Send(SB::SCI_SETSEL, (ul)ip, ip + n);
            v->SendText(SB::SCI_REPLACESEL, 0, "");
            b = std::max(0L, b - n);
        } else {
            // The marker goes to the line's start, before the indentation, so removing it later
            // gives the indentation back unchanged. A blank line gets no trailing blank.
            const char *mark = p.empty() ? "//" : "// ";
            v->SendText(SB::SCI_INSERTTEXT, (ul)line_start(v, l), mark);
            b += (long)std::char_traits<char>::length(mark);
        }
    }
    if (test_only)
        return true;
    // b has followed the insertions and deletions, so a bare caret stays beside the same text but
    // never moves above the line's start.
    if (empty)
        v->Send(SB::SCI_GOTOPOS, (ul)std::max(line_start(v, first), b));
    else
        v->Send(SB::SCI_SETSEL, (ul)line_start(v, first), line_end(v, last));
    v->Send(SB::SCI_ENDUNDOACTION);
    return true;
}

void doedit_toggle_comment(DoEditView *v)
{
    // The inner call only tests. Lines that are all in one state are flipped with mode 0; a mixed
    // selection gets a marker on every line with mode 2, so that a second toggle takes exactly
    // those markers off again.
    doedit_toggle_line_comments(v, doedit_toggle_line_comments(v, 0, true) ? 0 : 2, false);
}

namespace {

bool is_comment_style(int s) { return s >= 1 && s <= 7; }

// The selection's first byte and its last selected byte (0 when the
// selection ends at 0 or 1), with the styles brought up to date.
void comment_range(DoEditView *v, long *a, long *b)
{
    // An end of -1 means the whole text, since the callers may follow a comment far beyond the
    // selection.
    v->Send(SB::SCI_COLOURISE, 0, -1);
    *a = v->Send(SB::SCI_GETSELECTIONSTART);
    // b is inclusive. A bare caret at 5 gives a = 5 and b = 4, an empty range that the callers
    // recognise by b < a or by equal ends.
    const long end = v->Send(SB::SCI_GETSELECTIONEND);
    *b = end <= 1 ? 0 : end - 1;
}

long insert_at(DoEditView *v, long pos, const char *text)
{
    // The length is returned so that the caller can shift the positions behind the insertion.
    v->SendText(SB::SCI_INSERTTEXT, (ul)pos, text);
    return (long)std::char_traits<char>::length(text);
}

void delete_range(DoEditView *v, long a, long b)
{
    // Deleting goes through the selection and so loses the user's; callers set a new one when they
    // are done.
    v->Send(SB::SCI_SETSEL, (ul)a, b);
    v->SendText(SB::SCI_REPLACESEL, 0, "");
}

}  // namespace

void doedit_add_block_comment(DoEditView *v)
{
    long a, b;
    comment_range(v, &a, &b);
    const long n = v->Send(SB::SCI_GETLENGTH);
    if (n == 0)
        return;
    // The comment widens over comments it starts or ends in; a line comment
    // it meets takes in its whole line.
    long s = a;
    if (a < n && is_comment_style(style_at(v, a))) {
        // Walks left until the byte before p is outside any comment, is part of a line comment, or
        // does not exist.
        for (long p = a;; --p) {
            if (p == 0) {
                s = 0;
                break;
            }
            const int st = style_at(v, p - 1);
            if (st == 6 || st == 7) {
                s = line_start(v, line_of(v, p));
                break;
            }
            if (!is_comment_style(st)) {
                s = p;
                break;
            }
        }
    }
    long e = b;
    if (b < n && is_comment_style(style_at(v, b))) {
        // The same walk to the right, with e as the last byte taken in.
        for (long p = b;; ++p) {
            if (p >= n - 1) {
                e = p;
                break;
            }
            const int st = style_at(v, p + 1);
            if (st == 6 || st == 7) {
                e = line_end(v, line_of(v, p));
                break;
            }
            if (!is_comment_style(st)) {
                e = p;
                break;
            }
        }
    }
    // f is the exclusive end, so s == f means that there is nothing to enclose.
    long f = e + 1;
    if (s == f)
        return;
    v->Send(SB::SCI_BEGINUNDOACTION);
    const long l = line_of(v, s);
    if (s <= indent_pos(v, l)) {
        s = line_start(v, l);
        f += insert_at(v, s, "/*\r\n");
    } else {
        f += insert_at(v, s, "/* ");
    }
    const long m = line_of(v, f);
    if (f == line_start(v, m))
        f += insert_at(v, f, "*/\r\n");
    else if (f == line_end(v, m))
        f += insert_at(v, f, "\r\n*/");
    else
        f += insert_at(v, f, line_end(v, m) > line_start(v, m) ? " */" : "*/");
    f = std::min(f, v->Send(SB::SCI_GETLENGTH));
    // The new selection covers the comment with its markers, so the remove command can be applied
    // to it directly.
    v->Send(SB::SCI_SETSELECTION, (ul)std::max(s, 0L), f);
    v->Send(SB::SCI_ENDUNDOACTION);
}

bool doedit_remove_block_comment_markers(DoEditView *v, long *s, long *e)
{
    const long n = v->Send(SB::SCI_GETLENGTH);
    auto in_block = [&](long p) { return p >= 0 && p < n && is_block_comment_style(style_at(v, p)); };
    // Both markers are found on the styles as they stand, then the closer
    // goes first so that the opener's positions stay valid.
    const bool opener = in_block(*s) && in_block(*s + 1) && char_at(v, *s) == '/' && char_at(v, *s + 1) == '*';
    const bool closer = *e - 1 > *s + 1 && in_block(*e - 1) && in_block(*e) && char_at(v, *e - 1) == '*' &&
                        char_at(v, *e) == '/';
    bool changed = false;
    long anchor = *e + 1;
    if (closer) {
        long from = *e - 1;
        // The blank that the add command writes before a closer in mid-line goes with it.
        if (in_block(from - 1) && char_at(v, from - 1) == ' ')
            --from;
        delete_range(v, from, *e + 1);
        // anchor is the position just after the text that stays; each later deletion before it has
        // to lower it.
        anchor = from;
        // A closer left alone on its line takes the line with it: its own
        // line end when that is CR LF (as Add block comment writes it after
        // a closer at a line's start) or there is no line above, else the
        // line end above it (written before a closer at a line's end).
        const long l = line_of(v, from);
        if (line_start(v, l) == line_end(v, l)) {
            const bool has_next = l + 1 < v->Send(SB::SCI_GETLINECOUNT);
            const bool own_crlf = has_next && line_start(v, l + 1) - line_end(v, l) == 2;
            if (has_next && (own_crlf || l == 0)) {
                delete_range(v, line_end(v, l), line_start(v, l + 1));
            } else if (l > 0) {
                const long prev_end = line_end(v, l - 1);
                delete_range(v, prev_end, line_start(v, l));
                anchor = prev_end;
            }
        }
        changed = true;
    }
    if (opener) {
        long k = 2;
        if (in_block(*s + 2) && char_at(v, *s + 2) == ' ')
            k = 3;
        delete_range(v, *s, *s + k);
        // An opener that stood alone leaves an empty line, whose line end is removed and counted
        // in k.
        const long l = line_of(v, *s);
        if (line_start(v, l) == line_end(v, l) && l + 1 < v->Send(SB::SCI_GETLINECOUNT)) {
            const long d = line_start(v, l + 1) - line_end(v, l);
            delete_range(v, line_end(v, l), line_start(v, l + 1));
            k += d;
        }
        anchor -= k;
        changed = true;
    }
    *e = anchor - 1;
    return changed;
}

void doedit_remove_block_comment(DoEditView *v)
{
    long a, b;
    comment_range(v, &a, &b);
    const long n = v->Send(SB::SCI_GETLENGTH);
    auto in_block = [&](long p) { return p >= 0 && p < n && is_block_comment_style(style_at(v, p)); };
    long s;
    // Starting inside a block comment, s moves back to its first byte, so a caret in the middle is
    // enough. Otherwise the first block comment within the selection is taken, and without one
    // nothing happens.
    if (in_block(a)) {
        s = a;
        while (in_block(s - 1))
            --s;
    } else {
        if (b < a)
            return;
        s = a;
        while (s <= b && !in_block(s))
            ++s;
        if (s > b)
            return;
    }
    long e;
    if (in_block(b)) {
        e = b;
        while (in_block(e + 1))
            ++e;
    } else {
        e = b;
        while (e >= s && !in_block(e))
            --e;
        if (e < s)
            e = n - 1;
    }
    if (e - s + 1 < 4)
        return;
    v->Send(SB::SCI_BEGINUNDOACTION);
    doedit_remove_block_comment_markers(v, &s, &e);
    v->Send(SB::SCI_SETSELECTION, (ul)std::max(s, 0L), std::min(e + 1, v->Send(SB::SCI_GETLENGTH)));
    v->Send(SB::SCI_ENDUNDOACTION);
}

void doedit_toggle_bookmark(DoEditView *v)
{
    const long l = line_of(v, v->Send(SB::SCI_GETCURRENTPOS));
    // Bookmarks are marker number 0, which is bit 0, value 1, in the mask returned here and in the
    // masks used for searching.
    if (v->Send(SB::SCI_MARKERGET, (ul)l) & 1)
        v->Send(SB::SCI_MARKERDELETE, (ul)l, 0);
    else
        v->Send(SB::SCI_MARKERADD, (ul)l, 0);
}

void doedit_next_bookmark(DoEditView *v, bool forward)
{
    const long l = line_of(v, v->Send(SB::SCI_GETCURRENTPOS));
    // The search begins on the neighbouring line, so a bookmark on the caret's own line is not
    // found again. It does not wrap round: past the last bookmark the result is negative and the
    // beep sounds.
    const long to = forward ? v->Send(SB::SCI_MARKERNEXT, (ul)(l + 1), 1)
                            : (l > 0 ? v->Send(SB::SCI_MARKERPREVIOUS, (ul)(l - 1), 1) : -1);
    if (to < 0) {
        QApplication::beep();
        return;
    }
    // A target inside a folded block has to be unfolded before the caret goes there.
    v->Send(SB::SCI_ENSUREVISIBLEENFORCEPOLICY, (ul)to);
    v->Send(SB::SCI_GOTOLINE, (ul)to);
}

void doedit_match_brace(DoEditView *v)
{
    long brace, match;
    v->FindBraceAtCaret(&brace, &match);
    if (brace < 0)
        return;
    // A brace without a partner is only highlighted as bad; the caret and the selection stay.
    if (match < 0) {
        v->Send(SB::SCI_BRACEBADLIGHT, (ul)brace);
        return;
    }
    v->Send(SB::SCI_ENSUREVISIBLEENFORCEPOLICY, (ul)line_of(v, match));
    v->Send(SB::SCI_SETSEL, (ul)match, match + 1);
}

bool doedit_find_enclosing_braces(DoEditView *v, long *start, long *end)
{
    const std::string text = v->AllText();
    const long n = (long)text.size();
    const long start0 = *start;
    long from = *end, pair_start = -1, pair_end = -1;
    for (;;) {
        if (from < 0 || from > n)
            return false;
        // The search starts at the selection's end, so the closer found lies at or after it.
        const size_t c = text.find_first_of(")}]", (size_t)from);
        if (c == std::string::npos)
            return false;
        const char close = text[c];
        const char open = close == ')' ? '(' : close == '}' ? '{' : '[';
        long depth = 0, o = -1;
        // Only braces of the closer's own kind are counted on the way back, and depth skips the
        // pairs nested between.
        for (long p = (long)c - 1; p >= 0; --p) {
            if (text[(size_t)p] == close)
                ++depth;
            else if (text[(size_t)p] == open) {
                if (depth == 0) {
                    o = p;
                    break;
                }
                --depth;
            }
        }
        if (o < 0)
            return false;
        pair_start = o;
        pair_end = (long)c + 1;
        // The pair must open strictly before the old start, so repeating the command widens the
        // selection each time. In "f(a(b)c)" with "a" selected, 2 to 3, the first closer at 5
        // opens at 3 and is passed over; the next, at 7, opens at 1, and the result is 1 to 8. On
        // false, start and end are left as they were.
        if (pair_start < start0)
            break;
        from = pair_end;
    }
    *start = pair_start;
    *end = pair_end;
    return true;
}

void doedit_balance_braces(DoEditView *v)
{
    long s = v->Send(SB::SCI_GETSELECTIONSTART), e = v->Send(SB::SCI_GETSELECTIONEND);
    if (!doedit_find_enclosing_braces(v, &s, &e))
        return;
    // Every line of the pair is unfolded first, so that the whole selection can be seen.
    for (long l = line_of(v, s), last = line_of(v, e); l <= last; ++l)
        v->Send(SB::SCI_ENSUREVISIBLE, (ul)l);
    v->Send(SB::SCI_SETSEL, (ul)s, e);
}

bool doedit_edit_command(DoEditView *v, int id)
{
    switch (id) {
    case DOEDIT_CMD_UNDO: v->Send(SB::SCI_UNDO); return true;
    case DOEDIT_CMD_REDO: v->Send(SB::SCI_REDO); return true;
    case DOEDIT_CMD_CUT: v->Send(SB::SCI_CUT); return true;
    case DOEDIT_CMD_COPY: v->Send(SB::SCI_COPY); return true;
    case DOEDIT_CMD_PASTE: v->Send(SB::SCI_PASTE); return true;
    case DOEDIT_CMD_CLEAR: v->Send(SB::SCI_CLEAR); return true;
    case DOEDIT_CMD_SELECT_ALL: v->Send(SB::SCI_SELECTALL); return true;
    case DOEDIT_CMD_SELECT_LINE: doedit_select_line(v); return true;
    case DOEDIT_CMD_DELETE_LINE: v->Send(SB::SCI_LINEDELETE); return true;
    case DOEDIT_CMD_SHIFT_RIGHT: doedit_shift_lines(v, true); return true;
    case DOEDIT_CMD_SHIFT_LEFT: doedit_shift_lines(v, false); return true;
    case DOEDIT_CMD_REINDENT: doedit_reindent(v); return true;
    case DOEDIT_CMD_TOGGLE_COMMENT: doedit_toggle_comment(v); return true;
    case DOEDIT_CMD_ADD_BLOCK_COMMENT: doedit_add_block_comment(v); return true;
    case DOEDIT_CMD_REMOVE_BLOCK_COMMENT: doedit_remove_block_comment(v); return true;
    case DOEDIT_CMD_UPPERCASE: v->Send(SB::SCI_UPPERCASE); return true;
    case DOEDIT_CMD_LOWERCASE: v->Send(SB::SCI_LOWERCASE); return true;
    case DOEDIT_CMD_BOOKMARK: doedit_toggle_bookmark(v); return true;
    case DOEDIT_CMD_NEXT_BOOKMARK: doedit_next_bookmark(v, true); return true;
    case DOEDIT_CMD_PREV_BOOKMARK: doedit_next_bookmark(v, false); return true;
    case DOEDIT_CMD_MATCH_BRACE: doedit_match_brace(v); return true;
    case DOEDIT_CMD_BALANCE_BRACES: doedit_balance_braces(v); return true;
    // The result then tells whether the find code took the id.
    default: return doedit_find_by_id(id, v);   // Find, Find Next, Replace
    }
}
