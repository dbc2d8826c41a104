// Natives of com.korva.ui.UITools. The terminal host has no windows: the
// commands and the busy state are served on the kernel's thread, while
// dialogs, the Viewer, the main window's geometry and the file chooser
// answer through the hooks the desktop sets, and as absent windows do
// without them (nothing, 0, -1, no file chosen); a dialog opens through the
// dialogs' entry by name, and files are chosen in the kernel's own chooser
// through the main window.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/java/file_chooser_request.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/interp/core/host_services.h"

namespace {

void JNICALL ui_queue(JNIEnv *env, jclass, jstring jcmd, jboolean show)
{
    jni_text cmd(env, jcmd);
    if (!cmd)
        return;
    if (show) {
        host_submit_command(cmd.get());
        return;
    }
    // A hidden command: neither echoed nor kept in the review history.
    host_push_key(255);
    host_push_text(cmd.get());
    host_push_key('\r');
}

jint JNICALL ui_execute(JNIEnv *env, jclass, jstring jcmd)
{
    jni_text cmd(env, jcmd);
    if (!cmd)
        return 0;
    const uint8_t busy = interp.busy, main_busy = interp.main_busy;
    int rc = 0;
    const bool ran = cmd_exec_for_gui(cmd.get(), &rc, 0);
    interp.busy = busy;
    interp.main_busy = main_busy;
    return ran ? rc : -1;
}

jboolean JNICALL ui_is_busy(JNIEnv *, jclass) { return interp.busy || interp.main_busy; }

jboolean JNICALL ui_show_dialog(JNIEnv *env, jclass, jstring jname, jstring jdlgname, jstring jmessage)
{
    jni_text name(env, jname);
    if (!name || !jni_hook.show_dialog)
        return JNI_FALSE;
    jni_text dlgname(env, jdlgname), message(env, jmessage);
    return jni_hook.show_dialog(name.get(), dlgname ? dlgname.get() : "", message ? message.get() : "") ? JNI_TRUE
                                                                                                       : JNI_FALSE;
}

// The text is followed as typed after view: its first word may name a
// link verb, and a text without one is viewed as a file. The desktop's
// Viewer fills the hook; the terminal host shows nothing.
void JNICALL ui_view(JNIEnv *env, jclass, jstring jtext)
{
    jni_text text(env, jtext);
    if (!text || !jni_hook.view)
        return;
    jni_hook.view(text.get());
}

jint JNICALL ui_window_bg(JNIEnv *, jclass) { return jni_hook.window_bg ? jni_hook.window_bg() : -1; }

jint window_geometry(int which) { return jni_hook.window_geometry ? jni_hook.window_geometry(which) : 0; }
jint JNICALL ui_window_x(JNIEnv *, jclass) { return window_geometry(0); }
jint JNICALL ui_window_y(JNIEnv *, jclass) { return window_geometry(1); }
jint JNICALL ui_window_cx(JNIEnv *, jclass) { return window_geometry(2); }
jint JNICALL ui_window_cy(JNIEnv *, jclass) { return window_geometry(3); }

// Copies a text into a fixed field, cut at a character boundary.
void put_field(char *dst, size_t size, const char *text)
{
    size_t n = std::strlen(text);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(dst, text, n);
    dst[n] = '\0';
}

// The chooser is the kernel's own, shown by the main window; its title is
// the chooser's Open or Save As. Without a main window, or when the user
// cancels, no path.
jobjectArray JNICALL ui_file_dialog(JNIEnv *env, jclass, jstring cls, jstring title, jstring jfolder,
                                    jstring jfilter, jboolean save, jboolean multiple)
{
    if (!cls || !title || !jfolder || !jfilter)
        return nullptr;
    if (!jni_hook.file_chooser)
        return jni_new_string_array(env, 0);
    jni_text folder(env, jfolder), filter(env, jfilter);
    auto req = std::make_unique<file_chooser_request>();
    put_field(req->initial_dir, sizeof req->initial_dir, folder ? folder.get() : "");
    put_field(req->filter, sizeof req->filter, filter ? filter.get() : "");
    req->save = save ? 1 : 0;
    req->multiselect = multiple ? 1 : 0;
    req->count = 0;
    if (!jni_hook.file_chooser(req.get()) || req->count <= 0)
        return jni_new_string_array(env, 0);
    jobjectArray out = jni_new_string_array(env, req->count);
    if (!out)
        return nullptr;
    for (int k = 0; k < req->count; ++k) {
        jstring s = jni_new_string(env, req->results[k]);
        if (!s)
            return nullptr;
        env->SetObjectArrayElement(out, k, s);
        env->DeleteLocalRef(s);
    }
    return out;
}

const JNINativeMethod natives[] = {
    JNI_NATIVE("queue", "(Ljava/lang/String;Z)V", ui_queue),
    JNI_NATIVE("execute", "(Ljava/lang/String;)I", ui_execute),
    JNI_NATIVE("isKorvaBusy", "()Z", ui_is_busy),
    JNI_NATIVE("showDialog", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z", ui_show_dialog),
    JNI_NATIVE("view", "(Ljava/lang/String;)V", ui_view),
    JNI_NATIVE("_getSysWindowBg", "()I", ui_window_bg),
    JNI_NATIVE("_getWindowX", "()I", ui_window_x),
    JNI_NATIVE("_getWindowY", "()I", ui_window_y),
    JNI_NATIVE("_getWindowCX", "()I", ui_window_cx),
    JNI_NATIVE("_getWindowCY", "()I", ui_window_cy),
    JNI_NATIVE("krFileDialog",
               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ZZ)[Ljava/lang/String;",
               ui_file_dialog),
};

}  // namespace

int jni_register_ui(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/ui/UITools", natives, (int)(sizeof natives / sizeof natives[0]));
}
