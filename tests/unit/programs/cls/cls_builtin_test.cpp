// The built-in dialog classes and the table of built-in member programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_control_members.h"
#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_builtin_class.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/dlg_member_table.h"
#include "kernel/programs/store/program_store.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

// The dialog area hands its member lookups to the dispatch, as at start-up.
class ClsBuiltin : public cls_test {
protected:
    // The registration comes after the base setup. Without it, lookups such as settrue of
    // d_boolean find nothing, as the test that empties dlg_member_table shows.
    void SetUp() override
    {
        cls_test::SetUp();
        dlg_actions_register();
    }
};

// Follows the next chain of each bucket, so the names come in table order rather than in order of
// creation; a caller that compares them has to sort first.
std::vector<std::string> classtypes()
{
    std::vector<std::string> names;
    for (cls_item *b : cls.buckets)
        for (cls_item *it = b; it; it = it->next)
            if (cls_kind_of(it) == CLS_CLASSTYPE)
                names.push_back(cls_name_of(it));
    return names;
}

// The members come from the class's prototype, in their stored order, so no instance has to be
// made first. The class must already be defined, since the result of cls_global is used unchecked.
std::vector<std::string> instance_members(const char *cls_name)
{
    std::vector<std::string> names;
    cls_item *ct = cls_global(cls_name);
    cls_instance *proto = cls_inst(cls_ctype(ct)->prototype);
    for (int k = 0; k < proto->num_attribs; ++k)
        names.push_back(cls_name_of(cls_array_elem(proto->attrib_array, k)));
    return names;
}

TEST_F(ClsBuiltin, PersistentVectorBuildsItsParentsFirst)
{
    // The answer -1 means that the name is a built-in class and is now defined; 0 is the answer
    // for other names.
    EXPECT_EQ(cls_builtin_class("d_psvector"), -1);
    std::vector<std::string> names = classtypes();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"d_persistent", "d_property", "d_psvector", "d_svector"}));
    EXPECT_EQ(instance_members("d_svector"), (std::vector<std::string>{"values", "size", "position"}));
    EXPECT_EQ(instance_members("d_psvector"), (std::vector<std::string>{"values", "size", "position"}));
    cls_item *ps = cls_global("d_psvector");
    // Three classes stand above d_psvector, yet the count is 2: num_inherits does not cover the
    // whole ancestry, while cls_isofclass does.
    EXPECT_EQ(cls_ctype(ps)->num_inherits, 2);
    EXPECT_TRUE(cls_isofclass(ps, "d_property"));
    EXPECT_TRUE(cls_isofclass(ps, "d_persistent"));
    // Its programs come from its superclasses: new from d_persistent, store
    // from d_svector.
    cls_builtin_fn fn = nullptr;
    // The lookup answers in two places: the function through fn, and the name of the class that
    // supplied it in the shared cls.class_name.
    ASSERT_TRUE(cls_find_member_program("new", ps, false, &fn));
    EXPECT_EQ(fn, cls_default_ctor("new"));
    EXPECT_STREQ(cls.class_name, "d_persistent");
    ASSERT_TRUE(cls_find_member_program("store", ps, false, &fn));
    EXPECT_EQ(fn, vector_member("store"));
    EXPECT_STREQ(cls.class_name, "d_svector");
    // The lookups leave their last class name in shared state; it is emptied here so that
    // d_svector does not linger as the current class.
    cls.class_name[0] = '\0';
}

TEST_F(ClsBuiltin, SpinnerDefaultsAndMemberOrder)
{
    // Naming the class in a command is enough to get it built; no call of cls_builtin_class comes
    // before.
    ASSERT_EQ(run(".sp = .d_spinner.new"), 0);
    EXPECT_EQ(instance_members("d_spinner"), (std::vector<std::string>{"value", "disabled", "hidden"}));
    // Missing values are MATH_MISSING or greater, so "not less than" means that the spinner starts
    // without a value.
    EXPECT_FALSE(cls_get_double(cls_find_simple("sp.value")) < MATH_MISSING);
    EXPECT_EQ(cls_get_double(cls_find_simple("sp.disabled")), 0);
    EXPECT_EQ(cls_get_double(cls_find_simple("sp.hidden")), 0);
    EXPECT_TRUE(cls_isofclass(cls_find_simple("sp"), "d_control"));
    ASSERT_EQ(run(".ck = .d_checkbox.new"), 0);
    EXPECT_EQ(instance_members("d_checkbox"), (std::vector<std::string>{"value", "disabled", "hidden"}));
    ASSERT_EQ(run(".info = .odbc__info.new"), 0);
    EXPECT_EQ(instance_members("odbc__info"), (std::vector<std::string>{"TABLE", "VARIABLES"}));
    EXPECT_EQ(cls_ctype(cls_global("odbc__info"))->num_inherits, 0);
    // The member list above shows that TABLE exists, so -1 here means an array with no elements
    // yet.
    EXPECT_EQ(cls_array_count(cls_find_simple("info.TABLE")), -1);
}

