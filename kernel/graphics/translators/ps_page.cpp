// The PostScript page writer.
#include "kernel/graphics/translators/ps_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>
#include <cstring>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/help/print_pager.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/log/translate_markup.h"

namespace {

// Turns the pager's events into a PostScript document, and also supplies the logo procedures as a
// separate prolog for graphs. ps_page receives the events: the first writes the prolog, headers
// open pages, lines become show and box-drawing calls, and the last closes any open page and
// writes the trailer. Those calls use short procedures that the prolog defines, so it must come
// first. Output gathers in the writer's buffer and goes to its descriptor in large pieces. The
// page_open flag and the page counter in the writer tie the events together, and short_pages marks
// pages opened here without a header event.
constexpr char CRLF[] = "\r\n";
// 1,048,576 bytes. The size is tested after appending, so the buffer can pass this by the length
// of the last piece.
constexpr int FLUSH_AT = 1 << 20;

// For text that already carries its line ends, unlike line, which adds one.
void put(ps_writer *w, const std::string &s)
{
    w->out += s;
    if ((int)w->out.size() >= FLUSH_AT) ps_writer_flush(w);
}

void line(ps_writer *w, const std::string &s)
{
    w->out += s;
    w->out += CRLF;
    if ((int)w->out.size() >= FLUSH_AT) ps_writer_flush(w);
}

std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...)
{
    char b[1024];
    va_list ap;
    va_start(ap, f);
    // Output is cut at 1023 characters. Text of unknown length, such as user names and line
    // contents, is therefore joined on as strings outside this call.
    std::vsnprintf(b, sizeof b, f, ap);
    va_end(ap);
    return b;
}

int font_size(const ps_writer *w) { return w->rec.fontsize; }
int left_x(const ps_writer *w) { return (int)w->rec.lmargin; }

// Copies a font's dictionary entry by entry without FID, which definefont must supply itself, then
// swaps in the Latin-1 encoding and registers the result under a new name. Without it the octal
// codes from ps_string_text would pick characters from the font's built-in encoding.
void reencode(ps_writer *w, const char *font, const char *as)
{
    line(w, std::string("/") + font + " findfont");
    line(w, "\t\tdup length dict begin");
    line(w, "\t\t{1 index /FID ne {def} {pop pop} ifelse} forall");
    line(w, "\t\t/Encoding ISOLatin1Encoding def");
    line(w, "\t\tcurrentdict");
    line(w, "end");
    line(w, std::string("/") + as + " exch definefont pop");
    line(w, "");
}

// One box procedure: header, definitions, path, end.
void box_proc(ps_writer *w, const char *name, const std::vector<std::string> &xdefs,
              const std::vector<std::string> &ydefs, const std::vector<std::string> &path)
{
    // cp leaves x below y on the stack, so y0 is taken first. fwidth is 0.6 because a Courier
    // character is 0.6 of its size wide: at size 10 a cell is 6 points.
    line(w, fmt("/%s {\n\tcp\n\t/y0 exch def\n\t/x0 exch def\n\t/fsize %i def\n\t/fwidth %f def\n", name,
                font_size(w), 0.6));
    for (const auto &d : xdefs) line(w, d);
    line(w, "");
    if (!ydefs.empty()) {
        for (const auto &d : ydefs) line(w, d);
        line(w, "");
    }
    // The callers' paths end with a moveto to the next cell on the baseline, so boxes and text can
    // follow one another. Nothing is stroked here; the lines stay in the current path until a
    // later stroke.
    for (const auto &p : path) line(w, p);
    // Empties the whole operand stack, so a caller cannot keep a saved point there across a box
    // procedure.
    line(w, "\tclear");
    line(w, "} def");
    line(w, "");
}

// The word-mark: one procedure per letter (x y scale on the stack), each a
// white polygon in a cell 0.78 scale wide, leaving the current point at
// the next cell. Points are in units of the scale; a second ring is
// filled even-odd.
struct letter {
    const char *name;
    std::vector<std::vector<std::pair<double, double>>> rings;
};

