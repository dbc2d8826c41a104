// Error messages and return codes.
//
// The standard message list is one packed block walked by index, so that
// other subsystems can fetch entries by number. err_report turns a return
// code into its standard message; the other printers build the messages
// that many commands share. All of them print in the error style through
// the display primitives: plain text (braces escaped, so user text can never
// turn into directives) unless a piece is marked as KMCL below.
#include "kernel/interp/core/err_msg.h"
#include "kernel/output/text/utf8_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_limit_hooks.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

// Turns a return code into its printed message and hands back the code the command should answer
// with. err_report first handles two runs of codes by arithmetic on the entry number, then leaves
// the rest to report_table, which searches three tables before its switch. The other printers put
// a name or text into a list entry or a fixed sentence and return their own code. They all share
// interp.output_level: err_plain raises it to the error level and leaves it there, so KMCL pieces
// printed afterwards come out at that level too. Some printers save and restore the level, while
// others leave it raised for the caller.
err_hooks err_hook = {};
// Both pointers start out null, so 900 and 901 can be reported before anything has registered; the
// notes test each pointer before calling it.
err_limit_hooks err_limit_hook = {};

// The 73 entries, each ended by its NUL; "\0" alone is an empty entry.
const char err_msg_list[] =
    "not possible on xp data\n\0"                  // 0
    "requires xp data\n\0"                         // 1
    "no; data in memory would be lost\n\0"         // 2
    "no dataset in use\n\0"                        // 3
    "syntax\0"                                     // 4
    "expression too long\n\0"                      // 5
    "%format\0"                                    // 6
    "request may not be combined with by\n\0"      // 7
    "you must start with an empty dataset\n\0"     // 8
    "last estimates\0"                             // 9
    "not possible with test\n\0"                   // 10
    "last test\0"                                  // 11
    "too few \0"                                   // 12
    "too many \0"                                  // 13
    "variables specified\n\0"                      // 14
    "values\n\0"                                   // 15
    "log file already open\n\0"                    // 16
    "not sorted\n\0"                               // 17
    "system limit exceeded - see manual\n\0"       // 18
    "no room to add more \0"                       // 19
    "variables\n\0"                                // 20
    "observations\n\0"                             // 21
    "no fullscreen hardware\n\0"                   // 22
    "no observations\n\0"                          // 23
    "unidentifiable error\n\0"                     // 24
    "%s not allowed\n\0"                           // 25
    "%s required\n\0"                              // 26
    "\0\0\0\0\0\0\0\0\0\0\0\0\0"                   // 27..39
    "name\0"                                       // 40
    "no variables defined\n\0"                     // 41
    "%s already defined\n\0"                       // 42
    "%s ambiguous abbreviation\n\0"                // 43
    "multiple by's not allowed\n\0"                // 44
    "\0"                                           // 45
    "unrecognized command\n\0"                     // 46
    "\0\0"                                         // 47, 48
    "file specification\0"                         // 49
    "record too long\n\0"                          // 50
    "unexpected end of file\n\0"                   // 51
    "file does not contain dictionary\n\0"         // 52
    "dictionary invalid\n\0"                       // 53
    "\0"                                           // 54
    "no log file open\n\0"                         // 55
    "\0"                                           // 56
    "repeated categorical variable in term\n\0"    // 57
    "repeated term\n\0"                            // 58
    "attempt to classify extraneous variable\n\0"  // 59
    "variable left unclassified\n\0"               // 60
    "variable classified inconsistently\n\0"       // 61
    "term contains more than 8 variables\n\0"      // 62
    "too many variables or values\n\0"             // 63
    "term not in model\n\0"                        // 64
    "'%s' found where %s expected\n\0"             // 65
    "xp (%d) - see manual\n\0"                     // 66
    "obs was %d, now %d\n\0"                       // 67
    "\0"                                           // 68
    "not possible with weighted data\n\0"          // 69
    "may not use noninteger frequency weights\n\0" // 70
    "number\0"                                     // 71
    "nothing";                                     // 72 (its NUL ends the array)

// Finds an entry by walking the block from its start, so the cost grows with the index. An index
// outside the list is moved to the first or last entry, because the walk has no end check of its
// own; ERR_MSG_COUNT must therefore match the number of entries. The result points into the static
// block and is not a copy.
const char *err_msg_entry(int index)
{
    if (index < 0) index = 0;
    if (index > ERR_MSG_COUNT - 1) index = ERR_MSG_COUNT - 1;
    const char *p = err_msg_list;
    // Each step passes the text and its NUL. An empty entry has length 0 and moves the pointer by
    // one byte, which is why the unused numbers must keep their lone NUL: dropping one would shift
    // every later entry.
    for (int i = 0; i < index; i++) p += std::strlen(p) + 1;
    return p;
}

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// Plain text at the error level.
void err_plain(const char *text)
{
    // The level is set on each call and not put back. Printers that must leave the stream as they
    // found it save the level before their first call here.
    interp.output_level = LEVEL_ERROR;
    disp_text(text);
}

