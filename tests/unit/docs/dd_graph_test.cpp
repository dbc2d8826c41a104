// The graphs of dynamic documents: the image path of a dd_graph tag, the
// graph export command and the document text, with the path operations
// done in Java. Each test runs in a process of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/docs/dd_graph.h"
#include "kernel/interp/flow/dd_tags.h"
#include "kernel/interp/settings/settings_graph.h"
#include "kernel/java/jvm.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

// Readies the process for path operations done in Java and tells whether the machine started. The
// caller skips its test on false, so a computer without Java does not fail. The library is looked
// for before the environment or the directories are touched.
bool start_jvm()
{
    char b[5286];
    if (access(jvm_dll_path(b, sizeof b), R_OK) != 0) return false;
    // Must come before the attach. The path does not exist, so no settings stored on the computer
    // can be picked up from it.
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    sysdirs.korva = KORVA_BUILD_DIR;
    JNIEnv *env = nullptr;
    return jvm_attach(&env) == 0;
}

// The extension is what follows the last dot of the last path component, with both slash and
// backslash as separators and trailing blanks dropped. Its case is kept but counts for the format:
// "PNG" is not "png" and falls back to svg.
TEST(DdGraph, ExtensionsAndFormats)
{
    const struct {
        const char *path, *ext, *format;
    } cases[] = {
        {"fig1.png", "png", "png"}, {"fig1.PNG", "PNG", "svg"}, {"a.b/fig", "", "svg"},
        {"fig", "", "svg"},         {"fig.eps  ", "eps", "eps"}, {"a\\b.c\\d", "", "svg"},
        {"f.ps", "ps", "ps"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dd_file_extension(c.path), c.ext) << c.path;
        EXPECT_EQ(dd_graph_format(dd_file_extension(c.path)), c.format) << c.path;
    }
    // The setting replaces svg as the fallback for an extension that is no known format.
    graph_output.dd_graph_type = "png";
    EXPECT_EQ(dd_graph_format("gif"), "png");
    // A setting that is itself no known format is passed over, and svg is used again.
    graph_output.dd_graph_type = "toolongname";
    EXPECT_EQ(dd_graph_format("gif"), "svg");
    // The setting is global; cleared, it has no effect on what runs after.
    graph_output.dd_graph_type.clear();
}

