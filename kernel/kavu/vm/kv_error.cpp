// Run-time error messages and the traceback: see the header.
#include "kernel/kavu/vm/kv_error.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"

namespace {

// Level given to disp_text_at for each traceback entry, and compared with interp.quiet_level to
// decide whether the output is flushed at once.
constexpr uint8_t LEVEL_ERROR = 3;

struct code_text {
    int32_t code;
    const char *text;
};

// Searched from the top by kv_error_text, so a code listed twice would give its first text. The
// ascending order is for readers only; the search does not rely on it.
const code_text TABLE[] = {
    {601, "file not found"},
    {602, "file already exists"},
    {603, "file could not be opened"},
    {608, "file is read-only"},
    {610, "file format error"},
    {630, "web file not supported in this Korva"},
    {631, "host not found"},
    {632, "web file not allowed in this context"},
    {633, "web file not allowed in this context"},
    {660, "proxy host not found"},
    {662, "proxy server refused request to send"},
    {663, "remote connection to proxy failed"},
    {665, "could not set socket nonblocking"},
    {667, "opsys refused"},
    {668, "opsys refused"},
    {669, "invalid URL"},
    {670, "invalid network port number"},
    {671, "unknown network protocol"},
    {672, "server refused to send file"},
    {673, "authorization required by server"},
    {674, "unexpected response from server"},
    {675, "server reported server error"},
    {677, "remote connection failed"},
    {678, "could not open local network socket"},
    {679, "unexpected web error"},
    {691, "I/O error"},
    {699, "insufficient disk space"},
    {3001, "incorrect number of arguments"},
    {3002, "identical arguments not allowed"},
    {3010, "attempt to dereference NULL pointer"},
    {3011, "invalid lval"},
    {3012, "undefined operation on pointer (e.g., p1>p2)"},
    {3020, "class child/parent compiled at different times"},
    {3021, "class compiled at different times"},
    {3022, "function not supported on this platform"},
    {3099, "Korva (not Kavu) limit exceeded"},
    {3101, "matrix found where function required"},
    {3102, "function found where matrix required"},
    {3103, "view found where array required"},
    {3104, "array found where view required"},
    {3200, "conformability error"},
    {3201, "vector required"},
    {3202, "rowvector required"},
    {3203, "colvector required"},
    {3204, "matrix found where scalar required"},
    {3205, "square matrix required"},
    {3206, "invalid use of view containing op.vars"},
    {3208, "more than 2 billion rows or columns (LAPACK)"},
    {3209, "more than 281 terarows or teracolumns"},
    {3250, "type mismatch"},
    {3251, "nonnumeric found where numeric required"},
    {3252, "noncomplex found where complex required"},
    {3253, "nonreal found where real required"},
    {3254, "nonstring found where string required"},
    {3255, "real or string required"},
    {3256, "numeric or string required"},
    {3257, "nonpointer found where pointer required"},
    {3258, "nonvoid found where void required"},
    {3259, "nonstruct found where struct required"},
    {3260, "nonclass found where class required"},
    {3261, "non class/struct found where class/struct required"},
    {3300, "argument out of range"},
    {3301, "subscript invalid"},
    {3302, "invalid %fmt"},
    {3303, "invalid permutation vector"},
    {3304, "struct nested too deeply"},
    {3305, "class nested too deeply"},
    {3351, "argument has missing values"},
    {3352, "singular matrix"},
    {3353, "matrix not positive definite"},
    {3360, "failure to converge"},
    {3492, "resulting string too long"},
    {3499, "variable or function not found"},
    {3500, "invalid Korva variable name"},
    {3598, "Korva returned error"},
    {3601, "invalid file handle"},
    {3602, "invalid filename"},
    {3603, "invalid file mode"},
    {3610, "file from more recent version of Korva"},
    {3611, "too many open files"},
    {3612, "file too large for 32-bit Korva"},
    {3621, "attempt to write read-only file"},
    {3622, "attempt to read write-only file"},
    {3623, "attempt to seek append-only file"},
    {3698, "file seek error"},
    {3900, "out of memory"},
    {3901, "macro memory in use"},
    {3930, "error in LAPACK routine"},
    {3995, "unallocated function"},
    {3996, "built-in unallocated"},
    {3997, "unimplemented opcode"},
    {3998, "stack overflow"},
    {3999, "system assertion false"},
};

// The name shown in a traceback entry: "f()", or "f::g()" when there is a subname. It is empty
// when no function is current or the function has no name, and the entry then shows only blanks
// before its colon.
std::string display_name()
{
    const KavuValue *f = kv_vm.cur_fn;
    if (!f || !f->name) return "";
    std::string n = f->name->name;
    if (f->name->subname[0]) n += std::string("::") + f->name->subname;
    char stmt[32];
    // Only the name carrying the present statement level is shortened. At level 2 "<istmt2>"
    // becomes "<istmt>", while any other name gets its "()".
    std::snprintf(stmt, sizeof stmt, "<istmt%d>", kv_stmt_level);
    if (n == stmt) return "<istmt>";
    return n + "()";
}

// Formats one entry without its newline. The number comes from kv_vm.error_word, not from a
// parameter, so a caller that wants the code shown must have it in the error word beforehand. The
// dash of the other form lands under the last digit of the code. A name over 24 characters pushes
// the columns right, and text past 599 bytes is cut.
std::string entry(const std::string &who, const char *message, bool with_code)
{
    char buf[600];
    if (with_code)
        std::snprintf(buf, sizeof buf, "%24s: %5d  %s", who.c_str(), kv_vm.error_word, message);
    else
        std::snprintf(buf, sizeof buf, "%24s:     -  %s", who.c_str(), message);
    return buf;
}

}  // namespace

