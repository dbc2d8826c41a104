// Natives of com.korva.kfi.KFIToolkit: printing to the Results window and
// running commands for Java code. On the terminal host the printing runs
// directly on the kernel's thread (no window takes the work).
#include <cstdlib>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/java/jni_register.h"
#include "kernel/java/jvm.h"
#include "kernel/output/disp.h"

namespace {

// In-progress flags: a nested call of the same native returns at once.
bool in_display = false, in_error = false, in_execute = false;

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

const JNINativeMethod natives[] = {
    {const_cast<char *>("display"), const_cast<char *>("(Ljava/lang/String;)V"), (void *)tk_display},
    {const_cast<char *>("error"), const_cast<char *>("(Ljava/lang/String;)V"), (void *)tk_error},
    {const_cast<char *>("errorDebug"), const_cast<char *>("(Ljava/lang/String;)Z"), (void *)tk_error_debug},
    {const_cast<char *>("executeCommand"), const_cast<char *>("(Ljava/lang/String;Z)I"), (void *)tk_execute_command},
    {const_cast<char *>("getCallerVersion"), const_cast<char *>("()D"), (void *)tk_caller_version},
};

}  // namespace

int jni_register_toolkit(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/KFIToolkit", natives, (int)(sizeof natives / sizeof natives[0]));
}
