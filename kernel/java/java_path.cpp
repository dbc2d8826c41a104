// The path operations done in Java: one call of com/korva/PathUtility each.
#include "kernel/java/java_path.h"

#include "kernel/java/jni_static_call.h"

namespace {

// Forwards path operations to static methods of one Java class. Each entry pairs a method name and
// JNI signature with its arguments and hands them to path_call, which makes the call and passes on
// the code and the text. No state is kept between calls.
constexpr const char *kPathClass = "com/korva/PathUtility";
constexpr size_t kPathMax = 2055;

// Clears *out before the call and fills it only on code 0, so a failed call leaves an empty string
// and not the text of an earlier one.
int path_call(const char *method, const char *sig, const std::vector<jni_arg> &args, std::string *out)
{
    out->clear();
    std::string text;
    const int rc = jni_call_static(kPathClass, method, sig, args, &text, kPathMax);
    if (rc == 0) *out = text;
    return rc;
}

}  // namespace

// The Java method takes base before path, the reverse of this function's order, so the two are
// swapped in the list. The argument list has to follow the signature item by item: three strings,
// then two ints for "II".
int java_path_find_relative(const std::string &path, const std::string &base, const std::string &sep, int base_is_dir,
                            int normalize, std::string *out)
{
    return path_call("findRelativePath",
                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)Ljava/lang/String;",
                     {jni_text_arg(base), jni_text_arg(path), jni_text_arg(sep), jni_int_arg(base_is_dir),
                      jni_int_arg(normalize)},
                     out);
}

int java_path_urlencode(const std::string &text, const std::string &charset, int as_percent, std::string *out)
{
    return path_call("urlencode", "(Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/String;",
                     {jni_text_arg(text), jni_text_arg(charset), jni_int_arg(as_percent)}, out);
}

int java_path_urldecode(const std::string &text, const std::string &charset, std::string *out)
{
    return path_call("urldecode", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                     {jni_text_arg(text), jni_text_arg(charset)}, out);
}

int java_path_resolve(const std::string &base, const std::string &name, std::string *out)
{
    return path_call("resolvePath", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                     {jni_text_arg(base), jni_text_arg(name)}, out);
}

int java_path_resolve_sibling(const std::string &path, const std::string &other, std::string *out)
{
    return path_call("resolveSiblingPath", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                     {jni_text_arg(path), jni_text_arg(other)}, out);
}

int java_path_unique_name(const std::string &dir, const std::string &name, const std::string &ext, std::string *out)
{
    return path_call("getUniqueFileName", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                     {jni_text_arg(dir), jni_text_arg(name), jni_text_arg(ext)}, out);
}
