// Reading a definition file: finding it along the ado-path, the stack of
// open files (the definition and the .idlg files it includes), the line
// reader, and the parse states of the record from VERSION to the end.
#include <cstring>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_stmt.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_builtin_class.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/store/dofile_reader.h"

namespace {

uint64_t line_capacity() { return interp.line_cap ? interp.line_cap : mac_line_capacity(); }

int reader_getc(void *self, int *status) { return textfile_getc(static_cast<textfile_reader *>(self), status); }

// The next logical line of the current file into def->line: comments
// removed, continued lines joined, as for do-files. False at the end of the
// file, and after a reading fault (*rc then holds its code).
bool next_line(dlg_def *def, int *rc)
{
    dofile_source source;
    source.read = reader_getc;
    source.self = def->reader;
    source.echo = 0;
    // With this flag the reader leaves a line too long (1000) or a failed
    // read (691) in fault instead of only ending the file, so that a
    // definition cut short is never taken for a whole one. Without an echo
    // the flag changes nothing else.
    source.dyndoc = 1;
    int end = 0;
    dofile_gui_read(def->line, &source, (int64_t)line_capacity(), 0, &end);
    def->end_flag = (uint8_t)(end != 0);
    if (source.fault) {
        *rc = source.fault;
        return false;
    }
    return !end;
}

void reader_pop(dlg_def *def)
{
    textfile_close(def->readers[--def->reader_count]);
    def->readers[def->reader_count] = nullptr;
    def->reader = def->reader_count > 0 ? def->readers[def->reader_count - 1] : nullptr;
}

// BEGIN alone on its line moves a block header's state on.
int expect_begin(parse_ctx *pc, dlg_def *def, const std::string &first)
{
    if (first != "BEGIN")
        return 198;
    if (*tok_next(pc, DLG_SEP_STMT))
        return 101;
    ++def->state;
    return 0;
}

// A SCRIPT or PROGRAM line as it stands: from its first non-blank
// character, trailing blanks removed. block names the block in the message
// of a full one.
int store_line(const dlg_def *def, char **lines, int32_t *count, int32_t max_lines, size_t max_bytes,
               const std::string &block)
{
    const char *p = def->line;
    while (*p == ' ')
        ++p;
    size_t n = std::strlen(p);
    while (n > 0 && p[n - 1] == ' ')
        --n;
    if (*count >= max_lines)
        return dlg_too_many("lines in " + block, max_lines);
    if (n > max_bytes)
        return dlg_too_long("line " + std::to_string(*count + 1) + " of " + block, (int)max_bytes);
    char *copy = static_cast<char *>(mem_alloc(n + 1));
    if (!copy)
        return 909;
    std::memcpy(copy, p, n);
    copy[n] = '\0';
    lines[(*count)++] = copy;
    return 0;
}

int page_line(parse_ctx *pc, dlg_def *def, const std::string &first)
{
    dlg_def_page *page = def->pages[def->page_count];
    if (first == "INCLUDE")
        return dlg_stmt_include(pc, def);
    if (first == "END") {
        ++def->page_count;
        def->state = DLG_ST_TOP;
        return 0;
    }
    if (first == "DEFINE")
        return dlg_stmt_define(pc, def);
    if (page->count >= DLG_CONTROLS_MAX)
        return dlg_too_many(std::string("controls in DIALOG ") + page->name, DLG_CONTROLS_MAX);
    dlg_def_control c{};
    if (int rc = dlg_stmt_control(pc, &c, def))
        return rc;
    page->controls[page->count++] = c;
    return 0;
}

// One line that is not ignored, its first token read.
int parse_line(parse_ctx *pc, dlg_def *def, const std::string &first)
{
    switch (def->state) {
    case DLG_ST_VERSION:
        if (first == "VERSION")
            return dlg_stmt_version(pc, def);
        if (interp.debug)
            err_print("VERSION must be set at top of dialog file\n");
        return 198;
    case DLG_ST_TOP:
        return dlg_stmt_dispatch(pc, def, first.c_str());
    case DLG_ST_SCRIPT_BEGIN:
    case DLG_ST_LIST_BEGIN:
    case DLG_ST_PROGRAM_BEGIN:
    case DLG_ST_DIALOG_BEGIN:
        return expect_begin(pc, def, first);
    case DLG_ST_SCRIPT: {
        dlg_def_script *s = def->scripts[def->script_count];
        if (first == "END") {
            ++def->script_count;
            def->state = DLG_ST_TOP;
            return 0;
        }
        return store_line(def, s->lines, &s->count, DLG_SCRIPT_LINES_MAX, DLG_SCRIPT_LINE_MAX,
                          std::string("SCRIPT ") + s->name);
    }
    case DLG_ST_LIST:
        return dlg_list_entry(pc, def, first.c_str());
    case DLG_ST_PROGRAM: {
        dlg_def_program *p = def->programs[def->program_count];
        if (first == "INCLUDE")
            return dlg_stmt_include(pc, def);
        if (first == "END") {
            ++def->program_count;
            def->state = DLG_ST_TOP;
            return 0;
        }
        return store_line(def, p->lines, &p->count, DLG_PROGRAM_LINES_MAX, DLG_PROGRAM_LINE_MAX,
                          std::string("PROGRAM ") + p->name);
    }
    case DLG_ST_DIALOG:
        return page_line(pc, def, first);
    default:
        return 198;
    }
}

int read_all(dlg_def *def)
{
    parse_ctx *pc = &interp.parse;
    while (def->reader_count > 0) {
        int rc = 0;
        if (!next_line(def, &rc)) {
            if (rc)
                return rc;
            // The end of this file: reading goes on after the INCLUDE
            // line that opened it, in whatever state the file left.
            reader_pop(def);
            continue;
        }
        if (interp.debug) {
            disp_text("- ");
            disp_text(def->line);
            disp_text_mode("\n", 1);
        }
        const char *p = def->line;
        while (*p == ' ')
            ++p;
        if (!*p || *p == '*')
            continue;
        parse_ctx_point(pc, def->line);
        const std::string first = tok_next(pc, DLG_SEP_STMT);
        if (int rc = parse_line(pc, def, first))
            return rc;
    }
    if (!def->pos_seen)
        return err_on_or_off("position information");
    return 0;
}

// The temporary d_resource instance that holds the DEFINE names.
int define_object_make(dlg_def *def)
{
    cls_item *ct = nullptr;
    cls_get_classtype(&ct, "d_resource");
    if (!ct) {
        const int b = cls_builtin_class("d_resource");
        return b > 0 ? b : 4010;
    }
    cls_item *obj = nullptr;
    if (int rc = cls_instantiate(&obj, ct, false))
        return rc;
    ++obj->rct;
    const int rc = cls_run_member_program_noargs("new", obj);
    if (rc > 0) {
        cls_release(obj);
        return rc;
    }
    def->define_obj = obj;
    return dlg_define_index_make(def);
}

}  // namespace