// KMCL as written (directives take effect), in the current level.
void err_kmcl(const char *kmcl) { disp_text_mode(kmcl, 1); }

// A message whose text begins with KMCL as written: markup does not switch
// the stream's style by itself, so the error style is brought in first.
void err_kmcl_message(const char *kmcl)
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    err_kmcl(kmcl);
}

// The header that switches the stream to KMCL input, written while the
// process-wide header flag is set.
void err_header()
{
    // With the flag clear nothing is written and the level stays as it was. err_report_with_prefix
    // relies on this: it clears the flag so that a nested err_report adds no second header.
    if (interp.err_kmcl_header) {
        interp.output_level = LEVEL_ERROR;
        disp_kmcl_header();
    }
}

// A list entry, copied first into a local buffer as the printers do.
void err_plain_entry(int index)
{
    // Holds 63 bytes and the NUL. The longest entry, 70, takes 41 bytes with its newline; an entry
    // that outgrew the buffer would lose its end, newline included.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", err_msg_entry(index));
    err_plain(buf);
}

// Plain-text messages with one line and no further action.
struct plain_msg {
    // The table is searched from the top and the first match wins, so a code belongs in one row
    // only.
    int code;
    const char *text;  // without its final newline
};

// Rows are in ascending order for the reader; the linear search does not depend on it. A code
// listed here never reaches the switch in report_table, and err_plain_text can return its text.
// Codes 140 to 145 and 611 to 614 would have no effect on err_report here, since it deals with
// them before any table.
const plain_msg plain_msgs[] = {
    {104, "nothing to input"},
    {107, "not possible with numeric variable"},
    {108, "not possible with string variable"},
    {109, "type mismatch"},
    {119, "statement out of context"},
    {121, "invalid numlist"},
    {122, "invalid numlist has too few elements"},
    {123, "invalid numlist has too many elements"},
    {124, "invalid numlist has elements out of order"},
    {125, "invalid numlist has elements outside of allowed range"},
    {126, "invalid numlist has noninteger elements"},
    {127, "invalid numlist has missing values"},
    {148, "too few categories"},
    {149, "too many categories"},
    {151, "non r-class program may not set r()"},
    {152, "non e-class program may not set e()"},
    {153, "non s-class program may not set s()"},
    {161, "ado-file has commands outside of program define ... end"},
    {162, "ado-file does not define command"},
    {170, "internal FV error: generic"},
    {171, "internal FV error: FV information not complete"},
    {172, "internal FV error: FV terms not parsed"},
    {173, "internal FV error: out of range for FV terms"},
    {174, "internal FV error: out of range for FV ivars"},
    {175, "factor level out of range"},
    {176, "internal MS error: generic"},
    {181, "may not label strings"},
    {184, "may not be combined"},
    {191, "request may not be combined with by() option"},
    {196, "could not restore sort order because variables were dropped"},
    {304, "ml model not found"},
    {305, "ml model not found"},
    {310, "not possible because object(s) in use"},
    {321, "requested action not valid after most recent estimation command"},
    {322, "something that should be true of your estimation results is not"},
    {402, "negative weights encountered"},
    {403, "may not specify norobust with pweights"},
    {404, "not possible with pweighted data"},
    {406, "not possible with analytic weights"},
    {407, "weights must be the same for all observations in a group"},
    {411, "nonpositive values encountered"},
    {412, "redundant or inconsistent constraints"},
    {421, "could not determine between-subject error term; use bse() option"},
    {422, "could not determine between-subject basic unit; use bseunit() option"},
    {430, "convergence not achieved"},
    {450, "0/1 variable required"},
    {451, "invalid values for time variable"},
    {452, "invalid values for factor variable"},
    {459, "something that should be true of your data is not"},
    {460, "fpc must be >= 0"},
    {461, "fpc for all observations within a stratum must be the same"},
    {462, "fpc must be <= 1 if a rate, or >= no. sampled units per stratum if unit totals"},
    {463, "sum of weights equals zero"},
    {464, "poststratum weights must be constant within poststrata"},
    {465, "poststratum weights must be >= 0"},
    {466, "standardization weights must be constant within standard strata"},
    {467, "standardization weights must be >= 0"},
    {471, "esample() invalid"},
    {481, "equation/system not identified"},
    {501, "matrix operation not found"},
    {503, "conformability error"},
    {504, "matrix has missing values"},
    {505, "matrix not symmetric"},
    {506, "matrix not positive definite"},
    {507, "name conflict"},
    {508, "matrix has zero values on diagonal"},
    {509, "matrix operators that return matrices not allowed in this context"},
    {607, "no cmdlog file open"},
    {615, "cannot determine separator -- use tab or comma option"},
    {616, "wrong number of values in checksum file"},
    {621, "already preserved"},
    {622, "nothing to restore"},
    {631, "host not found"},
    {632, "web filename not supported in this context"},
    {633, "may not write files over Internet"},
    {639, "file transmission error (checksums do not match)"},
    {640, "package file too long"},
    {641, "package file invalid"},
    {651, "may not seek past end of file"},
    {660, "proxy host not found"},
    {662, "proxy server refused request to send"},
    {665, "could not set socket nonblocking"},
    {667, "wrong version winsock.dll"},
    {668, "could not find a valid winsock.dll"},
    {669, "invalid URL"},
    {670, "invalid network port number"},
    {671, "unknown network protocol"},
    {672, "server refused to send file"},
    {673, "authorization required by server"},
    {674, "unexpected response from server"},
    {675, "server reported server error"},
    {676, "server refused request to send"},
    {678, "could not open local network socket"},
    {680, "could not find a valid libodbc.so.2"},
    {681, "too many open files"},
    {682, "could not connect to odbc dsn"},
    {683, "could not fetch variable in odbc table"},
    {684, "could not find a valid dlxapi32.dll"},
    {691, "I/O error"},
    {694, "could not rename file"},
    {695, "could not copy file"},
    {702, "op. sys. refused to start new process"},
    {703, "op. sys. refused to open pipe"},
    {791, "system administrator will not allow you to change this setting"},
    {909, "op. sys. refuses to provide memory"},
    {910, "value too small"},
    {912, "value too large"},
    {914, "op. sys. refused to allow Korva to open temporary file"},
    {920, "macro substitution results in line that is too long"},
    {1002, "too many by variables"},
    {1003, "too many options"},
    {1004, "command too long"},
    {1400, "numerical overflow"},
    {3000, "Kavu compile-time error"},
    {4000, "class system limit exceeded"},
    {4001, "class-system reference out of range"},
    {4002, "class-system reference not defined"},
    {4003, "invalid class-system reference"},
    {4005, "invalid type usage"},
    {4006, "invalid attribute type"},
    {4007, "no current class context"},
    {4008, "too many class keys"},
    {4009, "invalid class reference or reference found where not expected"},
    {4010, "class key not found"},
    {4011, "name too long"},
    {4012, "name not found"},
    {4013, "not a class type"},
    {4014, "not a class"},
    {4015, "class types are not the same"},
    {4017, "name already declared in current class"},
    {4018, "class type not found"},
    {4019, "source and target types are not compatible"},
    {4020, "not an array"},
    {4022, "no active class"},
    {4023, "class member function not found"},
    {4025, "clone creator may only be used with classes"},
    {4026, "rvalue invalid"},
    {4027, "incompatible types"},
    {4028, "target of assignment no longer available"},
    {4029, "invalid array reference"},
    {4030, "invalid array initializer"},
    {4031, "already exists"},
    {4050, "class system failure"},
    {4051, "class context out of range"},
    {4052, "class element too large to store"},
    {4099, "system failure in .class files"},
    {5000, "Java not available on this platform"},
    {5001, "unable to allocate memory for Java virtual machine"},
    {5002, "failure to dynamically load Java runtime library"},
    {5003, "unable to create Java virtual machine"},
    {5004, "Java installation not found"},
    {5005, "unable to attach to existing Java virtual machine"},
    {5006, "Java class not specified"},
    {5007, "Java method not specified"},
    {5008, "Java virtual machine is not available at this time"},
    {5100, "a Java runtime exception occurred"},
    {5101, "a general error occurred while executing Java code"},
};