const std::vector<letter> &letters()
{
    static const std::vector<letter> l = {
        {"KlK", {{{0, 0}, {0.15, 0}, {0.15, 0.45}, {0.5, 0}, {0.7, 0}, {0.3, 0.5}, {0.7, 1}, {0.5, 1},
                  {0.15, 0.55}, {0.15, 1}, {0, 1}}}},
        {"Klo", {{{0, 0}, {0.6, 0}, {0.6, 0.65}, {0, 0.65}}, {{0.15, 0.15}, {0.45, 0.15}, {0.45, 0.5}, {0.15, 0.5}}}},
        {"Klr", {{{0, 0}, {0.15, 0}, {0.15, 0.45}, {0.3, 0.5}, {0.5, 0.5}, {0.5, 0.65}, {0.3, 0.65}, {0.15, 0.6},
                  {0.15, 0.65}, {0, 0.65}}}},
        {"Klv", {{{0, 0.65}, {0.15, 0.65}, {0.3, 0.15}, {0.45, 0.65}, {0.6, 0.65}, {0.375, 0}, {0.225, 0}}}},
        {"Kla", {{{0, 0}, {0.6, 0}, {0.6, 0.65}, {0.05, 0.65}, {0.05, 0.5}, {0.45, 0.5}, {0.45, 0.4}, {0, 0.4}},
                 {{0.15, 0.12}, {0.45, 0.12}, {0.45, 0.28}, {0.15, 0.28}}}},
    };
    return l;
}

// The scale is on top of the stack, so ls is popped before ly and lx. Colour and path changes stay
// within gsave and grestore, and the step to the next cell comes after grestore because grestore
// would undo it.
void letter_procs(std::string *o)
{
    for (const letter &l : letters()) {
        *o += std::string("/") + l.name + " {" + CRLF;
        *o += std::string("\t/ls exch def /ly exch def /lx exch def") + CRLF;
        *o += std::string("\tgsave 1 setgray newpath") + CRLF;
        for (const auto &ring : l.rings) {
            bool first = true;
            for (const auto &p : ring) {
                *o += fmt("\tlx %.3f ls mul add ly %.3f ls mul add %s", p.first, p.second, first ? "moveto" : "lineto");
                *o += CRLF;
                first = false;
            }
            *o += std::string("\tclosepath") + CRLF;
        }
        *o += std::string("\teofill grestore") + CRLF;
        *o += std::string("\tlx .78 ls mul add ly moveto") + CRLF;
        *o += std::string("} def") + CRLF + CRLF;
    }
}

// The box is 5 - 0.075 * 3 = 4.775 scales wide and 1.4 high. It is filled black, then code \256,
// the registered sign in Latin-1, is shown in white near the top right corner. That code needs a
// font with the Latin-1 encoding, so the caller passes the name of one it has defined.
void logobox_proc(std::string *o, const char *font)
{
    const char *lines[] = {
        "/Klogobox {", "\t/fntscale exch def", "\t/yi exch def", "\t/xi exch def", "",
        "\t/xsize {  5.0 fntscale mul .075 3 fntscale mul mul sub } def", "\t/ysize {  1.4 fntscale mul } def", "",
        "\tgsave", "\t0 setgray", "", "\txi yi moveto", "\txi xsize add yi lineto", "\t0 ysize rlineto",
        "\t-1 xsize mul 0 rlineto", "\t0 -1 ysize mul rlineto", "\tfill", "\txi yi moveto", "\tgrestore", "\tgsave",
        "\txi xsize .25 fntscale mul sub add", "\tyi ysize .25 fntscale mul sub add", "\tmoveto",
    };
    for (const char *l : lines) *o += std::string(l) + CRLF;
    *o += std::string("\t/") + font + " findfont .25 fntscale mul scalefont" + CRLF;
    const char *tail[] = {"\tsetfont", "\t1 setgray", "\t(\\256) show", "\tgrestore", "\txi yi moveto", "\tclear",
                          "} def", ""};
    for (const char *l : tail) *o += std::string(l) + CRLF;
}

