// Inline markup and syntax-diagram directives.
#include "kernel/output/kmcl/kmcl_markup.h"

#include <cstring>
#include <string>

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/renderer_sources.h"

// Carries out the directives that style text or expand into other markup. A handler reads its
// arguments through next_kind, kmcl_args_next or kmcl_args_target and returns nonzero to refuse
// them, in which case scan_piece shows the opening brace as text. Style and face handlers change
// the stream, send the text after ":" back through kmcl_process and then restore what they
// changed; without such text the change stays in force. Others build a string of simpler
// directives and feed it to kmcl_process, so the result is placed like written input.
const char *const kmcl_face_aliases[4] = {"krSans", "krSerif", "krMono", "krSymbol"};

namespace {

// The next token: 0 nothing, 1 ":", 2 anything else.
int next_kind(kmcl_args *a, std::string *tok = nullptr)
{
    // Reading stops at ":", so after a result of 1 the directive's text is exactly what lies
    // between a->pos and a->end. tok receives the word for callers that must look at it, such as
    // those accepting "on" and "off".
    const char *t = kmcl_args_next(a, ':');
    if (tok)
        *tok = t;
    if (!t[0])
        return 0;
    if (t[0] == ':' && !t[1])
        return 1;
    return 2;
}

void process(kmcl_stream *s, const std::string &k)
{
    kmcl_process(s, k.data(), (int32_t)k.size());
}

// Runs the remaining arguments as nested markup. scan_piece cuts a directive at its matching
// brace, so the braces in this text are balanced and no part of it stays behind in the held
// buffer.
void process_text(kmcl_args *a)
{
    if (a->end > a->pos)
        kmcl_process(a->stream, a->pos, (int32_t)(a->end - a->pos));
}

// Drops an opening quote only; whatever follows it in the token is kept unchanged.
std::string unquote(const char *t) { return t[0] == '"' ? std::string(t + 1) : std::string(t); }

}  // namespace

// ---------------------------------------------------------------------------
// Styles and fonts

int kmcl_set_style(kmcl_args *a, int code)
{
    kmcl_stream *s = a->stream;
    int k = next_kind(a);
    if (k == 2)
        return 1;
    // Only the class part is saved and put back. An attribute in the 0x00F8 bits that the nested
    // text switches on or off therefore stays changed after the directive.
    uint16_t old_code = s->style & KMCL_ST_CLASS;
    s->style = (uint16_t)((s->style & 0x00F8) | code);
    if (k == 1) {
        process_text(a);
        s->style = (uint16_t)((s->style & 0x00F8) | old_code);
    }
    return 0;
}

int kmcl_set_font(kmcl_args *a, int bits)
{
    kmcl_stream *s = a->stream;
    int k = next_kind(a);
    if (k == 2)
        return 1;
    uint16_t old_font = s->style & KMCL_ST_FONT;
    s->style = (uint16_t)((s->style & ~KMCL_ST_FONT) | bits);
    if (k == 1) {
        process_text(a);
        // The font bits are merged into the style as it is now, not as it was before, so a class
        // change made inside the text survives.
        s->style = (uint16_t)((s->style & ~KMCL_ST_FONT) | old_font);
    }
    return 0;
}

int kmcl_dir_ul(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    std::string tok;
    int k = next_kind(a, &tok);
    if (k == 1) {
        uint16_t old = s->style & KMCL_ST_UL;
        s->style |= KMCL_ST_UL;
        process_text(a);
        s->style = (uint16_t)((s->style & ~KMCL_ST_UL) | old);
        return 0;
    }
    // A bare directive ends here too: its token is empty, so it is neither "on" nor "off" and is
    // refused.
    if ((tok != "on" && tok != "off") || kmcl_args_rest_blank(a))
        return 1;
    if (tok == "on")
        s->style |= KMCL_ST_UL;
    else
        s->style &= (uint16_t)~KMCL_ST_UL;
    return 0;
}

int kmcl_dir_supsub(kmcl_args *a, int bit)
{
    kmcl_stream *s = a->stream;
    if (!s->symbols_allowed)
        return 1;
    const uint16_t both = KMCL_ST_SUP | KMCL_ST_SUB;
    std::string tok;
    int k = next_kind(a, &tok);
    if (k == 1) {
        uint16_t old = s->style & both;
        s->style = (uint16_t)((s->style & ~both) | bit);
        process_text(a);
        s->style = (uint16_t)((s->style & ~both) | old);
        return 0;
    }
    if ((k == 2 && tok != "on" && tok != "off") || kmcl_args_rest_blank(a))
        return 1;
    // Both bits go before one is set, so superscript and subscript cannot be on together, and
    // "off" ends whichever is active. With no argument the directive acts like "on".
    s->style &= (uint16_t)~both;
    if (k == 0 || tok == "on")
        s->style |= (uint16_t)bit;
    return 0;
}

