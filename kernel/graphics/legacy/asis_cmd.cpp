// The _asis command. Saving copies the current graph's display list byte
// for byte and ends it with the end command; showing checks the file's
// header and, for an as-is file, replays it unchanged onto the device its
// header opens.
#include "kernel/graphics/legacy/asis_cmd.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/export/gr_export_frame.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/legacy/gr7_files.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// The graph that _asis save takes: the one being drawn, else the top kept
// graph, else the device used while graphics is off.
gr_device *asis_device()
{
    if (gr_current) return gr_current;
    if (gr_device *dev = gr_active_device(2)) return dev;
    if (int n = gr_device_count()) return gr_device_at(n - 1);
    return gr_static_device_if_made();
}

bool asis_pread(int fd, int64_t n, std::vector<uint8_t> *out)
{
    const size_t at = out->size();
    out->resize(at + static_cast<size_t>(n));
    int64_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out->data() + at + got, static_cast<size_t>(n - got), got);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

int asis_save(const std::string &shown, bool replace, const std::string &graph)
{
    // name() takes that kept graph, whichever is shown last.
    gr_device *dev = graph.empty() ? asis_device() : gr_export_source(graph.c_str());
    if (!dev && !graph.empty()) {
        err_print("graph " + graph + " not found\n");
        return 111;
    }
    if (!dev || dev->dl.mode == DL_MODE_EMPTY) {
        err_print("no current graph\n");
        return 601;
    }
    std::vector<uint8_t> bytes;
    if (!asis_list_bytes(dev, &bytes)) {
        err_print("could not access current graph to save\n");
        return 601;
    }
    bytes.push_back(15);
    // The file is written beside the target and replaces it only once it
    // is whole: a failed write leaves an old file of the name as it was.
    // Its messages name it as typed.
    file_out out;
    if (int rc = file_out_open(&out, shown.c_str(), replace)) return rc;
    const int64_t n = static_cast<int64_t>(bytes.size());
    if (fd_write_all64(out.fd, bytes.data(), n) != n) {
        file_out_abandon(&out);
        err_print("insufficient disk space\n");
        return 699;
    }
    if (file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        err_print("insufficient disk space\n");
        return 699;
    }
    disp_text_at(1, "file " + shown + " saved\n");
    return 0;
}

int asis_not_format(const std::string &shown)
{
    file_error_msg(shown.c_str(), "not Korva format");
    return 610;
}

int asis_use(const std::string &shown)
{
    std::vector<uint8_t> bytes;
    if (const int rc = gph_read_file(shown, &bytes)) return rc;
    if (bytes.size() < 4 || bytes[0] != 129 || bytes[1] != 132) return asis_not_format(shown);
    const int version = bytes[2];
    const std::string who = kmcl_escape(shown);
    if ((version >= 1 && version <= 4) || version == 8) {
        err_print_kmcl("{p}" + who + " is not an as-is file; use -graph7 using- to open it{p_end}\n");
        return 610;
    }
    if (version >= 65) {
        err_print_kmcl("{p}" + who + " is from a newer release of Korva{p_end}\n");
        return 610;
    }
    if ((version >= 9 && version <= 32) || (version >= 37 && version <= 64)) {
        err_print_kmcl("{p}" + who +
                       " is from an updated version of Korva 15; type {korva update all} to obtain the latest "
                       "updates{p_end}\n");
        return 610;
    }
    if (version < 33) return asis_not_format(shown);
    // The file's header opens a device of its size and every command is
    // replayed onto it unchanged.
    gph_replay_ctx ctx;
    ctx.version = version;
    ctx.byte_order = bytes[3];
    ctx.asis = true;
    ctx.file = shown;
    ctx.bytes.assign(bytes.begin() + 4, bytes.end());
    return gph_replay(&ctx);
}

}  // namespace

bool asis_list_bytes(gr_device *dev, std::vector<uint8_t> *out)
{
    dl_buffer &b = dev->dl;
    out->clear();
    if (b.mode == DL_MODE_LOST || b.from_file) return false;
    if (b.mode == DL_MODE_RECORD) {
        // A list still being recorded: the spilled blocks, then the block
        // in memory; the recording goes on untouched.
        if (b.spilled > 0 && !asis_pread(b.spill_fd, b.spilled, out)) return false;
        out->insert(out->end(), b.block, b.block + b.len);
        return true;
    }
    if (b.spilled > 0) return asis_pread(b.spill_fd, b.spilled, out);
    out->insert(out->end(), b.block, b.block + b.last_len);
    return true;
}

int asis_write_list(gr_device *dev, const char *file, int *err)
{
    constexpr int buffer_size = 512;
    *err = 0;
    if (dl_reopen(&dev->dl))
        return ASIS_WRITE_NO_LIST;
    // The file is written beside the target and replaces it only once it
    // is whole.
    file_out out;
    if (const int rc = file_out_open(&out, file, true, FOPEN_QUIET)) {
        *err = errno;
        return rc;
    }
    uint8_t buf[buffer_size];
    int n = 0;
    bool short_write = false;
    auto flush = [&](int count) {
        if (count > 0 && fd_write_all64(out.fd, buf, count) != count)
            short_write = true;
    };
    for (int c; !short_write && (c = dl_read_u8(&dev->dl)) >= 0;) {
        buf[n++] = (uint8_t)c;
        if (n == buffer_size) {
            flush(n);
            n = 0;
        }
    }
    if (!short_write) {
        buf[n++] = 15;   // the end command
        flush(n);
    }
    // A write or a close that fails is the full disk of asis_save.
    int done = short_write ? 699 : file_out_commit(&out);
    if (done == 693) done = 699;
    if (done != 0)
        file_out_abandon(&out);
    return done;
}

int cmd_asis(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    const bool save = w == "save";
    if (!save && w != "use" && w != "using") return err_msg_arg(w.c_str(), 25, 101);
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse_using_prefixed(pc, sc)) return rc;
    if (path_default_ext(sc, "gph")) return err_report(198);
    const bool replace = save && opt_find(pc, sc, "replace", 7, false) != 0;
    char graph[PARSE_TOKEN_SIZE];
    parse_ctx tok{};
    if (!save || !opt_string_arg(&tok, sc, "name", 4, graph, sizeof graph, 1)) graph[0] = '\0';
    if (int rc = opt_report_leftover(pc, sc)) return rc;
    const std::string shown = path_typed_name(sc);
    return save ? asis_save(shown, replace, graph) : asis_use(shown);
}