// Codes whose message is one list entry printed whole.
struct entry_msg {
    int code;
    int entry;
};

// Each entry named here must end in a newline of its own, because err_plain_entry adds none. For
// example, code 18 prints entry 8, "you must start with an empty dataset". Entries such as 4
// ("syntax") have no newline and are completed in the switch instead.
const entry_msg entry_msgs[] = {
    {3, 3},     {4, 2},     {5, 17},    {18, 8},    {111, 41},  {130, 5},
    {135, 69},  {147, 64},  {190, 7},   {199, 46},  {401, 70},  {604, 16},
    {606, 55},  {1000, 18},
};

// Internal codes printed as a plain line under a public code.
struct mapped_msg {
    int code;
    const char *text;
    // What err_report answers in place of the internal code: 6101 prints its line and comes back
    // as 101.
    int returns;
};

const mapped_msg mapped_msgs[] = {
    {6101, "time-series operators not allowed", 101},
    {6102, "factor-variable operators not allowed", 101},
    {6103, "interaction operators not allowed", 101},
    {6104, "factor-variable and time-series operators not allowed", 101},
    {6105, "o. operator not allowed", 101},
    {6106, "iweights not allowed with robust", 101},
};

// Supplies the newline that the texts in plain_msgs and mapped_msgs leave out.
void line(const char *text)
{
    err_plain(text);
    err_plain("\n");
}

