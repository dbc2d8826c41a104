// One call of a static Java method: attach, class, arguments, call,
// references deleted, exception reported.
#include "kernel/java/jni_static_call.h"

#include <jni.h>

#include <cstdlib>

#include "kernel/java/jni_natives.h"
#include "kernel/java/jvm.h"

void jni_cut_utf8(std::string &s, size_t max)
{
    if (s.size() <= max) return;
    size_t end = max;
    // Step back over continuation bytes to the start of the character
    // that would be cut, and leave it out.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
}

int jni_call_static(const char *class_name, const char *method, const char *sig, const std::vector<jni_arg> &args,
                    std::string *text, size_t text_max)
{
    JNIEnv *env = nullptr;
    if (int rc = jvm_attach(&env)) return rc > 0 ? -rc : rc;
    int result = 0;
    jclass cls = env->FindClass(class_name);
    if (!cls) {
        jni_exception_rc(env, 0);
        return -5101;
    }
    std::vector<jvalue> jv(args.size());
    std::vector<jobject> made;
    bool strings_ok = true;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k].is_list) continue;
        if (!args[k].is_text) {
            jv[k].i = args[k].i;
            continue;
        }
        jstring s = jni_new_string(env, args[k].s.data(), static_cast<int64_t>(args[k].s.size()));
        if (!s) {
            strings_ok = false;
            result = -5101;
            break;
        }
        made.push_back(s);
        jv[k].l = s;
    }
    jmethodID m = strings_ok ? env->GetStaticMethodID(cls, method, sig) : nullptr;
    // The text arrays are made once the method is known; no list is a
    // null array. A text that cannot be made is -5101, as for the others.
    for (size_t k = 0; m && k < args.size(); ++k) {
        if (!args[k].is_list) continue;
        jv[k].l = nullptr;
        if (!args[k].has_list) continue;
        const std::vector<std::string> &list = args[k].list;
        jobjectArray a = jni_new_string_array(env, static_cast<int>(list.size()));
        bool ok = a != nullptr;
        if (a) made.push_back(a);
        for (size_t e = 0; ok && e < list.size(); ++e) {
            jstring s = jni_new_string(env, list[e].data(), static_cast<int64_t>(list[e].size()));
            ok = s != nullptr;
            if (s) {
                env->SetObjectArrayElement(a, static_cast<jsize>(e), s);
                env->DeleteLocalRef(s);
            }
        }
        if (!ok) {
            strings_ok = false;
            result = -5101;
            break;
        }
        jv[k].l = a;
    }
    if (strings_ok) {
        if (m && !text) {
            result = env->CallStaticIntMethodA(cls, m, jv.data());
        } else if (m) {
            auto answer = static_cast<jstring>(env->CallStaticObjectMethodA(cls, m, jv.data()));
            if (env->ExceptionCheck()) {
                result = 0;
            } else if (!answer) {
                result = -1;
            } else {
                char *bytes = jni_get_string(env, answer);
                if (bytes) {
                    *text = bytes;
                    std::free(bytes);
                    jni_cut_utf8(*text, text_max);
                } else {
                    result = -1;
                }
            }
            if (answer) env->DeleteLocalRef(answer);
        }
        if (env->ExceptionCheck()) result = 0;
    }
    env->DeleteLocalRef(cls);
    for (jobject o : made) env->DeleteLocalRef(o);
    jni_exception_rc(env, result);
    return result;
}

