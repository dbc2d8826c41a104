// The quoting rule of the command lines the interface types: any byte
// string, quoted by one of its forms (the first input byte picks the form
// and the version the line runs under, 15.1 or 8, where a double backslash
// collapses), is refused or comes back unchanged. A line it makes holds no
// byte the keyboard ring or the line reader acts on, and after macro
// expansion and the tokenizer it gives the text back: one string token
// (cmd_quote_text, cmd_quote_path), the rest of the line (cmd_escape_text)
// or tokens that join to it (cmd_quote_pieces). Nothing runs: every hook
// the expander can reach beyond expressions traps, and the process's
// private folder stays empty (an expression such as filewrite() would
// write there).
#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

[[noreturn]] void reached() { __builtin_trap(); }
std::string trap_text(const char *) { reached(); }
std::string trap_query(const std::string &) { reached(); }
bool trap_matrix(const char *) { reached(); }
void trap_clear() { reached(); }
int trap_piece(parse_ctx *, const char *, char *) { reached(); }

void traps_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    macro_hook.class_text = trap_text;
    macro_hook.class_return_clear = trap_clear;
    macro_hook.est_matrix_exists = trap_matrix;
    macro_hook.gdi_query = trap_query;
    macro_hook.gedi_query = trap_query;
    macro_hook.sedi_query = trap_query;
    for (macfn_piece &p : macfn_pieces)
        p = trap_piece;
}

bool folder_empty()
{
    DIR *d = opendir(".");
    if (!d)
        return false;
    bool empty = true;
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            empty = false;
    closedir(d);
    return empty;
}

// The line macro-expanded as a typed line is; false when it does not fit.
bool expanded(const std::string &line, std::string *out)
{
    static std::vector<char> buf;
    const size_t cap = static_cast<size_t>(mac_line_capacity());
    if (line.size() + 1 >= cap)
        return false;
    buf.assign(cap, '\0');
    std::memcpy(buf.data(), line.c_str(), line.size() + 1);
    if (mac_expand_buffer(buf.data()) != 0)
        __builtin_trap();
    *out = buf.data();
    return true;
}

// The string tokens of a line, each without its quote mark; false when a
// token is not quoted.
bool tokens(const std::string &line, std::vector<std::string> *out)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    parse_ctx ctx;
    parse_ctx_point(&ctx, buf.data());
    for (const char *t = tok_next(&ctx, " "); *t; t = tok_next(&ctx, " ")) {
        if (t[0] != '"')
            return false;
        out->push_back(t + 1);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    traps_once();
    fuzz::output_sink sink;
    if (size < 1)
        return 0;
    const int form = data[0] & 3;
    interp.version = (data[0] & 4) ? 800 : 1510;
    // Tokens hold at most 5,291 bytes; longer texts are the tokenizer's
    // business, not the rule's.
    const std::string text(reinterpret_cast<const char *>(data + 1), std::min<size_t>(size - 1, 2000));
    const bool nul = text.find('\0') != std::string::npos;

    std::string line = "left over";
    int rc = 0;
    switch (form) {
    case 0: rc = cmd_quote_text(text, line); break;
    case 1: rc = cmd_escape_text(text, line); break;
    case 2: rc = cmd_quote_pieces(text, line); break;
    default:
        rc = cmd_quote_path(text, line);
        if ((rc != 0) != (cmd_path_unquotable(text) != 0))
            __builtin_trap();
        break;
    }
    if (rc != 0) {
        // A refusal leaves nothing; the pieces refuse only a NUL, and
        // every form refuses one.
        if (rc != 198 || !line.empty() || (form == 2 && !nul))
            __builtin_trap();
        interp.version = 1510;
        return 0;
    }
    if (nul)
        __builtin_trap();
    for (unsigned char c : line)
        if (c < 0x20 || c == 0xFF)
            __builtin_trap();

    std::string back;
    if (expanded(line, &back)) {
        if (form == 1) {
            if (back != text)
                __builtin_trap();
        } else {
            std::vector<std::string> toks;
            if (!tokens(back, &toks))
                __builtin_trap();
            std::string joined;
            for (const std::string &t : toks)
                joined += t;
            if ((form != 2 && toks.size() != 1) || joined != text)
                __builtin_trap();
        }
    }
    interp.version = 1510;
    static unsigned count = 0;
    if (++count % 1024 == 0 && !folder_empty())
        __builtin_trap();
    return 0;
}