// Text printed after the first line of 146 and the limit messages.
void note_matsize_146()
{
    // The caller has printed "too many variables or values" without a newline, so both branches
    // below have to end that line.
    disp_set_style();
    // 11000 is the largest matsize edition.h allows for VX and VY. At that setting, advice to
    // raise matsize would be useless, so only the line is ended.
    if (setting_matsize() >= 11000) {
        err_plain("\n");
        return;
    }
    err_plain(" (matsize too small)\n");
    err_kmcl("{p 4 4 2}\n");
    err_kmcl("You can increase matsize using the\n");
    err_kmcl("{cmd:set matsize} command; see help {help matsize}.\n");
    err_kmcl("{p_end}\n");
}

void note_maxvar_900()
{
    // Runs after line() has raised the level, so the KMCL below is printed at the error level;
    // this call brings the stream's style into step before the paragraph opens.
    disp_set_style();
    err_kmcl("{p 4 4 2}\n");
    err_kmcl("Up to\n");
    double kmax = static_cast<double>(err_limit_hook.vars_max ? err_limit_hook.vars_max() : 0);
    // The format pads the number to 20 columns. The blanks in front are skipped so that the count
    // sits in the sentence with normal spacing.
    const char *num = dfmt_number("%20.0gc", kmax, 0);
    while (*num == ' ') num++;
    std::string n(num);
    err_kmcl(n.c_str());
    err_kmcl(" variables are currently\n");
    err_kmcl("allowed");
    // 120000 is maxvar_max for VX. Below it the note suggests set maxvar; from that value on it
    // says the maximum has been reached. With no hook the count is 0, which takes the first
    // branch.
    if (kmax < 120000) {
        err_kmcl(", although you could reset the maximum\n");
        err_kmcl("using {bf:set maxvar};\n");
    } else {
        err_kmcl(", which is the maximum you can set;\n");
    }
    err_kmcl("see help {help memory}.\n");
    err_kmcl("{p_end}\n");
}

void note_obs_901()
{
    disp_set_style();
    err_kmcl("{p 4 4 2}\n");
    err_kmcl("Up to \n");
    // The hook answers the largest count plus one. The fallback is 1 rather than 0 so that the
    // subtraction gives 0; the type is unsigned, and 0 - 1 would wrap to a huge number. For the
    // same reason a hook has to answer at least 1.
    uint64_t nmax = (err_limit_hook.obs_max ? err_limit_hook.obs_max() : 1) - 1;
    char buf[64];
    err_kmcl(uint_text_rjust(buf, 0, nmax));
    err_kmcl(" observations are allowed\n");
    // The constant equals obs_max for VX. A limit up to and including it gets the text about other
    // versions; a larger one leaves memory as the only condition. Both branches stop in
    // mid-sentence, and the line after them finishes it.
    if (nmax <= 1099511627775ull) {
        err_kmcl(" with this version of Korva.\n");
        err_kmcl("Other versions are available that allow up to\n");
        err_kmcl("281,474,976,710,655 observations,\n");
        err_kmcl("assuming\n");
    } else {
        err_kmcl("if\n");
    }
    err_kmcl("you have enough memory.\n");
    err_kmcl("{p_end}\n");
}

