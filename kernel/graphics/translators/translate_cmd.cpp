// The translate command: parses the source, the target and its own
// options, composes or takes the translator name, opens a file source and
// hands over to the translator's front end.
#include "kernel/graphics/translators/translate_cmd.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "kernel/graphics/export/bitmap_export.h"
#include "kernel/graphics/export/gr_export_frame.h"
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/export/ps_export.h"
#include "kernel/graphics/export/gr_print_export.h"
#include "kernel/graphics/export/pdf_export.h"
#include "kernel/graphics/export/pdf_text_writer.h"
#include "kernel/graphics/export/svg_export.h"
#include "kernel/graphics/translators/text_prn.h"
#include "kernel/graphics/translators/text_ps.h"
#include "kernel/graphics/translators/text_txt.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/graphics/translators/translator_table.h"
#include "kernel/graphics/translators/transmap.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// A kind the translator table does not hold (every kind it holds has its
// writer below).
int translate_no_graph_window()
{
    disp_text_at(LEVEL_ERROR, "could not find Graph window\n");
    return 693;
}

// The graph of a Graph window source (kinds 23 to 25, 35, 36 and 38): the
// one name() names, else the one shown last. A name that names no graph
// is reported here, with the name, and gives 693.
gr_device *graph_source(const std::string &name, int *rc)
{
    gr_device *dev = gr_export_source(name.c_str());
    *rc = 0;
    if (!dev && !name.empty()) {
        disp_text_at(LEVEL_ERROR, "could not find Graph window " + name + "\n");
        *rc = 693;
    }
    return dev;
}

bool graph_window_kind(int kind)
{
    return (kind >= 23 && kind <= 25) || kind == 35 || kind == 36 || kind == 38;
}

// The translations whose target is a PDF document.
bool pdf_kind(int kind)
{
    return (kind >= 6 && kind <= 8) || kind == 17 || kind == 18 || kind == 25 || kind == 28;
}

// The text window of a window source: a Viewer (the odd kinds from 13 to
// 19) by name() or the active one, else the Results window; null when the
// host has none.
const tr_window *window_of(int kind, const std::string &name, tr_window *out)
{
    const bool viewer = kind == 13 || kind == 15 || kind == 17 || kind == 19;
    return tr_window_find(viewer, viewer ? name.c_str() : "", out) ? out : nullptr;
}

// source: the source file as named (its messages name it), empty for a
// window source.
int translate_dispatch(int kind, int fd, const char *source, const char *target, int mode,
                       const std::string &window_name)
{
    // The PDF writers take no open mode: they save their document whole at
    // the end, beside the target and renamed over it, and an existing file
    // (or a link, replaced as a link) is overwritten, replace or not. What
    // is no file to write (a FIFO, a folder) is refused here, before any
    // of the work, as every writer refuses it.
    if (pdf_kind(kind)) {
        std::string local;
        if (!file_local_path(target, &local)) return file_error_rc(603, target);
        if (int rc = file_write_target(target, local.c_str(), true, mode & FOPEN_QUIET)) return rc;
    }
    tr_window win;
    gr_device *graph = nullptr;
    if (graph_window_kind(kind)) {
        int rc = 0;
        graph = graph_source(window_name, &rc);
        if (rc) return rc;
    }
    switch (kind) {
    case 39: return translate_gph_svg(fd, source, target, mode);
    case 38: return translate_graph_svg(graph, target, mode);
    case 26: return translate_gph_ps(fd, source, target, mode, &ps_dev);
    case 27: return translate_gph_ps(fd, source, target, mode, &eps_dev);
    case 23: return translate_graph_eps(graph, target, mode, &ps_dev);
    case 24: {
        // Graph2eps ends its lines with a bare line feed while graph text
        // widths come from the console font table.
        eps_dev.eol = interp.use_console_font_length ? "\n" : "\r\n";
        const int rc = translate_graph_eps(graph, target, mode, &eps_dev);
        eps_dev.eol = "\r\n";
        return rc;
    }
    case 1: case 2: return translate_text_txt(fd, target, mode, tr_txt_record(kind), kind);
    case 13: case 14: return translate_viewer_txt(window_of(kind, window_name, &win), target, mode, tr_txt_record(kind));
    case 6: case 7: case 8: return translate_text_pdf(fd, target, tr_pdf_record(kind), kind);
    case 17: case 18: return translate_viewer_pdf(window_of(kind, window_name, &win), target, tr_pdf_record(kind), kind);
    case 25: return translate_graph_pdf(graph, target);
    case 28: return translate_gph_pdf(fd, source, target);
    case 35: case 36: return translate_graph_bitmap(graph, target, mode, kind);
    case 29: case 31: return translate_gph_metafile(fd, target, mode, kind == 31);
    case 30: case 32: return translate_graph_metafile(target, mode, kind == 32);
    case 12: return translate_gph_prn(fd, source, target, mode);
    case 21: return translate_graph_prn(target, mode);
    case 3: case 4: case 5: return translate_text_ps(fd, target, mode, tr_ps_record(kind), kind);
    case 15: case 16: return translate_viewer_ps(window_of(kind, window_name, &win), target, mode, tr_ps_record(kind));
    case 9: case 10: case 11: return translate_text_prn(fd, target, mode, tr_prn_record(kind), kind);
    case 19: case 20:
        return translate_viewer_prn(window_of(kind, window_name, &win), target, mode, tr_prn_record(kind), kind);
    default: return translate_no_graph_window();
    }
}

