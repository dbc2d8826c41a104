// The do-file runner and the exit command. do_run is the one routine that
// runs a nested unit of lines: set-up (parse, open, save, new level,
// arguments), the loop of reading and executing lines, and the teardown
// that puts everything back in a fixed order whatever the outcome.
#include "kernel/interp/flow/do_runner.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/dd_tags.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/unit_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/file_handle.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/host_services.h"
#include "platform/clock.h"
#include "platform/fs.h"

run_hooks run_hook;

namespace {

// The clock mark of the profiler: with profiling on, the time since the
// mark is charged to the program that was running when another starts
// (no call counted) and to a program when it ends (one call); the mark
// then moves on.
uint32_t profile_mark = 0;

void profile_charge(int count)
{
    const uint32_t now = plat_clock_ms();
    if (setv.profiling && run_hook.profile_record)
        run_hook.profile_record(interp.program_scope, (double)(uint32_t)(now - profile_mark) / 1000.0, count);
    profile_mark = now;
}

constexpr int LEVEL_TEXT = 1;

// What one run keeps on its own stack: the reader of its file and the
// interpreter state it restores at the end.
struct do_frame {
    textfile_reader *reader = nullptr;     // the unit's file (not for programs)
    textfile_reader *prev_reader = nullptr;
    int32_t prev_file_line = 0;
    uint8_t stop = 1;
    dd_state *doc = nullptr;

    // saved state, in the order of the groups
    uint8_t trace = 0;
    int32_t trace_base = 0;                // where trace was set and its depth limit
    int32_t trace_limit = 0;
    char trace_scope[129] = {};            // the file scope of a private program, for its trace rules
    int32_t delimit_mode = 0;              // how the caller's file ends its commands
    char program_name[129] = {};
    char program_scope[129] = {};
    int32_t line_index = 0;
    int32_t line_count = 0;
    void *running_program = nullptr;
    uint64_t programs_freed = 0;           // the store's count when the two payloads were taken
    uint8_t from_program = 0;
    uint8_t private_lookup = 0;
    int32_t tempname_count = 0;
    int32_t tempfile_count = 0;
    int16_t version = 0;                   // the version words
    int16_t caller_version = 0;
    int16_t user_version = 0;
    uint8_t modern_missing = 0;
    uint8_t rmsg = 0;
    uint8_t class_word = 0;
    uint8_t loop_exit = 0;
    uint8_t in_loop = 0;
    uint8_t last_condition = 0;            // what an else after the unit reads
    uint8_t program_by_group = 0;
    by_prog_state by_current{};            // the caller's by state, back when the unit ends
    uint8_t use_console_font_length = 0;
    uint8_t temp_vars_made = 0;
    uint8_t temp_holds_made = 0;
    uint8_t temp_handles_made = 0;
    uint8_t cls_temp_names = 0;            // the class system's temporary-names flag
    int32_t est_restore_slot = 0;          // the caller's held results marked for automatic restore
    int32_t preserve_level = 0;
    uint8_t quiet_level = 0;
    uint8_t caller_quiet_level = 0;
    uint8_t dd_showcommand = 1;            // the display switches of the line reader
    uint8_t dd_showprompt = 1;
    uint8_t dd_showresult = 1;
    uint8_t echo_hidden = 0;               // the file's echo was turned off for quietly
    unit_settings settings{};              // the set values a unit keeps to itself