// 907 (maxvar) and 908 (matsize).
void note_limit(bool matsize)
{
    disp_set_style();
    char num[32];
    // The full stop is part of the number's text because it closes the sentence ending "it is
    // currently". An int with its sign takes at most 11 characters, so 32 bytes are ample.
    std::snprintf(num, sizeof num, "%d.\n", matsize ? setting_matsize() : setting_maxvar());
    err_kmcl("{p 4 4 2}\n");
    if (matsize) {
        err_kmcl("You have attempted to create a matrix with too many rows\n");
        err_kmcl("or columns or attempted to fit a model with too many\n");
        err_kmcl("variables.  You need to increase matsize; it is currently\n");
    } else {
        err_kmcl("You have attempted to use an interaction with too many \n");
        err_kmcl("levels or attempted to fit a model with too many\n");
        err_kmcl("variables.  You need to increase maxvar; it is currently\n");
    }
    err_kmcl(num);
    err_kmcl(matsize ? "Use {cmd:set matsize}; see help {help matsize}.\n"
                     : "Use {cmd:set maxvar}; see help {help maxvar}.\n");
    err_kmcl("{p_end}\n");
    // A blank line separates the paragraphs. Each {p} is closed by its {p_end} before this, so the
    // blank line falls outside the paragraph.
    err_kmcl("\n");
    err_kmcl("{p 4 4 2}\n");
    err_kmcl("If you are using {help fvvarlist:factor variables} and\n");
    err_kmcl("included an interaction that has lots of missing cells,\n");
    err_kmcl(matsize ? "either increase matsize or {cmd:set emptycells drop} to\n"
                     : "either increase maxvar or {cmd:set emptycells drop} to\n");
    err_kmcl("reduce the required matrix size; see help\n");
    err_kmcl("{help set emptycells}.\n");
    err_kmcl("{p_end}\n");
    err_kmcl("\n");
    err_kmcl("{p 4 4 2}\n");
    err_kmcl("If you are using {help fvvarlist:factor variables}, you\n");
    err_kmcl("might have accidentally treated a continuous variable as\n");
    err_kmcl("a categorical, resulting in lots of categories.\n");
    err_kmcl("Use the {cmd:c.} operator on such variables.\n");
    err_kmcl("{p_end}\n");
}

// The table of err_report: prints the message of code and returns what the
// call answers (the code itself, or its substitute).
int report_table(int code)
{
    // The tables are searched before the switch, so a code added to any of them hides a case with
    // the same number below. Within the tables the order is entry_msgs, plain_msgs, mapped_msgs.
    for (const auto &m : entry_msgs)
        if (m.code == code) {
            err_plain_entry(m.entry);
            return code;
        }
    for (const auto &m : plain_msgs)
        if (m.code == code) {
            line(m.text);
            return code;
        }
    for (const auto &m : mapped_msgs)
        if (m.code == code) {
            line(m.text);
            return m.returns;
        }

    switch (code) {
    case 2:
        err_kmcl_message("connection timed out -- see help {help r(2)} for troubleshooting\n");
        return code;
    case 102:
    // The message is joined from two entries: 102 gives "too few " and "variables specified", 103
    // gives "too many " and the same ending. Entry 14 brings the newline.
    case 103: {
        std::string s = err_msg_entry(code == 102 ? 12 : 13);
        s += err_msg_entry(14);
        err_plain(s.c_str());
        return code;
    }
    // Entry 6 is the literal text "%format", so the line reads "invalid %format". It is joined as
    // a string and never used as a printf format, which would treat the percent sign as a
    // conversion.
    case 120: {
        std::string s = "invalid ";
        s += err_msg_entry(6);
        s += "\n";
        err_plain(s.c_str());
        return code;
    }
    case 131:
        err_header();
        err_plain("not possible with ");
        // This piece goes out as KMCL so that the command name is bold; err_plain would show the
        // braces as characters.
        err_kmcl("{bf:test}\n");
        return code;
    case 134:
    case 1001: {
        std::string s = "too many ";
        s += err_msg_entry(15);
        err_plain(s.c_str());
        return code;
    }
    case 146:
        err_plain("too many variables or values");
        note_matsize_146();
        return code;
    case 197:
    // Both codes print "invalid syntax", but each is returned as itself, so callers can still tell
    // them apart.
    case 198: {
        std::string s = "invalid ";
        s += err_msg_entry(4);
        s += "\n";
        err_plain(s.c_str());
        return code;
    }
    case 301:
        // Prints "last estimates not found". err_name_msg answers 111 for this kind; that result
        // is dropped so that the caller gets 301. Code 302 does the same with "last test".
        err_name_msg(5, err_msg_entry(9));
        return code;
    case 302:
        err_name_msg(5, err_msg_entry(11));
        return code;
    case 663:
        err_kmcl_message("remote connection to proxy failed -- see help {help r(663)} for troubleshooting\n");
        return code;
    case 677:
        err_kmcl_message("remote connection failed -- see help {help r(677)} for troubleshooting\n");
        return code;
    case 900:
        line("no room to add more variables");
        note_maxvar_900();
        return code;
    case 901:
        line("no room to add more observations");
        note_obs_901();
        return code;
    case 902:
        line("no room to add more variables because of width");
        // The hook is optional. Without it only the headline is printed, and the code is returned
        // just the same.
        if (err_hook.width_note) err_hook.width_note();
        return code;
    case 903:
        line("no room to promote variable (e.g., change int to float) because of width");
        if (err_hook.width_note) err_hook.width_note();
        return code;
    case 907:
        line("maxvar too small");
        note_limit(false);
        return code;
    case 908:
        line("matsize too small");
        note_limit(true);
        return code;
    case 913:
        line("op. sys. refuses to provide sufficient memory;");
        line("    op. sys. provided base request, but then refused to provide");
        line("    sufficient memory for matsize");
        return code;
    case 2000:
    case 2001:
        // Inside a by loop the count message is ordinary text: one group
        // without observations is not a failure of the whole command.
        interp.output_level = (interp.by_phase != 0 || interp.by_recall_running != 0) ? LEVEL_TEXT : LEVEL_ERROR;
        // Calls disp_text directly because err_plain would force the error level and undo the
        // choice made above.
        disp_text(code == 2000 ? "no observations\n" : "insufficient observations\n");
        // 2000 is answered with 0, so a caller that tests the result goes on as if nothing had
        // failed; 2001 stays an error.
        return code == 2000 ? 0 : 2001;
    case 4024:
        line("creators new, clone, clone1, copy, and reference may not be combined");
        line(" with super");
        return code;
    case 7196:
        // The 198 that err_invalid returns is ignored: 7196 prints "invalid attempt to modify
        // label" and answers 180.
        err_invalid("attempt to modify label");
        return 180;
    case 7197: {
        std::string s = "invalid ";
        s += err_msg_entry(49);
        s += "\n";
        err_plain(s.c_str());
        return 198;
    }
    case 7198:
        // Prints "multiple by's not allowed", which has its own newline, and answers the public
        // code 198.
        err_plain_entry(44);
        return 198;
    case 8001:
    case 8002:
    case 8003:
        // These are notices and not errors: they are printed as ordinary text and answered with 0.
        // disp_text is used because err_plain would raise the level again.
        interp.output_level = LEVEL_TEXT;
        disp_text(code == 8001 ? "irrelevant under Windows\n"
                  : code == 8002 ? "request ignored because of batch mode\n"
                                 : "request ignored because this feature has been disabled by your site\n");
        return 0;
    default:
        // A code with no message prints nothing here and is returned unchanged. Codes 3001 to 3999
        // come this way and get their shared line afterwards in err_report.
        return code;
    }
}

}  // namespace