// Font faces

static int face_common(kmcl_args *a, const std::string &name)
{
    kmcl_stream *s = a->stream;
    int k = next_kind(a);
    if (k == 2)
        return 1;
    // The whole array is copied because s->face is overwritten below and nested text may change it
    // again. face_busy stays set while that text runs, which makes kmcl_dir_fontface refuse a
    // nested face.
    char previous[sizeof s->face];
    std::memcpy(previous, s->face, sizeof previous);
    s->face_busy = 1;
    // Naming the face already in force does not raise face_changed. A longer name is cut to the
    // size of the field, and the last byte is set to zero because strncpy adds none when it cuts.
    if (name != s->face) {
        std::strncpy(s->face, name.c_str(), sizeof s->face - 1);
        s->face[sizeof s->face - 1] = 0;
        s->face_changed = 1;
    }
    if (k == 1) {
        // The face in force before the directive comes back after its text.
        process_text(a);
        std::memcpy(s->face, previous, sizeof previous);
        s->face_changed = 1;
    }
    s->face_busy = 0;
    return 0;
}

int kmcl_dir_fontface(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (!s->symbols_allowed || s->face_busy)
        return 1;
    std::string name = kmcl_args_target(a);
    if (name.empty())
        return 1;
    return face_common(a, name);
}

int kmcl_dir_face_alias(kmcl_args *a, int which)
{
    // which indexes the table without a check, so it must be 0 to 3.
    return face_common(a, kmcl_face_aliases[which]);
}