    void *program = nullptr;               // the program object of mode 3
    uint8_t program_was_running = 0;
};

// The program record's leading fields, when the record is long enough.
program_cache_fields *program_fields(void *payload)
{
    if (!payload)
        return nullptr;
    nobj_rec *r = nobj_record(payload);
    if (r->length < sizeof(program_cache_fields))
        return nullptr;
    return static_cast<program_cache_fields *>(payload);
}

// Options of do, run, include and the dynamic-document commands: the text
// after the last comma goes through the standard-syntax parser (options
// only) into the global syntax context. The parser keeps pointers into the
// text, so the caller's buffer must outlive the option lookups.
int parse_options(char *text)
{
    parse_ctx local{};
    parse_ctx_point(&local, text);
    return syntax_parse_options(&local, SYNTAX_NOT_ALLOWED);
}

// Reads the option switches of the do family; 0 or 198 after the message.
int read_options(int mode, do_frame *f)
{
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    f->stop = (uint8_t)opt_switch(&tok, sc, "stop", 1, 1);
    opt_switch(&tok, sc, "delay", 1, 0);
    if (mode == DO_MODE_DYNTEXT || mode == DO_MODE_DYNDO) {
        int e = opt_switch(&tok, sc, "echocmd", 7, -1);
        if (f->doc)
            f->doc->echocmd = e;
        char dir[DO_BASEDIR_SIZE];
        dir[0] = '\0';
        if (opt_string_arg_raw(&tok, sc, "basedir", 5, dir, sizeof dir) && f->doc)
            f->doc->basedir = dir;
        // nostop: a tag error is shown and the document goes on.
        if (f->doc)
            f->doc->continue_after_error = f->stop ? 0 : 1;
    }
    return opt_report_leftover(&tok, sc);
}

// The last comma of the rest of the line outside quoted strings (plain or
// compound, which nest), or null: a comma inside an argument given as a
// string is the argument's.
char *last_comma(char *p)
{
    char *found = nullptr;
    int depth = 0;
    bool plain = false;
    for (char *c = p; *c; ++c) {
        if (plain) {
            plain = *c != '"';
        } else if (c[0] == '`' && c[1] == '"') {
            ++depth;
            ++c;
        } else if (depth > 0 && c[0] == '"' && c[1] == '\'') {
            --depth;
            ++c;
        } else if (depth == 0 && *c == '"') {
            plain = true;
        } else if (depth == 0 && *c == ',') {
            found = c;
        }
    }
    return found;
}

// The file name of a do-file or included file with "do" added unless it
// has an extension; the name is in the syntax context's using buffer.
void default_extension()
{
    path_default_ext(&syntax_global, "do");
}

void close_reader(do_frame *f)
{
    if (f->reader) {
        textfile_close(f->reader);
        f->reader = nullptr;
    }
}

// Steps 4 and 5 of the set-up for the file modes: name, options, open.
int open_unit_file(int mode, do_frame *f, bool *include_search)
{
    char name[SYNTAX_USING_SIZE];
    if (int rc = tok_next_string(&interp.parse, name))
        return err_report(rc);

    char *rest = interp.parse.position;
    bool system = false, adopath = false;
    if (char *comma = last_comma(rest)) {
        std::string opts = comma;
        *comma = '\0';
        if (int rc = parse_options(&opts[0]))
            return rc;
        if (mode == DO_MODE_INCLUDE) {
            parse_ctx tok{};
            system = opt_switch(&tok, &syntax_global, "system", 3, 0) == 1;
            adopath = opt_switch(&tok, &syntax_global, "adopath", 3, 0) == 1;
            if (int rc = opt_report_leftover(&tok, &syntax_global))
                return rc;
        } else if (int rc = read_options(mode, f)) {
            return rc;
        }
    }
    if (mode == DO_MODE_INCLUDE) {
        // An included file takes no arguments.
        const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (t[0] != '\0')
            return err_report(198);
        f->stop = 1;
    }

    // The extension "do" is added first in every mode, so that an included
    // file is found along the ado-path under the same name as in the
    // current folder.
    std::snprintf(syntax_global.using_name, sizeof syntax_global.using_name, "%s", name);
    default_extension();
    // The file is opened by its name as typed, which the messages show.
    std::snprintf(name, sizeof name, "%s", path_typed_name(&syntax_global));
    *include_search = system || adopath;
    char path[PATH_BUF_SIZE];
    if (*include_search) {
        // The name as given, else its last component along the ado-path.
        int rc = 0;
        std::snprintf(path, sizeof path, "%s", name);
        if (!plat_file_opens(path)) {
            const char *base = std::strrchr(name, '/');
            base = base ? base + 1 : name;
            char found[PATH_BUF_SIZE];
            if (!adopath_find(base, nullptr, 1, found)) {
                file_error_msg(name, "not found");
                return 601;
            }
            std::snprintf(path, sizeof path, "%s", found);
        }
        f->reader = textfile_open(path, &rc);
        return f->reader ? 0 : rc;
    }
    std::snprintf(path, sizeof path, "%s", name);
    int rc = 0;
    f->reader = textfile_open(path, &rc);
    return f->reader ? 0 : rc;
}

// Drops the dataset variables named by temporary names made in the level.
void drop_level_temp_vars(int32_t saved_counter)
{
    dsa_store *s = dsa_sys.cur;
    if (!s)
        return;
    for (uint32_t v = s->K; v >= 1; --v) {
        const char *name = dsa_slot(s->nam, v - 1);
        if (temp_name_is_newer(name, saved_counter))
            dsa_drop_var(s, (int)v);
    }
    if ((int64_t)interp.committed_vars > (int64_t)s->K)
        interp.committed_vars = (int32_t)s->K;
}

int do_setup(do_frame *f, int mode)
{
    // 3, 4. The program's arguments are already in the parse context; a
    // file unit names its file first.
    bool include_search = false;
    if (mode == DO_MODE_PROGRAM) {
        f->stop = 1;
    } else {
        if (int rc = alloc_guarded([mode, f, &include_search] { return open_unit_file(mode, f, &include_search); })) {
            close_reader(f);
            return rc;
        }
    }

    // 5. The new level and its arguments.
    if (mode != DO_MODE_INCLUDE) {
        if (interp.local_kind >= NOBJ_LOCAL_MACRO_LAST) {
            close_reader(f);
            return err_report(1000);
        }
        ++interp.local_kind;
        if (int rc = alloc_guarded([] { return do_args(&interp.parse); })) {
            level_end_results(interp.tempname_count, 0);
            --interp.local_kind;
            close_reader(f);
            return rc;
        }
    }

    // 6. Save the state the unit may change. The settings come first: the
    // copies of their texts are the one step here that can fail.
    if (mode != DO_MODE_INCLUDE) {
        if (unit_settings_save(&f->settings) != 0) {
            level_end_results(interp.tempname_count, 0);
            --interp.local_kind;
            close_reader(f);
            return err_report(909);
        }
    }
    f->trace = interp.trace;
    f->trace_base = setv.tracedepth_base;
    f->trace_limit = setv.tracedepth;
    f->delimit_mode = interp.delimit_mode;
    // A file read is delimited by its own #delimit lines, from line ends at
    // its start, whatever its caller uses (an ado-file loaded from a file in
    // ";" mode too); a program's lines are not read through the delimiter.
    if (mode != DO_MODE_PROGRAM)
        interp.delimit_mode = 0;
    std::memcpy(f->program_name, interp.program_name, sizeof f->program_name);
    std::memcpy(f->program_scope, interp.program_scope, sizeof f->program_scope);
    f->line_index = interp.line_index;
    f->line_count = interp.line_count;
    f->running_program = interp.running_program;
    f->programs_freed = nobj_programs_freed();
    f->from_program = interp.from_program;
    f->private_lookup = interp.private_lookup;
    f->tempname_count = interp.tempname_count;
    f->tempfile_count = interp.tempfile_count;
    f->version = interp.version;
    f->caller_version = interp.caller_version;
    f->user_version = interp.user_version;
    f->modern_missing = interp.modern_missing;
    f->rmsg = interp.rmsg;
    f->class_word = interp.class_word;
    f->loop_exit = interp.loop_exit;
    f->in_loop = interp.in_loop;
    f->last_condition = interp.last_condition;
    f->program_by_group = interp.program_by_group;
    f->by_current = interp.by_prog_current;
    f->use_console_font_length = interp.use_console_font_length;
    f->temp_vars_made = interp.temp_vars_made;
    f->temp_holds_made = interp.temp_holds_made;
    f->temp_handles_made = interp.temp_handles_made;
    if (mode != DO_MODE_INCLUDE && run_hook.preserve_enter)
        f->preserve_level = run_hook.preserve_enter();   // the unit's own slot
    f->dd_showcommand = line_input.dd_showcommand;
    f->dd_showprompt = line_input.dd_showprompt;
    f->dd_showresult = settings_bound.dd_showresult;

    // 7. Where the lines come from.
    if (mode == DO_MODE_PROGRAM) {
        profile_charge(0);
        interp.rmsg = 0;
        interp.from_program = 1;
        void *prog = stored_program_find(interp.command_word, interp.program_scope, 1);
        f->program = prog;
        std::snprintf(interp.program_name, sizeof interp.program_name, "%s", interp.command_word);
        interp.running_program = prog;
        interp.line_index = 0;
        interp.line_count = prog ? nobj_record(prog)->attribute : 0;
        // The program's declared class decides which results it may set.
        interp.class_word = prog ? (uint8_t)stored_program_class_letter(prog) : 'n';
        if (program_cache_fields *pf = program_fields(prog)) {
            f->program_was_running = pf->running;
            pf->running = 1;
            pf->last_use = interp.use_clock;
            interp.private_lookup = pf->file_scope;
            if (pf->scope[0])
                std::memcpy(interp.program_scope, pf->scope, sizeof interp.program_scope);
            else if (pf->file_scope)
                // A file's main program runs in its file's scope, where the
                // file's private programs are found.
                std::snprintf(interp.program_scope, sizeof interp.program_scope, "%s", interp.command_word);
            std::memcpy(f->trace_scope, pf->scope, sizeof f->trace_scope);
        }
        if (interp.trace && run_hook.trace_boundary)
            run_hook.trace_boundary(0, f->trace_scope, interp.program_name);
        // A program the by prefix prepared gets its by locals and state;
        // any other program runs with no by state of its own. Modes 2 and
        // 3 call the program once per group.
        const uint8_t by_mode = interp.by_prog_pending.mode;
        interp.program_by_group = (by_mode == 2 || by_mode == 3) ? 1 : 0;
        if (by_mode) {
            if (run_hook.by_enter)
                run_hook.by_enter();
        } else {
            interp.by_prog_current = by_prog_state{};
        }
    } else {
        f->prev_reader = interp.file_reader;
        f->prev_file_line = interp.file_line;
        interp.file_reader = f->reader;
        interp.file_line = 0;
        if (mode != DO_MODE_INCLUDE) {
            if (ado.do_clears_scope)
                interp.program_scope[0] = '\0';
            interp.from_program = 0;
            interp.private_lookup = 0;
            interp.class_word = 0;
            interp.program_by_group = 0;
        } else {
            interp.from_program = 0;
        }
    }

    // 8. Quietness of the unit. Under quietly (or capture) a do-file's or
    // an included file's commands are not echoed either: the echo is in
    // the command style, which quiet level 3 alone lets through.
    if ((mode == DO_MODE_DO || mode == DO_MODE_INCLUDE) && interp.quiet_level >= 3 &&
        line_input.dd_showcommand) {
        line_input.dd_showcommand = 0;
        f->echo_hidden = 1;
    }
    if (mode != DO_MODE_INCLUDE) {
        f->quiet_level = interp.quiet_level;
        f->caller_quiet_level = interp.caller_quiet_level;
        interp.caller_quiet_level = interp.quiet_level;
        if (mode == DO_MODE_RUN && interp.quiet_level < 3)
            interp.quiet_level = 3;
        // Only errors show under run: quiet level 3 still lets the command
        // echo through, so the line reader is told not to show commands.
        if (mode == DO_MODE_RUN)
            line_input.dd_showcommand = 0;
        interp.temp_vars_made = 0;
        interp.temp_holds_made = 0;
        interp.temp_handles_made = 0;
        if (run_hook.class_level_enter)
            f->cls_temp_names = run_hook.class_level_enter();
        if (run_hook.estimates_enter)
            f->est_restore_slot = run_hook.estimates_enter();
    }

    // 9. One level deeper; a file unit starts its level's program times.
    if (mode != DO_MODE_PROGRAM && mode != DO_MODE_INCLUDE && setv.tracetime && run_hook.trace_time_clear)
        run_hook.trace_time_clear(interp.do_depth + 1);
    ++interp.do_depth;

    // 10. The version in force is the caller's version of the new unit (a
    // program then sets its own through its first line); the loop state
    // starts clear in every unit, so that a continue in a do-file or a
    // program never reaches a loop of its caller.
    if (mode != DO_MODE_INCLUDE) {
        interp.caller_version = interp.version;
        interp.loop_exit = 0;
        interp.in_loop = 0;
    }
    return 0;
}

void do_teardown(do_frame *f, int mode, int class_member_flag)
{
    // The class of the unit that ends: step 3 gives back the caller's, but
    // the unit's own class decides whether its pending return() becomes r().
    const uint8_t ending_class = interp.class_word;
    if (mode == DO_MODE_PROGRAM)
        profile_charge(1);
    // 2. The source of the lines.
    if (mode == DO_MODE_PROGRAM) {
        interp.rmsg = f->rmsg;
        // The program object may have been made again elsewhere while it
        // ran (set maxvar): it is found again as it was found at the start.
        if (f->programs_freed != nobj_programs_freed())
            f->program = stored_program_find(interp.program_name, f->program_scope, 1);
        if (program_cache_fields *pf = program_fields(f->program))
            if (!f->program_was_running && nobj_find_payload(interp.program_name, NOBJ_PROGRAM) == f->program)
                pf->running = 0;
    } else {
        close_reader(f);
        interp.file_reader = f->prev_reader;
        interp.file_line = f->prev_file_line;
        interp.end_of_input = 0;
    }

    // 3. Quietness, temporary files, settings; the caller's preserve slot.
    // An included file keeps its caller's switches, but the echo that
    // quietly turned off comes back.
    if (mode == DO_MODE_INCLUDE && f->echo_hidden)
        line_input.dd_showcommand = f->dd_showcommand;
    if (mode != DO_MODE_INCLUDE) {
        if (run_hook.preserve_leave)
            alloc_optional([f] { run_hook.preserve_leave(f->preserve_level); });
        interp.quiet_level = f->quiet_level;
        interp.caller_quiet_level = f->caller_quiet_level;
        if (interp.version >= 310)
            alloc_optional([f] { temp_files_drop(f->tempfile_count); });
        interp.trace = f->trace;
        setv.tracedepth_base = f->trace_base;
        setv.tracedepth = f->trace_limit;
        interp.version = f->version;
        interp.caller_version = f->caller_version;
        interp.user_version = f->user_version;
        interp.modern_missing = f->modern_missing;
        interp.class_word = f->class_word;
        interp.loop_exit = f->loop_exit;
        interp.in_loop = f->in_loop;
        line_input.dd_showcommand = f->dd_showcommand;
        line_input.dd_showprompt = f->dd_showprompt;
        settings_bound.dd_showresult = f->dd_showresult;
        alloc_optional([f] { unit_settings_restore(&f->settings); });
    }

    // 4. In all modes. A file that ends in ";" mode leaves its caller
    // reading as the caller did (an included file too: the delimiter
    // belongs to the file being read).
    interp.delimit_mode = f->delimit_mode;
    interp.from_program = f->from_program;
    interp.line_index = f->line_index;
    interp.line_count = f->line_count;
    interp.private_lookup = f->private_lookup;
    interp.last_condition = f->last_condition;
    interp.program_by_group = f->program_by_group;
    interp.by_prog_current = f->by_current;

    // 5. The level's temporaries and locals. Memory refused on the way
    // (while a refusal unwinds the unit) passes a step over, so that the
    // level still ends.
    if (mode != DO_MODE_INCLUDE) alloc_optional([f, ending_class] {
        if (interp.temp_vars_made)
            drop_level_temp_vars(f->tempname_count);
        interp.temp_vars_made = f->temp_vars_made;
        // Held estimation results marked for restore come back; holds
        // under this level's temporary names are released.
        if (run_hook.estimates_leave)
            run_hook.estimates_leave(f->est_restore_slot, f->tempname_count);
        // _return holds made under temporary names end with the program.
        if (interp.temp_holds_made && run_hook.return_holds_free)
            run_hook.return_holds_free(f->tempname_count);
        interp.temp_holds_made = f->temp_holds_made;
        // File handles under temporary names are closed with their program,
        // their pending output written.
        if (interp.temp_handles_made)
            filehandle_close_temporary(f->tempname_count);
        interp.temp_handles_made = f->temp_handles_made;
        // Class items under temporary names end with the level too.
        if (run_hook.class_level_leave)
            run_hook.class_level_leave(f->cls_temp_names, f->tempname_count);
        level_end_results(f->tempname_count, ending_class == 'r');
    });
    if (mode != DO_MODE_INCLUDE) {
        interp.tempname_count = f->tempname_count;
        interp.use_console_font_length = f->use_console_font_length;
    }

    // 6. A gph page the level opened ends with it. One level up, where the
    // trace's end line is shown; the program identity of the caller.
    if (run_hook.gph_level_end)
        alloc_optional([] { run_hook.gph_level_end(); });
    --interp.do_depth;
    if (interp.trace && mode != DO_MODE_INCLUDE && run_hook.trace_boundary)
        run_hook.trace_boundary(1, f->trace_scope, mode == DO_MODE_PROGRAM ? interp.program_name : nullptr);
    std::memcpy(interp.program_name, f->program_name, sizeof interp.program_name);
    std::memcpy(interp.program_scope, f->program_scope, sizeof interp.program_scope);
    // The caller's program is taken again by name by the line reader when
    // programs were freed meanwhile: its old payload may be gone.
    interp.running_program = f->programs_freed == nobj_programs_freed() ? f->running_program : nullptr;

    // 7. An included file ends here.
    if (mode == DO_MODE_INCLUDE)
        return;

    // 8. The level's kind steps back; the class system's returned value
    // goes unless a member program keeps it.
    --interp.local_kind;
    if (!class_member_flag && run_hook.class_return_drop)
        run_hook.class_return_drop();

    // 9. The end of a do-file.
    if (mode == DO_MODE_DO) {
        disp_kmcl("\n");
        uint8_t saved = interp.output_level;
        interp.output_level = LEVEL_TEXT;
        if (line_input.dd_showcommand)
            disp_text("end of do-file\n");
        interp.output_level = saved;
        if (interp.do_depth == 0 && ksettings.batch_mode == 0)
            disp_kmcl("\n");
    }
}

}  // namespace

