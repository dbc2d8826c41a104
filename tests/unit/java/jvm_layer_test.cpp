// The parts of the Java bridge that need no virtual machine: the heap size
// from the settings, the default library path, the line printer of stack
// traces and the splitting of javacall's lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/javacall.h"
#include "kernel/java/jvm.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A settings file of the test's own, removed afterwards.
class prefs_file {
public:
    prefs_file()
    {
        if (const char *p = std::getenv("KORVA_PREFS")) saved_ = p;
        char tmpl[] = "/tmp/korva-jvm-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("KORVA_PREFS", (dir_ + "/settings").c_str(), 1);
    }
    ~prefs_file()
    {
        setenv("KORVA_PREFS", saved_.c_str(), 1);
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)std::system(cmd.c_str());
    }

private:
    std::string dir_, saved_;
};

TEST(JvmLayer, HeapFromTheSettings)
{
    prefs_file prefs;
    struct {
        const char *init, *max;
        int mb;
    } cases[] = {
        {nullptr, nullptr, 384}, {"1000", "512", 1000}, {"2g", nullptr, 384}, {"100", "12x", 384},
        {nullptr, "10", 64},     {"20", "10", 64},      {"48", "40", 64},    {nullptr, "2048", 2048},
        // Beyond the range of an int the request stays the largest one
        // (which the virtual machine then refuses), never a wrapped size.
        {nullptr, "4294967396", INT_MAX}, {"3000000000", nullptr, INT_MAX}, {"-9999999999", nullptr, 384},
    };
    for (const auto &c : cases) {
        winpref_set("java", "java_heapinit_64", c.init ? c.init : "");
        winpref_set("java", "java_heapmax_64", c.max ? c.max : "");
        EXPECT_EQ(jvm_heap_mb(), c.mb) << (c.init ? c.init : "-") << " " << (c.max ? c.max : "-");
    }
}

TEST(JvmLayer, LibraryPathDefaultAndSetting)
{
    prefs_file prefs;
    const char *old = std::getenv("JAVA_HOME");
    const std::string saved = old ? old : "";
    const char *old_path = std::getenv("PATH");
    const std::string saved_path = old_path ? old_path : "";
    // A JDK of empty files: bin/java (executable) and lib/server/libjvm.so,
    // and a folder for the PATH holding only a link to its java.
    char tmpl[] = "/tmp/korva_jvm_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl, jdk = root + "/jdk", lib = jdk + "/lib/server/libjvm.so";
    for (const std::string &d : {jdk, jdk + "/bin", jdk + "/lib", jdk + "/lib/server", root + "/bin"})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    for (const std::string &f : {jdk + "/bin/java", lib}) {
        FILE *fp = std::fopen(f.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fclose(fp);
    }
    chmod((jdk + "/bin/java").c_str(), 0700);
    ASSERT_EQ(symlink((jdk + "/bin/java").c_str(), (root + "/bin/java").c_str()), 0);
    const std::string dflt = "/usr/lib/jvm/default-java/lib/server/libjvm.so";
    const bool has_default = access(dflt.c_str(), F_OK) == 0;
    char b[5286];
    // JAVA_HOME holding the library is used.
    setenv("JAVA_HOME", jdk.c_str(), 1);
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(std::string(jvm_dll_path(b, sizeof b)), lib);
    // A JAVA_HOME without it, and no java on the PATH: the default link
    // when it holds the library, else the JAVA_HOME path (which then fails).
    setenv("JAVA_HOME", "/opt/jdk", 1);
    EXPECT_EQ(std::string(jvm_dll_path(b, sizeof b)), has_default ? dflt : "/opt/jdk/lib/server/libjvm.so");
    unsetenv("JAVA_HOME");
    EXPECT_EQ(std::string(jvm_dll_path(b, sizeof b)), dflt);
    // The java on the PATH, its link followed to the JDK.
    setenv("PATH", (root + "/bin").c_str(), 1);
    EXPECT_EQ(std::string(jvm_dll_path(b, sizeof b)), has_default ? dflt : lib);
    setenv("JAVA_HOME", "/opt/jdk", 1);
    EXPECT_EQ(std::string(jvm_dll_path(b, sizeof b)), has_default ? dflt : lib);
    // A setting is used unchanged, even when nothing is there.
    winpref_set("java", "java_vmpath_64", "/nowhere/libjvm.so");
    EXPECT_STREQ(jvm_dll_path(b, sizeof b), "/nowhere/libjvm.so");
    setenv("PATH", saved_path.c_str(), 1);
    if (old) setenv("JAVA_HOME", saved.c_str(), 1);
    else unsetenv("JAVA_HOME");
    std::system(("rm -rf '" + root + "'").c_str());
}

int print_plain(const char *line) { return disp_text(line); }

TEST(JvmLayer, LinesPrintedOneEachWithoutCarriageReturns)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"one\ntwo", "one\ntwo"},
        {"a\r\n\r\nb\n", "a\n\nb\n"},
        {"no end", "no end"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string text = c.in;
        err_capture cap;
        interp.output_level = 0;
        print_lines_with(text.data(), print_plain);
        EXPECT_EQ(cap.text(), c.out) << c.in;
        EXPECT_EQ(text, c.in) << "the text is restored";
    }
}

TEST(JvmLayer, JavacallListsSplitIntoWords)
{
    struct {
        const char *in, *out;
        int rc;
    } cases[] = {
        {"a.jar b.jar", "a.jar;b.jar", 0},
        {"  \"my dir/x.jar\"   y.jar ", "my dir/x.jar;y.jar", 0},
        {"`\"with \"inner\" quotes\"'", "with \"inner\" quotes", 0},
        {"`\"a `\"b\"' c\"' d", "a `\"b\"' c;d", 0},
        {"", "", 0},
        {"\"open", "", 198},
        {"a `\"never closed", "", 198},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(javacall_split_list(c.in, out), c.rc) << c.in;
        if (c.rc == 0) EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(JvmLayer, RefusedWhileAnUpdateFinishes)
{
    java.update_in_progress = 1;
    for (int debug : {0, 1}) {
        interp.debug = (uint8_t)debug;
        err_capture cap;
        JNIEnv *env = nullptr;
        EXPECT_EQ(jvm_attach(&env), 5008);
        EXPECT_EQ(env, nullptr);
        EXPECT_EQ(cap.text(), std::string(debug ? "JVM prevented from starting during updates.\n" : "") +
                                  "Java virtual machine is not available at this time\n");
    }
    interp.debug = 0;
    java.update_in_progress = 0;
    EXPECT_EQ(jvm_handle, nullptr);
}

TEST(JvmLayer, DiscardWithoutJavaStartsNothing)
{
    ASSERT_EQ(jvm_handle, nullptr);
    EXPECT_EQ(javacall_discard(), 0);
    EXPECT_EQ(jvm_handle, nullptr);
}

}  // namespace
