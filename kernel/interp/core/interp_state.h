// The interpreter's global state: one instance, `interp`, zero at program
// load, changed only by commands and the routines they call.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/output_state.h"

struct kmcl_stream;
struct textfile_reader;
struct cmd_history_ring;
struct regex_prog;
struct foreach_walk;

// The by state a byable program is called with (mode 0 none, 1 onecall, 2
// recall, 3 recall with noheader).
struct by_prog_state {
    int64_t group_no;
    int64_t first_obs;
    int64_t last_obs;
    uint8_t mode;
    uint8_t last_call;
};

// The groups of one recall loop: bounds holds the first and last
// observation of group g at pair g (1-based), marker_name the temporary
// variable that numbers the groups.
struct by_group_set {
    int64_t *bounds;
    int64_t group_count;
    int64_t current_group;
    char marker_name[16];
};

struct interp_state : output_state {
    // (the output fields come first, from output_state)

    // --- named objects and macros (store, expansion, macro commands) ---
    void *running_program = nullptr;  // payload of the program the line reader runs; the store clears it when freed
    int32_t local_kind = 5179;        // kind of the running level's local macros: 5,179 + level (0..63)
    int32_t mac_depth = 0;            // references being expanded one inside the other
    int32_t mac_skip = 0;             // bytes the line scan steps over after macval()
    uint8_t mac_old_rules = 0;        // the old-rules pass is still due (version below 3.2)
    int32_t tempname_count = 0;       // counters of temporary names and files
    int32_t tempfile_count = 0;
    uint64_t line_cap = 0;            // L = 129 x maxvar + 216; 0 until the buffers are set up
    uint64_t mac_cap = 0;             // M = 129 x maxvar + 200
    char *mac_name_buf = nullptr;     // M bytes: the name of the reference being looked up
    struct {
        char *base = nullptr, *top = nullptr, *limit = nullptr;
    } workbuf;                        // the work-buffer stack, taken and released last in first out

    // --- extended macro functions (regular-expression state, _length) ---
    regex_prog *macfn_regex = nullptr;    // compiled pattern of the last regexmatch or regexreplace
    char *macfn_regex_pattern = nullptr;  // the pattern text it was compiled from
    char *macfn_regex_subject = nullptr;  // copy of the last regexmatch subject; null after regexreplace
    double macfn_length_value = 0;        // what _length without a text formats: the last width computed

    // --- error messages and option lookup ---
    uint8_t err_kmcl_header = 1;      // err_report writes the {kmcl} header first while set
    int32_t opt_last_matched = 0;     // 1-based option the latest lookup matched, 0 none
    uint8_t program_by_group = 0;     // the running program was started by the by prefix for one
                                      // group (set by the do-file runner when it starts a program)

    // --- executor (main loop, dispatcher, do-files) ---
    parse_ctx parse{};                // global parse context over the command-line buffer
    char *cmdline = nullptr;          // command-line buffer, line_cap bytes, NUL-terminated
    char command_word[129] = {};      // first token of the current line, at most 128 bytes
    int32_t last_rc = 0;              // code of the last executed line
    uint8_t caller_quiet_level = 0;   // quiet level of the enclosing do-file or program
    int32_t captured_rc = 0;          // the code capture swallowed (_rc)
    uint8_t exec_switch = 1;          // 1 lines run; 0 lines are passed over
    uint8_t loop_exit = 0;            // 1 continue, 2 continue, break
    uint8_t busy = 0;                 // set while cmd_execute_line runs a line
    uint8_t main_busy = 0;            // set from the main loop's line until its next wait
    uint8_t shutdown = 0;             // the kernel has been shut down
    uint8_t end_of_input = 0;         // the current do-file has no more lines
    uint8_t exit_request = 0;         // the running unit ends after this command
    uint8_t quit_request = 0;         // the kernel shuts down at once
    uint8_t trace = 0;                // set trace
    uint8_t traceexpand = 1;          // set traceexpand
    uint8_t rmsg = 0;                 // set rmsg
    double last_elapsed = 0;          // seconds of the last line while rmsg was on
    int32_t committed_vars = 0;       // dataset variables that are not temporary
    uint8_t defer_var_fill = 0;       // the next dsa_add_var leaves its cells unwritten (generate, which writes them all)
    int32_t unfilled_var = 0;         // the variable so made, until its maker fills or writes its cells; 0 none
    char data_label[321] = {};        // the dataset label, at most 80 characters (320 bytes)
    int16_t version = 1510;           // version in force, times 100
    int16_t caller_version = 1510;    // version in force where the running unit was called, times 100
    // --- version command: the user version and the missing-value treatment ---
    int16_t user_version = 1510;      // version of the interactive user, times 100
    uint8_t modern_missing = 0;       // versions below 8 treat missing values the modern way
    // --- _return: a hold under a temporary name was made at this program level ---
    uint8_t temp_holds_made = 0;
    // --- file handles: one named "__..." was opened at this program level ---
    uint8_t temp_handles_made = 0;
    uint8_t from_program = 0;         // the running unit is a defined program
    char program_name[129] = {};      // running program and its file scope
    char program_scope[129] = {};
    uint8_t private_lookup = 0;       // find the program in its file's scope first
    int32_t line_index = 0;           // next line of the running program
    int32_t line_count = 0;           // lines of the running program
    textfile_reader *file_reader = nullptr;  // reader of the current do-file; null interactively
    int32_t profiles_start_clock = 0;  // millisecond clock when the profiles began
    int32_t session_start_clock = 0;  // millisecond clock when the profiles had run
    uint8_t varabbrev = 1;            // set varabbrev
    int32_t use_clock = 1;            // program use clock, advanced for every command
    int32_t delimit_mode = 0;         // 0 line ends end commands; 1 ";" ends them
    cmd_history_ring *history = nullptr;  // most recent command lines
    uint8_t line_expanded = 0;        // the current line went through macro expansion
    uint8_t rest_of_line = 0;         // the next line run is the rest of a line being run: no report
    char *profile_path[2] = {};       // found sysprofile.do and profile.do, null when none