int do_args(parse_ctx *ctx)
{
    char *p = ctx->position;
    while (*p == ' ')
        ++p;
    const uint64_t limit = mac_capacity();
    size_t len = std::strlen(p);
    if (len > limit)
        return err_report(1004);
    if (len == 0)
        return 0;
    if (mac_store("_0", p))
        return 950;

    int n = 0;
    while (*p) {
        std::string value;
        if (p[0] == '`' && p[1] == '"') {
            // Compound quotes, nested ones counted.
            int depth = 1;
            const char *q = p + 2;
            const char *start = q;
            while (*q) {
                if (q[0] == '`' && q[1] == '"') {
                    ++depth;
                    q += 2;
                    continue;
                }
                if (q[0] == '"' && q[1] == '\'') {
                    if (--depth == 0)
                        break;
                    q += 2;
                    continue;
                }
                ++q;
            }
            value.assign(start, (size_t)(q - start));
            p = const_cast<char *>(*q ? q + 2 : q);
        } else if (p[0] == '"') {
            const char *q = std::strchr(p + 1, '"');
            if (!q)
                q = p + std::strlen(p);
            value.assign(p + 1, (size_t)(q - p - 1));
            p = const_cast<char *>(*q ? q + 1 : q);
        } else {
            const char *q = p;
            while (*q && *q != ' ' && *q != '"' && !(q[0] == '`' && q[1] == '"'))
                ++q;
            value.assign(p, (size_t)(q - p));
            p = const_cast<char *>(q);
        }
        if (value.size() >= limit)
            return err_report(198);
        char name[16];
        std::snprintf(name, sizeof name, "_%d", ++n);
        if (mac_store(name, value.c_str()))
            return 950;
        while (*p == ' ')
            ++p;
    }
    return 0;
}

