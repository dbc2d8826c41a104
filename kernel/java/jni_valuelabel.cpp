// Natives of com.korva.kfi.ValueLabel: value-label sets and the sets the
// current dataset's variables use.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"

namespace {

// The set of that name when it can be read here (at most 65,536 entries).
vlab_set *readable_set(const char *name)
{
    vlab_set *s = name && *name ? vlab_find(name) : nullptr;
    return s && s->n <= VLAB_MAX_ENTRIES ? s : nullptr;
}

// Whether a Java value can carry a label: an int beyond the range of plain
// integer keys (below -2147483647 or above 2147483620) would be taken by
// the store's key rule for the missing value ".", which no set holds, so
// such a value has no label, is refused when set and never found.
bool labelable(jint value) { return vlab_check_value((double)value, false) == 0; }

jobjectArray JNICALL v_names(JNIEnv *env, jclass)
{
    std::vector<std::string> names;
    char name[130];
    for (void *p = nobj_iterate(nullptr, name, VLAB_KIND, nullptr); p; p = nobj_iterate(p, name, VLAB_KIND, nullptr))
        names.emplace_back(name);
    jobjectArray a = jni_new_string_array(env, (int)names.size());
    for (size_t i = 0; a && i < names.size(); ++i) {
        jstring s = jni_new_string(env, names[i].c_str());
        if (!s)
            return nullptr;
        env->SetObjectArrayElement(a, (jsize)i, s);
        env->DeleteLocalRef(s);
    }
    return a;
}

jintArray JNICALL v_values(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    vlab_set *s = name ? readable_set(name.get()) : nullptr;
    if (!s || s->n == 0)
        return nullptr;
    jintArray a = env->NewIntArray(s->n);
    if (a)
        env->SetIntArrayRegion(a, 0, s->n, reinterpret_cast<const jint *>(vlab_val(s)));
    return a;
}

jobjectArray JNICALL v_labels(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    vlab_set *s = name ? readable_set(name.get()) : nullptr;
    if (!s || s->n == 0)
        return nullptr;
    // Copies first: making Java strings may not touch the set, but the
    // texts are kept apart from the store all the same.
    std::vector<std::string> texts;
    for (int i = 0; i < s->n; ++i)
        texts.emplace_back(vlab_entry_text(s, i));
    jobjectArray a = jni_new_string_array(env, (int)texts.size());
    for (size_t i = 0; a && i < texts.size(); ++i) {
        jstring t = jni_new_string(env, texts[i].c_str());
        if (!t)
            return nullptr;
        env->SetObjectArrayElement(a, (jsize)i, t);
        env->DeleteLocalRef(t);
    }
    return a;
}

jstring JNICALL v_label(JNIEnv *env, jclass, jstring jname, jint value)
{
    jni_text name(env, jname);
    vlab_set *s = name ? readable_set(name.get()) : nullptr;
    if (!s || s->n == 0 || !labelable(value))
        return nullptr;
    std::vector<char> b(32001);
    // A value the set lacks has no text: null, as for an absent set.
    if (vlab_text(s, value, b.data(), 32000, (int)b.size()) < 0)
        return nullptr;
    return jni_new_string(env, b.data());
}

int create_set(const char *name)
{
    if (name_rule_label(name) != NAME_OK)
        return 198;
    if (vlab_find(name))
        return 110;
    vlab.error = 0;
    if (!vlab_new_empty(name)) {
        vlab.error = 950;
        return 950;
    }
    return 0;
}

jint JNICALL v_create(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    return name ? create_set(name.get()) : 0;
}

jint JNICALL v_remove(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    if (void *p = nobj_find_payload(name.get(), VLAB_KIND))
        nobj_free(p);
    return 0;
}

jint JNICALL v_set_value(JNIEnv *env, jclass, jstring jname, jint value, jstring jtext)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    jni_text text(env, jtext);
    if (!text)
        return 0;
    if (!*name.get())
        return 198;
    // Refused as the label command refuses it ("may not label").
    if (!labelable(value))
        return 198;
    vlab_set *s = vlab_find(name.get());
    if (!s) {
        if (int rc = create_set(name.get()))
            return rc;
        s = vlab_find(name.get());
    }
    int at = vlab_text(s, value, nullptr, 0, 0);
    if (at >= 0) {
        s = vlab_remove_entry(s, at);
        if (!s)
            return vlab.error;
        at = vlab_text(s, value, nullptr, 0, 0);
    }
    const int position = at >= 0 ? at : -at - 1;
    // At most the length of a label's text, as label define keeps it.
    const std::string kept(text.get(), vlab_text_keep(text.get(), std::strlen(text.get())));
    return vlab_put(s, position, value, kept.c_str()) ? 0 : vlab.error;
}

jint JNICALL v_remove_value(JNIEnv *env, jclass, jstring jname, jint value)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    vlab_set *s = *name.get() ? vlab_find(name.get()) : nullptr;
    if (!s)
        return 111;
    const int at = labelable(value) ? vlab_text(s, value, nullptr, 0, 0) : -1;
    if (at < 0)
        return 0;
    return vlab_remove_entry(s, at) ? 0 : vlab.error;
}

jstring JNICALL v_var_label(JNIEnv *env, jclass, jint var)
{
    dsa_store *s = dsa_sys.cur;
    if (!s || var < 1 || (uint32_t)var > s->K)
        return nullptr;
    return jni_new_string(env, dsa_slot(s->lbl, (uint32_t)var - 1));
}

jint JNICALL v_set_var_label(JNIEnv *env, jclass, jint var, jstring jname)
{
    dsa_store *s = dsa_sys.cur;
    if (!s || var < 1 || (uint32_t)var > s->K)
        return 111;
    jni_text name(env, jname);
    if (!name)
        return 0;
    if (*name.get() && name_rule_label(name.get()) != NAME_OK)
        return 198;
    char *slot = dsa_slot(s->lbl, (uint32_t)var - 1);
    std::strncpy(slot, name.get(), DSA_LBL_SLOT - 1);
    slot[DSA_LBL_SLOT - 1] = '\0';
    return 0;
}

const JNINativeMethod natives[] = {
    JNI_NATIVE("getNames", "()[Ljava/lang/String;", v_names),
    JNI_NATIVE("getValues", "(Ljava/lang/String;)[I", v_values),
    JNI_NATIVE("getLabels", "(Ljava/lang/String;)[Ljava/lang/String;", v_labels),
    JNI_NATIVE("getLabel", "(Ljava/lang/String;I)Ljava/lang/String;", v_label),
    JNI_NATIVE("createLabel", "(Ljava/lang/String;)I", v_create),
    JNI_NATIVE("removeLabel", "(Ljava/lang/String;)I", v_remove),
    JNI_NATIVE("setLabelValue", "(Ljava/lang/String;ILjava/lang/String;)I", v_set_value),
    JNI_NATIVE("removeLabelValue", "(Ljava/lang/String;I)I", v_remove_value),
    JNI_NATIVE("getVarValueLabel", "(I)Ljava/lang/String;", v_var_label),
    JNI_NATIVE("setVarValueLabel", "(ILjava/lang/String;)I", v_set_var_label),
};

}  // namespace

int jni_register_valuelabel(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/ValueLabel", natives, (int)(sizeof natives / sizeof natives[0]));
}
