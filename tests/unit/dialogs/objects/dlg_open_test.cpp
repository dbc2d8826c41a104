// Opening dialogs: showing a loaded dialog (windows, snapshot, modality),
// the interface's entry by name with its estimation-dependent names, the
// special dialogs, discard, and the per-prompt programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dialog_state.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Window creation that makes a window for every dialog, as the start-up
// will: the window member and a live window.
struct fake_life {
    static inline int made = 0;
    static inline std::vector<std::pair<void *, int>> modal;
    static inline std::vector<std::pair<void *, int>> parent_disabled;
    static void install()
    {
        made = 0;
        modal.clear();
        parent_disabled.clear();
        dlg_life.create_resource = [](cls_item *dialog, dlg_window, int) -> dlg_window {
            const uint64_t w = 0x5000 + (uint64_t)++made;
            if (cls_add_blob_member(dialog, DLG_HWND, &w, sizeof w))
                return nullptr;
            fake_host::alive.insert((void *)(uintptr_t)w);
            return (dlg_window)(uintptr_t)w;
        };
        dlg_life.destroy = [](cls_item *, int) { return 0; };
        dlg_host.modal_windows = [](dlg_window w, int begin, int) { modal.push_back({w, begin}); };
        dlg_host.disable_dialog_parent = [](dlg_window w, int d) { parent_disabled.push_back({w, d}); };
    }
};

class DialogOpen : public dlg_test {
protected:
    void SetUp() override
    {
        dlg_test::SetUp();
        write("tiny.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nCANCEL can1\n"
                          "DIALOG main\nBEGIN\n  EDIT ed 10 10 100 ., label(\"Value\")\nEND\n");
        write("modal.dlg", "VERSION 14.0\nMODAL\nPOSITION . . 200 100\nOK ok1\n");
        write("regres_p.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n");
        write("cnsreg_p.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n");
        write("estat.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n");
        write("regress_estat.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n");
        eret_clear(1);
    }
    void TearDown() override
    {
        eret_clear(1);
        dlg_test::TearDown();
    }
};

TEST_F(DialogOpen, WithoutWindowsAShownDialogIsForgotten)
{
    ASSERT_EQ(run("_dialog create tiny"), 0);
    ASSERT_TRUE(dlg_table_has("tiny_dlg"));
    EXPECT_EQ(dlg_instance_create("tiny_dlg", 0, nullptr, 0), 0);
    EXPECT_FALSE(dlg_table_has("tiny_dlg"));
    EXPECT_EQ(cls_global("tiny_dlg"), nullptr);
    EXPECT_EQ(dlg_instance_create("tiny_dlg", 0, nullptr, 0), 111);
}

// A dialog object that is not in the table and gets no window leaves the
// table as it is: no other dialog's entry is lost.
TEST_F(DialogOpen, WindowlessDialogOutsideTheTableLeavesItAlone)
{
    ASSERT_EQ(run("_dialog create tiny"), 0);
    ASSERT_EQ(run("_dialog create tiny, __NAME(two)"), 0);
    cls_item *k = nullptr;
    ASSERT_EQ(cls_new_global(&k, "loose_dlg", "d_resource", false), 0);
    EXPECT_EQ(dlg_instance_create("loose_dlg", 0, nullptr, 0), 0);
    ASSERT_EQ(dlg_table.count, 2);
    EXPECT_STREQ(dlg_table.names[0], "tiny_dlg");
    EXPECT_STREQ(dlg_table.names[1], "two_dlg");
}

