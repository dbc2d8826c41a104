// The project model keeps groups within 256 levels below the project in
// every edit, as its reader requires: a project at the deepest level takes
// no group below it (new, by a folder, around a selection, moved in), each
// edit one level higher is made, and the project saved afterwards opens
// again whole. Skipped only when no Java runtime is found.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"

namespace {

bool have_jvm()
{
    char b[5286];
    return access(jvm_dll_path(b, sizeof b), R_OK) == 0;
}

// The row of the node named name, -1 when none is shown.
int row_of(int id, const std::string &name)
{
    const int n = java_projects_getTreeSize(id);
    for (int r = 0; r < n; ++r)
        if (java_projects_getNodeName(id, r) == name)
            return r;
    return -1;
}

TEST(JvmStart, ProjectEditsKeepGroupsWithinTheDepthBound)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    sysdirs.korva = KORVA_BUILD_DIR;
    char tmpl[] = "/tmp/korva-proj-depth-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // Groups g1 to g256 one in another (g256 holds a.do, g255 c.do), and
    // beside them side, holding sub.
    {
        std::ofstream f(dir + "/deep.krpr");
        f << "<korvaproject version=\"1\" name=\"deep\">";
        for (int level = 1; level <= 256; ++level)
            f << "<group name=\"g" << level << "\" collapsed=\"0\">";
        f << "<file name=\"a.do\" path=\"a.do\" relative=\"1\"/></group>";
        f << "<file name=\"c.do\" path=\"c.do\" relative=\"1\"/>";
        for (int level = 1; level <= 255; ++level)
            f << "</group>";
        f << "<group name=\"side\" collapsed=\"0\"><group name=\"sub\" collapsed=\"0\"/></group></korvaproject>\n";
    }
    mkdir((dir + "/folder").c_str(), 0755);
    mkdir((dir + "/folder/inner").c_str(), 0755);
    std::ofstream(dir + "/folder/b.do") << "x\n";
    proj_handle h;
    h.OpenProject2("deep.krpr", dir);
    ASSERT_GE(h.id, 0);
    ASSERT_EQ(java_projects_getNodeLevel(h.id, row_of(h.id, "g256")), 256);

    // Each edit at the node named first is refused (the tree unchanged),
    // at the node named second it is made (the tree grows unless it moves
    // a node).
    struct edit {
        const char *what;
        int (*at)(proj_handle &, const std::string &node);
        const char *refused;
        const char *made;
        bool grows = true;
    };
    const edit edits[] = {
        {"a new group in the group",
         [](proj_handle &p, const std::string &g) { return p.AddNewGroup(row_of(p.id, g), "new"); }, "g256",
         "g255"},
        {"a folder in the group",
         [](proj_handle &p, const std::string &g) {
             return p.AddDir(row_of(p.id, g), p.path.substr(0, p.path.rfind('/')) + "/folder", 0);
         },
         "g256", "g255"},
        {"a group around the file",
         [](proj_handle &p, const std::string &f) {
             const int32_t row = row_of(p.id, f);
             return p.AddNewGroupWithSelection(&row, 1, "around");
         },
         "a.do", "c.do"},
        {"sub moved into the group",
         [](proj_handle &p, const std::string &g) {
             std::vector<int32_t> rows{row_of(p.id, "sub")};
             const int n = java_projects_moveNodes(p.id, &rows, row_of(p.id, g), false);
             return n == 1 && rows[0] >= 0 ? 0 : -1;
         },
         "g256", "g255", false},
    };
    for (const edit &e : edits) {
        const int size = java_projects_getTreeSize(h.id);
        EXPECT_LT(e.at(h, e.refused), 0) << e.what << ": " << e.refused;
        EXPECT_EQ(java_projects_getTreeSize(h.id), size) << e.what << ": " << e.refused;
        EXPECT_GE(e.at(h, e.made), 0) << e.what << ": " << e.made;
        EXPECT_EQ(java_projects_getTreeSize(h.id) > size, e.grows) << e.what << ": " << e.made;
    }
    for (const char *name : {"new", "folder", "around", "sub"})
        EXPECT_EQ(java_projects_getNodeLevel(h.id, row_of(h.id, name)), 256) << name;
    // The folder's own folder would be a group at level 257: left out.
    EXPECT_EQ(row_of(h.id, "inner"), -1);
    EXPECT_GE(row_of(h.id, "b.do"), 0);

    const int size = java_projects_getTreeSize(h.id);
    ASSERT_EQ(h.SaveProject(), 0);
    const int again = java_projects_openProject(h.path, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(java_projects_getTreeSize(again), size);
    java_projects_closeProject(again);
    java_projects_closeProject(h.id);
    (void)std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
