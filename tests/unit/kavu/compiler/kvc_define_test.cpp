// Function definitions: the words the compiler lays out for a function
// (body around the shared return, prologue, declarations), the notes and
// strict mode, and what the compiled functions do when called.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Frees functions of this name until the lookup finds none, so the loop relies on kv_free_function
// making the function impossible to find.
void drop_function(const char *name)
{
    while (KavuValue *f = kv_find_function(nullptr, name, nullptr)) kv_free_function(f);
}

// Returns a copy, which stays valid after the function is dropped or defined again. An undefined
// name gives an empty vector, so callers check before they index.
std::vector<int32_t> words_of(const char *name)
{
    const KavuValue *f = kv_find_function(nullptr, name, nullptr);
    if (!f) return {};
    const int32_t *w = static_cast<const int32_t *>(f->data);
    return std::vector<int32_t>(w, w + f->rows);
}

// The words of a name as the code stores them (count, then the text).
std::vector<int32_t> name_words(const char *text)
{
    // Rounds up so that the terminator fits too: one to three characters take (3 + 4) / 4 = 1 word
    // at most, and four characters take two. The vector starts zeroed, which supplies both the
    // terminator and the padding.
    const size_t n = (std::strlen(text) + 4) / 4;
    std::vector<int32_t> w(n + 1, 0);
    w[0] = static_cast<int32_t>(n);
    std::memcpy(w.data() + 1, text, std::strlen(text));
    return w;
}

// The prologue: from the word after opcode 30 up to the final jump to 4.
std::vector<int32_t> prologue(const std::vector<int32_t> &w)
{
    const size_t at = static_cast<size_t>(w[3]);
    size_t end = w.size();
    // Steps from one opcode to the next by its length, so an operand 1 that happens to be followed
    // by a 4 is not taken for the final jump. If that jump isn't found, everything up to the end
    // is returned.
    for (size_t i = at; i + 1 < w.size(); i += static_cast<size_t>(kvc_op_length(&w[i]))) {
        if (w[i] == 1 && w[i + 1] == 4) {
            end = i;
            break;
        }
    }
    return std::vector<int32_t>(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(end));
}

// Joins runs of opcodes with the output of name_words, so an expected prologue can be written in
// one expression.
std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Defined : ::testing::Test {
    // Strict mode and the optimiser are put back here and not in the tests, because a failed
    // ASSERT leaves a test early.
    void TearDown() override
    {
        for (const char *n : {"f", "g", "h", "fib", "deep", "opt", "chk", "sz"}) drop_function(n);
        perm_settings.kavustrict = 0;
        set_shared.kavuoptimize = 1;
        kv_clear_all();  // later tests start with Kavu empty
    }
};

TEST_F(Defined, BodyJumpsAroundTheSharedReturn)
{
    set_shared.kavuoptimize = 0;  // the layout as compiled, before the optimiser
    const kv_outcome o = kv_test_run("real scalar f(x) { return(x) }");
    ASSERT_EQ(o.rc, 0) << o.shown;
    const std::vector<int32_t> w = words_of("f");
    ASSERT_GE(w.size(), 16u);
    EXPECT_EQ(w[0], 1510);
    // 1 S; R: 1 T; S: 7 0, 1 R; 42; T: 12 75; 3; 30
    EXPECT_EQ(w[4], 1);
    // Word 4 jumps over the shared return at 6 to the first statement at 8. The return statement
    // pushes x and jumps back to 6, and that word pair jumps on to the closing words at 13. Every
    // figure here is an absolute position.
    EXPECT_EQ(w[5], 8);
    EXPECT_EQ(w[6], 1);
    const std::vector<int32_t> body(w.begin() + 8, w.begin() + 13);
    EXPECT_EQ(body, (std::vector<int32_t>{7, 0, 1, 6, 42}));
    EXPECT_EQ(w[7], 13);
    EXPECT_EQ(std::vector<int32_t>(w.begin() + 13, w.begin() + 17), (std::vector<int32_t>{12, 75, 3, 30}));
    // The prologue starts right after the closing 30, which is word 16.
    EXPECT_EQ(w[3], 17);
    // The symbol records the return type: rows the word count, cols real, eltype scalar.
    const KavuValue *f = kv_find_function(nullptr, "f", nullptr);
    EXPECT_EQ(f->cols, 1);
    EXPECT_EQ(f->eltype, 1);
    EXPECT_EQ(f->rows, static_cast<int64_t>(w.size()));
}

