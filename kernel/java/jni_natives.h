// Helpers shared by the natives of the toolkit classes.
#pragma once
#include <jni.h>

#include <cstdlib>

#include "kernel/java/jvm.h"

// A converted Java string, freed when it goes out of scope; null when the
// string was null or could not be converted.
class jni_text {
public:
    jni_text(JNIEnv *env, jstring s) : p_(jni_get_string(env, s)) {}
    ~jni_text() { std::free(p_); }
    jni_text(const jni_text &) = delete;
    jni_text &operator=(const jni_text &) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    const char *get() const { return p_; }

private:
    char *p_;
};

// A malloc'ed kernel text handed to Java as a string (freed here); null
// stays null.
inline jstring jni_take_string(JNIEnv *env, char *text)
{
    if (!text)
        return nullptr;
    jstring s = jni_new_string(env, text);
    std::free(text);
    return s;
}

// A new java.lang.Double of x (null when Java threw).
jobject jni_new_double(JNIEnv *env, double x);

// A String[] of n texts (empty strings to start with); null when it cannot
// be made.
jobjectArray jni_new_string_array(JNIEnv *env, int n);

#define JNI_NATIVE(name, sig, fn) {const_cast<char *>(name), const_cast<char *>(sig), reinterpret_cast<void *>(fn)}
