// HTML and TeX emitters of the translators.
#include "kernel/programs/log/translate_markup.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/utilities.h"
#include "kernel/output/kmcl/kmcl_stream.h"

// Turns finished output lines into HTML or TeX and writes them to the destination file. The KMCL
// stream calls one of the emitters with a line record; the emitter walks its runs of equal style,
// wraps each in bold, italic or underline markup, escapes the text or maps line-drawing codes, and
// sends the built line to markup_write. The emitters share the style table below, so
// translation_styles_fill must run before the first line arrives. Write failures are not returned
// to the stream but kept in the device's failed flag, which the caller reads at the end.
translation_styles_table translation_styles;

namespace {

// Values of the kind byte in a link record. Links of other kinds get no anchor, so their text is
// written without one.
constexpr uint8_t LINK_HELP = 12, LINK_SEARCH = 14;

using run = markup_run;

template <class F>
void each_run(const uint8_t *rec, F f)
{
    markup_each_run(rec, f);
}

// The link record whose columns hold the position: its kind and target.
bool link_at(const uint8_t *rec, int position, uint8_t *kind, std::string *target)
{
    // The first byte is the record count. Each record is from, to, kind and len, then len bytes of
    // target whose last byte is left out of the result. With len 6 the target is 5 bytes and the
    // next record starts 10 bytes on.
    const uint8_t *links = kmcl_line_links(rec);
    const int count = links[0];
    const uint8_t *r = links + 1;
    for (int i = 0; i < count; ++i) {
        const int from = r[0], to = r[1], len = r[3];
        // The range is half open: a link over 3 to 8 covers positions 3 to 7.
        if (from <= position && position < to) {
            *kind = r[2];
            *target = std::string(reinterpret_cast<const char *>(r + 4), len > 0 ? static_cast<size_t>(len - 1) : 0);
            return true;
        }
        r += 4 + len;
    }
    return false;
}

// The search resumes after the inserted text, so a replacement is not replaced again: "####" with
// "##" to "#" gives "##". The string from must not be empty, since an empty one matches everywhere
// and the loop would not end.
std::string replace_all(std::string s, const std::string &from, const std::string &to)
{
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

struct run_face {
    bool bold, italic, underline;
};

// Joins the run's own style bits with the face its class has in translation_styles. Italic wins
// over a class's bold; a run with both bits set keeps both here, and the emitters then write it as
// italic only.
run_face face_of(uint16_t style)
{
    const translation_style &t = translation_styles.entry[style & KMCL_ST_CLASS];
    run_face f;
    f.italic = (style & KMCL_ST_ITALIC) != 0;
    f.bold = (style & KMCL_ST_BOLD) != 0 || (t.bold && !f.italic);
    f.underline = (style & KMCL_ST_UL) != 0 || t.underline;
    return f;
}

// The line-drawing codes of a run, group by group of equal codes.
std::string graphics(const char *text, const run &r, int kind, bool book)
{
    std::string out;
    // Grouping matters for TeX, where a row of dashes becomes one rule with a count: the codes 6,
    // 45, 45, 45, 8 give {\BLC}\HLI{3}{\TLC}.
    for (int i = r.start; i < r.end;) {
        int j = i;
        while (j < r.end && text[j] == text[i]) ++j;
        out += markup_graphic(static_cast<unsigned char>(text[i]), j - i, kind, book);
        i = j;
    }
    return out;
}

int32_t tex_line(markup_device *d, const uint8_t *rec, bool book)
{
    // In book form each TeX command is set between backquotes, while the text around it is passed
    // through unescaped.
    const std::string q = book ? "`" : "";
    const int len = kmcl_line_text_length(rec);
    if (len <= 0) {
        markup_write(d, q + "{\\smallskip}" + q + "\n");
        return 0;
    }
    const char *text = kmcl_line_text(rec);
    std::string out;
    each_run(rec, [&](const run &r) {
        // Line-drawing runs hold codes rather than text, so they skip both the faces and the
        // escaping.
        if (r.style & KMCL_ST_LINE) {
            out += graphics(text, r, TRANSLATE_TEX, book);
            return;
        }
        const run_face f = face_of(r.style);
        const bool bold = f.bold && !f.italic;
        if (bold) out += q + "{\\bftt{";
        else if (f.italic) out += q + "{\\sltt{";
        if (f.underline) out += q + "{\\underbar{";
        out += markup_text(std::string(text + r.start, static_cast<size_t>(r.end - r.start)), TRANSLATE_TEX, book);
        // Underline was opened last and is closed first. Each "}}" ends the macro's argument and
        // the group around it.
        if (f.underline) out += "}}" + q;
        if (bold || f.italic) out += "}}" + q;
    });
    markup_write(d, out + "\n");
    return 0;
}

}  // namespace

void translation_styles_fill(bool yebf, bool whbf, bool links)
{
    // The table is global, so it is reset first; otherwise options of an earlier translation would
    // carry over into this one.
    translation_styles = translation_styles_table();
    translation_styles.entry[1].bold = yebf ? 1 : 0;
    translation_styles.entry[5].bold = whbf ? 1 : 0;
    translation_styles.entry[6].underline = links ? 1 : 0;
    translation_styles.entry[7].bold = 1;
}

void markup_write(markup_device *d, const std::string &bytes)
{
    // After one failure nothing more is written, so the output has no gap followed by later lines.
    // A short write counts as a failure too.
    if (d->failed || bytes.empty()) return;
    if (fd_write_all(d->fd, bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        d->failed = true;
}

// Works character by character in a single pass, so the braces and ampersands of an inserted
// escape are not escaped again. Quotes stay as they are in HTML, which suits element text but not
// attribute values; those go through html_attribute.
std::string markup_text(const std::string &text, int kind, bool book)
{
    if (kind == TRANSLATE_TEX && book) return text;
    std::string out;
    for (char c : text) {
        if (kind == TRANSLATE_TEX) {
            switch (c) {
            case '#': out += "\\#"; break;
            case '%': out += "\\%"; break;
            case '&': out += "\\&"; break;
            case '\\': out += "\\\\"; break;
            case '^': out += "{\\caret}"; break;
            case '{': out += "{\\lbr}"; break;
            case '}': out += "{\\rbr}"; break;
            case '~': out += "{\\tytilde}"; break;
            default: out.push_back(c);
            }
        } else {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
            }
        }
    }
    return out;
}

// Escapes both kinds of quote as well, so a value cannot end the attribute it is placed in.
std::string html_attribute(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The markup for n equal line-drawing codes; a code without an entry, or n below 1, gives an empty
// string. HTML approximates the shapes with "-", "|" and "+", one per column, which keeps the
// columns aligned inside the pre block.
std::string markup_graphic(int code, int n, int kind, bool book)
{
    if (n <= 0) return std::string();
    std::string one;
    if (kind != TRANSLATE_TEX) {
        switch (code) {
        case 1: case 2: case 45: one = "-"; break;
        case 3: case 4: case 124: one = "|"; break;
        case 5: case 6: case 7: case 8: case 43: one = "+"; break;
        default: return std::string();
        }
    } else {
        const std::string q = book ? "`" : "";
        // Only dashes are merged: n of 1 gives {\DASH} and n of 5 gives \HLI{5}. The other codes
        // are repeated n times below.
        if (code == 45) {
            if (n == 1) return q + "{\\DASH}" + q;
            return q + "\\HLI{" + std::to_string(n) + "}" + q;
        }
        switch (code) {
        case 1: one = "{\\TOPT}"; break;
        case 2: one = "{\\BOTT}"; break;
        case 3: one = "{\\LFTT}"; break;
        case 4: one = "{\\RGTT}"; break;
        case 5: one = "{\\BRC}"; break;
        case 6: one = "{\\BLC}"; break;
        case 7: one = "{\\TRC}"; break;
        case 8: one = "{\\TLC}"; break;
        case 43: one = "{\\PLUS}"; break;
        case 124: one = "{\\VBAR}"; break;
        default: return std::string();
        }
        one = q + one + q;
    }
    std::string out;
    for (int i = 0; i < n; ++i) out += one;
    return out;
}

int32_t html_emit_line(void *data, const void *line, int32_t event)
{
    markup_device *d = static_cast<markup_device *>(data);
    const uint8_t *rec = static_cast<const uint8_t *>(line);
    // The same function is set as the stream's line and event callback, so events other than a
    // finished line must be ignored here.
    if (event != KMCL_EV_LINE || !rec || !d) return 0;
    std::string out;
    // Markers are consecutive zero-terminated strings ended by an empty one. They are written
    // before the length test, so a marker on a blank line still becomes a link target.
    for (const char *m = kmcl_line_markers(rec); *m; m += std::strlen(m) + 1)
        out += "<a name=\"" + html_attribute(m) + "\"></a>";
    const int len = kmcl_line_text_length(rec);
    if (len <= 0) {
        markup_write(d, out + "<p>\n");
        return 0;
    }
    const char *text = kmcl_line_text(rec);
    each_run(rec, [&](const run &r) {
        bool anchor = false;
        uint8_t kind = 0;
        std::string target;
        // The link is looked up at the run's first position only, and the whole run takes it.
        if (d->kind == TRANSLATE_WEBHTML && link_at(rec, r.start, &kind, &target)) {
            if (kind == LINK_HELP) {
                // The target "a ##b" becomes the query "a+#b". Escaping comes last and covers the
                // whole address, script name included.
                const std::string query = replace_all(replace_all(target, " ", "+"), "##", "#");
                out += "<a href=\"" + html_attribute(d->help_script + "?" + query) + "\">";
                anchor = true;
            } else if (kind == LINK_SEARCH) {
                out += "<a href=\"" + html_attribute(d->search_script + "?query=" + replace_all(target, " ", "+")) +
                       "\">";
                anchor = true;
            }
        }
        if (r.style & KMCL_ST_LINE) {
            out += graphics(text, r, TRANSLATE_HTML, false);
        } else {
            const run_face f = face_of(r.style);
            const bool bold = f.bold && !f.italic;
            if (bold) out += "<b>";
            else if (f.italic) out += "<i>";
            if (f.underline) out += "<u>";
            out += markup_text(std::string(text + r.start, static_cast<size_t>(r.end - r.start)), TRANSLATE_HTML, false);
            if (f.underline) out += "</u>";
            // Tests italic first, where the opening tags tested bold first; both pick the same tag
            // because bold is false whenever italic is set.
            if (f.italic) out += "</i>";
            else if (bold) out += "</b>";
        }
        if (anchor) out += "</a>";
    });
    markup_write(d, out + "\n");
    return 0;
}

int32_t tex_emit_line(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line || !data) return 0;
    return tex_line(static_cast<markup_device *>(data), static_cast<const uint8_t *>(line), false);
}

// The callback signature has no place for the book choice, so it is fixed by which of the two TeX
// emitters the caller installs.
int32_t tex_emit_line_book(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line || !data) return 0;
    return tex_line(static_cast<markup_device *>(data), static_cast<const uint8_t *>(line), true);
}
