// Natives of com.korva.kfi.KFIToolkit: printing to the Results window and
// running commands for Java code. On the terminal host the printing runs
// directly on the kernel's thread (no window takes the work).
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/java/jni_register.h"
#include "kernel/java/jvm.h"
#include "kernel/output/text/disp.h"
#include "platform/paths.h"

namespace {

// In-progress flags: a nested call of the same native returns at once.
bool in_display = false, in_error = false, in_execute = false, in_temp_name = false, in_format = false;
// The counter of getTempFile's names; it never goes back to 0.
int temp_file_counter = 0;

void print_at(JNIEnv *env, jstring text, uint8_t level, bool *busy)
{
    if (*busy)
        return;
    *busy = true;
    if (char *t = jni_get_string(env, text)) {
        const uint8_t old = interp.output_level;
        interp.output_level = level;
        disp_set_style();
        print_lines_with(t, disp_kmcl);
        interp.output_level = old;
        std::free(t);
    }
    *busy = false;
}

void JNICALL tk_display(JNIEnv *env, jclass, jstring text) { print_at(env, text, 0, &in_display); }

void JNICALL tk_error(JNIEnv *env, jclass, jstring text) { print_at(env, text, 3, &in_error); }

jboolean JNICALL tk_error_debug(JNIEnv *env, jclass, jstring text)
{
    if (!interp.debug)
        return JNI_FALSE;
    print_at(env, text, 3, &in_error);
    return JNI_TRUE;
}

jint JNICALL tk_execute_command(JNIEnv *env, jclass, jstring cmd, jboolean echo)
{
    if (in_execute)
        return 0;
    char *t = jni_get_string(env, cmd);
    if (!t)
        return 0;
    in_execute = true;
    int rc = cmd_exec_expanded(t, echo ? 1 : 0, 0);
    in_execute = false;
    std::free(t);
    return rc;
}

jdouble JNICALL tk_caller_version(JNIEnv *, jclass) { return interp.version / 100.0; }

jint JNICALL tk_pollstd(JNIEnv *, jclass)
{
    if (!winpoll.suspended)
        interp_poll_break(winpoll.pollrate[0]);
    return interp.break_flag;
}

jint JNICALL tk_pollnow(JNIEnv *, jclass)
{
    if (!winpoll.suspended)
        win_pump_pending(0);
    return interp.break_flag;
}

jstring JNICALL tk_temp_name(JNIEnv *env, jclass)
{
    if (in_temp_name)
        return jni_new_string(env, "");
    in_temp_name = true;
    char b[129];
    temp_name_new(b);
    in_temp_name = false;
    return jni_new_string(env, b);
}

jstring JNICALL tk_temp_file(JNIEnv *env, jclass)
{
    temp_file_counter = temp_file_counter >= 1544000000 ? 1 : temp_file_counter + 1;
    char b[PATH_BUF_SIZE];
    if (temp_filename(b, '_', temp_file_counter, 0, sizeof b))
        return jni_new_string(env, "");
    path_make_absolute(b, sizeof b);
    return jni_new_string(env, b);
}

jstring JNICALL tk_working_dir(JNIEnv *env, jclass)
{
    // The empty text when the system cannot tell the folder or it is too long.
    std::string cwd;
    if (plat_getcwd(cwd) != 0 || cwd.size() >= 5286)
        cwd.clear();
    return jni_new_string(env, cwd.c_str());
}

jboolean JNICALL tk_valid_name(JNIEnv *env, jclass, jstring jname)
{
    char *t = jni_get_string(env, jname);
    if (!t)
        return JNI_FALSE;
    const bool ok = std::strlen(t) <= 128 && !std::strchr(t, ' ') && name_check(t, false) == 0 &&
                    name_is_reserved_word(t) == 0;
    std::free(t);
    return ok;
}

jstring JNICALL tk_format_value(JNIEnv *env, jclass, jdouble x, jstring jfmt)
{
    if (in_format)
        return nullptr;
    char *t = jni_get_string(env, jfmt);
    if (!t)
        return nullptr;
    in_format = true;
    std::string fmt(t, std::min<size_t>(std::strlen(t), 56));
    std::free(t);
    jstring out = nullptr;
    if (!fmt_parse(fmt.c_str(), 0, nullptr)) {
        std::string b(DISPLAY_BUFFER_SIZE, '\0');
        dfmt_number_to(b.data(), fmt.c_str(), x);
        // The result keeps at most 56 bytes, cut on a character boundary.
        size_t n = std::strlen(b.c_str());
        if (n > 56) {
            n = 56;
            while (n > 0 && (static_cast<unsigned char>(b[n]) & 0xC0) == 0x80)
                --n;
        }
        out = jni_new_string(env, b.c_str(), (int64_t)n);
    }
    in_format = false;
    return out;
}

const JNINativeMethod natives[] = {
    {const_cast<char *>("display"), const_cast<char *>("(Ljava/lang/String;)V"), (void *)tk_display},
    {const_cast<char *>("error"), const_cast<char *>("(Ljava/lang/String;)V"), (void *)tk_error},
    {const_cast<char *>("errorDebug"), const_cast<char *>("(Ljava/lang/String;)Z"), (void *)tk_error_debug},
    {const_cast<char *>("executeCommand"), const_cast<char *>("(Ljava/lang/String;Z)I"), (void *)tk_execute_command},
    {const_cast<char *>("getCallerVersion"), const_cast<char *>("()D"), (void *)tk_caller_version},
    {const_cast<char *>("pollstd"), const_cast<char *>("()I"), (void *)tk_pollstd},
    {const_cast<char *>("pollnow"), const_cast<char *>("()I"), (void *)tk_pollnow},
    {const_cast<char *>("getTempName"), const_cast<char *>("()Ljava/lang/String;"), (void *)tk_temp_name},
    {const_cast<char *>("getTempFile"), const_cast<char *>("()Ljava/lang/String;"), (void *)tk_temp_file},
    {const_cast<char *>("getWorkingDir"), const_cast<char *>("()Ljava/lang/String;"), (void *)tk_working_dir},
    {const_cast<char *>("isValidName"), const_cast<char *>("(Ljava/lang/String;)Z"), (void *)tk_valid_name},
    {const_cast<char *>("formatValue"), const_cast<char *>("(DLjava/lang/String;)Ljava/lang/String;"),
     (void *)tk_format_value},
};

}  // namespace

int jni_register_toolkit(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/KFIToolkit", natives, (int)(sizeof natives / sizeof natives[0]));
}
