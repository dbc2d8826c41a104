// Start-up and shutdown on the kernel settings: the switches, the first
// command, the memory and dataset store that the settings size, the notes.
#include "kernel/interp/settings/startup_levels.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/help/about_cmd.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"

startup_switch_hooks startup_switch_hook = {};

namespace {

bool ends_with(const std::string &s, const char *end)
{
    size_t n = std::strlen(end);
    if (s.size() >= n && s.compare(s.size() - n, n, end) == 0)
        return true;
    // The argument given in quotes.
    return s.size() >= n + 1 && s.back() == '"' && s.compare(s.size() - n - 1, n, end) == 0;
}

// The command word of a file argument by its ending, or null.
const char *file_command_word(const std::string &arg, int batch)
{
    std::string low = arg;
    for (char &c : low)
        c = (char)std::tolower((unsigned char)c);
    if (ends_with(low, ".dta"))
        return "use";
    if (ends_with(low, ".do")) {
        char v[32];
        if (batch)
            return "do";
        if (winpref_get("global", "edit_dofile_default", nullptr, v, sizeof v) &&
            num_text_check(v, nullptr) == 0 && std::atof(v) == 0)
            return "do";
        return "doedit";
    }
    if (ends_with(low, ".kmcl") || ends_with(low, ".log") || ends_with(low, ".krhlp"))
        return "view";
    if (ends_with(low, ".gph"))
        return "graph use";
    if (ends_with(low, ".krsem"))
        return "sembuilder";
    if (ends_with(low, ".krpr"))
        return "projmanager";
    return nullptr;
}

// A number after the switch letter; false when not a number.
bool switch_number(const char *text, long *out)
{
    if (!*text)
        return false;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    while (*end == ' ')
        ++end;
    if (*end || std::isnan(v) || v < -2147483648.0 || v > 2147483647.0)
        return false;
    *out = (long)v;
    return true;
}

void note_line(const char *text)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "     %2d.  %s\n", ksettings.startup_note++, text);
    disp_text(buf);
}

}  // namespace

void startup_paragraph_note(const std::string &body)
{
    disp_flush();
    char num[16];
    std::snprintf(num, sizeof num, "%d.", ksettings.startup_note++);
    std::string text = std::string("{p 6 10 2}\n") + num + "\n" + body + "\n{p_end}\n";
    interp.output_level = 1;
    disp_kmcl(text.c_str());
}

int kernel_switch(const char *text, kernel_switches *sw)
{
    // The update switches of the application, each a whole word.
    if (std::strcmp(text, "OnUpdateRestart") == 0) {
        ksettings.on_update_restart = 1;
        if (startup_switch_hook.update_restart)
            startup_switch_hook.update_restart();
        return 0;
    }
    if (std::strcmp(text, "NoUACUpdate") == 0) {
        ksettings.no_uac_update = 1;
        return 0;
    }
    if (std::strcmp(text, "LegacyUp") == 0) {
        ksettings.legacy_up = 1;
        return 0;
    }
    char c = (char)std::tolower((unsigned char)text[0]);
    long n = 0;
    switch (c) {
    case 'b':
        sw->batch = 1;
        return 0;
    case 's':
        sw->batch = 1;
        sw->kmcl_log = 1;
        return 0;
    case 'e':
        sw->batch = 1;
        sw->exit_when_done = 1;
        if (text[1] == 's' || text[1] == 'S')
            sw->no_batch_notice = 1;
        return 0;
    case 'i':
        ksettings.win_invisible = 1;
        return 0;
    case 'q':
        sw->banner = 0;
        ksettings.update_check_off = 1;
        return 0;
    case 'n':
        if (std::strncmp(text, "noup", 4) == 0) {
            ksettings.update_check_off = 1;
            return 0;
        }
        return 1;
    case 'd':
        if (!switch_number(text + 1, &n) || n < 10 || n > 11000)
            return 1;
        ksettings.matsize = (int32_t)n;
        return 0;
    case 'v':
        if (!switch_number(text + 1, &n) || n < 2048 || n > 120000)
            return 1;
        ksettings.maxvar = (int32_t)n;
        return 0;
    case 'p':
        if (!switch_number(text + 1, &n) || n < 1 || n > par_processors_max())
            return 1;
        par.processors = (int32_t)n;
        return 0;
    case 'o':
        return switch_number(text + 1, &n) ? 0 : 1;
    case 'r':
        if (std::strncmp(text, "rngstream", 9) == 0) {
            if (!switch_number(text + 9, &n) || n < 1 || n > 32768)
                return 1;
            if (startup_switch_hook.rng_stream)
                startup_switch_hook.rng_stream(static_cast<uint16_t>(n));
            ksettings.rng_kind = 4;
        }
        return 0;
    case 'w':
        if (std::strcmp(text, "webexec") == 0)
            sw->strip_url = 1;
        return 0;
    case 'x':
        sw->x = 1;
        return 0;
    default:
        return 1;
    }
}

