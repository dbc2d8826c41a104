// The property objects of a dialog: creation and the member programs of
// BOOLEAN, DOUBLE, STRING and SVECTOR, run through the class system's
// dispatch as dialog scripts run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/programs/cls/cls_array.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Runs the member programs of a dialog's properties as command lines and reads the outcome from
// the objects themselves. create makes a property in the fixture's dialog, call runs a line on it,
// and prop and elements fetch what it holds afterwards. Many tests are tables whose rows run in
// order on the same object, so in several of them a row begins with the value left by the one
// before; moving a row can change what it tests. MISSING is the number expected wherever a result
// is missing.
constexpr double MISSING = 0x1p1023;

class Properties : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        // The text behind the "global dlgword" arguments, by which the tests see that a member
        // evaluated its argument and did not store it as written.
        ASSERT_EQ(mac_store("dlgword", "from a global"), 0);
    }
    void TearDown() override
    {
        // Emptied so that the text doesn't carry over to a later test.
        mac_store("dlgword", "");
        dlg_tree_test::TearDown();
    }
    // The dialog's create for a property kind: the name is the next word.
    int create(const char *klass, const std::string &name)
    {
        // The creators work on the object in cls.context, so the dialog is put there for the call
        // and the former context is restored afterwards.
        cls_item *saved = cls.context;
        cls.context = dialog;
        int rc;
        {
            parse_over line(name);
            const std::string k = klass;
            // The kinds with a p after "d_" share the creator of the plain kind, and the class
            // name passed on tells them apart. Whatever is neither string nor vector goes to the
            // numeric creator, booleans included.
            if (k == "d_string" || k == "d_pstring")
                rc = dlg_create_string_property(klass);
            else if (k == "d_svector" || k == "d_psvector")
                rc = dlg_create_vector_property(klass);
            else
                rc = dlg_create_numeric_property(klass);
        }
        cls.context = saved;
        return rc;
    }
    // The member is followed to the object it refers to, so callers can read value or size from
    // the result directly.
    cls_item *prop(const char *name) { return cls_follow_quiet(cls_member(dialog, name)); }
    int call(const std::string &line, std::string *out = nullptr) { return run(".tst_dlg." + line, out); }
    // The text elements of an array, "<n>" for an element that is not text.
    static std::vector<std::string> elements(cls_item *array)
    {
        std::vector<std::string> out;
        array = cls_follow_quiet(array);
        // cls_array_count gives the last index and not the number of elements, hence the <=. An
        // empty array gives -1 and the loop doesn't run; one of 1,000 elements gives 999.
        for (int k = 0; k <= cls_array_count(array); ++k) {
            cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
            out.push_back(cls_kind_of(e) == CLS_STRING ? cls_get_string(e) : "<n>");
        }
        return out;
    }
    // Returns the named array of the dialog and adds it first if it isn't there yet. EXPECT is
    // used because the ASSERT macros can't stand in a function that returns a value.
    cls_item *array(const char *name)
    {
        if (!cls_has_member(dialog, name)) {
            EXPECT_EQ(cls_add_array_member(dialog, name), 0);
        }
        return cls_follow_quiet(cls_member(dialog, name));
    }
};

