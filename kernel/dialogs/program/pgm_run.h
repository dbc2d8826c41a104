// Dialog PROGRAMs: the run state of one PROGRAM, its command buffer and the
// one primitive that appends to it, object arguments, and the entries that
// run a PROGRAM of a dialog. A PROGRAM is an array member of the dialog
// object holding one line of text per element; running it walks the lines
// once, building a command from the controls' values.
#pragma once
#include <cstdint>
#include <string>

struct cls_item;

constexpr int PGM_CMD_MAX = 10240;    // bytes of the command and option buffers
constexpr int PGM_LINE_MAX = 5000;    // bytes of one line, NUL included
constexpr int PGM_NAME_MAX = 650;     // bytes of an object name, NUL included
constexpr int PGM_WHILE_MAX = 10000;  // passes of one while loop
constexpr int PGM_PUT_NEST_MAX = 20;  // put /program runs nested in each other
constexpr int PGM_BLOCK_NEST_MAX = 200;  // if and while blocks open one inside another

// The separator set of PROGRAM lines.
extern const char PGM_SEP[];

// Return codes of the PROGRAM language.
enum pgm_rc : int {
    PGM_EXIT = -1,          // exit: end the run successfully
    PGM_LEAVE_BLOCK = -2,   // exit -2: leave the innermost block
    PGM_INVALID_CMD = 9001,
    PGM_SYNTAX = 9002,
    PGM_NOT_TYPE = 9003,
    PGM_TOO_LONG = 9004,
    PGM_MISSING_BRACKET = 9005,
    PGM_NON_STR = 9006,
    PGM_INRANGE_TYPE = 9007,
    PGM_EXPRESSION = 9008,
    PGM_END_OF_LINES = 9009,
    PGM_NAME_TOO_LONG = 9010,
    PGM_NAME_EMPTY = 9011,
    PGM_ENDOPTIONS = 9012,
    PGM_UNKNOWN_TYPE = 9013,
    PGM_BAD_FORMAT = 9014,
    PGM_NOTHING_FOUND = 9015,
    PGM_NOT_FOUND = 9016,
    PGM_INVALID_SLASH = 9017,
    PGM_NO_ALT = 9018,
    PGM_MULTIPLE_PREFIX = 9019,
    PGM_INVALID_PREFIX = 9020,
    PGM_FMT_AFTER_PREFIX = 9021,
    PGM_DECLINED = 9022,
    PGM_BUSY = 9023,
    PGM_LOOP_LIMIT = 9024,
    PGM_CONTROL_BYTE = 9025,
    PGM_NESTED = 9996,
    PGM_CALL_FAILED = 9997,
    PGM_STOPPED = 9998,
};

// The run state of one PROGRAM; it lives for one run only.
struct pgm_state {
    char *cur = nullptr;            // the buffer addtocmd writes to
    int32_t cmdlen = 0;             // usable size of both buffers
    cls_item *lines = nullptr;      // the array of line texts
    cls_item *dialog = nullptr;     // names are resolved relative to it
    uint8_t stop_on_error = 1;      // a positive code ends the run; stopbox acts
    std::string ename;              // the object the current statement found at fault
    char *cmd = nullptr;            // the caller's buffer: the command
    char opt[PGM_CMD_MAX] = {};     // the options between beginoptions and endoptions
    int32_t cmd_len = 0;
    int32_t opt_len = 0;
    int32_t first_rc = 0;           // the recorded error of the run
    std::string first_ename;
    int32_t last_cmd_rc = 0;        // the code of the last command run by korva hidden
    int32_t line = 0;               // the line being executed
    int32_t *cur_len = nullptr;     // cmd_len or opt_len
    int32_t line_count = 0;
    uint8_t xi = 0;
    uint8_t allowxi = 0;
    uint8_t weight = 0;             // a weight statement runs
    uint8_t recorded = 0;           // the code being returned went through the first-error rule
    int32_t version = 0;            // _dlg_version
    uint64_t generation = 0;        // the class system's free-all count as the run began
};

// An object argument: its type, kind code, node, name as written and the
// skip (hidden or disabled) and disabled flags.
enum pgm_type : int { T_STR = 1, T_NUM = 2, T_OTHER = 3 };
struct pgm_object {
    int type = 0;
    int kind = 0;
    cls_item *node = nullptr;
    std::string name;
    bool skip = false;
    bool disabled = false;
};