const char *kv_error_text(int32_t code)
{
    for (const code_text &e : TABLE)
        if (e.code == code) return e.text;
    // Codes the table lacks still get a text: 650 gives "file error", 3400 gives "Korva returned
    // error".
    if (code >= 600 && code <= 699) return "file error";
    return "Korva returned error";
}

int kv_traceback(const char *message, bool with_code)
{
    const std::string who = display_name();
    std::string out;
    // An error inside a built-in takes two lines: the built-in gets the message and the code, and
    // the function that called it gets "function returned error" with a dash.
    if (kv_vm.running_builtin) {
        out = entry(kv_vm.running_builtin, message, with_code) + "\n";
        out += entry(who, "function returned error", false);
    } else {
        out = entry(who, message, with_code);
    }
    if (kv_vm.line != 0) out += " [" + std::to_string(kv_vm.line) + "]";
    if (set_shared.kavudebug && kv_vm.code_base)
        out += " {" + std::to_string(static_cast<long long>(kv_vm.code_ptr - kv_vm.code_base)) + "}";
    out += "\n";
    const int rc = disp_text_at(LEVEL_ERROR, out);
    if (LEVEL_ERROR >= interp.quiet_level) disp_flush();
    return rc;
}

// Turns the error word into KV_ERR_PASSED once the failing function has its entry, so each
// function further up adds a line without a code. With 3301 raised in f called by g, f shows "3301
// subscript invalid" and g shows "-  function returned error".
void kv_report_error()
{
    const int32_t e = kv_vm.error_word;
    if (e <= 1 || e == KV_ERR_RETURN || e == KV_ERR_EXIT) return;
    if (e == KV_ERR_PASSED) {
        kv_traceback("function returned error", false);
        return;
    }
    // kv_error_msg has already printed the entry for this function; a second one here would repeat
    // it.
    if (e == KV_ERR_REPORTED) {
        kv_vm.error_word = KV_ERR_PASSED;
        return;
    }
    // The traceback reads the code from the error word, so the word may change only afterwards.
    kv_traceback(kv_error_text(e), true);
    kv_vm.error_word = KV_ERR_PASSED;
}

// A count rather than a flag, so that leaving an inner kv_quiet_scope does not switch messages
// back on for the outer one.
int32_t kv_quiet_errors = 0;

void kv_error_msg(int32_t code, const char *message)
{
    // The plain code stays in the error word for the caller to read, and first_error is left
    // untouched.
    if (kv_quiet_errors > 0) {
        kv_vm.error_word = code;
        return;
    }
    // Must precede kv_traceback, which prints the number from the error word. first_error keeps
    // the earliest code, 0 meaning none so far.
    kv_vm.error_word = code;
    if (kv_vm.first_error == 0) kv_vm.first_error = code;
    kv_traceback(message, true);
    kv_vm.error_word = KV_ERR_REPORTED;
}