TEST_F(Properties, CreationKeepsValuesAndRefusesAnotherClass)
{
    ASSERT_EQ(create("d_double", "d1"), 0);
    EXPECT_EQ(number_of(prop("d1"), "value"), 0);
    EXPECT_EQ(text_of(prop("d1"), "_parent"), "tst_dlg");
    ASSERT_EQ(call("d1.setvalue 7"), 0);
    // Made again (a start-up run twice) the property keeps its value.
    EXPECT_EQ(create("d_double", "d1"), 0);
    EXPECT_EQ(number_of(prop("d1"), "value"), 7);
    // Another kind under the same name.
    EXPECT_EQ(create("d_string", "d1"), 4009);
    // The p kind counts as a different class even though both hold a number. The value of 7
    // checked next shows that a refused creation leaves the existing property alone.
    EXPECT_EQ(create("d_pdouble", "d1"), 4009);
    EXPECT_EQ(number_of(prop("d1"), "value"), 7);
    // A member that is not an object at all is refused too.
    add_string(dialog, "plain", "x");
    EXPECT_EQ(create("d_boolean", "plain"), 4009);
    // No name at all is a syntax failure, 198, and not the 4009 of a name already taken.
    EXPECT_EQ(create("d_boolean", ""), 198);
    ASSERT_EQ(create("d_string", "s1"), 0);
    EXPECT_EQ(text_of(prop("s1"), "value"), "");
    ASSERT_EQ(create("d_psvector", "v1"), 0);
    EXPECT_EQ(number_of(prop("v1"), "size"), 0);
    // A new vector already has its values array, with no elements in it.
    EXPECT_EQ(cls_array_count(cls_follow_quiet(cls_member(prop("v1"), "values"))), -1);
}

TEST_F(Properties, TheRefusalIsPrintedWithDebugOff)
{
    ASSERT_EQ(create("d_double", "d1"), 0);
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(create("d_string", "d1"), 4009);
        // The text is fetched while the capture is still open; out is declared outside the block
        // to outlive it.
        out = cap.text();
    }
    EXPECT_NE(out.find("dialog error: d1 already used by a different object type"), std::string::npos) << out;
}