int do_run(int mode, int class_member_flag)
{
    // 1. Files may not run under the by prefix.
    if (interp.by_recall_running && mode != DO_MODE_PROGRAM)
        return err_report(190);

    // The unit is one level of commands running commands.
    const run_nest_level level;
    if (level.rc)
        return level.rc;

    do_frame f;
    dd_state doc;
    if (mode == DO_MODE_DYNTEXT || mode == DO_MODE_DYNDO)
        f.doc = &doc;
    doc.html_output = mode == DO_MODE_DYNDO ? 1 : 0;

    // 2. Set-up; nothing to undo when it fails.
    if (int rc = do_setup(&f, mode))
        return rc;

    // A program declared sortpreserve gets the order of the observations
    // and the recorded sort order back when it ends; it sees the index
    // variable's name in the local macro _sortindex. Nested programs use
    // distinct nesting numbers.
    int rc = 0;
    static int sortpreserve_nesting = 0;
    char nesting[16] = {};
    if (mode == DO_MODE_PROGRAM && f.program && run_hook.sortpreserve_begin &&
        stored_program_sortpreserve(f.program)) {
        std::snprintf(nesting, sizeof nesting, "%d", ++sortpreserve_nesting);
        char index[129];
        rc = run_hook.sortpreserve_begin(nesting, index);
        if (rc == 0 && mac_store("__sortindex", index) != 0) {
            run_hook.sortpreserve_end(nesting, 0);
            rc = 950;
        }
        if (rc) {
            --sortpreserve_nesting;
            nesting[0] = '\0';
        }
    }

    // 3. The lines. Memory refused while a line is read (its echo, the
    // reader) ends the unit with 909; the unit still ends below.
    rc = alloc_guarded([&]() -> int {
        bool first = true;
        for (;;) {
            if (first && rc != 0)
                break;  // the sortpreserve start failed: no line runs
            break_clear_for_line();
            int end;
            if (mode == DO_MODE_PROGRAM) {
                end = cmd_next_line(1, 0);
            } else if (mode == DO_MODE_DYNTEXT || mode == DO_MODE_DYNDO) {
                if (mode == DO_MODE_DYNTEXT && !first) {
                    uint8_t saved = interp.output_level;
                    interp.output_level = LEVEL_TEXT;
                    disp_newline();
                    interp.output_level = saved;
                }
                end = cmd_next_line_dyndoc(f.reader, 0, f.doc);
                if (end > 1) {
                    rc = end;
                    break;
                }
            } else {
                uint8_t saved = interp.output_level;
                interp.output_level = LEVEL_TEXT;
                disp_newline();
                interp.output_level = saved;
                end = cmd_next_line(0, 0);
            }
            first = false;
            if (end) {
                // An included file has no closing text: the prompt shown before
                // its end of input is ended here, so that the caller's next
                // prompt starts a line of its own.
                if (mode == DO_MODE_INCLUDE && line_input.dd_showcommand && interp.quiet_level <= 4) {
                    uint8_t saved = interp.output_level;
                    interp.output_level = 4;
                    disp_kmcl("\n");
                    interp.output_level = saved;
                }
                rc = 0;
                break;
            }
            if (interp.break_flag) {
                rc = 1;
                break;
            }
            ++interp.file_line;
            uint8_t quiet = interp.quiet_level;
            if (f.doc && f.doc->quiet_choice)
                interp.quiet_level = f.doc->quiet_choice == 1 ? 3 : 0;
            // A dd_do block without results: only errors show while its
            // commands run.
            const bool no_results = f.doc && !settings_bound.dd_showresult && interp.quiet_level < 3;
            if (no_results)
                interp.quiet_level = 3;
            // _dyndo sets the output of each command in a code block.
            const bool html = f.doc && f.doc->html_output;
            if (html && run_hook.dyndoc_command_begin)
                run_hook.dyndoc_command_begin(f.doc);
            int more = cmd_execute_line();
            log_report_failures();
            if (html && run_hook.dyndoc_command_end)
                run_hook.dyndoc_command_end(f.doc);
            if ((f.doc && f.doc->quiet_choice) || no_results)
                interp.quiet_level = quiet;
            rc = interp.last_rc;
            if (!more) {
                rc = interp.last_rc;
                break;
            }
            if (f.stop && rc != 0)
                break;
        }
        return rc;
    });
    if (interp.break_flag && rc == 0)
        rc = 1;

    // 4. Data the unit preserved comes back. Memory refused to the restore
    // is a return code here, so that the unit is still torn down.
    if (mode != DO_MODE_INCLUDE && run_hook.preserve_restore) {
        if (int r = alloc_guarded([] { return run_hook.preserve_restore(); }); r && rc == 0)
            rc = r;
    }

    if (nesting[0]) {
        if (int r = alloc_guarded([&nesting] { return run_hook.sortpreserve_end(nesting, 1); }); r && rc == 0)
            rc = r;
        --sortpreserve_nesting;
    }

    // 5. Teardown.
    do_teardown(&f, mode, class_member_flag);

    // 6. A dynamic document's own error.
    // A document that could not be read on ends the run with its code
    // whatever nostop says; its message was shown where the fault was found.
    if (f.doc && f.doc->error_code >= 1 && f.doc->fatal) {
        rc = f.doc->error_code;
    } else if (f.doc && f.doc->error_code >= 1) {
        if (f.doc->message.empty()) {
            disp_kmcl("{err}unexpected error in dynamic tag\n");
        } else {
            disp_kmcl(f.doc->message.c_str());
            disp_kmcl("\n");
        }
        rc = f.stop ? f.doc->error_code : 0;
    }
    return rc;
}

