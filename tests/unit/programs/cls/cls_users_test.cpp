// Users of the class system outside it: the profiler's __profile object,
// the dialog-language "class" argument and the object names it resolves.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/store/dofile_reader.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

using ClsUsers = cls_test;

// Works on the global interp: from_program and program_name are set by hand to look like a running
// program, then put back before the stored values are read, because interp outlives the test.
TEST_F(ClsUsers, ProfilerRecordsTimesAndCalls)
{
    EXPECT_EQ(profiler_record("f", 1, 1), 0) << "nothing is recorded outside a program";
    ASSERT_EQ(run("set profiling on"), 0);
    ASSERT_EQ(run("set profiling on"), 0);
    cls_item *profile = cls_global("__profile");
    ASSERT_NE(profile, nullptr);
    // The second "set profiling on" must not add another object, so the item right after the first
    // __profile is checked not to bear the same name.
    EXPECT_EQ(profile->next == nullptr || std::string(cls_name_of(profile->next)) != "__profile", true)
        << "made once";
    const uint8_t from = interp.from_program;
    interp.from_program = 1;
    std::snprintf(interp.program_name, sizeof interp.program_name, "%s", "work");
    EXPECT_EQ(profiler_record("myfile", 0.5, 0), 0);
    // Both calls go to the same entry: the times add up, 0.5 + 0.25 = 0.75, and the last argument
    // adds to the count, 0 + 1 = 1.
    EXPECT_EQ(profiler_record("myfile", 0.25, 1), 0);
    EXPECT_EQ(profiler_record("profiler", 9, 1), 0) << "the profiler's own program is not timed";
    interp.from_program = from;
    interp.program_name[0] = '\0';
    // The path is the file name, then the program name with a P in front, so "work" is found under
    // Pwork.
    EXPECT_DOUBLE_EQ(cls_get_double(cls_find_simple("__profile.myfile.Pwork.t")), 0.75);
    EXPECT_DOUBLE_EQ(cls_get_double(cls_find_simple("__profile.myfile.Pwork.n")), 1);
    EXPECT_EQ(cls_find_simple("__profile.profiler"), nullptr);
    ASSERT_EQ(run("set profiling off"), 0);
}

TEST_F(ClsUsers, ProfilerWithoutItsObjectFails)
{
    // The fixture emptied the class system and profiling was not switched on here, so __profile
    // does not exist and recording gives 4050.
    const uint8_t from = interp.from_program;
    interp.from_program = 1;
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(profiler_record("myfile", 0.5, 1), 4050);
        out = cap.text();
    }
    interp.from_program = from;
    EXPECT_NE(out.find("class system failure"), std::string::npos) << out;
}

TEST_F(ClsUsers, DialogArgumentsReadMembers)
{
    class_file("dv", "class dv {\n  double n = 2.5\n  double m\n  string s = \"text\"\n  array a\n}\n");
    ASSERT_EQ(run(".o = .dv.new"), 0);
    // One buffer serves all the calls, so each result is compared before the next call.
    char out[DLG_TEXT_SIZE];
    EXPECT_STREQ(dlg_arg_text("class o.n", out), "2.5");
    EXPECT_STREQ(dlg_arg_text("class o.m", out), "") << "a missing value gives nothing";
    EXPECT_STREQ(dlg_arg_text("class o.s", out), "text");
    EXPECT_STREQ(dlg_arg_text("class o.a", out), "");
    EXPECT_STREQ(dlg_arg_text("class nosuch", out), "");
    // Inside a control's program a name is looked up in its dialog first.
    ASSERT_EQ(run(".dlg = .dv.new"), 0);
    ASSERT_EQ(run(".dlg.Declare d_button ok"), 0);
    ASSERT_EQ(run(".dlg.ok.Declare string _dlg_rsrcname = \"dlg\""), 0);
    // The context is shared state. The checks up to its restoring are EXPECTs, which carry on
    // after a failure, so the old context comes back either way.
    cls_item *saved = cls.context;
    cls.context = cls_find_simple("dlg.ok");
    EXPECT_EQ(dlg_find_object("s"), cls_find_simple("dlg.s")) << "the dialog's member";
    EXPECT_EQ(dlg_find_object("o.n"), cls_find_simple("o.n")) << "a global object through the fallback";
    EXPECT_EQ(dlg_find_object(""), nullptr);
    cls.context = saved;
}

}  // namespace