TEST_F(ClsBuiltin, ButtonIsBuiltOnce)
{
    EXPECT_EQ(cls_builtin_class("d_button"), -1);
    cls_item *first = cls_global("d_button");
    ASSERT_NE(first, nullptr);
    // Building the class also leaves a program under its name in the store, beside the classtype
    // in the class table.
    ASSERT_NE(program_find_in_scope("d_button", ""), nullptr) << "the marker program";
    EXPECT_EQ(cls_builtin_class("d_button"), -1);
    EXPECT_EQ(cls_global("d_button"), first);
    // Names must match in case and in full. Even null is refused as a class, although the program
    // table has a new for it.
    for (const char *name : {"D_button", "d_buttons", "button", "null"})
        EXPECT_EQ(cls_builtin_class(name), 0) << name;
    // After everything is freed the next request builds it again.
    cls_free_all();
    EXPECT_EQ(cls_global("d_button"), nullptr);
    EXPECT_EQ(cls_builtin_class("d_button"), -1);
    // The -1 above would also come back for a class already present; only the class found in the
    // table proves that it was built again.
    EXPECT_NE(cls_global("d_button"), nullptr);
}

TEST_F(ClsBuiltin, DialogClassesWithoutTheirLookupsHaveNoProgramsOfTheirOwn)
{
    // The table is shared by the whole test program, so it is copied and put back. The checks in
    // between are EXPECT, which carry on after a failure and so still reach the restoring line.
    const dlg_member_lookups filled = dlg_member_table;
    dlg_member_table = dlg_member_lookups{};
    EXPECT_EQ(cls_builtin_program("settrue", "d_boolean"), nullptr);
    EXPECT_EQ(cls_builtin_program("setfocus", "d_button"), nullptr);
    EXPECT_EQ(cls_builtin_program("setoption", "d_control"), nullptr);
    // The bases still answer new and destructor.
    EXPECT_NE(cls_builtin_program("new", "d_property"), nullptr);
    dlg_member_table = filled;
    EXPECT_EQ(cls_builtin_program("settrue", "d_boolean"), boolean_member("settrue"));
}

// The table answers for the class named and does not look at superclasses: d_psvector has no new
// here, though cls_find_member_program finds the one it inherits. Class and program names match by
// exact case, and setOption is found only because that spelling has its own match.
TEST_F(ClsBuiltin, ProgramTableMatchesExactNames)
{
    const struct {
        const char *cls_name, *program;
        bool found;
    } rows[] = {
        {"d_control", "setoption", true},  {"d_control", "setOption", true},   {"d_control", "SetOption", false},
        {"d_button", "setfocus", true},    {"d_button", "setvalue", false},    {"d_spinner", "setrange", true},
        {"d_dialog", "Ok", true},          {"d_dialog", "ok", false},          {"d_child", "setExitString", true},
        {"d_psvector", "new", false},      {"d_persistent", "destructor", true}, {"odbc__info", "new", true},
        {"grid", "_shift_at", true},       {"null", "new", true},              {"style", "snm", true},
        {"style", "draw", false},          {"Style", "new", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(cls_builtin_program(r.program, r.cls_name) != nullptr, r.found) << r.cls_name << "." << r.program;
    // Two spellings may lead to one function, so the pointers are compared and not merely their
    // presence.
    EXPECT_EQ(cls_builtin_program("setoption", "d_control"), cls_builtin_program("setOption", "d_control"));
    EXPECT_EQ(cls_builtin_program("setting", "style"), cls_builtin_program("stylename", "style"));
    // A button's own programs are the button's: without a current button
    // holding a label there is no label to set.
    EXPECT_EQ(cls_builtin_program("setlabel", "d_button")(), 111);
    // So are a spinner's: without a current spinner there is no range.
    EXPECT_EQ(cls_builtin_program("setrange", "d_spinner")(), 111);
    // A list box's additem without a window changes nothing and succeeds.
    EXPECT_EQ(cls_builtin_program("additem", "d_listbox")(), 0);
}

TEST_F(ClsBuiltin, MemberProgramsRestoreTheCallersContext)
{
    class_file("mp", "class mp {\n  double v = 1\n}\nprogram fail\n  .v = 2\n  nosuchcommand\nend\n"
                     "program where\n  class exit \"`.classname'\"\nend\n");
    ASSERT_EQ(run(".a = .mp.new"), 0);
    cls_item *ctx = cls_find_simple("a");
    // With the context empty beforehand, a context left behind by the failing program would show
    // in the check after the run.
    cls.context = nullptr;
    std::string out;
    // The code of the unknown command inside the program comes out through the member call.
    EXPECT_EQ(run(".a.fail", &out), 199);
    EXPECT_EQ(cls.context, nullptr);
    EXPECT_STREQ(cls.class_name, "");
    // Only the caller's context is restored: the assignment made before the failing command stays.
    EXPECT_EQ(cls_get_double(cls_find_simple("a.v")), 2);
    cls_item *ct = nullptr;
    cls_get_classtype(&ct, "mp");
    char empty[1] = {};
    // The direct calls below read their arguments from the parse context, so it is pointed at an
    // empty text.
    parse_ctx_point(&interp.parse, empty);
    // A program that does not exist gives -1, apart from the error codes: 4013 is for a Super
    // class that cannot be used or for an item, such as a double, that has no member programs.
    EXPECT_EQ(cls_run_member_program("nosuch", ctx), -1);
    EXPECT_EQ(cls_run_member_program("Super(nosuchclass).where", ctx), 4013);
    cls_item *dbl = cls_find_simple("a.v");
    EXPECT_EQ(cls_run_member_program("where", dbl), 4013);
}

}  // namespace
