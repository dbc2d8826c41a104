// Texts and paths quoted for the command lines the interface submits.
#include "kernel/winhost/window/cmd_quote.h"

std::string cmd_escape_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '$' || c == '`')
            out += '\\';
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

std::string cmd_quote_text(std::string_view text)
{
    bool compound = text.find('"') != std::string_view::npos;
    std::string out;
    out.reserve(text.size() + 8);
    if (compound)
        out += '`';
    out += '"';
    out += cmd_escape_text(text);
    out += '"';
    if (compound)
        out += '\'';
    return out;
}

int cmd_path_unquotable(std::string_view path)
{
    // A `"'` would end the compound quotes before the path does.
    return path.find_first_of("`$\r\n") != std::string_view::npos || path.find("\"'") != std::string_view::npos;
}

int cmd_quote_path(std::string_view path, std::string &out)
{
    out.clear();
    if (cmd_path_unquotable(path))
        return 198;
    out.reserve(path.size() + 4);
    out += "`\"";
    out += path;
    out += "\"'";
    return 0;
}