TEST_F(DialogOpen, ShowingTakesASnapshotAndRaisesAShownDialog)
{
    fake_life::install();
    ASSERT_EQ(run("_dialog create tiny"), 0);
    ASSERT_EQ(cls_set_string(obj("tiny_dlg.main.ed.value"), "before"), 0);
    ASSERT_EQ(dlg_instance_create("tiny_dlg", 1, nullptr, 0), 0);
    EXPECT_EQ(fake_life::made, 1);
    EXPECT_EQ(str("tiny_dlg._dlg_CLSRNAME"), "tiny_dlg");
    EXPECT_EQ(num("tiny_dlg._dlg_reset"), 1);
    EXPECT_EQ(str("tiny_dlg._dlg_CLSBCK"), "_dlg__0");
    EXPECT_EQ(str("_dlg__0.main.ed.value"), "before") << "the snapshot";
    EXPECT_TRUE(fake_life::modal.empty()) << "not modal";
    // Shown again: brought forward, no second window or snapshot.
    ASSERT_EQ(dlg_instance_create("tiny_dlg", 0, nullptr, 0), 0);
    EXPECT_EQ(fake_life::made, 1);
    EXPECT_EQ(fake_host::raised, (std::vector<void *>{(void *)0x5001}));
    EXPECT_EQ(cls_global("_dlg__1"), nullptr);
    // The on-screen dialog is not rebuilt by a new load.
    ASSERT_EQ(run("_dialog create tiny"), 0);
    EXPECT_EQ(str("tiny_dlg.main.ed.value"), "before");
}

TEST_F(DialogOpen, ModalDialogsHoldTheOtherWindowsBack)
{
    fake_life::install();
    ASSERT_EQ(run("_dialog show modal"), 0);
    ASSERT_EQ(fake_life::modal.size(), 1u);
    EXPECT_EQ(fake_life::modal[0], std::make_pair((void *)0x5001, 1));
    // A child dialog disables only its parent.
    ASSERT_EQ(run("_dialog create modal, __NAME(kid)"), 0);
    ASSERT_EQ(cls_set_double(obj("kid_dlg._dlg_isChild"), 1), 0);
    ASSERT_EQ(dlg_instance_create("kid_dlg", 0, nullptr, 0), 0);
    EXPECT_EQ(fake_life::modal.size(), 1u);
    ASSERT_EQ(fake_life::parent_disabled.size(), 1u);
    EXPECT_EQ(fake_life::parent_disabled[0], std::make_pair((void *)0x5002, 1));
}

TEST_F(DialogOpen, DiscardClosesShownDialogsAndComparesWholeNames)
{
    fake_life::install();
    // Two names that agree in their first 124 bytes.
    const std::string base(120, 'q');
    ASSERT_EQ(run("_dialog show tiny, __NAME(" + base + "a)"), 0);
    ASSERT_EQ(run("_dialog create tiny, __NAME(" + base + "b)"), 0);
    ASSERT_EQ(dlg_table.count, 2);
    EXPECT_EQ(run("_dialog discard " + base + "b_dlg"), 111) << "loaded, not on the screen";
    EXPECT_EQ(dlg_table.count, 2) << "the other dialog, equal in 124 bytes, stays";
    EXPECT_EQ(run("_dialog discard " + base + "a_dlg"), 0);
    EXPECT_EQ(dlg_table.count, 1);
    EXPECT_STREQ(dlg_table.names[0], (base + "b_dlg").c_str());
    EXPECT_EQ(cls_global((base + "a_dlg").c_str()), nullptr);

    // A name in double quotes is the same name.
    ASSERT_EQ(run("_dialog show tiny, __NAME(quoted)"), 0);
    EXPECT_EQ(run("_dialog discard \"quoted_dlg\""), 0);
    EXPECT_FALSE(dlg_table_has("quoted_dlg"));

    ASSERT_EQ(run("_dialog show tiny"), 0);
    ASSERT_EQ(dlg_table.count, 2);
    ASSERT_EQ(run("_dialog discard"), 0);
    EXPECT_EQ(dlg_table.count, 0);
    EXPECT_EQ(cls_global("tiny_dlg"), nullptr) << "a shown dialog is released";
    EXPECT_NE(cls_global((base + "b_dlg").c_str()), nullptr) << "a loaded one is only forgotten";
}

