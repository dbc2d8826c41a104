#include "kernel/programs/registration.h"

#include <cstdio>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/data/store/dsa_swap.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/file/checksum_cmd.h"
#include "kernel/interp/help/search_cmd.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_search.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/regex_macfn.h"
#include "kernel/programs/store/dofile_reader.h"
#include "kernel/programs/store/program_command.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/programs/store/program_lines.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/store/trace.h"
#include "kernel/programs/update/update_startup.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/output_hooks.h"
#include "kernel/programs/log/kmcl_log_cmd.h"

namespace {

// The installation folder; a missing one ends start-up.
int start_sysdir(startup_run &)
{
    win_poll_now();
    int base = sysdir_base_check();
    if (base == 0)
        return 0;
    startup_message("Cannot find Korva directory.");
    if (base == 2) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "The file \"iskorva.%03d\" is missing.", SYSDIR_RELEASE);
        startup_message(msg);
    }
    startup_message(nullptr);
    return -1;
}

int start_sysvals(startup_run &)
{
    return sysvals_init() != 0 ? kernel_init_fail(1) : 0;
}

int shut_classes(shutdown_run &run)
{
    if (run.code == 0)
        cls_free_all();
    return 0;
}

// Deletes the numbered temporary files, the probe and the kind "B" file,
// then the private folder itself.
int shut_temp_files(shutdown_run &)
{
    temp_files_drop(0);
    char probe[PATH_BUF_SIZE];
    if (temp_filename(probe, '_', 0, 0, sizeof probe) == 0)
        file_unlink(probe);
    if (!tempfiles.b_file.empty())
        file_unlink(tempfiles.b_file.c_str());
    temp_dir_remove();
    return 0;
}

// The declared return class of a program record as its letter.
char program_class_letter(const void *record)
{
    if (nobj_record(const_cast<void *>(record))->length < sizeof(program_record))
        return 'n';
    static const char CLASS_WORDS[] = {'n', 'r', 's', 'e'};
    const uint8_t c = static_cast<const program_record *>(record)->return_class;
    return c < 4 ? CLASS_WORDS[c] : 'n';
}

// The class system's part of a level of the runner.
uint8_t class_level_enter()
{
    const uint8_t saved = cls.temp_names_used;
    cls.temp_names_used = 0;
    return saved;
}

void class_level_leave(uint8_t saved_flag, int32_t saved_counter)
{
    const uint8_t used = cls.temp_names_used;
    if (used)
        cls_release_level(saved_counter);
    // The calling level has seen a temporary name enter the table when it
    // had before this level or when this level entered one: a name it
    // issued may have been used here.
    cls.temp_names_used = saved_flag | used;
}

void class_return_drop()
{
    if (cls_return_pending())
        cls_clear_return();
}

void register_program_services()
{
    program_hook.find = program_find;
    program_hook.find_visible = program_find_visible;
    program_hook.drop = program_drop;
    program_hook.define_body = [](const char *name, const char *first_line) {
        return program_store_body(name, PGM_NCLASS, PGM_BY_NONE, 0, "", first_line);
    };
    program_hook.properties = program_properties;
    program_hook.class_letter = program_class_letter;
    program_hook.sortpreserve = [](const void *record) {
        return static_cast<const program_record *>(record)->sortpreserve != 0;
    };
    run_hook.trace_boundary = trace_program_boundary;
    run_hook.trace_time_clear = trace_time_level_clear;
    run_hook.profile_record = profiler_record;
    run_hook.class_level_enter = class_level_enter;
    run_hook.class_level_leave = class_level_leave;
    run_hook.class_return_drop = class_return_drop;
    macro_hook.class_text = cls_macro_expand;
    macro_hook.class_return_clear = cls_clear_return;
    macfn_pieces[MACFN_REGEXMATCH] = macfn_regexmatch;
    macfn_pieces[MACFN_REGEXREPLACE] = macfn_regexreplace;
    macfn_pieces[MACFN_REGEXSUBEXP] = macfn_regexsubexp;
}

}  // namespace

void programs_register()
{
    log_hook.report_failures = log_report_failed_writes;
    output_hook.temp_name = temp_filename;
    startup_pieces[START_UPDATE_GUARD] = update_startup_guard;
    startup_pieces[START_SYSDIR] = start_sysdir;
    startup_pieces[START_SYSVALS] = start_sysvals;
    startup_pieces[START_UPDATE_NOTICE] = update_startup_notice;
    shutdown_pieces[SHUT_CLASSES] = shut_classes;
    shutdown_pieces[SHUT_TEMP_FILES] = shut_temp_files;
    settings_hook.classes_start = cls_system_init;
    settings_hook.classes_free = cls_free_all;
    set_pieces[SET_PROFILING] = set_profiling;
    dispatch_hook.member_command = program_member_command;
    dispatch_hook.not_built_in = program_command;
    line_hook.find_program = program_find_running;
    line_hook.program_line = program_line;
    line_hook.trace_line = trace_print_line;
    file_url_hook.error_clear = net_error_clear;
    file_url_hook.fetch = url_copy;
    file_url_hook.checksum = checksum_file;
    search_web_hook.search = search_web;
    search_web_hook.link_page = net_link_page;
    dsa_swap_hook.window_title_update = window_title_update;
    register_program_services();
}