// Looks in plain_msgs only. Codes whose text lives in the list, in mapped_msgs or in the switch,
// such as 3 or 198, give null, so a caller must test the result. The text has no final newline and
// is a static string that must not be freed.
const char *err_plain_text(int code)
{
    for (const auto &m : plain_msgs)
        if (m.code == code) return m.text;
    return nullptr;
}

// Prints the message for a code and returns the code to answer with, which may differ from the one
// passed in: 2000 and 8001 give 0, 6101 gives 101, and 7198 gives 198. Callers should therefore
// pass on the result and not their own argument. Code 0 returns at once and prints nothing, not
// even the header.
int err_report(int code)
{
    if (code == 0) return 0;
    uint8_t saved = interp.output_level;
    err_header();

    int rc = code;
    // Six codes map onto six neighbouring entries: 140 - 83 = 57 up to 145 - 83 = 62. Moving those
    // entries in the list would change these messages without any error at compile time.
    if (code >= 140 && code <= 145) {
        err_plain_entry(code - 83);
    } else if (code >= 611 && code <= 614) {
        // The same scheme with another offset: 611 - 561 = 50, "record too long", up to 614 - 561
        // = 53, "dictionary invalid".
        err_plain_entry(code - 561);
    } else {
        rc = report_table(code);
    }
    // One line serves the whole range, so it needs no table rows. 3000 is left out because
    // plain_msgs has its own text for it.
    if (code >= 3001 && code <= 3999) err_plain("Kavu run-time error\n");

    // The helpers above leave the level raised, or lowered for the notices, so the caller's value
    // is put back on the one path that every nonzero code takes.
    interp.output_level = saved;
    return rc;
}

// Prints the text in entry 26, "%s required", and answers 100.
int err_on_or_off(const char *text) { return err_msg_arg(text, 26, 100); }

// Fills a list entry with text, prints it and returns code untouched, so a caller can print and
// return in one statement: text "price" with index 42 and code 110 prints "price already defined"
// and gives 110. A null text counts as empty. The level is left at the error level.
int err_msg_arg(const char *text, int index, int code)
{
    // Only the first "%s" of an entry is ever filled; the rest of the entry
    // is copied as it stands.
    std::string fmt = err_msg_entry(index);
    std::string out;
    size_t at = fmt.find("%s");
    if (at == std::string::npos) {
        // An entry without "%s" is printed whole and the text is not used.
        out = fmt;
    } else {
        out = fmt.substr(0, at);
        out += text ? text : "";
        out += fmt.substr(at + 2);
    }
    // The message is complete in out before this shared buffer is written, so text may itself lie
    // in the buffer. Whatever the buffer held before is lost, and a message longer than
    // DISPLAY_BUFFER_SIZE - 1 bytes is cut.
    char *buf = numfmt.display_buffer;
    std::snprintf(buf, DISPLAY_BUFFER_SIZE, "%s", out.c_str());
    err_plain(buf);
    return code;
}