TEST_F(DialogOpen, EntryByNameChoosesByTheLastEstimation)
{
    fake_life::install();
    struct row {
        const char *cmd;       // e(cmd), null for no results
        const char *defname;
        const char *dlgname;
        int rc;
        const char *object;    // the dialog made, "" for none
        const char *box;       // the key of the box shown, "" for none
    };
    const row rows[] = {
        {nullptr, "predict", "", 301, "", "This dialog needs the results of an estimation command"},
        {"regress", "predict", "", 0, "regres_p_dlg", ""},
        {"eivreg", "predict", "", 0, "cnsreg_p_dlg", ""},
        {"regress", "estat", "", 0, "regress_estat_dlg", ""},
        {"regress", "estat", "mine", 0, "mine_dlg", ""},
        {"sem", "gsem_p", "", 301, "", "results from gsem"},
        {"regress", "sem_p", "", 301, "", "results from sem"},
        {nullptr, "mfx", "", 301, "", "This dialog needs the results"},
        {nullptr, "tiny", "", 0, "tiny_dlg", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.defname) + " " + (r.cmd ? r.cmd : "-"));
        eret_clear(1);
        if (r.cmd) {
            ASSERT_EQ(eret_set_macro("cmd", r.cmd, -1), 0);
            ASSERT_EQ(eret_set_macro("predict", "regres_p", -1), 0);
            ASSERT_EQ(eret_set_macro("estat_cmd", "regress_estat", -1), 0);
        }
        fake_host::boxes.clear();
        void *window = nullptr;
        EXPECT_EQ(dlg_open_by_name(r.defname, r.dlgname, false, "", nullptr, 0, &window), r.rc);
        if (*r.object) {
            EXPECT_TRUE(dlg_on_screen(r.object));
            ASSERT_NE(window, nullptr);
            uint64_t w = 0;
            std::memcpy(&w, window, sizeof w);
            EXPECT_EQ((void *)(uintptr_t)w, dlg_object_window(obj(r.object)));
        } else {
            EXPECT_EQ(window, nullptr);
        }
        if (*r.box) {
            ASSERT_EQ(fake_host::boxes.size(), 1u);
            EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
            EXPECT_NE(fake_host::boxes[0].text.find(r.box), std::string::npos) << fake_host::boxes[0].text;
        } else {
            EXPECT_TRUE(fake_host::boxes.empty());
        }
    }
    std::string out;
    EXPECT_EQ(dlg_open_by_name(std::string(125, 'z').c_str(), "", false, "", nullptr, 0, nullptr), 198);
}

// The areas below reach the table through their hooks: set maxdb asks
// whether a dialog is loaded, discard empties the table, and the Java
// toolkit opens a dialog by name.
TEST_F(DialogOpen, HooksOfTheAreasBelow)
{
    ASSERT_EQ(run("_dialog create tiny"), 0);
    std::string out;
    EXPECT_EQ(run("set maxdb 20", &out), 110);
    EXPECT_EQ(out, "all dialogs must be cleared before using -set maxdb-; type -discard-\n");
    EXPECT_EQ(perm_settings.maxdb, 50);
    ASSERT_EQ(run("discard"), 0);
    EXPECT_EQ(dlg_table.count, 0);
    EXPECT_EQ(cls_global("tiny_dlg"), nullptr);
    EXPECT_EQ(run("set maxdb 20"), 0);
    EXPECT_EQ(perm_settings.maxdb, 20);

    ASSERT_NE(jni_hook.show_dialog, nullptr);
    EXPECT_FALSE(jni_hook.show_dialog("nosuch", "", "")) << "no definition";
    EXPECT_TRUE(jni_hook.show_dialog("tiny", "", "")) << "opened; without a window it is not kept";
    EXPECT_FALSE(dlg_table_has("tiny_dlg"));
    fake_life::install();
    EXPECT_TRUE(jni_hook.show_dialog("tiny", "fromjava", "a message"));
    EXPECT_TRUE(dlg_on_screen("fromjava_dlg"));
    EXPECT_EQ(str("fromjava_dlg.__MESSAGE.value"), "a message");
}

