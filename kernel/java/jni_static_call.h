// One call of a static Java method from the kernel: attach to the virtual
// machine, find the class, make the text and text-array arguments, call
// the method once, delete the local references and report any exception.
// Java-side failures come back as codes: the negated start-up code of the
// virtual machine, -5101 when the class is missing or a text cannot be made
// into a Java string, 0 when the method is missing or threw (its stack
// trace printed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One argument: an int, a text (UTF-8 bytes), or an array of texts (null
// when has_list is false).
struct jni_arg {
    bool is_text = false;
    bool is_list = false;
    bool has_list = false;
    int32_t i = 0;
    std::string s;
    std::vector<std::string> list;
};

inline jni_arg jni_int_arg(int32_t v)
{
    jni_arg a;
    a.i = v;
    return a;
}
inline jni_arg jni_text_arg(std::string s)
{
    jni_arg a;
    a.is_text = true;
    a.s = std::move(s);
    return a;
}
// A String[] argument; a null array without a list.
inline jni_arg jni_list_arg(const std::vector<std::string> *list)
{
    jni_arg a;
    a.is_list = true;
    if (list) {
        a.has_list = true;
        a.list = *list;
    }
    return a;
}

// Calls method (JNI signature sig) of class cls (slashed name) with args in
// order. An int method's answer, or the code above. With text set the
// method answers a java.lang.String: its UTF-8 text, cut at the last whole
// character within text_max bytes, goes to *text and the result is 0, or
// -1 for a null answer.
int jni_call_static(const char *cls, const char *method, const char *sig, const std::vector<jni_arg> &args,
                    std::string *text = nullptr, size_t text_max = 2047);

// Cuts a UTF-8 text to at most max bytes, at the start of a character.
void jni_cut_utf8(std::string &s, size_t max);