// ---- running ---------------------------------------------------------------
// Runs the lines into out (size bytes, at most PGM_CMD_MAX used) for the
// dialog; the first error name goes to ename. The run's return code.
int runguipgm(char *out, int size, cls_item *lines, cls_item *dialog, bool stop_on_error, std::string *ename);
// runguipgm with the interpreter's parse context saved and restored, a
// buffer of PGM_CMD_MAX bytes and stop on error; with report set a run that
// ends with 101 shows the required-field message.
int dlg_run_program(char *out, cls_item *lines, cls_item *dialog, std::string *ename, bool report);
// Runs the PROGRAM held in member name of the dialog, discarding what it
// built (the event actions' program form); 111 when there is no such member.
int dlg_run_named_program(cls_item *dialog, const char *name, bool report);
// Puts dlg_run_named_program into the event actions' hook.
void dlg_program_register();

// ---- what the statements share ---------------------------------------------
int addtocmd(pgm_state *ps, bool blank_before, const char *text, bool blank_after);
// Applies the first-error rule to rc; true when the run stops.
bool pgm_record_rc(pgm_state *ps, int rc);
// Executes line ps->line; executing clear only walks nested blocks.
int pgm_exec_line(pgm_state *ps, bool executing);
// Finishes the command: the xi prefix, the options after a comma, no
// trailing blanks. Each step goes through the first-error rule; the code
// that stopped the run, else 0.
int pgm_finish(pgm_state *ps);
// The next word of the line (PGM_SEP).
std::string pgm_word();
// 0 when no word is left on the line, else 9002.
int pgm_no_more(pgm_state *ps);
// Reads the object named by word (just read) into o; allow_other 1 admits
// buttons, group boxes and frames, 2 objects of any class.
int pgm_parse_object(pgm_state *ps, const std::string &word, pgm_object *o, int allow_other = 0);
// Resolves one name relative to the dialog into o.
int pgm_resolve(pgm_state *ps, const std::string &name, pgm_object *o, int allow_other);
// The text (empty when not text), number (missing when absent), option
// text and whether the object is at its default.
std::string pgm_text(const pgm_object &o);
double pgm_number(const pgm_object &o);
std::string pgm_alt(const pgm_object &o);
bool pgm_at_default(const pgm_object &o);
// A number by a display format, blanks at both ends removed.
std::string pgm_format(const char *format, double x);
// Blanks at both ends removed.
std::string pgm_strip(const std::string &s);
// A trace line (error style) while set debug is on; returns rc.
int pgm_trace(int rc, const std::string &text);
// A line printed always (error style); returns rc.
int pgm_always(int rc, const std::string &text);
// The dialog's window, the owner of the boxes of a run.
void *pgm_owner(pgm_state *ps);

// ---- statements of the other files --------------------------------------------
int pgm_put(pgm_state *ps);
int pgm_option(pgm_state *ps, bool hoption);
int pgm_optionarg(pgm_state *ps, bool hoption);
int pgm_varlist(pgm_state *ps);
int pgm_by(pgm_state *ps, bool sort);
int pgm_ifexp(pgm_state *ps);
int pgm_inrange(pgm_state *ps);
int pgm_weight(pgm_state *ps);
int pgm_korva(pgm_state *ps);
int pgm_stopbox(pgm_state *ps);
int pgm_require(pgm_state *ps);
int pgm_repdata(pgm_state *ps);
int pgm_repmdata(pgm_state *ps);
int pgm_repfile(pgm_state *ps);
// A command that would be run as typed holds no control byte (a line end
// pasted into a field would start a second command there, a tab or other
// control byte would act as a key): 0, or PGM_CONTROL_BYTE after a box
// owned by owner says why nothing ran.
int pgm_refuse_control_bytes(void *owner, const std::string &command);
// The required-field box for the run's error name.
void pgm_required_message(cls_item *dialog, const std::string &ename);
// Evaluates a condition; 0 with *truth, or an error code.
int pgm_condition(pgm_state *ps, const std::string &text, bool *truth);