TEST(JvmStart, DdGraphCommandsAndTexts)
{
    if (!start_jvm()) GTEST_SKIP() << "no Java runtime";
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char tmpl[] = "/tmp/korva-ddgraph-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const struct {
        const char *tag;
        // The command keeps the blank of an absent name(), hence the two blanks in ",  as(svg)",
        // and replace follows as(svg) directly. The file name keeps its extension only when that
        // equals the format: fig1.png stays for png, but becomes fig1.png.svg when svg is asked
        // for. The link is an img element, a markdown image or the bare path, with a blank as %20
        // unless nourlencode is given.
        std::string command, link;
    } cases[] = {
        {"<<dd_graph>>", "graph export \"" + dir + "/Graph.svg\",  as(svg)", "<img src=\"Graph.svg\" >"},
        {"<<dd_graph: markdown>>", "graph export \"" + dir + "/Graph.svg\",  as(svg)", "![](Graph.svg)"},
        {"<<dd_graph: pathonly nourlencode saving(\"a b\")>>", "graph export \"" + dir + "/a b.svg\",  as(svg)",
         "a b.svg"},
        {"<<dd_graph: pathonly saving(\"a b\")>>", "graph export \"" + dir + "/a b.svg\",  as(svg)", "a%20b.svg"},
        {"<<dd_graph: height(400) width(300) alt(\"My graph\")>>", "graph export \"" + dir + "/Graph.svg\",  as(svg)",
         "<img src=\"Graph.svg\" height=\"400\" width=\"300\" alt=\"My graph\" >"},
        {"<<dd_graph: graphname(g1) replace>>", "graph export \"" + dir + "/g1.svg\", name(g1) as(svg)replace",
         "<img src=\"g1.svg\" >"},
        {"<<dd_graph: saving(fig1)>>", "graph export \"" + dir + "/fig1.svg\",  as(svg)", "<img src=\"fig1.svg\" >"},
        {"<<dd_graph: saving(fig1.png)>>", "graph export \"" + dir + "/fig1.png\",  as(png)", "<img src=\"fig1.png\" >"},
        {"<<dd_graph: saving(fig1.png) svg>>", "graph export \"" + dir + "/fig1.png.svg\",  as(svg)",
         "<img src=\"fig1.png.svg\" >"},
        {"<<dd_graph: saving(fig.v2)>>", "graph export \"" + dir + "/fig.v2.svg\",  as(svg)",
         "<img src=\"fig.v2.svg\" >"},
        {"<<dd_graph: saving(fig1.PNG)>>", "graph export \"" + dir + "/fig1.PNG.svg\",  as(svg)",
         "<img src=\"fig1.PNG.svg\" >"},
        {"<<dd_graph: basepath(img) markdown alt(x)>>", "graph export \"" + dir + "/img/Graph.svg\",  as(svg)",
         "![x](img/Graph.svg)"},
        {"<<dd_graph: absolute saving(../up.png)>>", "graph export \"/tmp/up.png\",  as(png)",
         "<img src=\"file:///tmp/up.png\" >"},
    };
    for (const auto &c : cases) {
        dd_state st;
        // Relative names are resolved against this directory, so "../up.png" ends up directly
        // under /tmp.
        st.basedir = dir;
        ASSERT_EQ(dd_parse_dd_graph(c.tag, &st), 0) << c.tag;
        // A return of 0 from the parser is not enough: a faulty tag may also leave its error in
        // the state.
        ASSERT_EQ(st.error_code, 0) << c.tag << st.message;
        // The start value shows that the link is really written.
        std::string command, link = "unset";
        ASSERT_TRUE(dd_graph_export_cmd(&st, &command, &link)) << c.tag;
        EXPECT_EQ(command, c.command) << c.tag;
        EXPECT_EQ(link, c.link) << c.tag;
    }
    // The settings give the defaults when the tag leaves them out.
    graph_output.dd_graph_type = "png";
    graph_output.dd_graph_linktype = 2;
    graph_output.dd_graph_pathtype = 0;
    {
        // No tag is parsed here, so whatever the state ends up with comes from the settings.
        dd_state st;
        st.basedir = dir;
        std::string command, link;
        ASSERT_TRUE(dd_graph_export_cmd(&st, &command, &link));
        EXPECT_EQ(command, "graph export \"" + dir + "/Graph.png\",  as(png)");
        EXPECT_EQ(link, "file://" + dir + "/Graph.png");
        // The values used are written back to the state, where later steps can read them.
        EXPECT_EQ(st.link_type, 2);
        EXPECT_EQ(st.path_type, 0);
    }
    // Puts all the defaults back at once; the blocks below count on svg.
    graph_output = graph_output_settings();
    // An existing file is not taken: the next unique name is.
    FILE *f = std::fopen((dir + "/Graph.svg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    {
        dd_state st;
        st.basedir = dir;
        std::string command, link;
        ASSERT_TRUE(dd_graph_export_cmd(&st, &command, &link));
        EXPECT_EQ(command, "graph export \"" + dir + "/Graph1.svg\",  as(svg)");
        // The unique name Graph1 goes only into the command; the state's own graph name stays
        // empty.
        EXPECT_EQ(st.graph_name, "");
    }
    std::remove((dir + "/Graph.svg").c_str());
    // A path that cannot be formed builds no command.
    {
        dd_state st;
        st.basedir = dir;
        // The length of 3 keeps the zero byte inside the string; without it the text would end
        // after "a" and be a valid name.
        st.saving = std::string("a\0b", 3);
        std::string command = "unset", link = "unset";
        EXPECT_FALSE(dd_graph_export_cmd(&st, &command, &link));
        // On failure both outputs keep their old contents, so a caller must go by the return value
        // and not by empty strings.
        EXPECT_EQ(command, "unset");
        EXPECT_EQ(link, "unset");
    }
    // Texts longer than the limit build nothing either.
    {
        dd_state st;
        st.basedir = dir;
        st.saving = std::string(2100, 'x');
        std::string command = "unset", link = "unset";
        EXPECT_FALSE(dd_graph_export_cmd(&st, &command, &link));
        EXPECT_EQ(link, "unset");
    }
    // rmdir removes only an empty directory, which is why Graph.svg is deleted above.
    rmdir(dir.c_str());
}

}  // namespace