// Klogo up to its closing grestore.
void logo_head(std::string *o)
{
    const char *lines[] = {
        "/Klogo {", "\t/fntsize exch 2 mul def", "\t/yi exch def", "\t/xi exch def", "\t/x0 xi def", "\t/y0 yi def",
        "", "\t/fscale { 5 7 div fntsize mul } def", "", "\tgsave", "\tnewpath", "\txi yi .25 fscale mul sub moveto",
        "\tcp fscale Klogobox", "\tcp .2 fscale mul add exch .2 fscale mul add exch moveto",
    };
    for (const char *l : lines) *o += std::string(l) + CRLF;
    bool first = true;
    // From the second letter on, the point first moves back by .075 scale, so letters stand .78 -
    // .075 = .705 scale apart.
    for (const letter &l : letters()) {
        *o += first ? std::string("\tcp fscale ") + l.name : std::string("\tcp exch .075 fscale mul sub exch fscale ") + l.name;
        *o += CRLF;
        first = false;
    }
    *o += std::string("\tclosepath") + CRLF;
    *o += std::string("\tgrestore") + CRLF;
}

// One line of the logo block's user or project text, shown right-aligned
// at column R: the width test compares the labelled text with the other
// text, and the line is placed at y (the logo's first line, or the
// current line).
void logo_text_line(std::string *o, const std::string &font, int R, const char *label, const std::string &text,
                    const std::string &other, const char *y)
{
    const std::string lab = label;
    const std::string at = std::string(" ") + y + " moveto}";
    *o += std::string("\tgsave") + CRLF + font + CRLF;
    *o += "\t(User: " + text + ") stringwidth pop (Project: " + other + ") stringwidth pop" + CRLF;
    *o += fmt("\tgt {%d (", R) + lab + text + ") stringwidth pop sub" + at + " " + CRLF;
    *o += "\t{(" + other + ") stringwidth pop (" + text + ") stringwidth pop sub" + CRLF;
    *o += "\t(" + lab + text + fmt(") stringwidth pop add %d exch sub", R) + at + " ifelse" + CRLF;
    *o += "\t(" + lab + text + ") show" + CRLF + "\tgrestore" + CRLF;
}

void logo_procs(ps_writer *w)
{
    std::string o;
    letter_procs(&o);
    logobox_proc(&o, "Helvetica-Latin1");
    logo_head(&o);
    const ps_text_settings &r = w->rec;
    const int S = font_size(w);
    // The right edge of the text grid in points: 80 characters at size 9 with a left margin of 36
    // give 432 + 36 = 468.
    const int R = (int)(r.chars_per_line * r.fontsize * 0.6 + r.lmargin);
    // Escaped before being placed in the PostScript strings, since a lone parenthesis in a name
    // would otherwise unbalance them.
    const std::string user = ps_string_text(r.user, std::strlen(r.user));
    const std::string project = ps_string_text(r.projecttext, std::strlen(r.projecttext));
    const std::string font = fmt("\t/Helvetica-Latin1 findfont %d scalefont setfont", S);
    if (!user.empty()) logo_text_line(&o, font, R, "User: ", user, project, "y0");
    // Written even without a user text, so the project text keeps its place on the second line.
    o += std::string("\tnextline") + CRLF;
    if (!project.empty()) logo_text_line(&o, font, R, "Project: ", project, user, "cp exch pop");
    // The tagline sits one line below the logo's start. Its font, .42 fscale, works out at 0.6 of
    // the text size, or 6 points for size 10.
    o += std::string("\tx0 y0 1 line sub moveto") + CRLF;
    o += std::string("\t/Helvetica-Bold findfont .42 fscale mul scalefont setfont") + CRLF;
    o += std::string("\t(Statistics and data analysis) show") + CRLF;
    o += std::string("\tclear") + CRLF + "} def" + CRLF + CRLF;
    put(w, o);
}

void colour(ps_writer *w, const char *name, const tr_pen &p)
{
    // Maps 0-255 to the 0-1 range of setrgbcolor: 51 becomes 0.200000.
    line(w, fmt("/%s {%f %f %f setrgbcolor} def", name, (double)(float)(p.red / 255.0f),
                (double)(float)(p.green / 255.0f), (double)(float)(p.blue / 255.0f)));
}