int kmcl_entity(kmcl_args *a, int symbol_letter, const char *utf8_text)
{
    kmcl_stream *s = a->stream;
    if (!s->symbols_allowed || a->pos != a->end)
        return 1;
    // With symbol mapping on, the letter is shown through a temporary face: 'a' becomes {fontface
    // "krSymbol":a}, which restores the earlier face itself. Otherwise the given UTF-8 text is
    // processed directly.
    if (out_state.mapsymbols || s->map_symbols_line) {
        std::string k = "{fontface \"krSymbol\":";
        k.push_back((char)symbol_letter);
        k.push_back('}');
        process(s, k);
    } else {
        kmcl_process(s, utf8_text, (int32_t)std::strlen(utf8_text));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Syntax diagrams

int kmcl_dir_cmdab(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (next_kind(a) != 1)
        return 1;
    std::string text(a->pos, (size_t)(a->end - a->pos));
    std::string s1, s2, s3;
    bool h1 = false, h2 = false, h3 = false;
    // The text splits at its first two colons into minimum abbreviation, remainder and trailing
    // part: "reg:ress:()" gives "reg", "ress" and "()". Without a colon the whole text counts as
    // the remainder. Further colons stay in the third part.
    size_t c1 = text.find(':');
    if (c1 == std::string::npos) {
        s2 = text;
        h2 = !s2.empty();
    } else {
        s1 = text.substr(0, c1);
        h1 = !s1.empty();
        size_t c2 = text.find(':', c1 + 1);
        if (c2 == std::string::npos) {
            s2 = text.substr(c1 + 1);
        } else {
            s2 = text.substr(c1 + 1, c2 - c1 - 1);
            s3 = text.substr(c2 + 1);
            h3 = !s3.empty();
        }
        h2 = !s2.empty();
    }
    // Without underlining, the abbreviation stands out by being the highlighted part while the
    // remainder keeps the old style. When there is no abbreviation, the remainder takes its place
    // so that the name is still highlighted.
    if (!s->underline_capable && !h1 && h2) {
        s1 = s2;
        h1 = true;
        h2 = false;
    }
    uint16_t saved = s->style;
    uint16_t hilite = (uint16_t)((saved & 0x00F8) | 7);
    if (h1) {
        s->style = s->underline_capable ? (uint16_t)(hilite | KMCL_ST_UL) : hilite;
        kmcl_text_run(s, s1.data(), (int32_t)s1.size());
    }
    if (h2) {
        s->style = s->underline_capable ? hilite : saved;
        kmcl_text_run(s, s2.data(), (int32_t)s2.size());
    }
    if (h3) {
        s->style = hilite;
        kmcl_text_run(s, s3.data(), (int32_t)s3.size());
    }
    s->style = saved;
    return 0;
}

// The argument of an option in italics, its punctuation as command text.
static void opt_arg(std::string &k, const std::string &arg)
{
    static const char cmd_chars[] = "%()*,:=";
    static const char plain_chars[] = ".[]{|}";
    std::string run;
    auto flush = [&] {
        if (!run.empty())
            k += "{it:" + run + "}";
        run.clear();
    };
    // Letters collect in run until punctuation ends them, so neighbouring characters share one
    // directive: "a,b" becomes {it:a}{cmd:,}{it:b}. The extra test of c is needed because strchr
    // also finds the terminating zero.
    for (char c : arg) {
        if (std::strchr(cmd_chars, c) && c) {
            flush();
            k += "{cmd:";
            k.push_back(c);
            k += "}";
        } else if (std::strchr(plain_chars, c) && c) {
            flush();
            k.push_back(c);
        } else {
            run.push_back(c);
        }
    }
    flush();
    // The directive for the closing parenthesis is left open here; kmcl_dir_opt adds its brace, as
    // it does for the other form of argument.
    k += "{cmd:)";
}

int kmcl_dir_opt(kmcl_args *a, int opth)
{
    kmcl_stream *s = a->stream;
    std::string name = kmcl_args_target(a);
    if (name.empty() || name.size() > 254)
        return 1;
    int k = next_kind(a);
    if (k == 2)
        return 1;
    bool has_text = k == 1;
    std::string text;
    if (has_text) {
        text.assign(a->pos, (size_t)(a->end - a->pos));
        if (text.size() > 255)
            return 1;
    }
    // The parenthesised argument is looked for in the text after ":" if there is one, else in the
    // name. With {opt level(#)} the result is {cmd:level(}{it:#}{cmd:)}; name "r" with text
    // "obust" gives {cmdab:r:obust}.
    const std::string &piece = has_text ? text : name;
    std::string head = piece, arg;
    bool paren = false;
    size_t lp = piece.find('(');
    // The first "(" must be matched by a ")" as the very last character. Inner parentheses belong
    // to the argument, so "f(g(x))" has the argument "g(x)".
    if (lp != std::string::npos) {
        std::string after = piece.substr(lp + 1);
        if (after.empty() || after.back() != ')')
            return 1;
        head = piece.substr(0, lp);
        arg = after.substr(0, after.size() - 1);
        paren = true;
    }
    // The argument becomes the target of a help link in this form, so an absent or empty one is
    // refused.
    if (opth && arg.empty())
        return 1;
    std::string out;
    if (has_text) {
        out = "{cmdab:" + name + ":" + head;
        if (arg.empty())
            out += paren ? ":()}" : "}";
        else
            out += ":(}";
    } else {
        out = "{cmd:" + head;
        if (arg.empty())
            out += paren ? "()}" : "}";
        else
            out += "(}";
    }
    if (!arg.empty()) {
        if (opth)
            out += "{it:{help " + arg + "}}{cmd:)";
        else
            opt_arg(out, arg);
        out += "}";
    }
    process(s, out);
    return 0;
}

int kmcl_dir_manhelp(kmcl_args *a, int italic)
{
    kmcl_stream *s = a->stream;
    std::string name, section;
    if (next_kind(a, &name) != 2 || next_kind(a, &section) != 2)
        return 1;
    name = unquote(name.c_str());
    section = unquote(section.c_str());
    int k = next_kind(a);
    if (k == 2)
        return 1;
    std::string shown = k == 1 ? std::string(a->pos, (size_t)(a->end - a->pos)) : name;
    // The bold part closes before the title when the title is italic and after it otherwise; both
    // forms then need the same two closing braces.
    std::string out = "{help " + name + ":{bf:[" + section + (italic ? "]} {it:" : "] ") + shown + "}}";
    process(s, out);
    return 0;
}

int kmcl_dir_manlink(kmcl_args *a, int italic)
{
    kmcl_stream *s = a->stream;
    std::string section = kmcl_args_next(a, ' ');
    if (section.empty())
        return 1;
    section = unquote(section.c_str());
    const char *p = a->pos;
    while (p < a->end && *p == ' ')
        p++;
    std::string name(p, (size_t)(a->end - p));
    // The link key is the title without blanks and the listed punctuation, while the title itself
    // is shown unchanged: "anova postestimation" is linked as "anovapostestimation".
    std::string key;
    for (char c : name)
        if (!std::strchr(" #$':[]`{}~", c))
            key.push_back(c);
    std::string out = "{bf:{mansection \"" + section + " " + key + "\":[" + section +
                      (italic ? "] {it:" : "] ") + name + (italic ? "}}}" : "}}");
    process(s, out);
    return 0;
}

int kmcl_dir_placeholder(kmcl_args *a, int which)
{
    static const char *const words[7] = {"depvar", "depvars", "depvarlist", "indepvars",
                                         "newvar", "varname", "varlist"};
    std::string w = words[which];
    int k = next_kind(a);
    if (k == 2)
        return 1;
    std::string out;
    // Text after ":" is appended to the shown word but not to the link target, so "varlist" with
    // text "1" shows varlist1 and still links to varlist.
    if (k == 0)
        out = "{it:{help " + w + "}}";
    else
        out = "{it:{help " + w + ":" + w + std::string(a->pos, (size_t)(a->end - a->pos)) + "}}";
    process(a->stream, out);
    return 0;
}

int kmcl_dir_fixed(kmcl_args *a, int which)
{
    static const char *const pieces[3] = {"[{it:{help datatypes:type}}]",
                                          "[{it:{help if}}] [{it:{help in}}]",
                                          "[{it:{help weight}}]"};
    if (a->pos != a->end)
        return 1;
    process(a->stream, pieces[which]);
    return 0;
}

// ---------------------------------------------------------------------------
// Line and window information

int kmcl_dir_marker(kmcl_args *a, int)
{
    std::string name = kmcl_args_next(a, ' ');
    if (name.empty() || kmcl_args_rest_blank(a))
        return 1;
    // A long name is shortened rather than refused. The result of kmcl_add_marker decides whether
    // the directive counts as done.
    if (name.size() > 128)
        name.resize(128);
    return kmcl_add_marker(a->stream, name.data(), (int)name.size());
}

renderer_source_hooks renderer_sources;

int kmcl_dir_findalias(kmcl_args *a, int)
{
    std::string word = kmcl_args_next(a, ' ');
    if (word.empty() || kmcl_args_rest_blank(a))
        return 1;
    std::string buf(5296, '\0');
    // The hook is given no size, so its text and terminating zero must fit in the 5296 bytes. A
    // result other than 0, or no hook, refuses the directive. The text found is processed as
    // markup and may hold directives.
    if (!renderer_sources.help_alias || renderer_sources.help_alias(word.c_str(), buf.data()) != 0)
        return 1;
    buf.resize(std::strlen(buf.c_str()));
    process(a->stream, buf);
    return 0;
}

int kmcl_dir_ccl(kmcl_args *a, int)
{
    std::string name = kmcl_args_next(a, ' ');
    if (name.empty() || name.size() > 128 || kmcl_args_rest_blank(a))
        return 1;
    std::string buf(5287, '\0');
    // A missing hook or an empty value still succeeds and shows nothing, unlike an alias that
    // cannot be resolved.
    if (renderer_sources.c_value_text)
        renderer_sources.c_value_text(name.c_str(), buf.data(), (int)buf.size());
    buf.resize(std::strlen(buf.c_str()));
    if (!buf.empty())
        process(a->stream, buf);
    return 0;
}

int kmcl_dir_viewer(kmcl_args *a, int event)
{
    kmcl_stream *s = a->stream;
    std::string label = kmcl_args_next(a, ' ');
    std::string target = kmcl_args_next(a, ' ');
    if (label.empty() || target.empty())
        return 1;
    label = unquote(label.c_str());
    target = unquote(target.c_str());
    kmcl_device_fn fn = s->event_callback ? s->event_callback : s->line_callback;
    if (fn) {
        // The callback receives both strings in one block, "label\0target\0". The block is local,
        // so a receiver that needs it later must copy it during the call.
        std::string data = label;
        data.push_back('\0');
        data += target;
        data.push_back('\0');
        fn(s->device_data, data.data(), event);
    }
    return 0;
}

int kmcl_dir_k6hlp(kmcl_args *a, int)
{
    // Allowed only at the outermost level, not inside another directive's text. After the switch,
    // scan_piece hands the rest of its piece to kmcl_process, which then reads it as old-style
    // help.
    if (a->stream->depth != 1 || kmcl_args_none(a))
        return 1;
    kmcl_set_mode(a->stream, KMCL_MODE_OLDHELP);
    return 0;
}

int kmcl_optional_text(kmcl_args *a)
{
    // Skips words until ":" or the end and never refuses, so a directive using this shows its text
    // whatever arguments come before it.
    for (;;) {
        int k = next_kind(a);
        if (k == 0)
            return 0;
        if (k == 1) {
            process_text(a);
            return 0;
        }
    }
}
