// Natives of com.korva.kfi.util.Preference (saved settings),
// com.korva.Resource (interface texts) and com.korva.KrUrlExtender (the
// network settings and the progress of downloads made in Java).
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"

namespace {

// A result text: at most 5,399 bytes, ended on a whole character. The
// routines fill a buffer a character longer, and a text that passes 5,399
// bytes is cut back to the start of the character it would split (a byte
// cut would hand Java a replacement character nobody wrote).
struct result_text {
    static constexpr size_t BYTES = 5400;
    char b[BYTES + 4] = {};
    jstring make(JNIEnv *env)
    {
        // The last byte is forced to zero so that strlen stays inside the buffer, even when a
        // routine has filled it to the end.
        b[sizeof b - 1] = '\0';
        // With 5,398 ASCII bytes and then a three-byte letter the text has 5,401 bytes. The letter
        // would cross the limit, so the cut falls at 5,398 and drops it whole.
        b[ustr_whole_prefix(b, (int64_t)std::strlen(b), (int64_t)BYTES - 1)] = '\0';
        return jni_new_string(env, b);
    }
};

jstring JNICALL p_get(JNIEnv *env, jclass, jstring jsection, jstring jname, jstring jdefault)
{
    jni_text section(env, jsection);
    if (!section)
        return nullptr;
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    // The default must be a real string: a null one makes the whole call return null, and the
    // setting is not looked up.
    jni_text dflt(env, jdefault);
    if (!dflt)
        return nullptr;
    result_text r;
    winpref_get(section.get(), name.get(), dflt.get(), r.b, sizeof r.b);
    return r.make(env);
}

jboolean JNICALL p_set(JNIEnv *env, jclass, jstring jsection, jstring jname, jstring jvalue)
{
    jni_text section(env, jsection);
    if (!section)
        return JNI_FALSE;
    jni_text name(env, jname);
    if (!name)
        return JNI_FALSE;
    jni_text value(env, jvalue);
    if (!value)
        return JNI_FALSE;
    // winpref_set answers 0 on success, so the code is turned round to give Java true. A false can
    // also mean that one of the strings did not convert.
    return !winpref_set(section.get(), name.get(), value.get());
}

void JNICALL p_delete(JNIEnv *env, jclass, jstring jsection, jstring jname)
{
    jni_text section(env, jsection);
    if (!section)
        return;
    jni_text name(env, jname);
    if (name)
        winpref_delete(section.get(), name.get());
}

// Only r_get uses this flag, and nothing sets it back, so the resources are loaded at the first
// request and not again.
bool resources_loaded = false;

jstring JNICALL r_get(JNIEnv *env, jclass, jstring jkind, jstring jkey)
{
    jni_text kind(env, jkind);
    if (!kind)
        return nullptr;
    jni_text key(env, jkey);
    if (!key)
        return nullptr;
    result_text r;
    l10n_text(kind.get(), key.get(), r.b, sizeof r.b);
    if (!resources_loaded) {
        // The flag is set before the load, so a request arriving from within it would not start a
        // second one.
        resources_loaded = true;
        ui_resources_load();
    }
    return r.make(env);
}

jstring JNICALL r_msg(JNIEnv *env, jclass, jstring jtext)
{
    jni_text text(env, jtext);
    if (!text)
        return nullptr;
    result_text r;
    if (!loc_format_args(r.b, sizeof r.b, text.get()))
        return nullptr;
    return r.make(env);
}

// The progress counts bytes in 64-bit integers; Java hands over doubles.
// Amounts beyond 2^53 bytes are scaled down together, keeping their ratio,
// so that no conversion leaves the integers' range; false when the amount
// done is no number (nothing to show).
bool progress_counts(double done, double total, int64_t *d, int64_t *t)
{
    // This is 2^53, up to which a double holds every whole number exactly; it is also well inside
    // the range of int64_t.
    const double limit = 9007199254740992.0;
    // With done at 2^54 and total at 2^55, done becomes 2^52 and total 2^53, which is still one
    // half.
    if (total > limit) {
        done = done / total * limit;
        total = limit;
    }
    // This comes after the scaling because infinity divided by infinity turns into no number only
    // there. Converting such a value to an integer would be undefined.
    if (std::isnan(done))
        return false;
    // Done is not bound by total: it can be larger, negative or infinite, so it is clamped on both
    // sides before the conversion.
    done = done > limit ? limit : done < -limit ? -limit : done;
    *d = (int64_t)done;
    *t = (int64_t)total;
    return true;
}

void JNICALL u_percent(JNIEnv *, jclass, jdouble done, jdouble total)
{
    // The test is written as a negation so that a total that is no number ends here too, together
    // with zero and negative ones. The hook may be unset and is checked before it is called.
    if (!(total > 0)) {
        if (status_bar.show_cwd)
            status_bar.show_cwd();
        return;
    }
    int64_t d = 0, t = 0;
    if (progress_counts(done, total, &d, &t))
        http_progress(d, t);
    // This compares the amounts as Java gave them, since progress_counts scales only its own
    // copies.
    if (done == total) {
        disp_status_note("...done", 0);
        disp_cwd_status();
    }
}

// The proxy getters read proxy_prefs anew at each call, so Java sees a changed setting the next
// time it asks.
jboolean JNICALL u_proxy_on(JNIEnv *, jclass) { return proxy_prefs.use_proxy; }
jstring JNICALL u_proxy_host(JNIEnv *env, jclass) { return jni_new_string(env, proxy_prefs.host.c_str()); }
jint JNICALL u_proxy_port(JNIEnv *, jclass) { return proxy_prefs.port; }
jboolean JNICALL u_proxy_auth(JNIEnv *, jclass) { return proxy_prefs.use_auth; }
jstring JNICALL u_proxy_user(JNIEnv *env, jclass) { return jni_new_string(env, proxy_prefs.user.c_str()); }
jstring JNICALL u_proxy_password(JNIEnv *env, jclass) { return jni_new_string(env, proxy_prefs.password.c_str()); }
jstring JNICALL u_agent(JNIEnv *env, jclass)
{
    char b[512];
    // The buffer starts out as an empty text, so Java gets an empty string if nothing is written
    // into it.
    b[0] = '\0';
    http_user_agent(b, sizeof b);
    return jni_new_string(env, b);
}

// The natives belong to three Java classes, and JNI registers natives class by class, so each
// class has its own table and its own register function below.
const JNINativeMethod preference[] = {
    JNI_NATIVE("getSavedPref", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", p_get),
    JNI_NATIVE("setSavedPref", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z", p_set),
    JNI_NATIVE("deleteSavedPref", "(Ljava/lang/String;Ljava/lang/String;)V", p_delete),
};

const JNINativeMethod resource[] = {
    JNI_NATIVE("getResource", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", r_get),
    JNI_NATIVE("getMsgFmt", "(Ljava/lang/String;)Ljava/lang/String;", r_msg),
};

// These names and signatures must match the Java declarations exactly: "(DD)V" is the two doubles
// of u_percent with no result, and Z is a boolean.
const JNINativeMethod extender[] = {
    JNI_NATIVE("status_show_percent", "(DD)V", u_percent),
    JNI_NATIVE("getProxyEnabled", "()Z", u_proxy_on),
    JNI_NATIVE("getProxyHost", "()Ljava/lang/String;", u_proxy_host),
    JNI_NATIVE("getProxyPort", "()I", u_proxy_port),
    JNI_NATIVE("getProxyAuthEnabled", "()Z", u_proxy_auth),
    JNI_NATIVE("getProxyUser", "()Ljava/lang/String;", u_proxy_user),
    JNI_NATIVE("getProxyPasswd", "()Ljava/lang/String;", u_proxy_password),
    JNI_NATIVE("getAgent", "()Ljava/lang/String;", u_agent),
};

}  // namespace

int jni_register_preference(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/util/Preference", preference,
                              (int)(sizeof preference / sizeof preference[0]));
}

int jni_register_resource(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/Resource", resource, (int)(sizeof resource / sizeof resource[0]));
}

// The count is worked out from the table, so a new row is registered without a change here.
int jni_register_urlextender(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/KrUrlExtender", extender, (int)(sizeof extender / sizeof extender[0]));
}
