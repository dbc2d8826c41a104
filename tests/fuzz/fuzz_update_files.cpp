// The files an update site sends: the input is written to a file and read
// as an update index (of a web site and of a folder) and as a component
// listing; every entry the listing gives must be one the safety test
// judges, and a command the restarted instance would accept must be one
// the forwarding routine makes.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "kernel/interp/core/files/textline_reader.h"
#include "kernel/programs/update/update_all.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_site.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_update_" + std::to_string(getpid()) + ".txt";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int web = 0; web < 2; ++web) {
        textline_reader r;
        if (textline_open(&r, path.c_str(), TEXTLINE_READ, 0)) break;
        std::string folder;
        if (update_index_read(&r, &folder, "site", web != 0, size % 2 == 0) == 0 && folder.empty()) __builtin_trap();
        textline_close(&r);
    }
    textline_reader r;
    if (!textline_open(&r, path.c_str(), TEXTLINE_READ, 0)) {
        std::string source, name;
        for (int n = 0; n < 100000 && !update_read_dated_line(&r, &source, &name, 0); ++n) {
            if (!source.empty() && name.empty()) __builtin_trap();
            update_entry_unsafe(source);
            update_entry_unsafe(name);
            update_target_path("/base", name, true);
        }
        textline_close(&r);
    }
    const std::string text(reinterpret_cast<const char *>(data), size);
    update_all_options o;
    if (update_forwarded_check(text, &o)) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        if (update_forwarded_command(o) != trimmed) __builtin_trap();
        for (char c : o.from)
            if (c == '"' || c == '`' || c == '$' || c == '\\' || c == '\'') __builtin_trap();
    }
    std::string date;
    update_date_text(&date, text);
    if (date.size() >= 20) __builtin_trap();
    return 0;
}
