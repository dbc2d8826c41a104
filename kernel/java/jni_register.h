// Registration of the kernel's native methods on the toolkit's Java
// classes, once, right after the virtual machine has started. No native is
// found by symbol name.
#pragma once
#include <jni.h>

struct file_chooser_request;

// Registers the natives of every toolkit class in order; 0, or 5100 after
// the first class that is missing or does not declare one of its natives
// (its stack trace printed). Later classes then stay unregistered.
int jni_register_all(JNIEnv *env);

// Registers count natives on the named class, one RegisterNatives call
// each; 0, or 5100 with the pending exception reported and cleared.
int jni_register_class(JNIEnv *env, const char *class_name, const JNINativeMethod *natives, int count);

// The per-class registrations.
int jni_register_data(JNIEnv *env);
int jni_register_frame(JNIEnv *env);
int jni_register_matrix(JNIEnv *env);
int jni_register_globalbase(JNIEnv *env);
int jni_register_valuelabel(JNIEnv *env);
int jni_register_ui(JNIEnv *env);
int jni_register_toolkit(JNIEnv *env);
int jni_register_preference(JNIEnv *env);
int jni_register_resource(JNIEnv *env);
int jni_register_urlextender(JNIEnv *env);

// The registrations of classes whose natives live in the areas above the
// bridge, set by those areas' registration routines. A null hook registers
// nothing for its class.
struct jni_hooks {
    // com/korva/kfi/Kavu, set by kavu_register.
    int (*register_kavu)(JNIEnv *env);
    // UITools.showDialog: opens the dialog of a definition name with an
    // optional dialog name and __MESSAGE text; true when it was opened. Set
    // by the dialogs; null: no dialog opens.
    bool (*show_dialog)(const char *defname, const char *dlgname, const char *message);
    // UITools.view: follows the text as typed after view (set by the
    // desktop's Viewer); null: nothing is shown.
    void (*view)(const char *text);
    // UITools._getWindowX/Y/CX/CY: the main window's left, top, width and
    // height (which 0 to 3); UITools._getSysWindowBg: its background colour
    // as 0xRRGGBB. Set by the desktop's main window; null: 0 and -1.
    int (*window_geometry)(int which);
    int (*window_bg)();
    // UITools.krFileDialog: hands the request to the main window, which
    // shows the kernel's stand-alone file chooser; true when files were
    // chosen. Set by the desktop's main window; null: no file chosen.
    bool (*file_chooser)(file_chooser_request *req);
};
extern jni_hooks jni_hook;