void ps_prolog(ps_writer *w)
{
    // Numbers the page being written or the next one, so the trailer subtracts one to get the
    // total.
    w->page_counter = 1;
    const int S = font_size(w), X = left_x(w);
    line(w, "%!PS-Adobe-2.0");
    line(w, "%% This is a Korva generated postscript file");
    // The page total is not known yet; "(atend)" tells readers to look for it in the trailer.
    line(w, "%%Pages: (atend)");
    line(w, fmt("%f setlinewidth", 0.5));
    line(w, "");
    line(w, "/cp {currentpoint} def");
    line(w, "");
    reencode(w, "Helvetica", "Helvetica-Latin1");
    reencode(w, "Courier", "Courier-Latin1");
    reencode(w, "Courier-Oblique", "Courier-Oblique-Latin1");
    reencode(w, "Courier-Bold", "Courier-Bold-Latin1");
    reencode(w, "Courier-BoldOblique", "Courier-BoldOblique-Latin1");
    line(w, fmt("/reg {/Courier-Latin1 findfont %i scalefont setfont } def", S));
    line(w, fmt("/it {/Courier-Oblique-Latin1 findfont %i scalefont setfont } def", S));
    line(w, fmt("/bf {/Courier-Bold-Latin1 findfont %i scalefont setfont} def", S));
    line(w, fmt("/bfit {/Courier-BoldOblique-Latin1 findfont %i scalefont setfont} def", S));
    line(w, "");
    // Turns a number of lines into points: at size 10, "2 line" is 20.
    line(w, fmt("/line {%i mul} def", S));
    // Keeps the current y, goes down one line and returns to the left margin. It clears the stack
    // as well, so it cannot be used between saving a point and going back to it.
    line(w, fmt("/nextline {cp exch pop 1 line sub %i exch moveto clear} def", X));
    line(w, "");
    // In a cell of size 10, H puts a horizontal stroke 3 points above the baseline, at mid-cell. U
    // below puts the underline 0.8 points under the baseline.
    const std::string W1 = "\t/xa {fsize fwidth mul x0 add} def", H = "\t/ya {fsize fwidth 2 div mul y0 add} def";
    const std::string U = "\t/ya {y0 .08 fsize mul sub} def";
    const std::string A = "\t/xa {fsize fwidth mul 2 div x0 add} def", A2 = "\t/xa {fsize fwidth 2 div mul x0 add} def";
    const std::string B = "\t/xb {fsize fwidth mul x0 add} def", Y = "\t/yb {fsize y0 add} def";
    box_proc(w, "dash", {W1, H}, {}, {"\tx0 ya moveto", "\txa ya lineto", "\txa y0 moveto"});
    box_proc(w, "uldash", {W1, U}, {}, {"\tx0 ya moveto", "\txa ya lineto", "\txa y0 moveto"});
    // Steps back one character cell; underlining uses it to return to the start of the text just
    // shown.
    line(w, fmt("/bs {clear cp exch %i %f mul sub exch moveto clear} def", S, 0.6));
    line(w, "");
    box_proc(w, "plus", {A, B}, {H, Y},
             {"\tx0 ya moveto", "\txb ya lineto", "\txa y0 moveto", "\txa yb lineto", "\txb y0 moveto"});
    box_proc(w, "lt", {A, B}, {H, Y},
             {"\txa yb moveto", "\txa y0 lineto", "\txa ya moveto", "\txb ya lineto", "\txb y0 moveto"});
    box_proc(w, "rt", {A2, B}, {H, Y},
             {"\txa y0 moveto", "\txa yb lineto", "\txa ya moveto", "\tx0 ya lineto", "\txb y0 moveto"});
    box_proc(w, "bott", {A, B}, {H, Y},
             {"\tx0 ya moveto", "\txb ya lineto", "\txa ya moveto", "\txa yb lineto", "\txb y0 moveto"});
    box_proc(w, "blc", {A2, B}, {H, Y}, {"\txa yb moveto", "\txa ya lineto", "\txb ya lineto", "\txb y0 moveto"});
    box_proc(w, "brc", {A2, B}, {H, Y}, {"\txa yb moveto", "\txa ya lineto", "\tx0 ya lineto", "\txb y0 moveto"});
    box_proc(w, "topt", {A, B}, {H, Y},
             {"\tx0 ya moveto", "\txb ya lineto", "\txa ya moveto", "\txa y0 lineto", "\txb y0 moveto"});
    box_proc(w, "tlc", {A2, B}, {H, Y}, {"\txa y0 moveto", "\txa ya lineto", "\txb ya lineto", "\txb y0 moveto"});
    box_proc(w, "trc", {A2, B}, {H, Y}, {"\tx0 ya moveto", "\txa ya lineto", "\txa y0 lineto", "\txb y0 moveto"});
    box_proc(w, "bar", {A, B}, {H, Y}, {"\txa y0 moveto", "\txa yb lineto", "\txb y0 moveto"});
    // Tests the flag before page_start clears it. Klogo is defined here exactly when the first
    // page is going to call it.
    if (w->rec.logo) logo_procs(w);
    // The pen numbers match the style codes in style_proc, so a change to one needs the same
    // change in the other.
    const tr_pen *p = w->rec.pens;
    colour(w, "error", p[4]);
    colour(w, "standard", p[2]);
    colour(w, "link", p[6]);
    colour(w, "results", p[1]);
    colour(w, "input", p[5]);
    colour(w, "hilite", p[7]);
    line(w, "");
}