TEST_F(Defined, PrologueOfOptionalArgumentsAndDeclarations)
{
    set_shared.kavuoptimize = 0;
    kv_outcome o = kv_test_run("real scalar f(real scalar a, | string matrix b) return(a)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    // Opcode 35 takes the smallest and the largest number of arguments, here 1 and 2. A function
    // without optional arguments has opcode 4 with one exact count, as in g below.
    EXPECT_EQ(prologue(words_of("f")), cat({{35, 1, 2, 124, 2}, name_words("b"),
                                            {7, 0, 11, 12, 75, 2, 7, 1, 11, 76, 2}}));
    // An unused argument only produces a note, and the function is still defined.
    EXPECT_EQ(o.shown, "note: argument b unused\n");

    o = kv_test_run("void g() { real scalar x, y; external real scalar z; external real h(); x = y = z = h() }");
    ASSERT_EQ(o.rc, 0) << o.shown;
    // The entries follow the order of the declarations. Each local and external has its own entry,
    // even where two names share one declaration, as x and y do.
    EXPECT_EQ(prologue(words_of("g")), cat({{4, 0, 105}, name_words("x"), {105}, name_words("y"), {120, 261},
                                            name_words("z"), {138, 0, 0, 0}, name_words("h")}));
}

TEST_F(Defined, TypedLocalsStartEmptyOfTheirType)
{
    // A void function's result must be 0 x 0: the check shows the size of
    // each declared local.
    const struct {
        // A null size marks the types that start as 0 x 0. These pass the void check, so the call
        // succeeds and there is no size to read from a message.
        const char *decl;
        const char *size;
    } cases[] = {
        {"real scalar", "[1,1]"},     {"complex scalar", "[1,1]"},  {"string scalar", "[1,1]"},
        {"pointer scalar", "[1,1]"},  {"real rowvector", "[1,0]"},  {"string colvector", "[0,1]"},
        {"complex vector", "[1,0]"},  {"pointer colvector", "[0,1]"}, {"complex matrix", nullptr},
        {"string matrix", nullptr},   {"pointer matrix", nullptr},  {"transmorphic", nullptr},
    };
    for (const auto &k : cases) {
        // A second definition of an existing name is refused, so the previous row's function has
        // to go first.
        drop_function("sz");
        const std::string def = std::string("void sz() { ") + k.decl + " v; pragma unset v; return(v) }";
        ASSERT_EQ(kv_test_run(def).rc, 0) << def;
        const kv_outcome o = kv_test_run("sz()");
        if (k.size) {
            EXPECT_EQ(o.rc, 3258) << k.decl;
            EXPECT_NE(o.shown.find(std::string("v") + k.size + " found where void required"), std::string::npos)
                << k.decl << o.shown;
        } else {
            EXPECT_EQ(o.rc, 0) << k.decl << o.shown;
        }
    }
    drop_function("sz");
    ASSERT_EQ(kv_test_run("real scalar sz() { real scalar v; pragma unset v; return(v) }").rc, 0);
    // A real scalar can't be empty, so it starts as missing, which is displayed as a dot.
    EXPECT_EQ(kv_test_run("sz()").shown, "  .\n");
}

TEST_F(Defined, CallsRecursionAndOptionalArguments)
{
    // The function calls itself while it is still being defined, so the name need not exist when
    // the body is compiled.
    ASSERT_EQ(kv_test_run("real scalar fib(real scalar n) return(n < 2 ? n : fib(n - 1) + fib(n - 2))").rc, 0);
    kv_outcome o = kv_test_run("fib(20)");
    EXPECT_EQ(o.shown, "  6765\n");
    // The function args() gives the number of arguments passed. With one argument z is set to 100
    // and the result is 1 + 100 = 101; with three, z keeps its 3 and the result is 3 + 3 = 6.
    ASSERT_EQ(kv_test_run("real scalar opt(x, | y, z) { if (args() < 3) z = 100; return(args() + z) }").rc, 0);
    EXPECT_EQ(kv_test_run("opt(1)").shown, "  101\n");
    EXPECT_EQ(kv_test_run("opt(1, 2, 3)").shown, "  6\n");
    o = kv_test_run("opt()");
    EXPECT_EQ(o.rc, 3001);
    // The name with its parentheses and colon is right-aligned to 25 columns. The error then
    // passes up to the calling statement, which adds a line of its own without a number.
    EXPECT_EQ(o.shown, "                   opt():  3001  expected 1 to 3 arguments but received 0\n"
                       "                 <istmt>:     -  function returned error\n");
    // An omitted real scalar optional starts as missing.
    ASSERT_EQ(kv_test_run("real scalar h(|real scalar y) return(y)").rc, 0);
    EXPECT_EQ(kv_test_run("h()").shown, "  .\n");
    // Arguments are the caller's variables: assigning one changes it.
    ASSERT_EQ(kv_test_run("void g(x) x = 7").rc, 0);
    ASSERT_EQ(kv_test_run("q = 1").rc, 0);
    ASSERT_EQ(kv_test_run("g(q)").rc, 0);
    EXPECT_EQ(kv_test_run("q").shown, "  7\n");
}

TEST_F(Defined, NestingBeyondTheLimitFailsWithTheStackError)
{
    ASSERT_EQ(kv_test_run("real scalar deep(real scalar n) return(n == 0 ? 0 : deep(n - 1) + 1)").rc, 0);
    // The call deep(n) nests n + 1 deep and returns n. This run reaches 13991 levels and succeeds,
    // while the one below would need 14002.
    EXPECT_EQ(kv_test_run("deep(13990)").shown, "  13990\n");
    // The quiet level is kept and put back around the run that fails, so that later tests print as
    // before.
    const uint8_t quiet = interp.quiet_level;
    const kv_outcome o = kv_test_run("deep(14001)");
    interp.quiet_level = quiet;
    EXPECT_EQ(o.rc, 3998);
    // The 42 characters are the 25-column name, two spaces, the code 3998, two more spaces and the
    // first nine letters of the message. The rest of the output is left unchecked.
    EXPECT_EQ(o.shown.substr(0, 42), "                  deep():  3998  stack ove");
}

TEST_F(Defined, ResultChecksOfDeclaredTypes)
{
    // Wrong shapes give codes 3201 to 3204 and wrong element types 3251 to 3254, while void has
    // 3258. A value that isn't a named variable appears in the message as <tmp> with its size.
    const struct {
        const char *type;
        const char *value;
        int rc;
        const char *message;
    } cases[] = {
        {"real scalar", "(1, 2\\3, 4)", 3204, "<tmp>[2,2] found where scalar required"},
        {"real rowvector", "(1\\2)", 3202, "<tmp>[2,1] found where rowvector required"},
        {"real colvector", "(1, 2)", 3203, "<tmp>[1,2] found where colvector required"},
        {"real vector", "(1, 2\\3, 4)", 3201, "<tmp>[2,2] found where vector required"},
        {"void", "1", 3258, "<tmp>[1,1] found where void required"},
        {"real matrix", "\"a\"", 3253, "<tmp>[1,1] found where real required"},
        {"string matrix", "1", 3254, "<tmp>[1,1] found where string required"},
        {"complex matrix", "1", 3252, "<tmp>[1,1] found where complex required"},
        {"numeric matrix", "\"a\"", 3251, "<tmp>[1,1] found where real or complex required"},
        {"string matrix", "1i", 0, nullptr},
        {"real vector", "(1, 2)", 0, nullptr},
    };
    for (const auto &k : cases) {
        drop_function("chk");
        const std::string def = std::string(k.type) + " chk() return(" + k.value + ")";
        // The definition has to succeed even when the value can't fit the declared type, because
        // the check is made only when the function returns.
        ASSERT_EQ(kv_test_run(def).rc, 0) << def;
        // The cast to void discards the value, so a result that passes the check isn't displayed.
        const kv_outcome o = kv_test_run("(void) chk()");
        EXPECT_EQ(o.rc, k.rc) << def << o.shown;
        // Rows without a message are the ones that succeed. For the others, 19 spaces and the six
        // characters of the name with its colon fill the 25 columns.
        if (k.message)
            EXPECT_EQ(o.shown, std::string(19, ' ') + "chk():  " + std::to_string(k.rc) + "  " + k.message +
                                   "\n                 <istmt>:     -  function returned error\n");
    }
    // A named local in the message.
    ASSERT_EQ(kv_test_run("real scalar sz() { real matrix m; m = (1, 2); return(m) }").rc, 0);
    // What counts is the size the variable has on return: m is declared as a matrix, and it is
    // refused because it holds 1 x 2 values.
    EXPECT_NE(kv_test_run("sz()").shown.find("m[1,2] found where scalar required"), std::string::npos);
}

TEST_F(Defined, NotesAndStrictMode)
{
    kv_outcome o = kv_test_run("function f(x, g(), y) { z = 3; w = 1; return(w + v) }");
    EXPECT_EQ(o.rc, 0);
    // The notes come in a fixed order: first the variable read before it is set, then the unused
    // arguments in the order of the list, then the variable that is set but not read. w is both
    // set and read, so it has no note.
    EXPECT_EQ(o.shown, "note: variable v may be used before set\n"
                       "note: argument x unused\n"
                       "note: function g() unused\n"
                       "note: argument y unused\n"
                       "note: variable z set but not used\n");
    o = kv_test_run("function h(x) { pragma unused x; return(1) }");
    EXPECT_EQ(o.shown, "");
    perm_settings.kavustrict = 1;
    o = kv_test_run("function g(x) { real scalar y; y = x; z = y; return(q) }");
    EXPECT_EQ(o.rc, 3000);
    // Strict mode reports every undeclared name in one pass, where stopping at the first would
    // hide q. The definition then fails, and no function g is left behind.
    EXPECT_EQ(o.shown, "variable z undeclared\nvariable q undeclared\n");
    EXPECT_EQ(kv_find_function(nullptr, "g", nullptr), nullptr);
    // The f defined at the start of this test still exists, so this definition is refused for its
    // name.
    o = kv_test_run("real scalar f(x) return(x)");
    EXPECT_EQ(o.rc, 3000);
    EXPECT_EQ(o.shown, "f() already exists\n");
}

}  // namespace

