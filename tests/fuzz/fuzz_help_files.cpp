// The documentation files that come from outside: the input is written to
// a file and read as a keyword index (in each search mode), as a help file
// (with its INCLUDE and redirect lines, found along an ado path of the work
// folder), as an alias file, and as KMCL translated into HTML and TeX.
// Entry fields and lines must stay within their limits whatever the input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/help/search_index.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/translate_markup.h"
#include "kernel/interp/core/files/adopath.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// Every entry shown takes at least one line of the file.
void search_in(const char *path, const char *words, uint32_t mode, bool any, bool exact, const char *klass,
               size_t lines)
{
    search_query q;
    q.words = search_split_words(words, false);
    q.mode = mode;
    q.any = any;
    q.exact = exact;
    q.class_filter = klass;
    q.historical = exact;
    q.detail = !any;
    search_read_index(&q, path);
    if (static_cast<size_t>(q.matches) > lines || q.words.size() > static_cast<size_t>(SEARCH_WORDS_MAX))
        __builtin_trap();
}

void translate(const std::string &bytes, int kind, bool book, int fd)
{
    markup_device d;
    d.fd = fd;
    d.kind = kind;
    d.book = book;
    translation_styles_fill(true, true, true);
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s) return;
    s->line_width = 40 + static_cast<int>(bytes.size() % 216);
    s->underline_capable = 1;
    s->line_callback = s->event_callback = kind == TRANSLATE_TEX ? (book ? tex_emit_line_book : tex_emit_line)
                                                                 : html_emit_line;
    s->device_data = &d;
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, bytes.data(), static_cast<int32_t>(bytes.size()));
    kmcl_stream_free(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static bool paths = false;
    if (!paths) {
        paths = true;
        // Help files are looked for in the work folder only.
        sysdirs.init_rc = 0;
        sysdirs.macro_ready = true;
        mac_store("S_ADO", ".");
    }
    fuzz::output_sink sink;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    fuzz::write_file("fz.key", bytes);
    fuzz::write_file("fz.krhlp", bytes);
    fuzz::write_file("fhelp_alias.maint", bytes);
    size_t lines = 1;
    for (char c : bytes) lines += c == '\n' || c == '\r' || c == '\0';
    search_in("fz.key", "regression data", SEARCH_KEYWORD, false, false, "", lines);
    search_in("fz.key", "the of", SEARCH_KEYWORD, true, false, "zt", lines);
    search_in("fz.key", "the", SEARCH_KEYWORD, false, false, "", lines);
    search_in("fz.key", "r(mean) regr-ession", SEARCH_AUTHOR, false, true, "manual", lines);
    search_in("fz.key", "a", SEARCH_ENTRY, false, false, "", lines);
    help_find_topic("fz", 0);
    help_find_topic("fz", 1);
    std::string target;
    help_alias_read("fhelp_alias.maint", "fz", &target, 1);
    help_alias_read("fhelp_alias.maint", "f", &target, 0);
    if (target.size() > static_cast<size_t>(HELP_ALIAS_LINE_MAX)) __builtin_trap();
    const int fd = open("/dev/null", O_WRONLY);
    if (fd >= 0) {
        translate(bytes, TRANSLATE_WEBHTML, false, fd);
        translate(bytes, TRANSLATE_TEX, size % 2 == 0, fd);
        close(fd);
    }
    return 0;
}