// The start of a page; the header line when one is given.
void page_start(ps_writer *w, const uint8_t *header)
{
    const ps_text_settings &r = w->rec;
    const int X = left_x(w);
    line(w, "newpath");
    line(w, fmt("%%%%Page: Page %d", w->page_counter));
    line(w, fmt("%f setlinewidth", 0.5));
    // The header baseline lies two lines under the sum of the grid and both margins: 60 lines of
    // size 10 with margins of 36 give 672 - 20 = 652.
    line(w, fmt("%i %i 2 line sub moveto", X, (int)(r.lines_per_page * r.fontsize + r.tmargin + r.bmargin)));
    if (header && r.header) {
        const char *t = kmcl_line_text(header);
        const int n = std::max(0, kmcl_line_text_length(header));
        line(w, "reg (" + ps_string_text(t, (size_t)n) + ") show");
    }
    // The grid's first line; without a grid (a font taller than the room
    // between the margins) the line under the top margin.
    const double top = r.lines_per_page > 0 ? r.lines_per_page * r.fontsize + r.bmargin : r.pageheight * 72 - r.tmargin;
    // The point is the first text baseline, one line under the top: 60 lines of size 10 over a
    // bottom margin of 36 give 636 - 10 = 626.
    line(w, fmt("%i %i 1 line sub moveto", X, (int)top));
    // Klogo leaves the point on its tagline, one line down, and the two nextlines bring it to
    // three, which is the amount added to lines_used. Clearing the flag keeps the logo to the
    // first page.
    if (w->rec.logo) {
        line(w, fmt("cp %d Klogo nextline nextline", font_size(w)));
        w->rec.lines_used += 3;
        w->rec.logo = 0;
    }
    w->page_open = 1;
}

void page_end(ps_writer *w)
{
    // The stroke paints box lines still waiting in the path; showpage would discard them.
    line(w, "stroke showpage");
    ++w->page_counter;
    w->page_open = 0;
}

// Names the box_proc procedure for a line-drawing byte. The trailing space separates it from the
// next token, and an unlisted byte adds nothing, so the point does not move.
const char *box_name(unsigned char c)
{
    switch (c) {
    case 45: return "dash ";
    case 124: return "bar ";
    case 43: return "plus ";
    case 1: return "topt ";
    case 2: return "bott ";
    case 3: return "lt ";
    case 4: return "rt ";
    case 5: return "brc ";
    case 6: return "blc ";
    case 7: return "trc ";
    case 8: return "tlc ";
    default: return "";
    }
}

// The names must be those given to colour in the prolog. Codes 0 and 3 add no colour call.
const char *style_proc(int code)
{
    switch (code) {
    case 1: return "results ";
    case 2: return "standard ";
    case 4: return "error ";
    case 5: return "input ";
    case 6: return "link ";
    case 7: return "hilite ";
    default: return "";
    }
}

