// doedit and projmanager: a file, or a new document, in a do-file editor,
// and a project file in the editor's project manager, made through the
// Java project store first when it does not exist.
#include <fcntl.h>
#include <jni.h>

#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/java/jvm.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/doedit_windows.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace {

constexpr const char *PROJECTS_CLASS = "com/korva/projmanager/Projects";
constexpr int JAVA_UNAVAILABLE = -5101;
constexpr size_t CWD_MAX = 5286;

// The line as "[using] file" and nothing else; the file's name with its
// default extension and "~" expanded, or empty without a file. 0, or the
// parser's code, or 632 for a web address.
int using_file(uint8_t using_setting, const char *extension, std::string *name, std::string *typed)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options_using_first(&interp.parse, using_setting, SYNTAX_NOT_ALLOWED))
        return rc;
    name->clear();
    typed->clear();
    if (!sc->using_name[0])
        return 0;
    if (path_is_url(sc->using_name))
        return err_report(632);
    if (path_default_ext(sc, extension))
        return err_report(198);
    *typed = path_typed_name(sc);
    if (path_expand_home(sc->using_name, 1, sizeof sc->using_name) == 2)
        return err_report(198);
    *name = sc->using_name;
    // The editor and the project store read the file they are given whole:
    // a FIFO would hold them, waiting for a writer.
    if (file_names_irregular(name->c_str()))
        return file_not_regular(typed->c_str());
    return 0;
}

// The current directory with its trailing "/", empty when it cannot be read.
std::string current_folder()
{
    std::string cwd;
    if (plat_getcwd(cwd) || cwd.empty())
        return std::string();
    if (cwd.back() != '/')
        cwd += '/';
    return cwd.size() > CWD_MAX ? std::string() : cwd;
}

// A new project file through the Java project store: its handle (closed
// again at once), or a negative code.
int java_new_project(const std::string &file, const std::string &folder)
{
    JNIEnv *env = nullptr;
    if (int rc = jvm_attach(&env))
        return rc > 0 ? -rc : rc;
    int result = JAVA_UNAVAILABLE;
    jclass cls = env->FindClass(PROJECTS_CLASS);
    jstring jfile = cls ? jni_new_string(env, file.c_str()) : nullptr;
    jstring jfolder = jfile ? jni_new_string(env, folder.c_str()) : nullptr;
    if (cls && jfile && jfolder) {
        jmethodID make = env->GetStaticMethodID(cls, "newProject2", "(Ljava/lang/String;Ljava/lang/String;I)I");
        // A missing method is no project.
        result = make ? env->CallStaticIntMethod(cls, make, jfile, jfolder, (jint)0) : JAVA_UNAVAILABLE;
        if (env->ExceptionCheck())
            result = JAVA_UNAVAILABLE;
        jni_exception_rc(env, 0);
        if (result >= 0) {
            if (jmethodID close = env->GetStaticMethodID(cls, "closeProject", "(I)I"))
                env->CallStaticIntMethod(cls, close, (jint)result);
            jni_exception_rc(env, 0);
        }
    }
    if (jfolder)
        env->DeleteLocalRef(jfolder);
    if (jfile)
        env->DeleteLocalRef(jfile);
    if (cls)
        env->DeleteLocalRef(cls);
    jni_exception_rc(env, 0);
    return result;
}

}  // namespace

int cmd_doedit(int)
{
    std::string name, typed;
    if (int rc = using_file(SYNTAX_ALLOWED, "do", &name, &typed))
        return rc;
    gui_doedit_open(nullptr, name.empty() ? nullptr : name.c_str());
    return 0;
}

int cmd_projmanager(int)
{
    std::string name, typed;
    if (int rc = using_file(SYNTAX_REQUIRED, "krpr", &name, &typed))
        return rc;
    const std::string folder = current_folder();
    if (!plat_file_opens(name.c_str()) && java_new_project(name, folder) < 0) {
        err_print("Failed to create project file " + typed + "!\n");
        disp_flush();
        return 198;
    }
    doedit_open_project(name.c_str(), folder.c_str());
    return 0;
}