TEST_F(Properties, BooleanMembers)
{
    ASSERT_EQ(create("d_boolean", "b1"), 0);
    ASSERT_EQ(create("d_pboolean", "b2"), 0);
    const struct {
        const char *line;
        int rc;
        const char *prop;
        double value;
    } cases[] = {
        {"b1.settrue", 0, "b1", 1},
        {"b1.setfalse", 0, "b1", 0},
        {"b2.settrue", 0, "b2", 1},
        {"b1.storeClsObjectExists main", 0, "b1", 1},
        {"b1.storeClsObjectExists nosuch", 0, "b1", 0},
        {"b2.storeClsObjectExists tst_dlg.main", 0, "b2", 1},
        {"b2.storeClsObjectExists", 198, "b2", 1},
        {"b1.new", 0, "b1", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(call(c.line), c.rc) << c.line;
        EXPECT_EQ(number_of(prop(c.prop), "value"), c.value) << c.line;
    }
}

// The start value is written straight into the member before each row, so these rows don't depend
// on one another.
TEST_F(Properties, DoubleArithmetic)
{
    ASSERT_EQ(create("d_double", "d"), 0);
    ASSERT_EQ(mac_store("dlgnum", "2.5"), 0);
    const struct {
        double start;
        const char *line;
        int rc;
        double value;
    } cases[] = {
        {0, "setvalue 4", 0, 4},
        {0, "setvalue -3", 0, -3},
        {0, "setvalue global dlgnum", 0, 2.5},
        {1, "add 2", 0, 3},
        {1, "subtract 5", 0, -4},
        {3, "multiply 4", 0, 12},
        {9, "divide 4", 0, 2.25},
        {9, "divide 0", 198, 9},              // refused, value kept
        {9, "divide", 198, 9},
        {9, "add \"2\"", 198, 9},             // a quoted word is no number
        {5, "increment", 0, 6},
        {5, "decrement", 0, 4},
        // A missing value or operand gives missing, never a sum with the
        // missing value taken as a number.
        {MISSING, "add 2", 0, MISSING},
        {MISSING, "divide 4", 0, MISSING},
        {MISSING, "multiply 2", 0, MISSING},
        {MISSING, "subtract 1", 0, MISSING},
        {MISSING, "increment", 0, MISSING},
        {4, "add .", 0, MISSING},
        {4, "divide .", 0, MISSING},
        {4, "multiply .", 0, MISSING},
        {1e300, "multiply 1e300", 0, MISSING},   // overflow
        {-1e300, "multiply 1e300", 0, MISSING},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(cls_set_double(cls_member(prop("d"), "value"), c.start), 0);
        EXPECT_EQ(call(std::string("d.") + c.line), c.rc) << c.line;
        // Exact comparison is fine here because the expected results, such as 2.25 and 2.5, have
        // exact binary forms. In the overflow rows 1e300 times 1e300 would be 1e600, beyond the
        // range of a double, and either sign ends as the same missing value.
        EXPECT_EQ(number_of(prop("d"), "value"), c.value) << c.start << " " << c.line;
    }
    mac_store("dlgnum", "");
}

TEST_F(Properties, DivideByZeroNoteUnderDebug)
{
    ASSERT_EQ(create("d_double", "d"), 0);
    interp.debug = 1;
    std::string out;
    // The refusal is the same 198 as without debug; debug adds the note that names the member and
    // the reason.
    EXPECT_EQ(run(".tst_dlg.d.divide 0", &out), 198);
    EXPECT_NE(out.find("double_divide - divisor is zero"), std::string::npos) << out;
}

TEST_F(Properties, ArraySizeAndMissingValue)
{
    ASSERT_EQ(create("d_double", "d"), 0);
    cls_item *a = array("arr");
    EXPECT_EQ(call("d.storeClsArraySize arr"), 0);
    EXPECT_EQ(number_of(prop("d"), "value"), 0);
    // Setting index 4 alone makes the size 5, as the size is the last index plus one and the gaps
    // count.
    ASSERT_EQ(cls_array_set_string(a, 4, "x"), 0);
    EXPECT_EQ(call("d.storeClsArraySize arr"), 0);
    EXPECT_EQ(number_of(prop("d"), "value"), 5);
    EXPECT_EQ(call("d.storeClsArraySize main"), 0);   // not an array
    EXPECT_EQ(number_of(prop("d"), "value"), 0);
    // A name that leads to nothing is an error, whereas main, which exists but is no array, gave 0
    // as its size without one.
    EXPECT_EQ(call("d.storeClsArraySize nosuch"), 111);
    EXPECT_EQ(call("d.storeClsArraySize"), 198);
    // withvalue of a STRING on a number: the kinds must agree.
    cls.context = prop("d");
    {
        parse_over line("x.setvalue @");
        // The argument says whether the value is to be a number. The context object is a d_double,
        // so asking for text gives 109, the code for kinds that disagree.
        EXPECT_EQ(dlg_prop::withvalue(false), 109);
    }
    {
        parse_over line("@");
        EXPECT_EQ(dlg_prop::withvalue(true), 198);   // "." is no action that succeeds
    }
}

// The rows form one sequence: append adds to the text left by the row above, and expandNumlist
// works on the list set just before it. The expanded list ends in a blank, as each number is
// followed by one: "1/3" gives "1 2 3 ", and "2(2)8 10" counts from 2 to 8 in steps of 2 and then
// adds 10. Text that is no number list leaves an empty value but still returns 0.
TEST_F(Properties, StringSettingAndAppending)
{
    ASSERT_EQ(create("d_string", "s"), 0);
    const struct {
        const char *line;
        int rc;
        const char *value;
    } cases[] = {
        {"setvalue abc", 0, "abc"},
        {"setvalue \"two words\"", 0, "two words"},
        {"setstring \"global dlgword\"", 0, "from a global"},
        {"append xyz", 0, "from a globalxyz"},
        {"setvalue one", 0, "one"},
        {"append \" two\"", 0, "one two"},
        {"setvalue \"1/3\"", 0, "1/3"},
        {"expandNumlist", 0, "1 2 3 "},
        {"setvalue \"2(2)8 10\"", 0, "2(2)8 10"},
        {"expandNumlist", 0, "2 4 6 8 10 "},
        {"setvalue \"1 x\"", 0, "1 x"},
        {"expandNumlist", 0, ""},   // not a number list
        {"storeDialogClassName", 0, "tst_dlg"},
        {"format \"{0} and {1}\" a \"b c\"", 0, "a and b c"},
        {"format \"{0}!\" \"global dlgword\"", 0, "from a global!"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(call(std::string("s.") + c.line), c.rc) << c.line;
        EXPECT_EQ(text_of(prop("s"), "value"), c.value) << c.line;
    }
}

TEST_F(Properties, StringAppendLimit)
{
    ASSERT_EQ(create("d_string", "s"), 0);
    // Two bytes short of 5,400, so the first append reaches the longest text allowed and the
    // second is the first to be refused. The value checked last shows that a refused append adds
    // nothing.
    const std::string long_text(5398, 'a');
    ASSERT_EQ(cls_set_string(cls_member(prop("s"), "value"), long_text.c_str()), 0);
    EXPECT_EQ(call("s.append b"), 0);   // 5,399 bytes
    EXPECT_EQ(call("s.append c"), 130);   // would reach 5,400
    EXPECT_EQ(text_of(prop("s"), "value"), long_text + "b");
}

// The three members cut differently. tokenize splits at blanks, keeps a quoted text together and
// leaves inner quotes in place. tokenizeOnChars ends a piece at any one of the given characters,
// and tokenizeOnStr at the whole string. For tokenizeOnStr a quote is an ordinary character, and
// the blank after a separator is dropped, so "a, b,c" gives "b" and not " b".
TEST_F(Properties, Tokenizing)
{
    ASSERT_EQ(create("d_string", "s"), 0);
    cls_item *a = array("parts");
    const struct {
        const char *text;
        const char *line;
        int rc;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a \"b c\"", "tokenize parts", 0, {"a", "b c"}},
        {"a \"b c", "tokenize parts", 198, {"a"}},   // pieces before the open quote stay
        {"  x   y  ", "tokenize parts", 0, {"x", "y"}},
        {"`\"a `\"b\"' c\"' d", "tokenize parts", 0, {"a `\"b\"' c", "d"}},
        {"`\"open", "tokenize parts", 198, {}},
        {"", "tokenize parts", 0, {}},
        {"1,2;3", "tokenizeOnChars parts \",;\"", 0, {"1", "2", "3"}},
        {"a--b--c", "tokenizeOnStr parts \"--\"", 0, {"a", "b", "c"}},
        {"a, b,c", "tokenizeOnStr parts \",\"", 0, {"a", "b", "c"}},
        // An empty separator ends no piece: the rest is one.
        {"a b,c", "tokenizeOnStr parts \"\"", 0, {"a b,c"}},
        {"a b,c", "tokenizeOnChars parts \"\"", 0, {"a b,c"}},
        {"a\"b", "tokenizeOnStr parts \",\"", 0, {"a\"b"}},
    };
    for (const auto &c : cases) {
        // With index 6 set the array has seven elements, more than any row expects, so leftovers
        // would show. The rows that fail with 198 must have emptied it as well.
        ASSERT_EQ(cls_array_set_string(a, 6, "stale"), 0);   // emptied first
        ASSERT_EQ(cls_set_string(cls_member(prop("s"), "value"), c.text), 0);
        EXPECT_EQ(call(std::string("s.") + c.line), c.rc) << c.text << " | " << c.line;
        EXPECT_EQ(elements(a), c.pieces) << c.text << " | " << c.line;
    }
    EXPECT_EQ(call("s.tokenize nosuch"), 111);
    // Leaving out the array gives the same 111 as naming one that doesn't exist.
    EXPECT_EQ(call("s.tokenizeOnStr"), 111);
}

// A single plain element is written bare, but one with parentheses gets compound quotes. With
// several elements each is quoted, even the plain c, and the compound form is used for the element
// that contains a quote itself.
TEST_F(Properties, QuotedListOfAnArray)
{
    ASSERT_EQ(create("d_string", "s"), 0);
    cls_item *a = array("items");
    ASSERT_EQ(cls_array_set_string(a, 0, "mpg"), 0);
    EXPECT_EQ(call("s.storeClsArrayToQuotedStr items"), 0);
    EXPECT_EQ(text_of(prop("s"), "value"), "mpg");
    ASSERT_EQ(cls_array_set_string(a, 0, "f(x)"), 0);
    EXPECT_EQ(call("s.storeClsArrayToQuotedStr items"), 0);
    EXPECT_EQ(text_of(prop("s"), "value"), "`\"f(x)\"'");
    ASSERT_EQ(cls_array_set_string(a, 0, "a b"), 0);
    ASSERT_EQ(cls_array_set_string(a, 1, "say \"hi\""), 0);
    ASSERT_EQ(cls_array_set_string(a, 2, "c"), 0);
    EXPECT_EQ(call("s.storeClsArrayToQuotedStr items"), 0);
    EXPECT_EQ(text_of(prop("s"), "value"), "\"a b\" `\"say \"hi\"\"' \"c\"");
    EXPECT_EQ(call("s.storeClsArrayToQuotedStr nosuch"), 111);
    EXPECT_EQ(call("s.storeClsArrayToQuotedStr"), 198);
}

TEST_F(Properties, VectorStoreFindSwap)
{
    ASSERT_EQ(create("d_svector", "v"), 0);
    // Fetched once and used to the end of the test, so dropall has to empty this array and not put
    // another in its place.
    cls_item *values = cls_follow_quiet(cls_member(prop("v"), "values"));
    const struct {
        const char *line;
        int rc;
        double size;
    } cases[] = {
        {"store 1 first", 0, 1},
        {"store 3 \"third one\"", 0, 3},
        {"store 1000 last", 0, 1000},
        {"store 1001 x", 198, 1000},
        {"store 0 x", 198, 1000},
        {"store", 198, 1000},
        {"store \"2\" x", 198, 1000},
        {"store 2 global dlgword", 0, 1000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(call(std::string("v.") + c.line), c.rc) << c.line;
        EXPECT_EQ(number_of(prop("v"), "size"), c.size) << c.line;
    }
    std::vector<std::string> e = elements(values);
    ASSERT_EQ(e.size(), 1000u);
    EXPECT_EQ(e[0], "first");
    EXPECT_EQ(e[1], "from a global");
    EXPECT_EQ(e[2], "third one");
    EXPECT_EQ(e[999], "last");

    EXPECT_EQ(call("v.findstr \"third one\""), 0);
    EXPECT_EQ(number_of(prop("v"), "position"), 3);
    EXPECT_EQ(call("v.findstr nothere"), 0);
    // A text that isn't found is no error: the call returns 0 and the position becomes 0, which is
    // free to mean this because positions begin at 1.
    EXPECT_EQ(number_of(prop("v"), "position"), 0);

    EXPECT_EQ(call("v.swap 1 3"), 0);
    e = elements(values);
    EXPECT_EQ(e[0], "third one");
    EXPECT_EQ(e[2], "first");
    // Both positions must lie within the size. Position 1001 is one past the end, 0 is before the
    // start, and a missing second position is refused with the same code.
    EXPECT_EQ(call("v.swap 1 1001"), 198);
    EXPECT_EQ(call("v.swap 0 2"), 198);
    EXPECT_EQ(call("v.swap 1"), 198);

    EXPECT_EQ(call("v.dropall"), 0);
    EXPECT_EQ(number_of(prop("v"), "size"), 0);
    EXPECT_EQ(cls_array_count(values), -1);
}

TEST_F(Properties, VectorCopies)
{
    ASSERT_EQ(create("d_svector", "v"), 0);
    ASSERT_EQ(create("d_string", "s"), 0);
    ASSERT_EQ(create("d_double", "d"), 0);
    cls_item *src = array("src");
    ASSERT_EQ(cls_array_set_string(src, 0, "a"), 0);
    // The source mixes kinds on purpose: a text, a number, nothing at index 2, and a text again.
    cls_item *num = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 2.5, &num), 0);
    ASSERT_EQ(cls_array_set(src, 1, num), 0);
    ASSERT_EQ(cls_array_set_string(src, 3, "d"), 0);
    EXPECT_EQ(call("v.copyFromArray src"), 0);
    cls_item *values = cls_follow_quiet(cls_member(prop("v"), "values"));
    // The vector holds texts, so the number arrives as "2.5" and the gap as an empty text, which
    // keeps "d" in the fourth place.
    EXPECT_EQ(elements(values), (std::vector<std::string>{"a", "2.5", "", "d"}));
    EXPECT_EQ(number_of(prop("v"), "size"), 4);
    EXPECT_EQ(call("v.copyToString s"), 0);
    // In the joined string the empty element is left out and adds no second blank.
    EXPECT_EQ(text_of(prop("s"), "value"), "a 2.5 d");
    cls_item *dst = array("dst");
    // An old element beyond the four to be copied; if the target weren't emptied first, eight
    // elements would remain.
    ASSERT_EQ(cls_array_set_string(dst, 7, "old"), 0);
    EXPECT_EQ(call("v.copyToArray dst"), 0);
    EXPECT_EQ(elements(dst), (std::vector<std::string>{"a", "2.5", "", "d"}));
    const struct {
        const char *line;
        int rc;
    } failures[] = {
        {"v.copyFromArray nosuch", 111}, {"v.copyFromArray main", 109}, {"v.copyToArray nosuch", 111},
        {"v.copyToArray s", 109},        {"v.copyToString nosuch", 111}, {"v.copyToString d", 109},
    };
    for (const auto &f : failures)
        EXPECT_EQ(call(f.line), f.rc) << f.line;
}