// The raw name() text with blanks at both ends removed and one pair of
// plain or compound quotes unwrapped.
std::string translate_unwrap(std::string t)
{
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    if (t.size() >= 4 && t.compare(0, 2, "`\"") == 0 && t.compare(t.size() - 2, 2, "\"'") == 0)
        return t.substr(2, t.size() - 4);
    return t;
}

// True when the target names the file open on fd (the same device and
// inode): writing it would overwrite the source while it is read.
bool translate_same_file(int fd, const std::string &target)
{
    std::string path;
    struct stat in {}, out {};
    if (target.empty() || !file_local_path(target.c_str(), &path)) return false;
    return ::fstat(fd, &in) == 0 && ::stat(path.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

}  // namespace

std::string translate_file_kind(const char *name)
{
    const size_t len = std::strlen(name);
    for (size_t i = len, seen = 0; i > 1 && seen < (size_t)TRANSLATE_EXT_SCAN; --i, ++seen) {
        const char c = name[i - 1];
        if (c == '/' || c == '\\' || c == ':') return std::string();
        if (c == '.') {
            std::string k(name + i);
            for (char &ch : k)
                if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
            return k;
        }
    }
    return std::string();
}

int report_file_written(const char *name, const char *kind)
{
    disp_text_at(LEVEL_TEXT, std::string("(file ") + name + " written in " + kind + " format)\n");
    return 0;
}

int cmd_translate(int)
{
    parse_ctx *pc = &interp.parse;
    char source[PARSE_TOKEN_SIZE];
    if (int rc = tok_next_string(pc, source)) return err_report(rc);
    const bool window = source[0] == '@';
    std::string source_kind = window ? std::string(source + 1) : translate_file_kind(source);

    std::string target, target_kind;
    {
        parse_save at;
        parse_ctx_save(pc, &at);
        const char *next = tok_next(pc, TOK_SEP_COMMAND);
        if (next && std::strcmp(next, "__PRINT") == 0) {
            target_kind = "prn";
        } else {
            parse_ctx_restore(pc, &at);
            char buf[PARSE_TOKEN_SIZE];
            if (int rc = tok_next_string(pc, buf)) return err_report(rc);
            target = buf;
            target_kind = translate_file_kind(buf);
        }
    }
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const bool replace = opt_switch(&tok, sc, "replace", 7, 0) == 1;
    char tname[TRANSLATE_NAME_MAX + 1];
    parse_ctx tok2{};
    if (!opt_string_arg(&tok2, sc, "translator", 1, tname, sizeof tname, 1)) tname[0] = '\0';
    char wname[TRANSLATE_NAME_MAX + 1];
    parse_ctx tok3{};
    if (!opt_string_arg_raw(&tok3, sc, "name", 4, wname, sizeof wname)) wname[0] = '\0';
    // A window source chooses its graph by name().
    const std::string window_name = translate_unwrap(wname);

    std::string translator;
    if (tname[0]) {
        translator = tname;
        if (window && translator.compare(0, source_kind.size(), source_kind) != 0) {
            disp_text_at(LEVEL_ERROR, "@" + source_kind + " and translator " + translator + " do not match\n");
            return 198;
        }
    } else {
        if (source_kind.empty() || target_kind.empty()) {
            // A folder named as the source has no kind, but what is wrong is
            // that it is no file: said as for a folder with an extension.
            std::string local;
            if (!window && file_local_path(source, &local) && plat_is_dir(local.c_str()))
                return file_error_rc(603, source);
            disp_text_at(LEVEL_ERROR, "translator option required\n");
            return 198;
        }
        char k[TRANSMAP_EXT_MAX + 1];
        std::snprintf(k, sizeof k, "%s", source_kind.c_str());
        transmap_apply(k);
        source_kind = k;
        translator = source_kind + "2" + target_kind;
    }

    int fd = -1;
    if (!window) {
        fd = file_open(source, 0);
        if (fd < 0) return -fd;
        if (translate_same_file(fd, target)) {
            file_close(fd);
            disp_text_at(LEVEL_ERROR, "file " + target + " is the file being translated; cannot be replaced\n");
            return 602;
        }
    }
    const int kind = translator.size() <= (size_t)TRANSLATE_NAME_MAX ? translator_table(translator.c_str()) : 0;
    int rc;
    if (kind == 0) {
        disp_text_at(LEVEL_ERROR, "translator " + translator + " not found\n");
        rc = 111;
    } else {
        rc = translate_dispatch(kind, fd, window ? "" : source, target.c_str(), FOPEN_WRITE | (replace ? FOPEN_REPLACE : 0), window_name);
    }
    if (fd >= 0) file_close(fd);
    return rc;
}
