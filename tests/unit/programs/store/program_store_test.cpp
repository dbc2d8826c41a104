/*
 * Exercises how a program line is packed into bytes, how program records are found and dropped by
 * name and scope, and how native plug-ins are loaded beside them. Tests that need program records
 * build them in the object store with add, so lookup and drop run without any program being
 * defined first. Programs and plug-ins live in one process-wide store, so those tests hold a
 * store_scope that empties both kinds at start and end. Pointers returned by add serve as
 * identities, showing which of several records with one name was found.
 */
#include "kernel/programs/store/program_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/plugin/plugin_load.h"

namespace {

struct stored_case {
    const char *source;
    int indent;
    const char *text;
};

TEST(ProgramLineStore, IndentCollapsedBlanksAndQuotes)
{
    // Blanks between words shrink to one and trailing blanks go, but text inside plain or compound
    // quotes keeps its spacing. In the last case the inner compound quote closes first, so the two
    // blanks before c are still quoted and only those before e collapse.
    const stored_case cases[] = {
        {"   a   b  \"x  y\"  `\"p  \"q\"  r\"'  ", 3, "a b \"x  y\" `\"p  \"q\"  r\"'"},
        {"display 1", 0, "display 1"},
        {"x ", 0, "x"},
        {"", 0, ""},
        {"`\"a `\"b  c\"'  d\"'   e", 0, "`\"a `\"b  c\"'  d\"' e"},
    };
    for (const auto &c : cases) {
        char out[256];
        int n = program_line_store(c.source, out, sizeof out);
        // The count covers the indentation byte and the terminating null: "display 1" has 9
        // characters and gives 11.
        ASSERT_EQ(n, (int)std::strlen(c.text) + 2) << c.source;
        EXPECT_EQ((unsigned char)out[0], c.indent) << c.source;
        EXPECT_STREQ(out + 1, c.text) << c.source;
    }
    // The 300 blanks go into the indentation byte rather than the text, so a 301-character source
    // needs only 3 bytes: indentation, x and null.
    std::string deep(300, ' ');
    deep += "x";
    char out[16];
    ASSERT_EQ(program_line_store(deep.c_str(), out, sizeof out), 3);
    EXPECT_EQ((unsigned char)out[0], 255) << "the indentation byte saturates";
    EXPECT_EQ(program_line_store("abcdef", out, 4), -1000) << "a line that does not fit";
}

// Makes a program record with one line directly in the store.
void *add(const char *name, const char *scope, int serial = 0, int running = 0)
{
    const char *line = "display 1";
    // The text follows the fixed part and two offsets, since one line needs both a start and an
    // end.
    const size_t start = PROGRAM_FIXED_SIZE + 2 * sizeof(int32_t);
    const size_t size = start + std::strlen(line) + 2;
    void *p = nobj_alloc(name, NOBJ_PROGRAM, 1, size);
    // Fields not set below must read as zero.
    std::memset(p, 0, size);
    auto *r = static_cast<program_record *>(p);
    r->ado_serial = serial;
    r->running = (uint8_t)running;
    r->file_scope = scope[0] ? 1 : 0;
    std::snprintf(r->scope, sizeof r->scope, "%s", scope);
    auto *off = reinterpret_cast<int32_t *>(static_cast<char *>(p) + PROGRAM_FIXED_SIZE);
    // Offsets count from the start of the record, and the last one equals its size, which marks
    // the end of the only line.
    off[0] = (int32_t)start;
    off[1] = (int32_t)size;
    char *text = static_cast<char *>(p) + start;
    text[0] = 2;
    std::strcpy(text + 1, line);
    return p;
}

// Clearing in the destructor matters because a failed ASSERT returns from the test at once, and
// leftover records would be found by the next test.
struct store_scope {
    store_scope() { clear(); }
    ~store_scope() { clear(); }
    static void clear()
    {
        nobj_free_kind(NOBJ_PROGRAM);
        nobj_free_kind(NOBJ_PLUGIN_PROGRAM);
    }
};

TEST(ProgramFind, ScopeFirstThenPublic)
{
    store_scope s;
    void *pub = add("helper", "");
    void *mine = add("helper", "foo");
    void *theirs = add("helper", "bar");
    EXPECT_EQ(program_find("helper", "foo", 1), mine);
    EXPECT_EQ(program_find("helper", "bar", 3), theirs);
    EXPECT_EQ(program_find("helper", "", 1), pub);
    EXPECT_EQ(program_find("helper", "other", 1), pub);
    EXPECT_EQ(program_find("helper", "foo", 2), nullptr) << "mode 2 finds plug-ins only";
    // Starts at -1, so a call that fails to write the flag is noticed.
    int found = -1;
    EXPECT_EQ(program_find_visible("helper", "foo", &found), mine);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(program_find_visible("nothing", "foo", &found), nullptr);
    EXPECT_EQ(found, 0) << "no public program named like the scope";
    void *foo = add("foo", "");
    EXPECT_EQ(program_find_visible("foo", "foo", &found), foo);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(program_find_visible("nothing", "foo", &found), nullptr);
    EXPECT_EQ(found, 1) << "the file's public program exists";
}

TEST(ProgramDrop, MainTakesItsPrivateProgramsRunningStays)
{
    store_scope s;
    // The private helper shares both scope and serial 5 with foo, while the other helper differs
    // in both.
    add("foo", "", 5);
    add("helper", "foo", 5);
    void *other = add("helper", "bar", 6);
    add("busy", "", 0, 1);
    EXPECT_TRUE(program_drop("foo"));
    EXPECT_EQ(program_find("foo", "", 1), nullptr);
    EXPECT_EQ(program_find("helper", "foo", 1), nullptr);
    EXPECT_EQ(program_find("helper", "bar", 1), other) << "another file's program stays";
    EXPECT_FALSE(program_drop("busy")) << "a running program is never dropped";
    EXPECT_NE(program_find("busy", "", 1), nullptr);
    EXPECT_FALSE(program_drop("absent"));
}

TEST(ProgramLine, OffsetsAreRelativeToTheRecord)
{
    store_scope s;
    void *p = add("foo", "");
    const char *line = program_line(p, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 2);
    EXPECT_STREQ(line + 1, "display 1");
    EXPECT_EQ(program_line(p, 1), nullptr);
    EXPECT_EQ(program_line_count(p), 1);
}

// Native plug-ins built beside the tests.
TEST(PluginLoad, HandshakeRecordAndRelease)
{
    store_scope s;
    ASSERT_EQ(plugin_load("okplug", 1, KORVA_TEST_PLUGIN_OK), 0);
    int kind = 0;
    auto *p = static_cast<plugin_program *>(program_find("okplug", "", 3, &kind));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kind, NOBJ_PLUGIN_PROGRAM);
    EXPECT_EQ(p->major, 3);
    EXPECT_EQ(p->minor, 2);
    EXPECT_EQ(p->return_class, 1);
    EXPECT_STREQ(p->file, KORVA_TEST_PLUGIN_OK) << "the name as given, not a resolved path";
    EXPECT_NE(p->handle, nullptr);
    EXPECT_EQ(plugin_load("okplug", 1, KORVA_TEST_PLUGIN_OK), 110) << "loaded twice in one scope";
    // Programs and plug-ins compete for the same name, whichever kind came first.
    add("prog", "");
    EXPECT_EQ(plugin_load("prog", 1, KORVA_TEST_PLUGIN_OK), 110) << "a program of that name blocks it";
    EXPECT_TRUE(program_drop("okplug"));
    EXPECT_EQ(program_find("okplug", "", 2), nullptr);
}

TEST(PluginLoad, RefusalsRecordNothing)
{
    store_scope s;
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/korva_plugin_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string text_file = std::string(dir) + "/notalib.plugin";
    FILE *f = std::fopen(text_file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a shared library\n", f);
    std::fclose(f);
    const struct {
        const char *name;
        std::string file;
        int rc;
    } cases[] = {
        {"newplug", KORVA_TEST_PLUGIN_NEW, 9997},
        {"textplug", text_file, 9999},
        {"gone", std::string(dir) + "/missing.plugin", 601},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plugin_load(c.name, 1, c.file.c_str()), c.rc) << c.name;
        // Mode 3 looks for programs and plug-ins alike, so null means the refused load left
        // neither.
        EXPECT_EQ(program_find(c.name, "", 3), nullptr) << c.name;
    }
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(text_file.c_str());
    rmdir(dir);
}

}  // namespace
