// Texts and paths quoted for the command lines the interface submits.
#include "kernel/interp/core/cmd_quote.h"

const char CMD_TEXT_REFUSED[] = "A text holding a NUL byte, or compound quotes (`\" and \"') that do not pair up, "
                                "cannot be used in a command.";
const char CMD_PATH_REFUSED[] = "A file or folder name with a backquote (`), a dollar sign ($), two backslashes in a "
                                "row, a control character such as a line end, or the closing quote \"' cannot be "
                                "used in a command.";

namespace {

constexpr int REFUSED = 198;

// Bytes that the keyboard ring or the line reader would change or act on.
bool coded(unsigned char c) { return c < 0x20 || c == 0xFF; }

void append_char_ref(std::string &out, unsigned char c)
{
    out += "`=char(";
    out += std::to_string(c);
    out += ")'";
}

// A backslash that the expander would read as part of an escape: before
// another backslash, `$`, a backquote, a byte written as a reference (its
// backquote) or the end of the text (whatever the caller puts next).
bool armed_backslash(std::string_view t, size_t i)
{
    if (i + 1 >= t.size())
        return true;
    const unsigned char d = static_cast<unsigned char>(t[i + 1]);
    return d == '\\' || d == '$' || d == '`' || coded(d);
}

// Whether compound quotes hold the text whole, read as the tokenizer reads
// them: every close mark must meet an open mark of the text itself, none
// may be left open, and a final backquote would make an open mark with the
// closing quote.
bool compound_quotable(std::string_view t)
{
    int depth = 1;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '`' && i + 1 < t.size() && t[i + 1] == '"') {
            ++depth;
            i += 2;
        } else if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '\'') {
            if (--depth == 0)
                return false;
            i += 2;
        } else {
            ++i;
        }
    }
    return depth == 1 && (t.empty() || t.back() != '`');
}

// The escapes of every form; NUL is refused by the callers.
void escape_into(std::string_view t, std::string &out)
{
    out.reserve(out.size() + t.size() + 8);
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '$' || c == '`') {
            out += '\\';
            out += static_cast<char>(c);
        } else if ((c == '\\' && armed_backslash(t, i)) || coded(c)) {
            append_char_ref(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace

int cmd_escape_text(std::string_view text, std::string &out)
{
    out.clear();
    if (text.find('\0') != std::string_view::npos || !compound_quotable(text))
        return REFUSED;
    escape_into(text, out);
    return 0;
}

namespace {

// The one string token of cmd_quote_text and cmd_quote_literal, the text
// escaped for the line reader and the expander or not.
int quote_token(std::string_view text, std::string &out, bool escaped)
{
    out.clear();
    if (text.find('\0') != std::string_view::npos)
        return REFUSED;
    const bool compound = text.find('"') != std::string_view::npos;
    if (compound && !compound_quotable(text))
        return REFUSED;
    out += compound ? "`\"" : "\"";
    if (escaped)
        escape_into(text, out);
    else
        out += text;
    out += compound ? "\"'" : "\"";
    return 0;
}

}  // namespace

int cmd_quote_text(std::string_view text, std::string &out) { return quote_token(text, out, true); }

int cmd_quote_literal(std::string_view text, std::string &out) { return quote_token(text, out, false); }

int cmd_quote_pieces(std::string_view text, std::string &out)
{
    out.clear();
    if (text.find('\0') != std::string_view::npos)
        return REFUSED;
    if (cmd_quote_text(text, out) == 0)
        return 0;
    // Every piece is a token of its own: a run without either character,
    // or one double quote, or one backquote.
    std::string token;
    auto add = [&](std::string_view piece) {
        if (cmd_quote_text(piece, token) != 0)
            return false;
        if (!out.empty())
            out += ' ';
        out += token;
        return true;
    };
    size_t run = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '"' && text[i] != '`')
            continue;
        if ((i > run && !add(text.substr(run, i - run))) || (i < text.size() && !add(text.substr(i, 1)))) {
            out.clear();
            return REFUSED;
        }
        run = i + 1;
    }
    return 0;
}

int cmd_path_unquotable(std::string_view path)
{
    for (char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0 || coded(c) || c == 0x7F || c == '`' || c == '$')
            return 1;
    }
    return path.find("\"'") != std::string_view::npos || path.find("\\\\") != std::string_view::npos;
}

int cmd_quote_path(std::string_view path, std::string &out)
{
    out.clear();
    if (cmd_path_unquotable(path))
        return REFUSED;
    out += "`\"";
    escape_into(path, out);
    out += "\"'";
    return 0;
}