namespace {

// A command word on the command line (do, run, summarize, graph): letters,
// digits and underscores, which no line reads as a macro reference, a
// quote, a comment or a second command. It goes in as it is.
bool command_word(const std::string &s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// A file name that a command reads whole without quotes: letters, digits
// and "_", ".", "/", "-" (not first, where it would read as an option's
// sign), and no "//", which would start a comment.
bool plain_path(const std::string &s)
{
    if (s.empty() || s[0] == '-' || s.find("//") != std::string::npos)
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-'))
            return false;
    return true;
}

// A file name as its command's operand: as it is when plain, else between
// compound quotes by the path rule; 198 when the rule refuses it.
int file_operand(const std::string &name, std::string &out)
{
    if (plain_path(name)) {
        out = name;
        return 0;
    }
    return cmd_quote_path(name, out);
}

// An argument after the do-file: one compound-quoted string, with every
// backquote, dollar sign and control byte escaped, so that args and the
// numbered locals get it whole; 198 for a NUL byte or compound quotes that
// do not pair up.
int argument_operand(const std::string &text, std::string &out)
{
    std::string escaped;
    if (cmd_escape_text(text, escaped) != 0) {
        out.clear();
        return 198;
    }
    out = "`\"" + escaped + "\"'";
    return 0;
}

// The text of an argument given in double quotes (as the desktop passes an
// argument that holds a blank), else the argument.
std::string unquoted(const std::string &arg)
{
    return arg.size() >= 2 && arg.front() == '"' && arg.back() == '"' ? arg.substr(1, arg.size() - 2) : arg;
}

bool key_bytes(const std::string &arg)
{
    for (char c : arg)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0xFF)
            return true;
    return false;
}

}  // namespace

int startup_first_command(int count, char **args, const kernel_switches &sw, std::string &cmd,
                          std::string *refused, const char **why)
{
    cmd.clear();
    if (refused)
        refused->clear();
    if (why)
        *why = CMD_PATH_REFUSED;
    auto refuse = [&](const std::string &arg, const char *message) {
        cmd.clear();
        if (refused)
            *refused = arg;
        if (why)
            *why = message;
        return 198;
    };
    // What the next argument is: a command word (or, not being one, a file
    // or an operand), the file of do or run, or an argument of that file.
    enum { WORDS, DO_FILE, DO_ARGS } next = WORDS;
    bool have_word = false, first = true;
    for (int i = 0; i < count; ++i) {
        std::string arg = args[i] ? args[i] : "";
        if (arg.empty())
            continue;
        ksettings.started_with_file = 1;
        // An update instance is given its update command as one argument,
        // which the update guard runs only in the one form the update
        // writes itself.
        if (ksettings.on_update_restart) {
            if (key_bytes(arg))
                return refuse(arg, CMD_PATH_REFUSED);
            cmd += arg;
            cmd += ' ';
            continue;
        }
        // A link's text (-webexec) begins with the scheme.
        if (first && sw.strip_url && arg.rfind("korva:", 0) == 0)
            arg.erase(0, 6);
        first = false;
        if (arg.empty())
            continue;
        const std::string name = unquoted(arg);
        std::string operand;
        if (next == DO_ARGS) {
            if (argument_operand(name, operand) != 0)
                return refuse(arg, CMD_TEXT_REFUSED);
            cmd += operand;
            cmd += ' ';
            continue;
        }
        const char *word = next == DO_FILE ? nullptr : file_command_word(arg, sw.batch);
        if (next == DO_FILE || word || (!have_word && !command_word(arg))) {
            // A file: of do or run, one its ending names, or (with no
            // command word before it) any other file, which opens as a
            // dataset as File > Open opens it.
            if (file_operand(name, operand) != 0)
                return refuse(arg, CMD_PATH_REFUSED);
            if (!have_word) {
                word = word ? word : "use";
                cmd += word;
                cmd += ' ';
            }
            cmd += operand;
            cmd += ' ';
            if (startup_switch_hook.enter_file_folder)
                startup_switch_hook.enter_file_folder(name);
            const bool runs = next == DO_FILE || (!have_word && std::strcmp(word, "do") == 0);
            next = runs ? DO_ARGS : WORDS;
            have_word = false;
            continue;
        }
        if (command_word(arg)) {
            cmd += arg;
            cmd += ' ';
            if (!have_word && (arg == "do" || arg == "run"))
                next = DO_FILE;
            have_word = true;
            continue;
        }
        // An operand of the command words before it, as one string.
        if (file_operand(name, operand) != 0)
            return refuse(arg, CMD_PATH_REFUSED);
        cmd += operand;
        cmd += ' ';
    }
    return 0;
}