namespace {

struct Structs : ::testing::Test {
    void TearDown() override
    {
        // Struct definitions are found and freed by name just as functions are, so S, pt and self
        // go through the same helper.
        for (const char *n : {"S", "pt", "self", "f", "g"}) drop_function(n);
        kv_clear_all();
    }
};

TEST_F(Structs, DefinitionCodeDescribesMembersAndPointerChains)
{
    const kv_outcome o = kv_test_run("struct S { real scalar a; pointer(real scalar) scalar p }");
    ASSERT_EQ(o.rc, 0) << o.shown;
    const std::vector<int32_t> w = words_of("S");
    const KavuValue *def = kv_find_function(nullptr, "S", nullptr);
    // A cols value of -1 sets a struct definition apart from a function, where this field holds
    // the declared return type.
    EXPECT_EQ(def->cols, -1);
    EXPECT_EQ(def->eltype, 1);
    ASSERT_GE(w.size(), 30u);
    // Opcode 139 is followed by the number of members, and the member records start at word 4.
    EXPECT_EQ(std::vector<int32_t>(w.begin(), w.begin() + 4), (std::vector<int32_t>{1510, w[1], 139, 2}));
    // member records: 0, descriptor, name text
    EXPECT_EQ(w[4], 0);
    EXPECT_EQ(w[7], 0);
    // Each member record has three words, so a has words 4 to 6 and p has 7 to 9. The second word
    // is the position of the descriptor and the third that of the name text.
    const int32_t da = w[5], dp = w[8];
    EXPECT_EQ(std::vector<int32_t>(w.begin() + da, w.begin() + da + 6), (std::vector<int32_t>{1, 1, 1, 0, -1, -1}));
    // The last word of a descriptor is the position of the type pointed to, or -1 at the end of
    // the chain. For p it is dp + 6, the six words that follow directly, and those equal the
    // descriptor of the plain real scalar a.
    EXPECT_EQ(std::vector<int32_t>(w.begin() + dp, w.begin() + dp + 6),
              (std::vector<int32_t>{1, 5, 1, 0, -1, dp + 6}));
    EXPECT_EQ(std::vector<int32_t>(w.begin() + dp + 6, w.begin() + dp + 12),
              (std::vector<int32_t>{1, 1, 1, 0, -1, -1}));
    EXPECT_STREQ(reinterpret_cast<const char *>(&w[static_cast<size_t>(w[6])]), "a");
    EXPECT_STREQ(reinterpret_cast<const char *>(&w[static_cast<size_t>(w[9])]), "p");
    // The text position skips the start of the name record, so its kind word lies two words
    // earlier.
    EXPECT_EQ(w[static_cast<size_t>(w[6]) - 2], 2);  // the name record's kind word
    EXPECT_EQ(w.back(), 3);
}

TEST_F(Structs, InstancesMembersCopiesAndErrors)
{
    ASSERT_EQ(kv_test_run("struct pt { real scalar x, y; string scalar s; real colvector c }").rc, 0);
    ASSERT_EQ(kv_test_run("v = pt()").rc, 0);
    // No member has been assigned yet, so a real scalar member shows as missing.
    EXPECT_EQ(kv_test_run("v.x").shown, "  .\n");
    EXPECT_EQ(kv_test_run("v.x = 2").rc, 0);
    EXPECT_EQ(kv_test_run("v.y = v.x + 1").rc, 0);
    EXPECT_EQ(kv_test_run("v.y").shown, "  3\n");
    // A copy is deep: changing it leaves the original.
    ASSERT_EQ(kv_test_run("w = pt()").rc, 0);
    ASSERT_EQ(kv_test_run("w = v").rc, 0);
    ASSERT_EQ(kv_test_run("w.x = 10").rc, 0);
    EXPECT_EQ(kv_test_run("v.x").shown, "  2\n");
    EXPECT_EQ(kv_test_run("w.x").shown, "  10\n");
    kv_outcome o = kv_test_run("v.nosuch");
    EXPECT_EQ(o.shown, "nosuch not found -- struct pt contains no such member\n");
    o = kv_test_run("pt(1, 2, 3)");
    // The limit of two arguments has nothing to do with the number of members, since pt has four.
    EXPECT_EQ(o.rc, 3001);
    EXPECT_EQ(o.shown, "                    pt():  3001  expected 0 to 2 arguments but received 3\n"
                       "                 <istmt>:     -  function returned error\n");
    // A struct that contains a scalar of its own type can be defined. Only creating one fails,
    // because each instance would need another inside it.
    ASSERT_EQ(kv_test_run("struct self { struct self scalar next }").rc, 0);
    o = kv_test_run("self()");
    EXPECT_EQ(o.rc, 3304);
    // A struct-scalar local gets a new instance; a struct argument is read.
    ASSERT_EQ(kv_test_run("real scalar f() { struct pt scalar a; a.x = 4; return(g(a)) }").rc, 0);
    ASSERT_EQ(kv_test_run("real scalar g(struct pt scalar b) return(b.x * 2 - b.x + 1)").rc, 0);
    // With x set to 4 the result is 4 * 2 - 4 + 1 = 5.
    EXPECT_EQ(kv_test_run("f()").shown, "  5\n");
    // An optional struct scalar argument is refused with the paragraph.
    o = kv_test_run("void h(|struct pt scalar b) {}");
    EXPECT_EQ(o.rc, 3000);
    EXPECT_NE(o.shown.find("struct scalars may not be received as optional arguments."), std::string::npos) << o.shown;
}

}  // namespace
