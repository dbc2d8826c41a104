// The tags of dynamic documents and the command reader of their dd_do
// blocks. The input is a document: every line goes through the block-tag
// parsers (dd_do and its closing tag, dd_ignore, dd_version, dd_include,
// dd_skip_if/else/end) and the inline-tag finder, each dd_graph tag found
// through its attribute parser (the export path is formed in Java, which
// the target does not start); the whole document is then read command by
// command by the dd_do reader (continued lines, comments, the ";"
// delimiter, the echo held back). No command is run and no included file
// is read: the target checks the parsing alone. A parse leaves a message
// only with an error code, keeps its results within what the tags can
// hold, and the document's parsed state stays within the bound of
// fuzz_held.h for the input's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/flow/dd_tags.h"
#include "kernel/docs/dyndoc_reader.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

// What the parsers keep of one document (all of it, so that the held
// bytes are those of the whole document's parse).
struct parsed {
    std::vector<std::string> includes, commands, messages;
};

// A failure is a code with its message; a message never comes alone, and
// the messages are cut to their field.
void check_error(dd_state *st, parsed *out)
{
    if (st->error_code == 0) {
        if (!st->message.empty()) __builtin_trap();
        return;
    }
    if (st->message.empty() || st->message.size() > 256) __builtin_trap();
    out->messages.push_back(st->message);
    st->error_code = 0;
    st->message.clear();
}

void block_tags(const std::string &line, dd_state *st, parsed *out)
{
    if (dd_parse_dd_do(line, st) == 0) check_error(st, out);
    dd_is_end_do(line);
    if (dd_parse_dd_ignore(line, st) == 0) check_error(st, out);
    dd_is_end_ignore(line);
    if (dd_parse_dd_version(line, st) == 0) check_error(st, out);
    std::string file;
    if (dd_parse_dd_include(line, st, &file) == 0) {
        if (st->error_code == 0 && (file.empty() || file.size() >= DD_INCLUDE_MAX)) __builtin_trap();
        check_error(st, out);
        if (!file.empty()) out->includes.push_back(file);
    }
    dd_is_skip_if(line);
    dd_is_skip_else(line);
    dd_is_skip_end(line);
}

// The inline tags one after the other, as the driver walks a line.
void inline_tags(const std::string &line, dd_state *st, parsed *out)
{
    size_t from = 0;
    while (from < line.size()) {
        int index = -1;
        const size_t pos = dd_find_inline_tag(st, line, &index, from);
        if (index < 0) {
            if (pos != std::string::npos) __builtin_trap();
            return;
        }
        if (pos < from || pos >= line.size() || line.compare(pos, 2, "<<") != 0) __builtin_trap();
        if (st->error_code == -198) {
            st->error_code = 0;
            st->message.clear();
        }
        const size_t close = line.find(">>", pos);
        if (close == std::string::npos) return;
        if (index == 1) {
            dd_parse_dd_graph(line.substr(pos, close + 2 - pos), st);
            if (st->alt.size() > DD_ALT_MAX) __builtin_trap();
            if (st->error_code == 0 && (st->height > 999 || st->width > 999)) __builtin_trap();
            check_error(st, out);
        }
        from = close + 2;
    }
}

// The document as the dd_do reader sees it: commands one by one into a
// buffer of the line capacity, until its end (or a fault).
void read_commands(const std::string &path, parsed *out)
{
    int rc = 0;
    textfile_reader *r = textfile_open(path.c_str(), &rc);
    if (!r) return;
    const int64_t cap = static_cast<int64_t>(interp.line_cap);
    std::string echo;
    dyndoc_hold_echo(&echo);
    for (;;) {
        echo.clear();
        int end = 0;
        const int n = dyndoc_read_command(interp.cmdline, r, cap, 0, &end);
        if (n < 0 || n >= cap || std::memchr(interp.cmdline, '\0', static_cast<size_t>(cap)) == nullptr)
            __builtin_trap();
        if (end) break;
        out->commands.emplace_back(interp.cmdline);
    }
    dyndoc_hold_echo(nullptr);
    dyndoc_reader_fault();
    textfile_close(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (!interp.cmdline) {
        mac_capacity_ensure();
        static std::string line(mac_line_capacity(), '\0');
        interp.cmdline = line.data();
        interp.line_cap = mac_line_capacity();
    }
    fuzz::output_sink sink;
    // The document goes into the process's own folder (fuzz_common.h),
    // which is removed at the end of the run.
    static const std::string path = "fuzz_dyndoc_" + std::to_string(getpid()) + ".txt";
    const std::string doc(reinterpret_cast<const char *>(data), size);
    fuzz::write_file(path, doc);
    fuzz::held_meter held;
    {
        parsed out;
        dd_state st;
        size_t start = 0;
        while (start < doc.size()) {
            size_t end = doc.find('\n', start);
            if (end == std::string::npos) end = doc.size();
            std::string line = doc.substr(start, end - start);
            while (!line.empty() && line.back() == '\r') line.pop_back();
            block_tags(line, &st, &out);
            inline_tags(line, &st, &out);
            start = end + 1;
        }
        read_commands(path, &out);
        held.check(size);
    }
    unlink(path.c_str());
    return 0;
}
