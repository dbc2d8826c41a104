// The path operations done in Java (com/korva/PathUtility) through their
// kernel wrappers, and the Java getURI, which must answer what the
// kernel's own java_path_get_uri answers. Each test runs in a process of
// its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/java/java_bridge.h"
#include "kernel/java/java_path.h"
#include "kernel/java/jni_static_call.h"
#include "kernel/java/jvm.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

// Prepares the process before the virtual machine starts: the library must be readable, the
// settings path must lead nowhere so that a user's own settings cannot steer the start, and
// sysdirs.korva must name the build folder that holds the Java classes. These steps have to come
// before jvm_attach, which starts the machine with what it finds then.
bool start_jvm()
{
    char b[5286];
    if (access(jvm_dll_path(b, sizeof b), R_OK) != 0) return false;
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    sysdirs.korva = KORVA_BUILD_DIR;
    JNIEnv *env = nullptr;
    return jvm_attach(&env) == 0;
}

TEST(JvmStart, PathUtilityOperations)
{
    if (!start_jvm()) GTEST_SKIP() << "no Java runtime";
    char tmpl[] = "/tmp/korva-path-XXXXXX";
    // mkdtemp writes the real name over the X's in tmpl, so dir may be copied from it only after
    // this call.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::string out;
    // With base_is_dir 0 the base is a file and the path is taken from its folder: from
    // /a/b/doc.html, /a/x/g.svg climbs out of /a/b and gives ../x/g.svg. With 1 the base itself is
    // the starting folder, so a path equal to it gives the empty string.
    const struct {
        const char *path, *base;
        int base_is_dir;
        const char *want;
    } relative[] = {
        {"/a/b/img/g.svg", "/a/b/doc.html", 0, "img/g.svg"},
        {"/a/b/img/g.svg", "/a/b", 1, "img/g.svg"},
        {"/a/x/g.svg", "/a/b/doc.html", 0, "../x/g.svg"},
        {"/a/b/./c/../g.svg", "/a/b/doc.html", 0, "g.svg"},
        {"/a/b", "/a/b", 1, ""},
    };
    for (const auto &r : relative) {
        EXPECT_EQ(java_path_find_relative(r.path, r.base, "/", r.base_is_dir, 1, &out), 0) << r.path;
        EXPECT_EQ(out, r.want) << r.path;
    }
    EXPECT_EQ(java_path_resolve("/a/b", "c/../d.png", &out), 0);
    EXPECT_EQ(out, "/a/b/d.png");
    EXPECT_EQ(java_path_resolve("/a/b", "/e/f", &out), 0);
    EXPECT_EQ(out, "/e/f");
    EXPECT_EQ(java_path_resolve_sibling("/a/b/doc.html", "img", &out), 0);
    EXPECT_EQ(out, "/a/b/img");
    EXPECT_EQ(java_path_resolve_sibling("/a/b/doc.html", "", &out), 0);
    EXPECT_EQ(out, "/a/b");
    EXPECT_EQ(java_path_resolve_sibling("", "g.svg", &out), 0);
    EXPECT_EQ(out, "g.svg");
    // A folder (existing, or written with "/" at its end) takes other inside.
    EXPECT_EQ(java_path_resolve_sibling(dir, "img", &out), 0);
    EXPECT_EQ(out, dir + "/img");
    EXPECT_EQ(java_path_resolve_sibling("/no/such/", "img", &out), 0);
    EXPECT_EQ(out, "/no/such/img");
    EXPECT_EQ(java_path_resolve_sibling(dir, "", &out), 0);
    EXPECT_EQ(out, dir);
    EXPECT_EQ(java_path_resolve_sibling(dir, "/abs/g.svg", &out), 0);
    EXPECT_EQ(out, "/abs/g.svg");
    // The third argument picks the form of a space, %20 with 1 and + with 0. The é goes out as its
    // two UTF-8 bytes, C3 A9.
    EXPECT_EQ(java_path_urlencode("a b&é", "UTF-8", 1, &out), 0);
    EXPECT_EQ(out, "a%20b%26%C3%A9");
    EXPECT_EQ(java_path_urlencode("a b", "UTF-8", 0, &out), 0);
    EXPECT_EQ(out, "a+b");
    // Decoding takes both forms of the space, whichever one the encoder wrote.
    EXPECT_EQ(java_path_urldecode("a%20b+%C3%A9", "UTF-8", &out), 0);
    EXPECT_EQ(out, "a b é");
    // out still holds the decoded text here, so the check after this call shows that a failure
    // empties it.
    EXPECT_EQ(java_path_urlencode("x", "no-such-charset", 1, &out), -1);
    EXPECT_EQ(out, "");
    // Unique names pass over the files that exist.
    EXPECT_EQ(java_path_unique_name(dir, "Graph", "svg", &out), 0);
    EXPECT_EQ(out, dir + "/Graph.svg");
    for (const char *f : {"/Graph.svg", "/Graph1.svg"}) {
        FILE *fp = std::fopen((dir + f).c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fclose(fp);
    }
    EXPECT_EQ(java_path_unique_name(dir, "Graph", "svg", &out), 0);
    EXPECT_EQ(out, dir + "/Graph2.svg");
    // rmdir removes only an empty folder, so the two files go first.
    for (const char *f : {"/Graph.svg", "/Graph1.svg"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
}

TEST(JvmStart, JavaGetUriEqualsTheNativeAnswer)
{
    if (!start_jvm()) GTEST_SKIP() << "no Java runtime";
    char tmpl[] = "/tmp/korva-uri-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The current folder belongs to the whole process, so it is kept here and restored before the
    // temporary folder is removed.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder changes after the virtual machine started.
    ASSERT_EQ(chdir(tmpl), 0);
    // The relative paths make the answer depend on the current folder, where a folder remembered
    // by Java from its start would show. The others try spaces, letters outside ASCII, the
    // reserved characters %, # and ?, the bare root, and marks such as ~ and -._.
    for (const char *path : {"/a b/c.svg", "rel/ä ö.png", "x%y#z?.html", "/", "~user/-._"}) {
        char native[4096];
        ASSERT_EQ(java_path_get_uri(path, native, sizeof native), 0) << path;
        std::string java;
        EXPECT_EQ(jni_call_static("com/korva/PathUtility", "getURI", "(Ljava/lang/String;)Ljava/lang/String;",
                                  {jni_text_arg(path)}, &java, 4095),
                  0)
            << path;
        EXPECT_EQ(java, native) << path;
    }
    ASSERT_EQ(chdir(old), 0);
    rmdir(tmpl);
}

}  // namespace
