// The delimited-file reader: the input is a file read by insheet in its
// forms, and its bytes are scanned whole and in chunks cut at line starts
// outside quotes, which must find the same lines, columns and types as one
// scan. The free-format value reader reads the same bytes from memory and
// from the file and must give the same values; lines and values read in
// place must give what the general readers give.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/textin/free_value.h"
#include "kernel/data/textin/insheet_fields.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void run(const std::string &line)
{
    cmd_exec_builtin_string(line.c_str());
    fuzz::dataset_reset();
}

// The scan of [start, end) in the given number of chunks, merged.
insheet_scan scan(const uint8_t *d, size_t start, size_t end, int chunks, int delim)
{
    const std::vector<size_t> at = textin_line_chunks(d, start, end, chunks, 1, true);
    insheet_scan all, first;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        insheet_reader r;
        insheet_reader_init(&r, d, at[k], at[k + 1], 0);
        insheet_scan part;
        insheet_scan_lines(&r, delim, INSHEET_FIELD_MAX, false, 64, &part, k == 0 ? &first : nullptr);
        all.lines += part.lines;
        all.columns = std::max(all.columns, part.columns);
        all.types.merge(part.types);
    }
    all.lines += first.lines;
    all.columns = std::max(all.columns, first.columns);
    all.types.merge(first.types);
    return all;
}

template <class Src>
std::vector<std::string> values(Src &src)
{
    std::vector<std::string> out;
    free_state st;
    free_value v;
    for (int n = 0; n < 100000; ++n) {
        const int c = free_value_start(src, st);
        if (c < 0) break;
        free_value_take(src, st, c, v, 64);
        out.emplace_back(v.text(), static_cast<size_t>(v.len) + (v.quoted ? 1 : 0));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_fields_" + std::to_string(getpid()) + ".csv";
    fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
    const std::string q = "\"" + path + "\"";
    run("insheet using " + q + ", clear");
    run("insheet using " + q + ", clear tab names");
    run("insheet a b c using " + q + ", clear delimiter(\";\") double");
    run("insheet using " + q + ", clear nonames");

    // Chunks give what one scan gives.
    size_t start = 0;
    int64_t lines = 0;
    if (insheet_rewind(data, size, &start, &lines) == 0) {
        for (int delim : {',', '\t'}) {
            const insheet_scan one = scan(data, start, size, 1, delim);
            const insheet_scan four = scan(data, start, size, 4, delim);
            if (one.lines != four.lines || one.columns != four.columns || one.types.type != four.types.type ||
                one.types.longest != four.types.longest)
                __builtin_trap();
        }
    }
    // Lines read in place give what the same lines read field by field
    // give, with every delimiter insheet may use.
    for (int delim : {',', '\t', ';', ' '}) {
        insheet_reader r;
        insheet_reader_init(&r, data, 0, size, 0);
        insheet_line line;
        insheet_field f;
        for (int step = 0; step < 100000 && r.pos < r.end; ++step) {
            insheet_reader fast = r;
            const bool in_place = insheet_line_fast(&fast, delim, INSHEET_FIELD_MAX, &line);
            size_t k = 0;
            do {
                insheet_field_read(&r, delim, INSHEET_FIELD_MAX, &f);
                if (in_place && (k >= line.n || line.fields[k].len != f.len ||
                                 std::memcmp(line.fields[k].p, f.text, static_cast<size_t>(f.len)) != 0))
                    __builtin_trap();
                ++k;
            } while (!f.eol);
            if (in_place && (k != line.n || fast.pos != r.pos || fast.line != r.line)) __builtin_trap();
        }
    }
    // Free-format values read in place give what free_value_take gives.
    {
        free_span_src a{data, data + size}, b{data, data + size};
        free_state sa, sb;
        free_value va, vb;
        for (int n = 0; n < 100000; ++n) {
            const int ca = free_value_start(a, sa), cb = free_value_start(b, sb);
            if (ca != cb) __builtin_trap();
            if (ca < 0) break;
            free_value_take(a, sa, ca, va, 64);
            const char *p;
            int64_t len;
            if (free_value_in_place(b, sb, cb, free_bare_stops(), &p, &len)) {
                if (std::min<int64_t>(len, 64) != va.len || len != va.full || va.quoted ||
                    std::memcmp(p, va.raw(), static_cast<size_t>(va.len)) != 0)
                    __builtin_trap();
            } else {
                free_value_take(b, sb, cb, vb, 64);
            }
            if (a.p != b.p || sa.comma_mode != sb.comma_mode) __builtin_trap();
        }
    }
    // The free-format values from memory and from the file.
    free_span_src span{data, data + size};
    const std::vector<std::string> a = values(span);
    auto rd = std::make_unique<text_reader>();
    text_reader_init(rd.get(), open(path.c_str(), O_RDONLY));
    free_stream_src file{rd.get()};
    const std::vector<std::string> b = values(file);
    if (rd->fd >= 0) close(rd->fd);
    if (a != b) __builtin_trap();
    return 0;
}
