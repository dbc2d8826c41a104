// The translators' emitters: text escaping, line drawing, the bold, italic
// and underline rules, markers, web links with their attributes escaped,
// the TeX book form, a failing write, and the default-name rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/log_translate.h"
#include "kernel/programs/log/translate_markup.h"

namespace {

TEST(TranslateMarkup, TextEscaping)
{
    EXPECT_EQ(markup_text("a<b & c>d", TRANSLATE_HTML, false), "a&lt;b &amp; c&gt;d");
    EXPECT_EQ(markup_text("50% of {x}", TRANSLATE_TEX, false), "50\\% of {\\lbr}x{\\rbr}");
    // A backslash in front is enough for #, & and the backslash itself, but \^ and \~ are accents
    // in TeX, so those two characters become macros.
    EXPECT_EQ(markup_text("#&\\^~", TRANSLATE_TEX, false), "\\#\\&\\\\{\\caret}{\\tytilde}");
    EXPECT_EQ(markup_text("50% of {x}", TRANSLATE_TEX, true), "50% of {x}");   // the book form is verbatim
    EXPECT_EQ(markup_text("\"'", TRANSLATE_HTML, false), "\"'");               // text keeps quotes
    // An attribute's value stands between quotes, so here both kinds of quote are escaped too.
    EXPECT_EQ(html_attribute("a\"b'c<d>e&f"), "a&quot;b&#39;c&lt;d&gt;e&amp;f");
}

TEST(TranslateMarkup, LineDrawing)
{
    // In TeX a single dash is {\DASH} and a longer run becomes one \HLI with its length, while
    // plus signs are repeated one by one. The book form puts backquotes round the result. HTML
    // draws with plain characters: code 8 three times gives "+++". An unknown code such as 9, or a
    // count of 0, gives nothing.
    struct {
        int code, n, kind;
        bool book;
        const char *out;
    } cases[] = {
        {45, 30, TRANSLATE_HTML, false, "------------------------------"},
        {45, 30, TRANSLATE_TEX, false, "\\HLI{30}"},
        {45, 1, TRANSLATE_TEX, false, "{\\DASH}"},
        {45, 1, TRANSLATE_TEX, true, "`{\\DASH}`"},
        {45, 2, TRANSLATE_TEX, true, "`\\HLI{2}`"},
        {124, 2, TRANSLATE_HTML, false, "||"},
        {1, 1, TRANSLATE_HTML, false, "-"},
        {4, 1, TRANSLATE_HTML, false, "|"},
        {8, 3, TRANSLATE_HTML, false, "+++"},
        {43, 2, TRANSLATE_TEX, false, "{\\PLUS}{\\PLUS}"},
        {6, 1, TRANSLATE_TEX, true, "`{\\BLC}`"},
        {7, 1, TRANSLATE_TEX, false, "{\\TRC}"},
        {9, 4, TRANSLATE_HTML, false, ""},
        {45, 0, TRANSLATE_TEX, false, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(markup_graphic(c.code, c.n, c.kind, c.book), c.out) << c.code << " " << c.n;
}

// Renders KMCL through a scratch stream, line by line as a file is read,
// into an emitter and returns what it wrote.
std::string emit(const std::string &kmcl, int kind, bool book = false, bool yebf = false, bool links = false)
{
    char path[] = "/tmp/korva-emit-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    markup_device d;
    d.fd = fd;
    d.kind = kind;
    d.book = book;
    d.help_script = "/cgi/help";
    d.search_script = "/cgi/search";
    // The styles are not handed to the stream or the device, so they are state shared between
    // calls. Filling them each time, before anything is written, keeps one call's flags out of the
    // next.
    translation_styles_fill(yebf, false, links);
    kmcl_stream *s = kmcl_stream_new(0);
    s->underline_capable = 1;
    // One function serves both lines and events. TeX has a separate emitter for the book form;
    // HTML and web HTML share one, which is told the difference only through the kind in the
    // device.
    s->line_callback = s->event_callback = kind == TRANSLATE_TEX ? (book ? tex_emit_line_book : tex_emit_line)
                                                                 : html_emit_line;
    // The stream keeps a pointer to this local device, so the stream must be freed before the
    // function returns.
    s->device_data = &d;
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), static_cast<int32_t>(kmcl.size()));
    kmcl_stream_free(s);
    std::string out;
    char buf[4096];
    // The writes left the position at the end of the file, so without going back the loop would
    // read nothing.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    return out;
}

TEST(TranslateMarkup, HtmlLines)
{
    // The first line, {kmcl}, only switches the markup on and leaves no line in the output.
    EXPECT_EQ(emit("{kmcl}\n{res}shown{txt} plain\n", TRANSLATE_HTML, false, true), "<b>shown</b> plain\n");
    // Italic replaces the bold of {res}: the text gets one tag, not two nested ones.
    EXPECT_EQ(emit("{kmcl}\n{res}{it:slanted}\n", TRANSLATE_HTML, false, true), "<i>slanted</i>\n");
    EXPECT_EQ(emit("{kmcl}\n{res}shown\n", TRANSLATE_HTML), "shown\n");        // no yebf: no bold
    EXPECT_EQ(emit("{kmcl}\n\n", TRANSLATE_HTML), "<p>\n");
    EXPECT_EQ(emit("{kmcl}\n{hline 30}\n", TRANSLATE_HTML), std::string(30, '-') + "\n");
    EXPECT_EQ(emit("{kmcl}\n{marker here}text\n", TRANSLATE_HTML), "<a name=\"here\"></a>text\n");
    EXPECT_EQ(emit("{kmcl}\n{marker a\"b}text\n", TRANSLATE_HTML), "<a name=\"a&quot;b\"></a>text\n");
    // Links point at the scripts only in web HTML.
    EXPECT_EQ(emit("{kmcl}\n{help regress##remarks:see}\n", TRANSLATE_HTML), "see\n");
    // The part after ## becomes the fragment of the address, so regress##remarks turns into
    // regress#remarks.
    EXPECT_EQ(emit("{kmcl}\n{help regress##remarks:see}\n", TRANSLATE_WEBHTML),
              "<a href=\"/cgi/help?regress#remarks\">see</a>\n");
    EXPECT_EQ(emit("{kmcl}\n{search two words:find}\n", TRANSLATE_WEBHTML),
              "<a href=\"/cgi/search?query=two+words\">find</a>\n");
    // A target cannot leave its attribute.
    EXPECT_EQ(emit("{kmcl}\n{help x\"><script>'y:go}\n", TRANSLATE_WEBHTML),
              "<a href=\"/cgi/help?x&quot;&gt;&lt;script&gt;&#39;y\">go</a>\n");
}

TEST(TranslateMarkup, TexLines)
{
    EXPECT_EQ(emit("{kmcl}\n{res}shown{txt} and {it:slanted}\n", TRANSLATE_TEX, false, true),
              "{\\bftt{shown}} and {\\sltt{slanted}}\n");
    // Each piece of text gets its own pair of backquotes, and the percent sign stays bare, as the
    // book form is verbatim; the ordinary form would write \%.
    EXPECT_EQ(emit("{kmcl}\n{res}50% {it:x}\n", TRANSLATE_TEX, true, true), "`{\\bftt{50% }}``{\\sltt{x}}`\n");
    EXPECT_EQ(emit("{kmcl}\n\n", TRANSLATE_TEX), "{\\smallskip}\n");
    EXPECT_EQ(emit("{kmcl}\n\n", TRANSLATE_TEX, true), "`{\\smallskip}`\n");
    EXPECT_EQ(emit("{kmcl}\n{hline 30}\n{hline 1}\n", TRANSLATE_TEX), "\\HLI{30}\n{\\DASH}\n");
    // The last flag turns links on, and TeX shows them underlined. The next case leaves it off, so
    // the same link comes out as plain text.
    EXPECT_EQ(emit("{kmcl}\n{help regress:see}\n", TRANSLATE_TEX, false, false, true), "{\\underbar{see}}\n");
    EXPECT_EQ(emit("{kmcl}\n{marker m}{help regress:see}\n", TRANSLATE_TEX), "see\n");   // no markers or links
}

TEST(TranslateMarkup, AFailingWriteIsNoted)
{
    // On Linux /dev/full can be opened for writing but every write fails for lack of space, so the
    // error arises in markup_write itself, which reports it through the device's failed flag.
    const int fd = open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    markup_device d;
    d.fd = fd;
    markup_write(&d, "text");
    EXPECT_TRUE(d.failed);
    close(fd);
}

TEST(TranslateMarkup, TheSourceSuffixRule)
{
    // A suffix counts with one to six characters: "notes.123456" has one, "notes.1234567" does
    // not. The dot must come after the last slash, so "dir.x/results" has none. A dot that opens
    // the whole name does not count, as in ".hidden", but one that follows a folder does, as in
    // "x/.kmcl".
    struct {
        const char *name;
        bool suffix;
    } cases[] = {
        {"results", false},        {"results.kmcl", true},   {"r.k", true},
        {"dir.x/results", false},  {"dir\\results", false},  {"a.verylongext", false},
        {".hidden", false},        {"C:file", false},        {"x/.kmcl", true},
        {"notes.1234567", false},  {"notes.123456", true},
    };
    for (const auto &c : cases) EXPECT_EQ(translate_source_has_suffix(c.name), c.suffix) << c.name;
}

}  // namespace
