// Printing text.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/translators/text_prn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/graphics/translators/ps_page.h"
#include "kernel/graphics/translators/text_ps.h"
#include "kernel/graphics/translators/tr_options.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/cups_print.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

int prn_no_printer()
{
    disp_text_at(LEVEL_ERROR, "could not initialize printer\n");
    return 693;
}

// The page writer's settings from the printer record: its margins, font
// size, texts, flags and the pens of its scheme on a letter page.
void prn_page_settings(const prn_settings &p, ps_text_settings *r)
{
    *r = ps_text_settings{};
    r->lmargin = p.lmargin;
    r->tmargin = p.tmargin;
    r->rmargin = p.rmargin;
    r->bmargin = p.bmargin;
    r->logo = p.logo;
    r->header = p.header;
    r->cmdnumber = p.cmdnumber;
    std::memcpy(r->headertext, p.headertext, sizeof r->headertext);
    std::memcpy(r->user, p.user, sizeof r->user);
    std::memcpy(r->projecttext, p.projecttext, sizeof r->projecttext);
    r->fontsize = p.fontsize;
    r->pagesize = 0;
    r->pagewidth = 8.5;
    r->pageheight = 11.0;
    tr_scheme_apply(r->pens, p.schemes);
}

// A private temporary file for the printer's copy; its descriptor or -1.
int prn_temp_file(std::string *path)
{
    static long counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char name[PATH_BUF_SIZE];
        if (temp_filename(name, 'P', ++counter, 0, sizeof name) != 0) return -1;
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *path = name;
            return fd;
        }
    }
    return -1;
}

// The 602 check of a file target that gets no output.
int prn_target_check(const char *target, int open_mode)
{
    if (!target[0] || (open_mode & FOPEN_REPLACE) || access(target, F_OK) != 0) return 0;
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", target);
    const int fd = file_open(name, open_mode);
    if (fd >= 0) file_close(fd);
    return fd < 0 ? -fd : 0;
}

// A file target of the host's printing: an existing one without replace
// is refused, as are a FIFO and one that could not be replaced; an
// existing file is left as it is for the host to replace. Its absolute
// name is kept as the print-to-file path. An empty target prints on the
// printer.
int prn_file_target(const char *target, int open_mode, prn_settings *copy)
{
    copy->to_file = 0;
    copy->print_path.clear();
    if (!target[0]) return 0;
    file_out probe;
    if (int rc = file_out_open(&probe, target, (open_mode & FOPEN_REPLACE) != 0, open_mode & FOPEN_QUIET)) return rc;
    file_out_abandon(&probe);
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", target);
    path_make_absolute(name, sizeof name);
    copy->print_path = name;
    copy->to_file = 1;
    return 0;
}

}  // namespace

int prn_options_parse(prn_settings *c)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    if (int rc = tr_opt_header(&o, &c->cmdnumber, &c->header, &c->logo, c->headertext, c->projecttext, c->user))
        return rc;
    int32_t fs = 0;
    if (tr_opt_int(&o, "fontsize", 4, &fs)) c->fontsize = fs;
    struct {
        const char *name;
        double *field;
    } margins[] = {{"lmargin", &c->lmargin}, {"rmargin", &c->rmargin}, {"tmargin", &c->tmargin}, {"bmargin", &c->bmargin}};
    for (const auto &m : margins)
        if (int rc = tr_opt_margin(&o, m.name, 2, m.field, 20)) return rc;
    if (int rc = ps_scheme_option(&o, &c->schemes.scheme)) return rc;
    if (int rc = opt_report_leftover(&o.tok, o.sc)) return rc;
    return ps_fontsize_check(c->fontsize);
}

int translate_text_prn(int fd, const char *target, int open_mode, const prn_settings *stored, int kind)
{
    prn_settings copy = *stored;
    // Options first: an option error must leave an existing target alone.
    if (int rc = prn_options_parse(&copy)) return rc;
    const bool to_file = target[0] != '\0';
    if (!to_file && tr_windows.print_file) {
        // A host with text windows prints on its own printer.
        if (int rc = prn_file_target(target, open_mode, &copy)) return rc;
        return tr_windows.print_file(fd, &copy, kind != 9);
    }
    if (!to_file && !plat_print_have_default()) return prn_no_printer();
    std::string path;
    int out;
    // A file target is written beside itself and replaced only once the
    // output is complete.
    file_out target_out;
    if (to_file) {
        if (int rc = file_out_open(&target_out, target, (open_mode & FOPEN_REPLACE) != 0)) return rc;
        out = target_out.fd;
    } else {
        out = prn_temp_file(&path);
        if (out < 0) return prn_no_printer();
    }
    ps_writer w;
    prn_page_settings(copy, &w.rec);
    w.rec.fd = out;
    const int rc = ps_render_source(fd, &w, kind == 9, copy.headertext, copy.user, copy.projecttext);
    if (to_file) {
        // Break, or a file that could not be written whole: the old file
        // stays as it was and no partial output is left behind.
        if (rc || w.failed) {
            file_out_abandon(&target_out);
            return rc ? rc : file_error_rc(693, target);
        }
        if (file_out_commit(&target_out) != 0) return file_error_rc(693, target);
        return report_file_written(target, ".prn");
    }
    const bool closed = file_close(out) == 0;
    if (rc || !closed || w.failed) {
        file_unlink(path.c_str());
        return rc ? rc : prn_no_printer();
    }
    std::string error;
    const int sent = plat_print_file(path.c_str(), "Korva output", &error);
    file_unlink(path.c_str());
    if (sent != 0) return prn_no_printer();
    return 0;
}

int translate_viewer_prn(const tr_window *window, const char *target, int open_mode, const prn_settings *stored,
                         int kind)
{
    if (kind == 19 && (!window || !window->window)) {
        disp_text_at(LEVEL_ERROR, "Viewer not open\n");
        return 601;
    }
    prn_settings copy = *stored;
    if (int rc = prn_options_parse(&copy)) return rc;
    if (!window || !window->window || !tr_windows.print_window) {
        // No Results window to print: nothing is printed, as when the print
        // is cancelled.
        return prn_target_check(target, open_mode);
    }
    if (int rc = prn_file_target(target, open_mode, &copy)) return rc;
    return tr_windows.print_window(window, &copy);
}