void ps_text_line(ps_writer *w, const uint8_t *rec)
{
    // A page too short for the pager to make pages: the lines still need
    // a page, and one page holds the grid's lines (one without a grid).
    if (!w->page_open) {
        w->short_pages = 1;
        w->short_lines = 0;
        page_start(w, nullptr);
    }
    const char *text = kmcl_line_text(rec);
    const int S = font_size(w);
    std::string o;
    markup_each_run(rec, [&](const markup_run &r) {
        // In a line-drawing run the bytes are shape codes rather than text, so they skip fonts and
        // string escaping.
        if (r.style & KMCL_ST_LINE) {
            for (int i = r.start; i < r.end; ++i) o += box_name((unsigned char)text[i]);
            return;
        }
        const int code = r.style & 7;
        // Plain text, code 0, takes its bold and underline settings from pen 3.
        const tr_pen &pen = w->rec.pens[code == 0 ? 3 : code];
        o += style_proc(code);
        const bool bold = r.style & KMCL_ST_BOLD, italic = r.style & KMCL_ST_ITALIC;
        if ((bold && !italic) || pen.bold) o += "bf ";
        else if (italic && !bold) o += "it ";
        else o += "reg ";
        const std::string body = ps_string_text(text + r.start, (size_t)(r.end - r.start));
        o += "(" + body + ") show ";
        if ((r.style & KMCL_ST_UL) || pen.underline) {
            // Characters shown: one per Latin-1 byte of the string.
            int shown = 0;
            for (size_t i = 0; i < body.size(); ++i) {
                // An octal escape such as \351 takes four bytes and an escaped parenthesis two,
                // yet each shows one character. The count must be exact, since it sets how many
                // cells the underline steps back and then draws.
                if (body[i] == '\\') i += (i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7') ? 3 : 1;
                ++shown;
            }
            for (int i = 0; i < shown; ++i) o += "bs ";
            // stroke and newpath both drop the current point, so it is put on the stack first and
            // restored by moveto. Stroking now lets earlier box lines keep their 0.5 width before
            // the underline sets its own, .05 of the size.
            o += "clear cp stroke moveto cp newpath moveto clear cp " + std::to_string(S) + " .05 mul setlinewidth moveto ";
            for (int i = 0; i < shown; ++i) o += "uldash ";
            // Paints the underline at its own width, then goes back to 0.5 for whatever follows on
            // the page.
            o += "clear cp stroke moveto clear cp newpath moveto cp " + fmt("%f", 0.5) + " setlinewidth stroke moveto ";
        }
    });
    o += " nextline";
    line(w, o);
    ++w->rec.lines_used;
    // Pages opened here get no end event for each page, so lines are counted instead. With a grid
    // of 2 the second line closes the page and a third opens a new one; with a grid of 0 each line
    // has a page to itself.
    if (w->short_pages && ++w->short_lines >= std::max(1, w->rec.lines_per_page)) page_end(w);
}

}  // namespace

// A failed write is remembered: later calls skip writing and return false. The buffer is emptied
// even then, so it does not keep growing while the remaining pages are produced.
bool ps_writer_flush(ps_writer *w)
{
    if (!w->out.empty() && !w->failed) {
        if (fd_write_all(w->rec.fd, w->out.data(), (int)w->out.size()) != (int)w->out.size()) w->failed = 1;
    }
    w->out.clear();
    return !w->failed;
}

