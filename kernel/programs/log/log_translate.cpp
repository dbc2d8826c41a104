// The KMCL translators.
#include "kernel/programs/log/log_translate.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int WIDTH_DEFAULT = 79, WIDTH_MIN = 40, WIDTH_MAX = 255;
constexpr const char HELP_SCRIPT[] = "/help.cgi";
constexpr const char SEARCH_SCRIPT[] = "/search.cgi";

struct translate_options {
    bool replace = false, book = false, yebf = false, whbf = false, links = false;
    int width = WIDTH_DEFAULT;
    std::string help_script = HELP_SCRIPT, search_script = SEARCH_SCRIPT;
};

int parse_options(parse_ctx *pc, int kind, translate_options *o)
{
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    o->replace = opt_switch(&tok, sc, "replace", 7, 0) == 1;
    o->width = opt_int_arg(&tok, sc, "ll", 2, WIDTH_DEFAULT);
    o->book = opt_switch(&tok, sc, "book", 4, 0) == 1;
    if (kind != TRANSLATE_TEXT) {
        o->yebf = opt_switch(&tok, sc, "yebf", 4, 0) == 1;
        o->whbf = opt_switch(&tok, sc, "whbf", 4, 0) == 1;
    }
    if (kind == TRANSLATE_TEX) o->links = opt_switch(&tok, sc, "links", 4, 0) == 1;
    if (kind == TRANSLATE_WEBHTML) {
        char buf[PATH_BUF_SIZE];
        if (!opt_string_arg(&tok, sc, "helpcgi", 7, buf, sizeof buf, 1)) return 909;
        if (buf[0]) o->help_script = buf;
        if (!opt_string_arg(&tok, sc, "searchcgi", 9, buf, sizeof buf, 1)) return 909;
        if (buf[0]) o->search_script = buf;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    return int_range_check("ll", o->width, WIDTH_MIN, WIDTH_MAX);
}

// The name with the extension added when its last part has none and "~"
// expanded; a relative name stays relative, so that messages show it as
// typed.
int finish_name(std::string *name, const char *ext)
{
    const size_t slash = name->find_last_of("/\\:");
    const size_t dot = name->find_last_of('.');
    if ((dot == std::string::npos || (slash != std::string::npos && dot < slash)) && name->back() != ':')
        *name += ext;
    char buf[PATH_BUF_SIZE];
    if (name->size() >= sizeof buf) return 198;
    std::memcpy(buf, name->c_str(), name->size() + 1);
    if (path_expand_home(buf, 0) != 0) return 198;
    *name = buf;
    return 0;
}

// Feeds the source into the stream through the shared translator feed;
// the Break flag after a block, else 0. A last line without its line end
// is ended, so it is not lost.
int feed(int fd, kmcl_stream *s)
{
    translate_feed_stream f;
    f.stream = s;
    return translate_feed(fd, translate_feed_kmcl, &f, FEED_END_TEXT_LINE);
}

// Plain text: the stream's text log set writes the lines. 0, the Break
// code, 693 when a write failed, 9813 or 9814.
int translate_text(int src, int dst, int width)
{
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s) return 9813;
    s->line_width = width;
    kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
    if (s->logs_locked || logset_update(&s->text_logs, dst, LOGSET_ADD) != 0) {
        kmcl_stream_free(s);
        return 9814;
    }
    const int rc = feed(src, s);
    // A paragraph still open at the end of the source is laid out.
    if (!rc) kmcl_set_mode(s, KMCL_MODE_LINES);
    kmcl_flush(s);
    kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
    const bool failed = s->text_logs.open[0] == 0;
    s->text_logs.count = 0;
    kmcl_stream_free(s);
    kmcl_log_forget_failure(dst);
    if (rc) return rc;
    return failed ? 693 : 0;
}

int translate_markup(int src, markup_device *d, const translate_options &o)
{
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s) return 9813;
    s->underline_capable = 1;
    s->line_width = o.width;
    translation_styles_fill(o.yebf, o.whbf, o.links);
    const bool html = d->kind != TRANSLATE_TEX;
    s->line_callback = html ? html_emit_line : o.book ? tex_emit_line_book : tex_emit_line;
    s->event_callback = s->line_callback;
    s->device_data = d;
    if (html) markup_write(d, "<pre>\n");
    const int rc = feed(src, s);
    kmcl_stream_free(s);
    if (html) markup_write(d, rc ? "</pre>\n" : "</pre>");
    if (rc) return rc;
    return d->failed ? 693 : 0;
}

std::string take_string(parse_ctx *pc, int *rc)
{
    char buf[PARSE_TOKEN_SIZE];
    *rc = tok_next_string(pc, buf);
    return *rc ? std::string() : std::string(buf);
}

}  // namespace

bool translate_source_has_suffix(const char *name)
{
    const size_t len = std::strlen(name);
    for (size_t i = len, seen = 0; i > 1 && seen < 7; --i, ++seen) {
        const char c = name[i - 1];
        if (c == '/' || c == '\\' || c == ':') return false;
        if (c == '.') return true;
    }
    return false;
}

int log_translate(int kind)
{
    parse_ctx *pc = &interp.parse;
    int rc = 0;
    std::string source = take_string(pc, &rc);
    if (rc) return err_report(rc);
    // A destination follows unless the line ends or the options begin.
    std::string destination;
    {
        parse_save at;
        parse_ctx_save(pc, &at);
        const std::string next = tok_next(pc, TOK_SEP_STRING);
        parse_ctx_restore(pc, &at);
        if (!next.empty() && next != ",") {
            destination = take_string(pc, &rc);
            if (rc) return err_report(rc);
        }
    }
    const bool named = !destination.empty();
    if (!named) {
        if (translate_source_has_suffix(source.c_str())) {
            disp_text_at(LEVEL_ERROR, "must specify file to be written if source has .suffix\n");
            return 198;
        }
        destination = source;
    }
    translate_options o;
    if ((rc = parse_options(pc, kind, &o))) return rc;
    const bool html = kind == TRANSLATE_HTML || kind == TRANSLATE_WEBHTML;
    if ((rc = finish_name(&source, ".kmcl")) || (rc = finish_name(&destination, html ? ".html" : ".log")))
        return err_report(rc);
    // A source whose only full stop begins its name (.x) keeps that name as
    // the destination: without a destination named, the translation would
    // be written over the file it reads.
    if (!named && destination == source) {
        disp_text_at(LEVEL_ERROR, "must specify file to be written if source has .suffix\n");
        return 198;
    }

    char src_name[PATH_BUF_SIZE];
    std::snprintf(src_name, sizeof src_name, "%s", source.c_str());
    const int src = file_open(src_name, 0);
    if (src < 0) return -src;
    // The output goes to a new file beside the destination, which replaces
    // it only once it is complete.
    file_out out;
    if (int r = file_out_open(&out, destination.c_str(), o.replace)) {
        file_close(src);
        return r;
    }
    const int dst = out.fd;
    if (kind == TRANSLATE_TEXT) {
        rc = translate_text(src, dst, o.width);
    } else {
        markup_device d;
        d.fd = dst;
        d.kind = kind;
        d.book = o.book;
        d.help_script = o.help_script;
        d.search_script = o.search_script;
        rc = translate_markup(src, &d, o);
    }
    file_close(src);
    if (rc == 0 && file_out_commit(&out) != 0) rc = 693;
    if (rc == 0) {
        disp_text_at(LEVEL_TEXT, "(file " + destination + " written)\n");
        return 0;
    }
    file_out_abandon(&out);
    if (rc == 693) return file_error_rc(693, destination.c_str());
    return rc;
}