// Prints one of several messages about a name, chosen by kind, and returns the code that goes with
// it. Unlike err_invalid and err_msg_arg, which it calls, it puts the output level back. A null
// name is left out for kinds 1, 2 and 6; the other named kinds print an empty string in its place.
int err_name_msg(int kind, const char *name)
{
    uint8_t saved = interp.output_level;
    int rc;
    interp.output_level = LEVEL_ERROR;
    switch (kind) {
    case 1:
    case 2:
        // A refused name may come from a file: its control bytes are not
        // sent to the screen.
        if (name) {
            err_plain(name_shown(name).c_str());
            err_plain(" ");
        }
        // The refused name comes first, so kind 1 reads "2x invalid name" and kind 2 "2x invalid
        // varname". Both answer 198, the result of err_invalid.
        rc = err_invalid(kind == 1 ? err_msg_entry(40) : "varname");
        break;
    case 3:
        rc = err_msg_arg(name, 42, 110);
        break;
    case 4:
        rc = err_msg_arg(name, 43, 111);
        break;
    case 5:
        err_plain(name ? name : "");
        err_plain(" ");
        err_plain("not found");
        err_plain("\n");
        rc = 111;
        break;
    case 6:
        if (name) {
            err_plain(name);
            err_plain(" ");
        }
        err_plain("not labeled\n");
        rc = 182;
        break;
    default:
        // An unknown kind is passed on as code 9202. No table or case has it, so no message text
        // is printed and 9202 is returned.
        rc = err_report(9202);
        break;
    }
    interp.output_level = saved;
    return rc;
}

// Prints "invalid" and the text on one line and answers 198. It does not restore the level;
// report_table and err_name_msg can use it because the level is restored further out.
int err_invalid(const char *text)
{
    err_plain("invalid");
    err_plain(" ");
    err_plain(text ? text : "");
    err_plain("\n");
    return 198;
}

// Without a name the line reads "equation not found", with no double blank. Answers 303 and leaves
// the level raised.
int err_equation_not_found(const char *name)
{
    err_plain("equation");
    err_plain(" ");
    if (name) {
        err_plain(name);
        err_plain(" ");
    }
    err_plain("not found");
    err_plain("\n");
    return 303;
}

// Prints the same words and gives the same 111 as kind 5 of err_name_msg, but it writes the KMCL
// header when the flag is set and leaves the level at the error level.
int err_not_found(const char *name)
{
    err_header();
    err_plain(name ? name : "");
    err_plain(" ");
    err_plain("not found");
    err_plain("\n");
    return 111;
}

// A stored name that begins with an underscore is a local macro, and the message shows it the way
// a user writes it: "_i" gives "local macro `i' not found". Any other name is global: "S" gives
// "global macro $S not found". A null name is treated as an empty global one.
int err_macro_not_found(const char *stored_name)
{
    const char *name = stored_name ? stored_name : "";
    if (name[0] == '_') {
        err_plain("local macro ");
        err_plain("`");
        err_plain(name + 1);
        err_plain("' ");
        err_plain("not found");
        err_plain("\n");
        return 111;
    }
    err_plain("global macro $");
    // err_not_found adds the name, the ending and the newline, and supplies the 111.
    return err_not_found(name);
}

int err_variable_not_found(const char *name)
{
    err_header();
    err_plain("variable");
    err_plain(" ");
    // Only the switches to and from bold are KMCL. The name between them goes through err_plain,
    // so braces in it are shown and cannot act as markup.
    err_kmcl("{bf}");
    err_header();
    err_plain(name ? name : "");
    err_kmcl("{sf} ");
    err_plain("not found");
    err_plain("\n");
    return 111;
}

// Starts an error line that the caller then completes. The level is raised even for a null text
// and is left raised, so that what follows is in the same style.
void err_prefix(const char *text)
{
    interp.output_level = LEVEL_ERROR;
    if (!text) return;
    err_plain(text);
    // The length is counted in bytes. Up to 29 the message follows on the same line after a colon;
    // from 30 on it starts on a new line.
    err_plain(std::strlen(text) < 30 ? ":  " : "\n");
}