    // --- prefix commands and nested execution entries ---
    uint8_t gui_command = 0;          // set while cmd_exec_for_gui runs a command; refuses a second

    // --- variable-name lookup and new variables ---
    uint8_t varname_internal = 0;     // set while the scratch variable "_delete" is made: no name tests
    int32_t varname_pending_rc = 0;   // code of the last failed creation of "_delete", 0 none
    uint8_t temp_vars_made = 0;       // a variable named "__..." was created; the program runner drops temporaries
    int32_t notes_change_count = 0;   // raised by every change of a note characteristic

    // --- do-files and exit (do-file runner, text-file reader) ---
    int32_t do_depth = 0;             // units running one inside the other (do, run, include, programs), 0..64
    int32_t file_line = 0;            // lines read so far from the current do-file reader
    uint8_t class_word = 0;           // class of the running program: 0 none, 'n', 'r', 's' or 'e'
    char current_file[5312] = {};     // name of the text file opened last by the reader

    // --- standard syntax and display (the by prefix fills the by fields, by_cmd.h) ---
    int32_t by_phase = 0;             // 0 outside by, 1 first group, 2 later groups
    uint8_t by_last_group = 1;        // the group being run is the last one; 1 outside by
    int64_t obs_base_first = 1;       // range on which _n and _N are based
    int64_t obs_base_last = 0;
    int32_t by_nvars = 0;             // by variables (those before a parenthesised group)
    int32_t *by_vars = nullptr;       // their numbers (1-based) as typed, by_vars_capacity entries
    int32_t by_vars_capacity = 0;
    uint32_t by_depth = 0;            // byable programs run through the prefix, nested (at most 100)
    int32_t keep_var_count = -1;      // variables a by loop cuts back to when it ends or fails; -1 none
    uint8_t by_recall_running = 0;    // set while recall groups are run one after the other
    by_prog_state by_prog_pending{};  // by state prepared for the program about to be called
    by_prog_state by_prog_current{};  // by state of the running program
    by_group_set by_group_rec{};      // copy of the running recall loop's group set
    uint8_t display_mode = 0;         // display output: 0 plain, 1 KMCL after a style change, 2 KMCL
    int32_t last_truth = -1;          // truth of the last _isexptrue condition

    // --- blocks and loops (brace blocks, if/else, while, forvalues, foreach, continue) ---
    // The loop state is loop_exit above: 0 normal, 1 continue asked, 2 break asked.
    uint8_t last_condition = 0;       // truth of the last if, read by else
    uint8_t in_loop = 0;              // a loop body is running; continue is refused otherwise
    int32_t loop_program_depth = 0;   // temporary loop programs open ("%dwhile"), at most 999
    int32_t foreach_list_depth = 0;   // foreach lists open ("!%dfe"), at most 9,998
    foreach_walk *foreach_innermost = nullptr;   // the innermost running foreach loop, null when none
};

extern interp_state interp;