// Works in two passes, UTF-8 to Latin-1 and then escaping. The two UTF-8 bytes of é become byte E9
// and then \351, the euro sign becomes a question mark, and "(" becomes "\(".
std::string ps_string_text(const char *text, size_t n)
{
    // The page fonts are Latin-1: a character beyond it, and each byte that
    // is not part of a UTF-8 character, shows as a question mark.
    std::string latin;
    for (size_t i = 0; i < n;) {
        int32_t cp = -1;
        int len = 1;
        // A sequence that cannot be decoded counts as one byte, so the loop moves forward and
        // resumes at the next byte.
        if (ustr_next_char(text + i, (int64_t)(n - i), &cp, &len) != 0 || len < 1) {
            cp = -1;
            len = 1;
        }
        i += (size_t)len;
        latin += cp >= 0 && cp <= 0xFF ? (char)cp : '?';
    }
    std::string out;
    out.reserve(latin.size() + 8);
    for (const char ch : latin) {
        const unsigned char c = (unsigned char)ch;
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 128 || c < 32 || c == 127) {
            char b[8];
            // Three digits even for small codes, so a digit that follows in the text is not read
            // as part of the escape. The character count in ps_text_line relies on this width too.
            std::snprintf(b, sizeof b, "\\%03o", c);
            out += b;
        } else {
            out += ch;
        }
    }
    return out;
}

// Returns 0 for all events; a write error shows in the writer's failed flag instead.
int ps_page(void *user, const uint8_t *rec, int code)
{
    auto *w = static_cast<ps_writer *>(user);
    if (!w) return 0;
    w->rec.line_width = 0.5;
    switch (code) {
    case PAGER_FIRST_PAGE:
        ps_prolog(w);
        break;
    case PAGER_HEADER:
        // A header event means the pager is making the pages itself, so the line counting of short
        // pages is switched off.
        w->short_pages = 0;
        page_start(w, rec);
        break;
    case PAGER_NUMBER:
        if (w->rec.cmdnumber && rec) {
            std::string number(kmcl_line_text(rec), (size_t)std::max(0, kmcl_line_text_length(rec)));
            while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
            // A number may arrive before the first line of a short page, so the page is opened
            // here as ps_text_line would do.
            if (!w->page_open) {
                w->short_pages = 1;
                w->short_lines = 0;
                page_start(w, nullptr);
            }
            // The first cp stays on the stack while the number is shown, and the last moveto
            // returns to it, so the command text starts where it would have anyway. The number
            // begins two cells to the left: 12 points at size 10.
            line(w, "cp cp exch " + std::to_string((int)(w->rec.fontsize * 0.6 * 2)) + " sub exch moveto standard reg (" +
                        ps_string_text(number.data(), number.size()) + ") show moveto");
        }
        break;
    case PAGER_LINE:
        if (rec) ps_text_line(w, rec);
        break;
    case PAGER_END_PAGE:
        if (w->page_open) page_end(w);
        break;
    case PAGER_END_DOC:
        // The last page may already have been closed by its own end event; the flag prevents a
        // second showpage and an extra page in the count.
        if (w->page_open) page_end(w);
        line(w, "%%Trailer");
        // After three pages the counter stands at 4, so the total written is 3.
        line(w, fmt("%%%%Pages: %d", w->page_counter - 1));
        line(w, "%%EOF");
        ps_writer_flush(w);
        break;
    default:
        break;
    }
    return 0;
}

// Builds the logo procedures without the user, project and tagline text of logo_procs, and with
// its own Latin-1 copy of Helvetica. Klogo calls cp, which must be defined by the time the logo is
// drawn.
std::string ps_prolog_text()
{
    std::string o;
    const char *enc[] = {"/Helvetica findfont", "\t\tdup length dict begin",
                         "\t\t{1 index /FID ne {def} {pop pop} ifelse} forall", "\t\t/Encoding ISOLatin1Encoding def",
                         "\t\tcurrentdict", "end", "/Helvetica-Logo exch definefont pop", ""};
    for (const char *l : enc) o += std::string(l) + CRLF;
    letter_procs(&o);
    logobox_proc(&o, "Helvetica-Logo");
    logo_head(&o);
    // Closes the Klogo body that logo_head left open.
    o += std::string("} def") + CRLF;
    // Graph trailers call the logo by this name.
    o += std::string("/Zizad {Klogo} def") + CRLF;
    return o;
}

// Writes directly to the descriptor, past any ps_writer buffer, so output still buffered for the
// same descriptor would land after it.
void ps_write_prolog(int fd)
{
    const std::string o = ps_prolog_text();
    fd_write_all(fd, o.data(), (int)o.size());
}
