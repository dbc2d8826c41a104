// Natives of com.korva.kfi.GlobalBase: macros, scalars, stored results,
// c() values and characteristics for Java code. One int argument, compared
// with the TYPE_* constants of the calling class, selects where a macro or
// scalar lives.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/java/jni_globalbase.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/output/text/utf8_text.h"

// Answers Java's calls to read and write named values by passing them on to the kernel's stores. A
// native that takes a type first fills consts through consts_read, converts its strings, and has
// which turn the number into the index that picks the store; the characteristic natives need no
// type and go straight to theirs. Getters answer null for a value that is absent or of the other
// kind. Setters answer a return code, where 0 also covers an argument that could not be converted
// or a type they do not serve. Apart from characteristics, a name must pass jglobal_name_ok before
// anything is written.
bool jglobal_name_ok(const char *name)
{
    static const char bad[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    // The bytes are read as unsigned, since the tests below compare with 0x80 and shift right; as
    // a signed char, a byte above 0x7F would be negative and pass for ASCII.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    if (!*p)
        return false;
    // The first character: an underscore or a letter of any script (a
    // currency sign, a digit or a symbol beyond ASCII is none).
    if (!(*p == '_' || ustr_starts_with_letter(name, -1) == 1))
        return false;
    int chars = 0;
    while (*p) {
        // Only ASCII bytes are looked up in the list, so no byte of a multibyte character can
        // match. The loop condition keeps out the terminator, which strchr would report as found.
        if (*p < 0x80 && std::strchr(bad, *p))
            return false;
        // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4
        // is 14, so three; 0xF0 >> 3 is 30, so four. A stray 0x80 fits none of these and counts as
        // one character.
        int len = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 1;
        // A sequence that breaks off early falls back to one byte. The terminator is no
        // continuation byte, so the check stops there and p cannot step past the end of the name.
        for (int k = 1; k < len; ++k)
            if ((p[k] & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        p += len;
        ++chars;
    }
    // Characters are counted, not bytes: 32 two-byte letters take 64 bytes and pass, while 33
    // ASCII letters fail.
    return chars <= 32;
}

namespace {

// These index both consts and the names table in consts_read, so the three must keep the same
// order.
enum { G_GLOBAL, G_RETURN, G_RRETURN, G_ERETURN, G_SRETURN, G_CRETURN, G_COUNT };
// -1 marks a constant not read yet. The values are kept between calls, so the class is asked only
// until all of them are known.
int consts[G_COUNT] = {-1, -1, -1, -1, -1, -1};

// Reads the constants until all are known; -5100 with the exception left
// pending.
int consts_read(JNIEnv *env, jclass cls)
{
    static const char *names[G_COUNT] = {"TYPE_GLOBAL", "TYPE_RETURN", "TYPE_RRETURN",
                                         "TYPE_ERETURN", "TYPE_SRETURN", "TYPE_CRETURN"};
    bool missing = false;
    for (int v : consts)
        missing |= v < 0;
    if (!missing)
        return 0;
    // The loop stops at the first pending exception, since few JNI calls are allowed while one is
    // pending. Constants read before it stay in consts, and the next call starts again from the
    // first name.
    for (int k = 0; k < G_COUNT && !env->ExceptionCheck(); ++k)
        if (jfieldID f = env->GetStaticFieldID(cls, names[k], "I"))
            consts[k] = env->GetStaticIntField(cls, f);
    return env->ExceptionCheck() ? -5100 : 0;
}

// The constant that type equals, or -1.
int which(int type)
{
    // This only searches consts, so a caller must have had 0 from consts_read first.
    for (int k = 0; k < G_COUNT; ++k)
        if (consts[k] == type)
            return k;
    return -1;
}

// Gives the class that result_lookup_class is to search. Globals, c() values and the -1 of which
// all come out as -1, and the getters then make no lookup.
int result_class(int k)
{
    switch (k) {
    case G_RETURN: return RESULT_CLASS_RETURN;
    case G_RRETURN: return RESULT_CLASS_R;
    case G_ERETURN: return RESULT_CLASS_E;
    case G_SRETURN: return RESULT_CLASS_S;
    default: return -1;
    }
}

jstring JNICALL g_get_macro(JNIEnv *env, jclass cls, jstring jname, jint type)
{
    if (consts_read(env, cls))
        return nullptr;
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    const int k = which(type);
    if (k == G_GLOBAL) {
        if (!jglobal_name_ok(name.get()))
            return nullptr;
        const char *v = mac_value(name.get());
        return v ? jni_new_string(env, v) : nullptr;
    }
    // A c() name is not held to the name rule. A numeric c() value gives null here and is read
    // with g_get_scalar instead.
    if (k == G_CRETURN) {
        const char *text = nullptr;
        double x = 0;
        if (creturn_value(name.get(), &text, &x) != CRETURN_TEXT)
            return nullptr;
        // A null text becomes an empty string, so Java can tell an empty c() value from one that
        // is not there.
        std::string copy = text ? text : "";
        return jni_new_string(env, copy.c_str());
    }
    const int rc = result_class(k);
    if (rc < 0 || result_lookup_class(rc, name.get()) != RESULT_STRING)
        return nullptr;
    // result_found_text takes no name: it reads what the lookup just above has found, so no other
    // lookup may come between the two.
    std::vector<char> b(mac_capacity() + 1);
    result_found_text(b.data(), (int)b.size());
    return jni_new_string(env, b.data());
}

jint JNICALL g_set_macro(JNIEnv *env, jclass cls, jstring jname, jstring jvalue, jint type, jstring jattr)
{
    if (consts_read(env, cls))
        return 0;
    jni_text name(env, jname);
    if (!name)
        return 0;
    jni_text value(env, jvalue);
    if (!value)
        return 0;
    // The attribute text must convert even for a global macro or an s() result, although their
    // calls below do not take it.
    jni_text attr_text(env, jattr);
    if (!attr_text)
        return 0;
    const int k = which(type);
    // The type is settled before the name is checked, so an unknown type answers 0 even with a bad
    // name, and 198 always means the name.
    if (k == G_CRETURN || k < 0)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    const int32_t attr = result_attr_parse(attr_text.get());
    switch (k) {
    case G_GLOBAL: return mac_store(name.get(), value.get());
    // For r() and e() the old result of that name is dropped before the new one is set. The r()
    // case then answers 0, while the other stores pass back their own code.
    case G_RRETURN:
        ret_drop(name.get());
        ret_set_macro(name.get(), value.get(), attr);
        return 0;
    case G_RETURN: return retpend_set_macro(name.get(), value.get(), attr);
    case G_ERETURN:
        eret_drop(name.get());
        return eret_set_macro(name.get(), value.get(), attr);
    case G_SRETURN: return sret_set_macro(name.get(), value.get());
    default: return 0;
    }
}

jobject JNICALL g_get_scalar(JNIEnv *env, jclass cls, jstring jname, jint type)
{
    if (consts_read(env, cls))
        return nullptr;
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    const int k = which(type);
    if (k == G_GLOBAL) {
        double x = 0;
        if (!jglobal_name_ok(name.get()) || scalar_get_num(name.get(), &x, false))
            return nullptr;
        return jni_new_double(env, x);
    }
    if (k == G_CRETURN) {
        const char *text = nullptr;
        double x = 0;
        return creturn_value(name.get(), &text, &x) == CRETURN_NUMBER ? jni_new_double(env, x) : nullptr;
    }
    // s() results are left out here, so asking for one gives null without a lookup. For the rest,
    // a result that is found but is a string gives null as well.
    const int rc = k == G_SRETURN ? -1 : result_class(k);
    if (rc < 0 || result_lookup_class(rc, name.get()) != RESULT_NUMERIC)
        return nullptr;
    return jni_new_double(env, result_found_value());
}

jint JNICALL g_set_scalar(JNIEnv *env, jclass cls, jstring jname, jdouble value, jint type, jstring jattr)
{
    if (consts_read(env, cls))
        return 0;
    jni_text name(env, jname);
    if (!name)
        return 0;
    jni_text attr_text(env, jattr);
    if (!attr_text)
        return 0;
    const int k = which(type);
    // Only these four places take a number. s(), c() and an unknown type answer 0 before the name
    // is looked at.
    if (k != G_GLOBAL && k != G_RRETURN && k != G_RETURN && k != G_ERETURN)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    const int32_t attr = result_attr_parse(attr_text.get());
    switch (k) {
    case G_GLOBAL: return scalar_define_num(name.get(), value);
    case G_RRETURN:
        ret_drop(name.get());
        ret_set_scalar(name.get(), value, attr);
        return 0;
    case G_RETURN:
        retpend_drop(name.get());
        retpend_set_scalar(name.get(), value, attr);
        return 0;
    // The test above has let only four types through, so what is left here is e().
    default:
        eret_drop(name.get());
        eret_set_scalar(name.get(), value, attr);
        return 0;
    }
}

jstring JNICALL g_get_string_scalar(JNIEnv *env, jclass cls, jstring jname, jint type)
{
    if (consts_read(env, cls))
        return nullptr;
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    const int k = which(type);
    if (k == G_CRETURN) {
        const char *text = nullptr;
        double x = 0;
        if (creturn_value(name.get(), &text, &x) != CRETURN_TEXT)
            return nullptr;
        std::string copy = text ? text : "";
        return jni_new_string(env, copy.c_str());
    }
    if (k != G_GLOBAL || !jglobal_name_ok(name.get()))
        return nullptr;
    strval v = nullptr;
    // Once this call succeeds, v has to be freed below, whichever kind of data it holds.
    if (scalar_get_strval(&v, name.get(), false))
        return nullptr;
    jstring out = nullptr;
    // Binary data is no text.
    if (strval_type(v) == STRVAL_TEXT)
        out = jni_new_string(env, strval_data(v), strval_length(v));
    strval_free(-1, v);
    return out;
}

jint JNICALL g_set_string_scalar(JNIEnv *env, jclass cls, jstring jname, jstring jvalue, jint type)
{
    if (consts_read(env, cls))
        return 0;
    jni_text name(env, jname);
    if (!name)
        return 0;
    jni_text value(env, jvalue);
    if (!value || which(type) != G_GLOBAL)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    // The length includes the terminating zero: "abc" is stored with n = 4.
    const int64_t n = (int64_t)std::strlen(value.get()) + 1;
    strval v = strval_alloc(-1, STRVAL_TEXT, n, value.get());
    if (!v)
        return 0;
    int rc = scalar_define_str(name.get(), v);
    // The local value is freed whether or not the scalar was defined; the code in rc was taken
    // beforehand for the return.
    strval_free(-1, v);
    return rc;
}

jstring JNICALL g_get_char(JNIEnv *env, jclass, jstring jowner, jstring jname)
{
    jni_text owner(env, jowner);
    if (!owner)
        return nullptr;
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    int len = 0;
    // Owner and name go to the store as they are, with no name check. The call wants a place for
    // the length, which is not used afterwards.
    const char *t = char_get(owner.get(), name.get(), &len);
    return t ? jni_new_string(env, t) : nullptr;
}

jint JNICALL g_set_char(JNIEnv *env, jclass, jstring jowner, jstring jname, jstring jtext)
{
    jni_text owner(env, jowner);
    if (!owner)
        return 0;
    jni_text name(env, jname);
    if (!name)
        return 0;
    jni_text text(env, jtext);
    if (!text)
        return 0;
    return char_set(owner.get(), name.get(), text.get());
}

// The casts in JNI_NATIVE hide a wrong signature from the compiler, so each string must be kept in
// step with its function by hand: "(Ljava/lang/String;I)" stands for the jstring and jint that
// follow env and cls.
const JNINativeMethod natives[] = {
    JNI_NATIVE("getMacro", "(Ljava/lang/String;I)Ljava/lang/String;", g_get_macro),
    JNI_NATIVE("setMacro", "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;)I", g_set_macro),
    JNI_NATIVE("getScalar", "(Ljava/lang/String;I)Ljava/lang/Double;", g_get_scalar),
    JNI_NATIVE("setScalar", "(Ljava/lang/String;DILjava/lang/String;)I", g_set_scalar),
    JNI_NATIVE("getStringScalar", "(Ljava/lang/String;I)Ljava/lang/String;", g_get_string_scalar),
    JNI_NATIVE("setStringScalar", "(Ljava/lang/String;Ljava/lang/String;I)I", g_set_string_scalar),
    JNI_NATIVE("getCharacteristic", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", g_get_char),
    JNI_NATIVE("setCharacteristic", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I", g_set_char),
};

}  // namespace

int jni_register_globalbase(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/GlobalBase", natives, (int)(sizeof natives / sizeof natives[0]));
}
