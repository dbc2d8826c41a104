// Registration of the natives, class by class, in a fixed order.
#include "kernel/java/jni_register.h"

#include "kernel/java/jvm.h"

jni_hooks jni_hook;

namespace {

int register_kavu(JNIEnv *env) { return jni_hook.register_kavu ? jni_hook.register_kavu(env) : 0; }

}  // namespace

int jni_register_class(JNIEnv *env, const char *class_name, const JNINativeMethod *natives, int count)
{
    if (jclass cls = env->FindClass(class_name)) {
        // Each native is offered on its own. One the class does not declare
        // leaves NoSuchMethodError pending, and no JNI call may be made
        // with an exception pending, so the class's later natives are not
        // offered: the registration fails as a whole (5100).
        for (int i = 0; i < count && !env->ExceptionCheck(); ++i)
            env->RegisterNatives(cls, natives + i, 1);
        env->DeleteLocalRef(cls);
    }
    if (!env->ExceptionCheck())
        return 0;
    jni_exception_report(env);
    env->ExceptionClear();
    return 5100;
}

int jni_register_all(JNIEnv *env)
{
    int (*const classes[])(JNIEnv *) = {jni_register_data,       jni_register_frame,      jni_register_matrix,
                                        register_kavu,           jni_register_globalbase, jni_register_valuelabel,
                                        jni_register_ui,         jni_register_toolkit,    jni_register_preference,
                                        jni_register_resource,   jni_register_urlextender};
    for (auto reg : classes)
        if (int rc = reg(env))
            return rc;
    return jni_exception_rc(env, 0);
}
