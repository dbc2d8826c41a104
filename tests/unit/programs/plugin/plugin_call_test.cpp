// Calling plug-ins: argument items of plugin call as texts, the argument
// vector's limits, and the version, library and export checks of
// plugin_invoke on plug-in records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/programs/plugin/plugin_call.h"
#include "kernel/programs/plugin/plugin_load.h"
#include "kernel/programs/store/program_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The argument texts of the options after the comma of line.
int args_of(const std::string &line, std::vector<std::string> *out, std::string *messages = nullptr)
{
    // The text is static so that it outlasts the call: parse_ctx_point gets a pointer to these
    // characters, and syntax_global lives on after args_of returns.
    static std::string text;
    text = line;
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    // A failure here or in the parse returns before out and messages are touched, so the caller's
    // old contents stay in them.
    if (int rc = syntax_ctx_ensure(&syntax_global)) return rc;
    if (int rc = syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED)) return rc;
    int argc = -1;
    // One element more than the argument limit, for the null pointer that ends the vector and is
    // checked at argv[argc].
    char *argv[PLUGIN_ARGS_MAX + 1];
    char buffer[PLUGIN_ARG_BYTES];
    err_capture cap;
    const int rc = plugin_call_argv(&argc, argv, buffer);
    if (messages) *messages = cap.text();
    out->clear();
    if (rc == 0) {
        // argv and buffer are locals, so the texts are copied into out before the function
        // returns.
        for (int k = 0; k < argc; ++k) out->push_back(argv[k]);
        EXPECT_EQ(argv[argc], nullptr);
    }
    return rc;
}

TEST(PluginCall, ArgumentItemsAsTexts)
{
    const struct {
        const char *line;
        std::vector<std::string> texts;
    } cases[] = {
        {", a \"b c\" d(e f)", {"a", "b c", "d(e f)"}},
        {", `\"x \"y\" z\"' \"\" word", {"x \"y\" z", "", "word"}},
        {", `\"a `\"b\"' c\"'", {"a `\"b\"' c"}},
        {", f(a \")\" b) h(x[1] (y))", {"f(a \")\" b)", "h(x[1] (y))"}},
        {", `\"open", {"`\"open"}},
        {", \"-5.5\" 1.5", {"-5.5", "1.5"}},
        {", ", {}},
    };
    // Quotes around an item are stripped, those nested inside compound quotes stay. An empty ""
    // still counts as an argument, and an item whose quote is not closed keeps its opening as
    // typed.
    for (const auto &c : cases) {
        std::vector<std::string> got;
        ASSERT_EQ(args_of(c.line, &got), 0) << c.line;
        EXPECT_EQ(got, c.texts) << c.line;
    }
    EXPECT_EQ(plugin_arg_length("d(e f) x"), 6);
    EXPECT_EQ(plugin_arg_length("d (e f)"), 7) << "blanks between the word and its parentheses";
    EXPECT_EQ(plugin_arg_length("w(open"), 6) << "an unclosed part runs to the end";
    // 3 letters and 2 blanks: blanks after a word are counted even when no parenthesis follows
    // them, while the blank after a closing parenthesis is not (6 above).
    EXPECT_EQ(plugin_arg_length("abc  def"), 5);
}

TEST(PluginCall, ArgumentLimits)
{
    std::string line = ",";
    for (int k = 0; k < PLUGIN_ARGS_MAX; ++k) line += " a" + std::to_string(k);
    std::vector<std::string> got;
    ASSERT_EQ(args_of(line, &got), 0);
    EXPECT_EQ(got.size(), 49u);
    std::string messages;
    EXPECT_EQ(args_of(line + " one_more", &got, &messages), 1003);
    EXPECT_EQ(messages, "too many options\n");
    // The texts with their terminators must stay below 5,000 bytes.
    const std::string a(2497, 'x'), fits(2500, 'y'), over(2501, 'y');
    // 2497 + 1 + 2500 + 1 = 4999 bytes fit; one more y makes 5000 and gives 1003.
    ASSERT_EQ(args_of(", " + a + " " + fits, &got), 0);
    EXPECT_EQ(got[1].size(), 2500u);
    EXPECT_EQ(args_of(", " + a + " " + over, &got, &messages), 1003);
    EXPECT_EQ(messages, "options too long\n");
}

TEST(PluginCall, InvokeChecksVersionLibraryAndExport)
{
    nobj_free_kind(NOBJ_PLUGIN_PROGRAM);
    ASSERT_EQ(plugin_load("q3", 1, KORVA_TEST_PLUGIN_OK), 0);
    auto *loaded = static_cast<plugin_program *>(plugin_find_visible("q3"));
    ASSERT_NE(loaded, nullptr);
    plugin_program copy;
    // The changes below are made to byte copies, so the loaded record stays as it is. The copies
    // share its handle, which is why q3 is dropped only after the last invoke.
    std::memcpy(&copy, loaded, sizeof copy);

    for (int major : {0, 4, -1}) {
        plugin_program bad = copy;
        bad.major = static_cast<int16_t>(major);
        bad.minor = 5;
        err_capture cap;
        EXPECT_EQ(plugin_invoke(&bad, PLUGIN_CALL_ARGS, 0, nullptr), 9997) << major;
        EXPECT_EQ(cap.text(), "plugin interface version is " + std::to_string(major) +
                                  ".5.\nThis Korva only understands plugin interfaces up to 3.0.\n");
    }
    plugin_program unloaded = copy;
    // The version is left valid, so the call gets past that check and 9999 comes from the null
    // handle.
    unloaded.handle = nullptr;
    EXPECT_EQ(plugin_invoke(&unloaded, PLUGIN_CALL_ENTRY, 0, nullptr), 9999);

    // The export of kind 0 is the next word of the command line.
    static char line[] = "nosuch hello";
    // The two calls below share this line: the first takes "nosuch", the second goes on with
    // "hello", so their order matters.
    parse_ctx_point(&interp.parse, line);
    {
        err_capture cap;
        EXPECT_EQ(plugin_invoke(&copy, PLUGIN_CALL_EXPORT, 0, nullptr), 9998);
        EXPECT_EQ(cap.text(), "") << "a missing export prints nothing";
    }
    {
        err_capture cap;
        EXPECT_EQ(plugin_invoke(&copy, PLUGIN_CALL_EXPORT, 0, nullptr), 0);
        EXPECT_EQ(cap.text(), "hello from an export\n");
    }
    // The table describes the call in progress.
    EXPECT_EQ(plugin_callbacks()->pg_version.major, 3);
    EXPECT_EQ(plugin_callbacks()->pg_version.minor, 2);
    EXPECT_TRUE(program_drop("q3"));
}

}  // namespace