namespace {

// The start-up failure for a switch that is not valid: the message names
// the switch as it was typed.
int invalid_switch(const char *typed)
{
    const std::string msg = std::string("Invalid option in File-Properties: ") + typed;
    startup_message(msg.c_str());
    startup_message(nullptr);
    return -1;
}



int start_reset(startup_run &)
{
    ksettings.startup_note = 1;
    par.processors = 1;
    par_set_processors(1);
    ksettings.batch_mode = 0;
    ksettings.batch_exit_when_done = 0;
    ksettings.win_invisible = 0;
    return 0;
}

int start_switches(startup_run &run)
{
    ksettings.matsize = 400;
    ksettings.maxvar = 5000;
    char v[64];
    if (winpref_get("mem_se_w", "maxvar", nullptr, v, sizeof v) && num_text_check(v, nullptr) == 0) {
        const int64_t n = num_text_integer(v);
        ksettings.maxvar = n > MAXVAR_MAX ? MAXVAR_MAX : (int32_t)n;
    }
    if (winpref_get("mem_se_w", "matsize", nullptr, v, sizeof v) && num_text_check(v, nullptr) == 0)
        ksettings.matsize = (int32_t)num_text_integer(v);

    kernel_switches &sw = run.sw;
    int first = 1;
    for (; first < run.argc; ++first) {
        const char *a = run.argv[first];
        if (std::strcmp(a, "--") == 0) {
            ++first;
            break;
        }
        // "-" starts a switch; an argument beginning with "/" is a path.
        if (a[0] != '-' || a[1] == '\0')
            break;
        const int32_t was_batch = sw.batch;
        if (kernel_switch(a + 1, &sw) != 0)
            return invalid_switch(a);
        if (sw.batch && !was_batch)
            run.batch_switch = a;
    }
    run.first = first;
    ksettings.banner = sw.banner;
    if (par.processors > 1)
        par_set_processors(par.processors);
    return 0;
}

// The early permanent settings and the Results stream.
int start_results(startup_run &)
{
    prefs_load_early();
    if (interp.linesize < 40) interp.linesize = 40;
    if (interp.linesize > 255) interp.linesize = 255;
    if (kmcl_terminal_init() != 0)
        return kernel_init_fail(2);
    // No pausing for the rest of start-up (interp.more is 1 when "set more"
    // is on, that is when the stream pauses every page).
    ksettings.saved_more = interp.more;
    interp.more = 0;
    if (interp.results_stream)
        interp.results_stream->more_enabled = 0;
    return 0;
}

// A file argument that no command line carries whole ends start-up with
// the message, as an invalid switch does; the name is shown with its
// control bytes as "?".
int start_first_command(startup_run &run)
{
    std::string refused;
    const char *why = CMD_PATH_REFUSED;
    if (startup_first_command(run.argc - run.first, run.argv + run.first, run.sw, ksettings.first_command,
                              &refused, &why) == 0)
        return 0;
    for (char &c : refused)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || static_cast<unsigned char>(c) == 0xFF)
            c = '?';
    const std::string msg = std::string(why) + " " + refused;
    startup_message(msg.c_str());
    startup_message(nullptr);
    return -1;
}

int start_batch(startup_run &run)
{
    ksettings.batch_mode = run.sw.batch;
    if (ksettings.batch_mode)
        ksettings.batch_exit_when_done = run.sw.exit_when_done;
    return 0;
}

int start_batch_notice(startup_run &run)
{
    if (ksettings.batch_mode) {
        ksettings.batch_noninteractive = run.sw.no_batch_notice ? 0 : 1;
        if (!run.sw.banner)
            ksettings.batch_mode = 2;
    } else {
        ksettings.batch_noninteractive = 0;
    }
    return 0;
}

// Kernel memory. The edition bounds what the switches and the stored values
// asked for: maxvar is fixed at 2,048 in VZ and at most 32,767 in VY;
// matsize is at most 800 in VZ. The limits that follow maxvar (macro and
// command length) are sized from the bounded value.
int start_memory(startup_run &)
{
    if (edition::code == 1) ksettings.maxvar = edition::maxvar_min;
    if (ksettings.maxvar > edition::maxvar_max) ksettings.maxvar = edition::maxvar_max;
    if (ksettings.matsize > edition::matsize_max) ksettings.matsize = edition::matsize_max;
    return startup_memory_init() != 0 ? kernel_init_fail(2) : 0;
}