// The positions of a definition as its objects keep them: unset, repeated,
// relative and DEFINE'd coordinates, and @x, @y, @cx of the last list.
TEST_F(DialogOpen, PositionsOfADefinition)
{
    write("posn.dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\n"
                      "DIALOG main\nBEGIN\n"
                      "  DEFINE col2 150\n"
                      "  TEXT a 10 20 120 .\n"
                      "  TEXT b @ +25 @ @\n"
                      "  TEXT c col2 -5 80 20\n"
                      "  DEFINE below @y\n"
                      "  DEFINE wide @cx\n"
                      "  DEFINE left @x\n"
                      "  TEXT d left below wide .\n"
                      "END\n");
    ASSERT_EQ(run("_dialog create posn"), 0);
    struct row {
        const char *path;
        std::vector<int> want;
    };
    const row rows[] = {
        {"posn_dlg.pos", {40000, 40000, 400, 200}},
        {"posn_dlg.main.a.pos", {10, 20, 120, 40000}},
        {"posn_dlg.main.b.pos", {10, 45, 120, 40000}},
        {"posn_dlg.main.c.pos", {150, 40, 80, 20}},
        {"posn_dlg.main.d.pos", {150, 40, 80, 40000}},
    };
    for (const row &r : rows) {
        const dlg_pos p = pos(r.path);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.cx, p.cy}), r.want) << r.path;
    }
}

TEST_F(DialogOpen, SpecialDialogs)
{
    // Without a main window the menu commands go nowhere.
    EXPECT_EQ(dlg_special_dialog("about_dlg"), 0);
    EXPECT_TRUE(fake_host::commands.empty());
    fake_host::main = (void *)0x77;
    const std::pair<const char *, int> rows[] = {{"about_dlg", 146}, {"do_dlg", 143},  {"search_dlg", 121},
                                                 {"log_dlg", 79},    {"save_dlg", 162}, {"use_dlg", 160}};
    for (const auto &r : rows) {
        fake_host::commands.clear();
        EXPECT_EQ(dlg_special_dialog(r.first), 0) << r.first;
        EXPECT_EQ(fake_host::commands, (std::vector<int>{r.second})) << r.first;
    }
    // The value-label manager: refused with the busy box while a command
    // runs, shown otherwise.
    static int managers = 0;
    managers = 0;
    dlg_host.value_label_manager = [] { ++managers; };
    fake_host::boxes.clear();
    EXPECT_EQ(dlg_special_dialog("label_manage_dlg"), 0);
    EXPECT_EQ(managers, 1);
    interp.busy = 1;
    EXPECT_EQ(dlg_special_dialog("labeldefine_dlg"), 0);
    interp.busy = 0;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(fake_host::boxes.size(), 1u) << "the busy box";
    fake_host::main = nullptr;
    EXPECT_EQ(dlg_special_dialog("labeldefine_dlg"), 0);
    EXPECT_EQ(managers, 1) << "no main frame: nothing";
    EXPECT_EQ(dlg_special_dialog("regress_dlg"), 1);
    EXPECT_EQ(dlg_special_dialog("use_dl"), 1);
}

TEST_F(DialogOpen, PromptProgramsRunForShownDialogsUnlessBlocked)
{
    fake_life::install();
    write("dot.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n"
                     "PROGRAM ON_DOTPROMPT\nBEGIN\n  put \"x\"\nEND\n");
    ASSERT_EQ(run("_dialog show dot"), 0);
    ASSERT_EQ(run("_dialog create dot, __NAME(quiet)"), 0);
    std::vector<std::string> ran;
    static std::vector<std::string> *sink;
    sink = &ran;
    const auto saved_program = dlg_action_hook.run_program;
    dlg_action_hook.run_program = [](cls_item *dialog, const char *name, bool) {
        sink->push_back(std::string(cls_name_of(dialog)) + ":" + name);
        return 0;
    };
    dlg_on_dotprompt();
    dlg.ondot_block_switch = 1;
    dlg_on_dotprompt();
    dlg.ondot_block_switch = 0;
    ++kv_stmt_level;   // the matrix language is running: no prompt programs
    dlg_on_dotprompt();
    --kv_stmt_level;
    dlg_action_hook.run_program = saved_program;
    ASSERT_EQ(ran.size(), 1u) << "only the shown dialog, not while blocked nor inside Kavu";
    EXPECT_NE(ran[0].find("ON_DOTPROMPT"), std::string::npos) << ran[0];
}

}  // namespace