int do_cmd(int mode)
{
    if (mode != DO_MODE_DYNDO)
        return do_run(mode, 0);
    // The results and echoed commands of an HTML document are text inside
    // its markup: the lines the stream copies to its text logs are escaped
    // while it runs.
    const bool saved = kmcl_text_log_html;
    kmcl_text_log_html = true;
    const int rc = do_run(mode, 0);
    if (interp.current_stream)
        kmcl_flush(interp.current_stream);
    kmcl_text_log_html = saved;
    return rc;
}

int exit_cmd(int arg)
{
    (void)arg;
    // 1. [=exp] [, clear KORVA]: the options after the last comma.
    bool clear = false, korva = false;
    char *rest = interp.parse.position;
    if (char *comma = std::strrchr(rest, ',')) {
        std::string opts = comma + 1;
        *comma = '\0';
        parse_ctx words{};
        parse_ctx_point(&words, &opts[0]);
        for (;;) {
            const char *w = tok_next(&words, TOK_SEP_COMMAND);
            if (w[0] == '\0')
                break;
            if (std::strcmp(w, "clear") == 0) {
                clear = true;
            } else if (std::strcmp(w, "KORVA") == 0) {
                korva = true;
            } else {
                interp.output_level = 3;
                disp_set_style();
                // The word is typed text: its braces are shown, never read
                // as markup.
                std::string msg = "option {bf:" + kmcl_escape(w) + "} not allowed\n";
                disp_text_mode(msg.c_str(), 1);
                return 198;
            }
        }
    }

    // 2. Leaving the session with changed data needs clear.
    const bool leaving = interp.do_depth == 0 || korva;
    if (leaving && data_changed_count() != 0 && !clear)
        return err_report(4);

    // 3. The expression's value is the return code.
    const char *p = interp.parse.position;
    while (*p == ' ')
        ++p;
    if (*p != '\0') {
        // The "=" of =exp may be left out: one is pushed back in front.
        syntax_ctx_reset(&syntax_global);
        syntax_global.varlist_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.if_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.in_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.using_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.weight_setting = SYNTAX_NOT_ALLOWED;
        syntax_global.exp_setting = SYNTAX_REQUIRED;
        syntax_global.options_setting = SYNTAX_ALLOWED;
        if (*p != '=') {
            std::strcpy(interp.parse.token, "=");
            interp.parse.pushed_back = 1;
        }
        if (int rc = syntax_parse(&interp.parse, &syntax_global))
            return rc;
        double v = expr_eval_obs(&syntax_global, syntax_global.exp_expr, 1);
        int code = v >= 2147483647.0 ? 2147483647 : (int)v;
        bool by_count = interp.by_recall_running && (code == 2000 || code == 2001);
        if (code != 0 && !by_count)
            return code;
    }

    // 4. The exit request; KORVA also shuts the kernel down.
    interp.exit_request = 1;
    if (korva)
        interp.quit_request = 1;
    return 0;
}