// The dataset store, sized by maxvar.
int start_dataset(startup_run &)
{
    if (dsa_system_init() != 0)
        return kernel_init_fail(2);
    if (!dsa_sys.cur) {
        dsa_store *s = dsa_create(1, 0);
        if (!s)
            return kernel_init_fail(2);
        s->K_max = (uint32_t)ksettings.maxvar;
        if (dsa_start(s) != 0)
            return kernel_init_fail(2);
        dsa_set_noisy(s, 1);
    }
    return 0;
}

int start_notes_head(startup_run &run)
{
    if (run.sw.banner) {
        interp.output_level = 1;
        disp_text("\nNotes:\n");
        if (ksettings.batch_noninteractive)
            note_line("Korva is running in batch mode.");
    }
    return 0;
}

int start_unicode(startup_run &)
{
    icu_data_dir_init();
    icu_locale_init();
    icu_data_check();
    return 0;
}

int start_notes(startup_run &)
{
    if (!ksettings.banner)
        return 0;
    startup_paragraph_note("Unicode is supported; see {help unicode_advice:help unicode_advice}.");
    // Only the edition that allows them announces more than 2 billion observations.
    if (edition::is_vx)
        startup_paragraph_note("More than 2 billion observations are allowed;\n"
                               "see {help obs_advice:help obs_advice}.");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d;", ksettings.maxvar);
    startup_paragraph_note(std::string("Maximum number of variables is set to\n") + buf +
                           "\nsee {help set_maxvar:help set_maxvar}.");
    return 0;
}

int start_memory_note(startup_run &)
{
    memory_init_note();
    return 0;
}

// In batch mode, or with no first command, the first command waits in the
// command line; otherwise it is typed ahead (START_TYPE_AHEAD).
int start_first_line(startup_run &run)
{
    const std::string &cmd = ksettings.first_command;
    if (ksettings.batch_mode || cmd.empty()) {
        size_t n = cmd.size() < interp.line_cap ? cmd.size() : interp.line_cap - 1;
        std::memcpy(interp.cmdline, cmd.data(), n);
        interp.cmdline[n] = '\0';
        parse_ctx_point(&interp.parse, interp.cmdline);
        run.placed = n > 0;
    }
    return 0;
}

int start_more(startup_run &)
{
    interp.more = ksettings.saved_more;
    if (interp.results_stream)
        interp.results_stream->more_enabled = interp.more ? 1 : 0;
    ksettings.started = 1;
    return 0;
}

// The remaining permanent settings; 1 (start-up ends) when a batch command
// waits in the command line.
int start_prefs(startup_run &run)
{
    prefs_load_settings();
    if (run.placed) {
        disp_newline();
        return 1;
    }
    return 0;
}

void set_level(int level)
{
    ksettings.kernel_progress = level;
}

int shut_level(shutdown_run &run)
{
    run.level = ksettings.kernel_progress;
    return 0;
}

// The dataset stores that exist, whatever level start-up reached.
int shut_datasets(shutdown_run &)
{
    if (dsa_sys.cur) {
        dsa_store *s = dsa_sys.cur;
        dsa_make_current(nullptr);
        dsa_destroy(s);
    }
    for (dsa_store *&slot : dsa_sys.registry)
        if (slot)
            dsa_destroy(slot);
    return 0;
}

// Saving and deleting happen once per process.
int shut_once(shutdown_run &)
{
    if (ksettings.stopped)
        return 1;
    ksettings.stopped = 1;
    return 0;
}

}  // namespace

void settings_startup_register()
{
    startup_hook.set_level = set_level;
    startup_pieces[START_RESET] = start_reset;
    startup_pieces[START_SWITCHES] = start_switches;
    startup_pieces[START_RESULTS] = start_results;
    startup_pieces[START_FIRST_COMMAND] = start_first_command;
    startup_pieces[START_BATCH] = start_batch;
    startup_pieces[START_BATCH_NOTICE] = start_batch_notice;
    startup_pieces[START_MEMORY] = start_memory;
    startup_pieces[START_DATASET] = start_dataset;
    startup_pieces[START_NOTES_HEAD] = start_notes_head;
    startup_pieces[START_UNICODE] = start_unicode;
    startup_pieces[START_NOTES] = start_notes;
    startup_pieces[START_MEMORY_NOTE] = start_memory_note;
    startup_pieces[START_FIRST_LINE] = start_first_line;
    startup_pieces[START_MORE] = start_more;
    startup_pieces[START_PREFS] = start_prefs;
    shutdown_pieces[SHUT_LEVEL] = shut_level;
    shutdown_pieces[SHUT_DATASETS] = shut_datasets;
    shutdown_pieces[SHUT_ONCE] = shut_once;
}