// Sets a standard message behind a prefix in one KMCL paragraph. A null or empty prefix makes this
// a plain err_report. With a prefix, the header is written whatever the flag says, and the prefix
// is printed even for code 0, where no message follows it. The result is that of err_report, so
// substituted codes come through here as well.
int err_report_with_prefix(const char *prefix, int code, bool colon)
{
    if (!prefix || !*prefix) return err_report(code);
    uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    disp_kmcl_header();
    disp_set_style();
    err_kmcl("{p 0 4 2}\n");
    err_plain(prefix);
    if (colon) err_kmcl(":");
    err_kmcl(" ");
    uint8_t flag = interp.err_kmcl_header;
    // Cleared only for the nested call: err_report would otherwise write the header again in the
    // middle of the open paragraph. The caller's value is put back straight afterwards.
    interp.err_kmcl_header = 0;
    int rc = err_report(code);
    interp.err_kmcl_header = flag;
    interp.output_level = LEVEL_ERROR;
    err_kmcl("{p_end}\n");
    interp.output_level = saved;
    return rc;
}

// Prints the message for a numlist code, with wording for a single number when single is true: 123
// reads "single number required" and not "invalid numlist has too many elements". A code outside
// 121 to 127 prints nothing and gives 0, which tells the caller that the code was not handled.
int numlist_error(int code, bool single)
{
    if (code < 121 || code > 127) return 0;
    uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    disp_kmcl_header();
    disp_set_style();

    static const char *const list_texts[] = {
        "invalid numlist\n",
        "invalid numlist has too few elements\n",
        "invalid numlist has too many elements\n",
        "invalid numlist has elements out of order\n",
        "invalid numlist has elements outside of allowed range\n",
        "invalid numlist has noninteger elements\n",
        "invalid numlist has missing values\n",
    };
    static const char *const single_texts[] = {
        "invalid number\n",
        "number required\n",
        "single number required\n",
        "invalid numlist has elements out of order\n",
        "invalid number, outside of allowed range\n",
        "invalid number, noninteger value\n",
        "invalid number, missing not allowed\n",
    };
    // The range check at the top keeps this index between 0 and 6. Both arrays need seven texts in
    // code order, so a new code means a row in each and a wider check.
    err_plain((single ? single_texts : list_texts)[code - 121]);
    interp.output_level = saved;
    return code;
}

// Prints one paragraph of the form "'abc' found where number expected" and answers 198. The quote
// flags also decide how a piece is printed: quoted text is shown as plain characters, while
// unquoted text goes out as KMCL. A null or empty piece becomes the word "nothing" without quotes,
// whatever its flag says. The level is not restored.
int err_found_where_expected(const char *text, bool quote_text, const char *what, bool quote_what)
{
    bool have_text = text && *text;
    bool have_what = what && *what;
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    err_kmcl("{p}\n");

    if (have_text && quote_text) {
        err_plain("'");
        size_t n = std::strlen(text);
        // Text of up to 20 bytes is shown whole. Longer text is shortened so that a long token
        // does not swamp the message.
        if (n <= 20) {
            // The found text is typed or read, never markup: its braces are
            // shown as characters so that it cannot open a directive.
            err_plain(text);
        } else {
            // Both pieces end and begin on whole characters: half of one
            // would leave a stray byte in the message.
            const int64_t len = static_cast<int64_t>(n);
            // The counts are bytes. With one-byte characters, "abcdefghijklmnopqrstuvwxyz0123"
            // keeps its first 19 and last 3 and is shown as "abcdefghijklmnopqrs...123".
            std::string head(text, static_cast<size_t>(ustr_whole_prefix(text, len, 19)));
            head += "...";
            err_plain(head.c_str());
            // ustr_whole_suffix gives an offset into text, so the tail is printed from the
            // original string and needs no copy.
            err_plain(text + ustr_whole_suffix(text, len, 3));
        }
        err_plain("'");
    } else {
        err_kmcl(have_text ? text : err_msg_entry(72));
    }
    err_kmcl("\n");
    err_kmcl("found where\n");
    // The expected item is never shortened, unlike the found text.
    if (have_what && quote_what) {
        err_plain("'");
        err_plain(what);
        err_plain("'");
    } else {
        err_kmcl(have_what ? what : err_msg_entry(72));
    }
    err_kmcl("\n");
    err_kmcl("expected\n");
    err_kmcl("{p_end}\n");
    return 198;
}

// Prints ready-made text with its braces shown as characters. The caller supplies any newline, and
// the level stays raised afterwards.
void err_print(const std::string &text)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(text.c_str());
}

// The counterpart of err_print for text whose markup should take effect. Braces act as directives
// here, so user text has to be escaped before it is put into kmcl. The style is set first because
// markup does not do that by itself.
void err_print_kmcl(const std::string &kmcl)
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    disp_kmcl(kmcl.c_str());
}