int dlg_parse_file(dlg_def *def)
{
    if (int rc = define_object_make(def))
        return rc;
    // The family of the legacy Windows releases had its own variants of a
    // definition; this host is never of that family.
    int rc = dlg_reader_push(def, def->file_name, "dlg");
    if (!rc)
        rc = read_all(def);
    while (def->reader_count > 0)
        reader_pop(def);
    return rc;
}

int dlg_read_definition(dlg_def *def, bool child)
{
    def->reader_count = 0;
    def->reader = nullptr;
    for (auto &r : def->readers)
        r = nullptr;
    def->end_flag = 0;
    def->page_count = def->script_count = def->list_count = def->program_count = 0;
    def->version = 0;
    def->pos_seen = 0;
    std::memset(def->bar_seen, 0, sizeof def->bar_seen);
    def->synchronous_only = def->modal = 0;
    def->define_obj = nullptr;
    def->not_found[0] = '\0';
    def->define_index = nullptr;
    def->child = child ? 1 : 0;
    const uint64_t cap = line_capacity();
    def->line = static_cast<char *>(mem_alloc(cap ? cap : 1));
    if (!def->line)
        return 909;
    def->line[0] = '\0';

    // The statements read from the interpreter's parse context, which may be
    // in the middle of a command's line: it is put back afterwards.
    auto *saved = static_cast<parse_save *>(mem_alloc(sizeof(parse_save)));
    if (!saved) {
        dlg_def_free(def);
        return 909;
    }
    parse_ctx_save(&interp.parse, saved);
    parse_ctx_point(&interp.parse, def->line);
    def->state = DLG_ST_VERSION;
    const uint64_t generation = cls.generation;
    const int rc = dlg_parse_file(def);
    // An object emptied with the class system is gone already.
    dlg_define_index_drop(def);
    if (def->define_obj && generation == cls.generation)
        cls_release(def->define_obj);
    def->define_obj = nullptr;
    parse_ctx_restore(&interp.parse, saved);
    mem_free(saved);
    if (rc)
        dlg_def_free(def);
    return rc;
}