TEST_F(Properties, WithvalueRunsTheActionWithTheValue)
{
    ASSERT_EQ(create("d_double", "d"), 0);
    ASSERT_EQ(create("d_string", "s"), 0);
    ASSERT_EQ(create("d_double", "target"), 0);
    ASSERT_EQ(create("d_string", "stext"), 0);
    ASSERT_EQ(call("d.setvalue 3"), 0);
    // The action runs in the dialog's scope.
    EXPECT_EQ(call("d.withvalue target.setvalue @"), 0);
    EXPECT_EQ(number_of(prop("target"), "value"), 3);
    ASSERT_EQ(call("s.setvalue \"hello there\""), 0);
    // The quotes around "@" keep the two words together as one argument once the value is put in.
    EXPECT_EQ(call("s.withvalue stext.setvalue \"@\""), 0);
    EXPECT_EQ(text_of(prop("stext"), "value"), "hello there");
    EXPECT_EQ(call("d.withvalue target.setvalue 4"), 111);   // no "@"
    // Still 3, so an action without "@" is refused before it runs, although "target.setvalue 4"
    // would be valid by itself.
    EXPECT_EQ(number_of(prop("target"), "value"), 3);
    EXPECT_EQ(call("d.withvalue nosuchcommand @"), 198);
    interp.debug = 1;
    std::string out;
    EXPECT_EQ(run(".tst_dlg.d.withvalue target.add @", &out), 0);
    // The note shows the action with the value already put in. As target held 3 and the value is
    // 3, adding gives the 6 checked next.
    EXPECT_NE(out.find("double_withvalue calling |target.add 3|"), std::string::npos) << "[" << out << "]";
    EXPECT_EQ(number_of(prop("target"), "value"), 6);
}

// Names are matched with their case, so SetTrue and expandnumlist aren't found. Each kind has a
// lookup of its own, and a member of another kind gives null, as tokenize does for a number.
TEST_F(Properties, LookupsKnowExactNames)
{
    const struct {
        dlg_member_fn (*lookup)(const char *);
        const char *name;
        bool found;
    } rows[] = {
        {boolean_member, "settrue", true},    {boolean_member, "SetTrue", false},
        {boolean_member, "new", true},        {double_member, "divide", true},
        {double_member, "tokenize", false},   {string_member, "tokenizeOnStr", true},
        {string_member, "expandnumlist", false}, {vector_member, "store", true},
        {vector_member, "destructor", true},  {vector_member, "setvalue", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.lookup(r.name) != nullptr, r.found) << r.name;
}

}  // namespace
