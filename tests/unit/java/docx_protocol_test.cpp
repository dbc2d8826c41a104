// The call protocol of the _docx_*() built-ins against a recording document
// writer (tests/java_docx): which Java method each built-in calls with
// which arguments (defaults of omitted arguments, their order, integer
// conversion, texts cut at a NUL byte), what comes back to Kavu, and that a
// bad argument calls nothing. Each test runs in a process of its own; the
// recording writer stands ahead of the real one on the class path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "kernel/java/jvm.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/files/adopath.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Looks only for a readable runtime library. The tests skip when there is none, so a machine
// without Java does not report failures.
bool have_jvm()
{
    char b[5286];
    return access(jvm_dll_path(b, sizeof b), R_OK) == 0;
}

// The recording writer's installation folder for the whole process.
bool start_recorder()
{
    // Both settings must be in place before jvm_attach, because a runtime that is already running
    // keeps the class path it was started with. The preferences path does not exist, which keeps
    // the user's settings out of the test.
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    sysdirs.korva = KORVA_BUILD_DIR "/test_docx";
    JNIEnv *env = nullptr;
    return jvm_attach(&env) == 0;
}

// Whether the writer class the runtime loaded is the recording one: a
// runtime that another test of the same process started first has the real
// writer on its class path, which these tests cannot observe.
bool recorder_loaded()
{
    JNIEnv *env = nullptr;
    if (jvm_attach(&env) != 0) return false;
    jclass c = env->FindClass("com/korva/docx/Kr2Docx");
    // Only the recording class has a static answer(int), so finding that method tells it from the
    // real writer of the same name.
    const bool ok = c && env->GetStaticMethodID(c, "answer", "(I)V");
    // A failed class or method lookup leaves a Java exception pending, and most JNI calls are not
    // allowed until it is cleared.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (c) env->DeleteLocalRef(c);
    return ok;
}

// Returns a local reference that the caller has to delete. It uses EXPECT because ASSERT cannot be
// used in a function that returns a value.
jclass recorder(JNIEnv **env)
{
    EXPECT_EQ(jvm_attach(env), 0);
    return (*env)->FindClass("com/korva/docx/Kr2Docx");
}

// Returns the calls recorded so far, one per line. The tests rely on reading to empty the log:
// they compare it with the calls of a single statement, and call this with the result ignored to
// discard entries.
std::string take_log()
{
    JNIEnv *env = nullptr;
    jclass c = recorder(&env);
    jmethodID m = env->GetStaticMethodID(c, "log", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, m));
    char *t = jni_get_string(env, s);
    std::string out = t ? t : "";
    // The C copy belongs to the caller and is released with free; the Java string is released
    // separately as a local reference.
    std::free(t);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
    return out;
}

// Sets the integer that the recorder returns from the calls that follow. It stays in force until
// the next set_answer, so a test that needs 0 sets it again.
void set_answer(int a)
{
    JNIEnv *env = nullptr;
    jclass c = recorder(&env);
    env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, "answer", "(I)V"), a);
    env->DeleteLocalRef(c);
}

void set_text_answer(const char *t)
{
    JNIEnv *env = nullptr;
    jclass c = recorder(&env);
    // A null text is passed on as a Java null, which the tests tell apart from an empty string.
    jstring s = t ? jni_new_string(env, t) : nullptr;
    env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, "textAnswer", "(Ljava/lang/String;)V"), s);
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

// Gives -99999 when the global is missing, is not real or is not 1 by 1. No test expects that
// number, so such a global fails the comparison instead of being read wrongly.
double real_global(const char *name)
{
    KavuValue *g = kv_find_global(name);
    return g && g->eltype == KV_REAL && g->rows == 1 && g->cols == 1 ? kv_real(g)[0] : -99999;
}

std::string text_global(const char *name)
{
    KavuValue *g = kv_find_global(name);
    if (!g || g->eltype != KV_STRING || g->rows != 1 || g->cols != 1) return "<not a string scalar>";
    // A string matrix holds one pointer per element. The length is taken from the element itself,
    // so a NUL byte inside the text would show up in the comparison and not shorten it.
    const void *e = static_cast<void **>(g->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// Gives the working directory with a closing slash, the form in which the image calls pass it to
// Java. The root directory already ends in one and gets no second.
std::string cwd_text()
{
    char b[4096];
    std::string d = getcwd(b, sizeof b) ? b : "";
    return d == "/" ? d : d + "/";
}

// Pairs a Kavu expression with the exact log text it must produce, so an extra call, a missing
// call or a changed argument each fail the comparison.
struct ProtocolCase {
    const char *call;
    std::string java;
};

TEST(JvmStart, DocxArgumentsReachJavaWithTheirDefaultsAndOrder)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    // The recorder has to be started before recorder_loaded asks for the class, since that
    // function attaches to the runtime itself and would otherwise start it with the ordinary class
    // path.
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    set_answer(0);
    const std::string dir = "\"" + cwd_text() + "\"";
    // Watch the conversions and the order. The fourth argument of _docx_new_table is compared with
    // zero as a real number, so 0.5 counts as given and turns the 1 into 0. In
    // _docx_table_mod_cell_table 0.5 is first truncated to 0, so the 1 stays. Optional arguments
    // do not keep their places: _docx_image_add(0, "f", 5, 6, 7, 8) arrives as 6, 7, 5, 8, and the
    // 2, 3 of _docx_table_mod_cell_image arrive as 3, 2.
    const ProtocolCase cases[] = {
        {"_docx_new_table(0, 2, 3)", "newTable(0, 2, 3, -1, 1, 1)"},
        {"_docx_new_table(0, 2, 3, 2)", "newTable(0, 2, 3, -1, 0, 1)"},
        {"_docx_new_table(0, 2, 3, 0)", "newTable(0, 2, 3, -1, 1, 1)"},
        {"_docx_new_table(0, 2, 3, 0.5)", "newTable(0, 2, 3, -1, 0, 1)"},
        {"_docx_new_table(0, 2, 3, -0)", "newTable(0, 2, 3, -1, 1, 1)"},
        {"_docx_table_mod_cell_table(0, 1, 2, 3, 4, 0.5)", "addTableToCell(0, 1, 2, 3, 4, 1, 1)"},
        {"_docx_table_mod_cell_table(0, 1, 2, 3, 4, 1)", "addTableToCell(0, 1, 2, 3, 4, 0, 1)"},
        {"_docx_table_mod_cell_table(0, 1, 2, 3, 4, -1)", "addTableToCell(0, 1, 2, 3, 4, 0, 1)"},
        {"_docx_table_mod_cell(0, 1, 2, 3, \"t\")", "modCell(0, 1, 2, 3, 0, \"t\", 1)"},
        {"_docx_table_mod_cell(0, 1, 2, 3, \"t\", 4, 5)", "modCell(0, 1, 2, 3, 4, \"t\", 5)"},
        {"_docx_table_mod_cell_image(0, 1, 2, 3, \"f.png\")",
         "addImageToCell(0, 1, 2, 3, 0, 0, " + dir + ", \"f.png\", -1, -1, 1)"},
        {"_docx_table_mod_cell_image(0, 1, 2, 3, \"f.png\", 2, 3)",
         "addImageToCell(0, 1, 2, 3, 3, 2, " + dir + ", \"f.png\", -1, -1, 1)"},
        {"_docx_table_mod_cell_image(0, 1, 2, 3, \"f.png\", 2, 3, 4, 5, 6)",
         "addImageToCell(0, 1, 2, 3, 3, 2, " + dir + ", \"f.png\", 4, 5, 6)"},
        {"_docx_table_set_border(0, 1, \"top\", \"single\")", "setTableBorder(0, 1, \"top\", \"\", 0, -1, -1, \"single\")"},
        {"_docx_table_set_border(0, 1, \"a\", \"b\", \"c\", 4, 5, 6)", "setTableBorder(0, 1, \"a\", \"c\", 4, 5, 6, \"b\")"},
        {"_docx_table_add_cell(0, 1, 2, 3)", "addCell(0, 1, 2, 3, \"\")"},
        {"_docx_save(0, \"f\")", "saveDoc(0, \"f\", 0)"},
        {"_docx_save(0, \"f\", 1)", "saveDoc(0, \"f\", 1)"},
        {"_docx_set_landscape(0)", "setPaperSize(0, 1)"},
        {"_docx_set_landscape(0, 0)", "setPaperSize(0, 0)"},
        {"_docx_set_papersize(0, \"A4\")", "setPaperSize(0, \"A4\")"},
        {"_docx_merge(\"a\", \"b\")", "mergeDoc(\"a\", \"b\", 0)"},
        {"_docx_paragraph_add_text(0, \"t\")", "paraAddText(0, \"t\", 1, 1)"},
        {"_docx_paragraph_add_text(0, \"t\", 0)", "paraAddText(0, \"t\", 0, 1)"},
        {"_docx_text_add_text(0, \"t\")", "addTextToRun(0, \"t\", 1)"},
        {"_docx_image_add(0, \"f\")", "addImage(0, " + dir + ", \"f\", -1, -1, 0, 1)"},
        {"_docx_image_add(0, \"f\", 5)", "addImage(0, " + dir + ", \"f\", -1, -1, 5, 1)"},
        {"_docx_image_add(0, \"f\", 5, 6, 7, 8)", "addImage(0, " + dir + ", \"f\", 6, 7, 5, 8)"},
        {"_docx_paragraph_new_styledtext(0, \"t\", \"Heading1\")", "outPara(0, \"t\", \"Heading1\")"},
        {"_docx_table_set_cellmargin(0, 1, \"top\", \"dxa\", 9)", "setTblCellMargin(0, 1, \"top\", \"dxa\", 9)"},
        {"_docxrmrowborder(0, 1, 2, \"top\")", "rmRowBorder(0, 1, 2, \"top\")"},
        // Integer conversion: truncation; missing and out of range name no id.
        {"_docx_close(2.7)", "zap(2)"},
        {"_docx_close(-3.9)", "zap(-3)"},
        {"_docx_close(.)", "zap(-2147483648)"},
        {"_docx_close(.a)", "zap(-2147483648)"},
        {"_docx_close(3e9)", "zap(-2147483648)"},
        {"_docx_close(-2147483648)", "zap(-2147483648)"},
        {"_docx_close(2147483647.5)", "zap(2147483647)"},
        // A text ends at its first NUL byte; UTF-8 arrives intact.
        {"_docx_paragraph_new(0, \"ab\" + char(0) + \"cd\")", "outPara(0, \"ab\")"},
        {"_docx_set_font(0, \"Ærø 😀\")", "setDefaultFont(0, \"Ærø 😀\")"},
    };
    for (const ProtocolCase &c : cases) {
        // The result is assigned to a global so that the test can read it back after the statement
        // has ended.
        const kv_outcome o = kv_test_run(std::string("docxR = ") + c.call);
        EXPECT_EQ(o.rc, 0) << c.call;
        EXPECT_EQ(take_log(), c.java) << c.call;
        // With the recorder answering 0, any other value here would come from the built-in itself.
        EXPECT_EQ(real_global("docxR"), 0) << c.call;
    }
}

TEST(JvmStart, DocxAnswersAndRefusedArguments)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    // The method's answer is the result, unchanged.
    for (int a : {3, -7, 0, INT_MIN}) {
        set_answer(a);
        ASSERT_EQ(kv_test_run("docxR = _docx_close(1)").rc, 0);
        EXPECT_EQ(real_global("docxR"), a);
        // Discards the recorded zap call, so the refusals below start from an empty log.
        take_log();
    }
    // With the answer at 0, a result of -1 further down can only come from the built-in and not
    // from Java.
    set_answer(0);
    // Strict arguments: the error, no call; lenient ones: -1, no call.
    struct Refused {
        const char *call;
        int rc;
    } refused[] = {
        {"_docx_table_del_row(0, \"x\", 1)", 3253},
        {"_docx_close((1, 2))", 3204},
        {"_docx_set_font(0, 1)", 3254},
        {"_docx_set_font(0, (\"a\", \"b\"))", 3204},
        {"_docx_set_font(0, (1, 2))", 3254},
        {"_docx_table_mod_cell(0, 1, 2, 3, \"t\", \"k\")", 3253},
        {"_docx_new_table(0, 1, 2, \"f\")", 3253},
        {"_docx_query(\"x\")", 3253},
        {"_docx_table_get_info(\"x\", \"count\")", 3253},
    };
    for (const Refused &r : refused) {
        EXPECT_EQ(kv_test_run(std::string("docxR = ") + r.call).rc, r.rc) << r.call;
        EXPECT_EQ(take_log(), "") << r.call;
    }
    // These built-ins end without a Kavu error, so rc is 0 and the refusal shows only in the
    // result -1 and the empty log.
    for (const char *call : {"_docx_load(1)", "_docx_load((\"a\", \"b\"))", "_docx_getmainbodyparts_num(\"x\")",
                             "_docx_text_set_highlight(0, 1)", "_docx_paragraph_new_styledtext(0, 1, \"s\")"}) {
        ASSERT_EQ(kv_test_run(std::string("docxR = ") + call).rc, 0) << call;
        EXPECT_EQ(real_global("docxR"), -1) << call;
        EXPECT_EQ(take_log(), "") << call;
    }
}

TEST(JvmStart, DocxQueryAndTextAnswers)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    // A negative slot count is the answer; the argument keeps its contents.
    set_answer(-3);
    // The two old elements make it visible whether the query touched its argument: with a negative
    // slot count the matrix must still have 2 columns.
    ASSERT_EQ(kv_test_run("docxI = (7, 8)").rc, 0);
    ASSERT_EQ(kv_test_run("docxR = _docx_query(docxI)").rc, 0);
    EXPECT_EQ(real_global("docxR"), -3);
    EXPECT_EQ(take_log(), "getMaxDocs()");
    KavuValue *ids = kv_find_global("docxI");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->cols, 2);
    // One slot, one open document: id 0 is asked about and listed.
    set_answer(1);
    // The recorder gives 1 to each of the three questions, which reads as one slot, one document
    // in use, and id 0 in use. With a single slot no further id is asked about.
    ASSERT_EQ(kv_test_run("docxR = _docx_query(docxI)").rc, 0);
    EXPECT_EQ(real_global("docxR"), 1);
    EXPECT_EQ(take_log(), "getMaxDocs()\ngetDocInUseCount()\nisDocInUse(0)");
    // The global is looked up again because the query has replaced its contents, so the earlier
    // pointer is not relied on. The product of rows and columns accepts a row or a column.
    ids = kv_find_global("docxI");
    ASSERT_EQ(ids->rows * ids->cols, 1);
    EXPECT_EQ(kv_real(ids)[0], 0);
    set_answer(0);

    // Text answers: as they come, cut at a whole character within 2,047
    // bytes; a null answer is the empty text (and -1 for the body part).
    std::string long_text = "x";
    // In UTF-8 é takes two bytes, so the text has 1 + 3000 = 3001 bytes. The first 2047 are the x
    // and 1023 whole characters.
    for (int k = 0; k < 1500; ++k) long_text += "é";
    // The last row keeps a pointer into long_text, so that string must not change while the table
    // is in use.
    const struct {
        const char *answer;
        std::string want;
    } texts[] = {{"abc", "abc"}, {nullptr, ""}, {"", ""}, {long_text.c_str(), long_text.substr(0, 2047)}};
    for (const auto &t : texts) {
        set_text_answer(t.answer);
        ASSERT_EQ(kv_test_run("docxS = _docx_table_get_info(0, \"k\")").rc, 0);
        EXPECT_EQ(text_global("docxS"), t.want);
        EXPECT_EQ(take_log(), "getTableInfo(0, \"k\")");
        // The old text shows whether the output argument was written: even a null answer has to
        // replace it with the empty text.
        ASSERT_EQ(kv_test_run("docxS = \"old\"").rc, 0);
        ASSERT_EQ(kv_test_run("docxR = _docx_getmainbodypart(0, 2, docxS)").rc, 0);
        EXPECT_EQ(text_global("docxS"), t.want);
        // The pointer is tested, not the text, so "" gives 0 and nullptr gives -1 although both
        // leave docxS empty.
        EXPECT_EQ(real_global("docxR"), t.answer ? 0 : -1);
        EXPECT_EQ(take_log(), "getMainDocPartObjectAsString(0, 2)");
    }
    // 1 + 1500 two-byte characters: 2,047 bytes end inside none.
    EXPECT_EQ(long_text.substr(0, 2047).size(), 2047u);
    // The second leading byte shifts the pairs. Two bytes and 1022 characters make 2046, and byte
    // 2047 would be the first half of the next é, so that character is left out whole.
    set_text_answer((std::string("xy") + long_text.substr(1)).c_str());
    ASSERT_EQ(kv_test_run("docxS = _docx_table_get_info(0, \"k\")").rc, 0);
    EXPECT_EQ(text_global("docxS").size(), 2046u);
    take_log();
}

}  // namespace

namespace {

TEST(JvmStart, DocxKavuFillerWritesCellByCell)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    set_answer(0);
    // A matrix of 1 row and 2 columns, which is where the 1, 2 in the newTable lines below come
    // from.
    ASSERT_EQ(kv_test_run("docxX = (1.5, -2)").rc, 0);
    // A Kavu matrix: one table, then each element row by row, formatted.
    ASSERT_EQ(kv_test_run("docxR = _docx_add_kavu(3, docxX, \"%9.2f\", 0.5)").rc, 0);
    // The answer 0 of newTable becomes the table id in the modCell calls, and rows and columns
    // count from 1. The numbers arrive without the padding that a width of 9 would add. The option
    // 0.5 is not zero, so the fifth argument of newTable is 0.
    EXPECT_EQ(take_log(), "newTable(3, 1, 2, -1, 0, 1)\n"
                          "modCell(3, 0, 1, 1, 0, \"1.50\", 1)\n"
                          "modCell(3, 0, 1, 2, 0, \"-2.00\", 1)");
    EXPECT_EQ(real_global("docxR"), 0);
    // A failed table is the answer, and nothing is written.
    set_answer(-4);
    // A negative answer from newTable counts as a failure, so no modCell line may follow.
    ASSERT_EQ(kv_test_run("docxR = _docx_add_kavu(3, docxX, \"\")").rc, 0);
    EXPECT_EQ(real_global("docxR"), -4);
    EXPECT_EQ(take_log(), "newTable(3, 1, 2, -1, 1, 1)");
    // A cell write answering other than 0 stops the fill: its answer is
    // the result (a Kavu value) or -16511 (a named matrix).
    set_answer(5);
    // The recorder answers 5 to both calls. From newTable that is a valid table id, as the 5 in
    // modCell shows; from modCell it is not 0, so the second cell is never written. The empty
    // format gives the plain text 1.5.
    ASSERT_EQ(kv_test_run("docxR = _docx_add_kavu(3, docxX, \"\")").rc, 0);
    EXPECT_EQ(real_global("docxR"), 5);
    EXPECT_EQ(take_log(), "newTable(3, 1, 2, -1, 1, 1)\nmodCell(3, 5, 1, 1, 0, \"1.5\", 1)");
}

}  // namespace

namespace {

TEST(JvmStart, DyndocConvertersGetTheirArgumentsAndAnswerMinusOneOnFailure)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    // The log names the Java class here, because the two converters live in classes of their own.
    // An omitted last argument arrives as 1, and 7.9 is truncated to 7.
    const ProtocolCase cases[] = {
        {"_dyndoc_tohtml(\"a.md\", \"a.html\")", "Kr2Dyndoc.filetoHTML(\"a.md\", \"a.html\", -1, 1)"},
        {"_dyndoc_tohtml(\"a.md\", \"a.html\", 0)", "Kr2Dyndoc.filetoHTML(\"a.md\", \"a.html\", -1, 0)"},
        {"_dyndoc_flexmark(\"a.md\", \"a.html\")", "Kr2Flexmark.filetoHTML(\"a.md\", \"a.html\", 1)"},
        {"_dyndoc_flexmark(\"a.md\", \"a.html\", 7.9)", "Kr2Flexmark.filetoHTML(\"a.md\", \"a.html\", 7)"},
    };
    for (int answer : {3, 0, -7}) {
        set_answer(answer);
        for (const ProtocolCase &c : cases) {
            ASSERT_EQ(kv_test_run(std::string("docxR = ") + c.call).rc, 0) << c.call;
            EXPECT_EQ(take_log(), c.java) << c.call;
            // Answers from 0 up are passed on, but any negative one becomes -1: -7 gives -1 here,
            // whereas _docx_close returns its -7 unchanged.
            EXPECT_EQ(real_global("docxR"), answer < 0 ? -1 : answer) << c.call;
        }
    }
    // Bad arguments and the same file twice: -1, no call, no error.
    ASSERT_EQ(kv_test_run("docxR = _docx_new()").rc, 0);
    // Discards what _docx_new recorded, so the log is empty before the first refusal.
    take_log();
    // The answer is still -7 from the last round, so a converter that did reach Java would return
    // -1 too; only the empty log proves the refusal. The paths . and ./ differ as text but name
    // the same place, so the check for the same file cannot be a plain text comparison.
    for (const char *call : {"_dyndoc_tohtml(1, \"b\")", "_dyndoc_tohtml(\"a\", (\"b\", \"c\"))",
                             "_dyndoc_flexmark(\"a\", \"b\", \"c\")", "_dyndoc_tohtml(\".\", \"./\")"}) {
        ASSERT_EQ(kv_test_run(std::string("docxR = ") + call).rc, 0) << call;
        EXPECT_EQ(real_global("docxR"), -1) << call;
        // The return code alone is not enough: the error word of the Kavu machine must be clear as
        // well.
        EXPECT_EQ(kv_vm.error_word, 0) << call;
        EXPECT_EQ(take_log(), "") << call;
    }
}

}  // namespace

namespace {

TEST(JvmStart, DocxCellCallsGetTheirArgumentsAndDefaults)
{
    if (!have_jvm()) GTEST_SKIP() << "no Java runtime";
    ASSERT_TRUE(start_recorder());
    if (!recorder_loaded()) GTEST_SKIP() << "the Java runtime of this process was started without the recording writer";
    set_answer(0);
    // Most of the text setters end in a flag that arrives as 1 when omitted, while an omitted last
    // argument of _docx_cell_set_border arrives as -1. Sizes are converted like ids: 10.5 becomes
    // 10, and a missing value becomes -2147483648. In _docx_table_fillmatrix a name list needs
    // both a flag other than 0 and at least one element, so J(1, 0, "") arrives as null even
    // though its flag is 1.
    const ProtocolCase cases[] = {
        {"_docxgetcellwidth(0, 1, 2, 3)", "getCellWidth(0, 1, 2, 3)"},
        {"_docx_cell_add_linebreak(0, 1, 2, 3)", "addLinebreakToCell(0, 1, 2, 3)"},
        {"_docx_cell_set_colspan(0, 1, 2, 3, 4)", "setCellColSpan(0, 1, 2, 3, 4, 1)"},
        {"_docx_cell_set_colspan(0, 1, 2, 3, 4, 0)", "setCellColSpan(0, 1, 2, 3, 4, 0)"},
        {"_docx_cell_set_rowspan(0, 1, 2, 3, 4)", "setCellRowSpan(0, 1, 2, 3, 4)"},
        {"_docx_cell_set_span(0, 1, 2, 3, 4, 5)", "setCellSpan(0, 1, 2, 3, 4, 5)"},
        {"_docx_cell_set_width(0, 1, 2, 3, \"dxa\", 1440)", "setCellWidth(0, 1, 2, 3, \"dxa\", 1440)"},
        {"_docx_cell_set_halign(0, 1, 2, 3, \"center\")", "modCellJc(0, 1, 2, 3, \"center\")"},
        {"_docx_cell_set_valign(0, 1, 2, 3, \"top\")", "setCellValign(0, 1, 2, 3, \"top\")"},
        {"_docx_cell_set_texthalign(0, 1, 2, 3, \"right\")", "modCellPjc(0, 1, 2, 3, \"right\")"},
        {"_docx_cell_set_nformat(0, 1, 2, 3, \"%9.2f\")", "setCellNFormat(0, 1, 2, 3, \"%9.2f\")"},
        {"_docx_cell_set_textfont(0, 1, 2, 3, \"Serif\")", "setCellFont(0, 1, 2, 3, \"Serif\", 1)"},
        {"_docx_cell_set_textfont(0, 1, 2, 3, \"Serif\", 0)", "setCellFont(0, 1, 2, 3, \"Serif\", 0)"},
        {"_docx_cell_set_textcolor(0, 1, 2, 3, \"FF0000\")", "setCellColor(0, 1, 2, 3, \"FF0000\", 1)"},
        {"_docx_cell_set_textvalign(0, 1, 2, 3, \"subscript\")", "setCellTextValign(0, 1, 2, 3, \"subscript\", 1)"},
        {"_docx_cell_set_textunderline(0, 1, 2, 3, \"double\", 7)", "setCellUnderline(0, 1, 2, 3, \"double\", 7)"},
        {"_docx_cell_set_textcaps(0, 1, 2, 3, \"caps\")", "setCellCaps(0, 1, 2, 3, \"caps\", 1)"},
        {"_docx_cell_set_textsize(0, 1, 2, 3, 10.5)", "setCellSize(0, 1, 2, 3, 10, 1)"},
        {"_docx_cell_set_textsize(0, 1, 2, 3, .)", "setCellSize(0, 1, 2, 3, -2147483648, 1)"},
        {"_docx_cell_set_textbold(0, 1, 2, 3, 1)", "setCellBold(0, 1, 2, 3, 1, 1)"},
        {"_docx_cell_set_textitalic(0, 1, 2, 3, 1, 0)", "setCellItalic(0, 1, 2, 3, 1, 0)"},
        {"_docx_cell_set_textstrikeout(0, 1, 2, 3, 0)", "setCellStrikeout(0, 1, 2, 3, 0, 1)"},
        {"_docx_cell_set_shading(0, 1, 2, 3, \"clear\", \"auto\", \"FFFF00\")",
         "setCellShd(0, 1, 2, 3, \"clear\", \"auto\", \"FFFF00\", 1)"},
        {"_docx_cell_set_shading(0, 1, 2, 3, \"a\", \"b\", \"c\", 0)", "setCellShd(0, 1, 2, 3, \"a\", \"b\", \"c\", 0)"},
        {"_docx_cell_set_border(0, 1, 2, 3, \"top\", \"single\", \"FF0000\")",
         "setCellBorder(0, 1, 2, 3, \"top\", \"single\", \"FF0000\", -1)"},
        {"_docx_cell_set_border(0, 1, 2, 3, \"a\", \"b\", \"c\", 8)", "setCellBorder(0, 1, 2, 3, \"a\", \"b\", \"c\", 8)"},
        // Name lists: null unless asked for and not empty; row and column
        // vectors alike; texts cut at a NUL.
        {"_docx_table_fillmatrix(0, 2, \"1 2\", 1, (\"a\", \"b\"), 1, (\"r\" \\ \"s\"), \"%9.2f\", \".\", 1, \"\")",
         "tableAddMatrix(0, 2, \"1 2\", 1, [\"a\", \"b\"], 1, [\"r\", \"s\"], \"%9.2f\", \".\", 1, \"\")"},
        {"_docx_table_fillmatrix(0, 2, \"v\", 0, (\"a\", \"b\"), 0, (\"r\"), \"f\", \"m\", 0, \";\")",
         "tableAddMatrix(0, 2, \"v\", 0, null, 0, null, \"f\", \"m\", 0, \";\")"},
        {"_docx_table_fillmatrix(0, 2, \"v\", 1, J(1, 0, \"\"), 2, (\"x\" + char(0) + \"y\"), \"\", \"\", 0, \"\")",
         "tableAddMatrix(0, 2, \"v\", 1, null, 2, [\"x\"], \"\", \"\", 0, \"\")"},
    };
    for (const ProtocolCase &c : cases) {
        const kv_outcome o = kv_test_run(std::string("docxR = ") + c.call);
        EXPECT_EQ(o.rc, 0) << c.call;
        // Reading the log here also empties it, so each case is compared with its own call only.
        EXPECT_EQ(take_log(), c.java) << c.call;
        EXPECT_EQ(real_global("docxR"), 0) << c.call;
    }
    // Answers come back unchanged; bad arguments call nothing.
    set_answer(-4);
    ASSERT_EQ(kv_test_run("docxR = _docxgetcellwidth(0, 1, 2, 3)").rc, 0);
    EXPECT_EQ(real_global("docxR"), -4);
    set_answer(2880);
    ASSERT_EQ(kv_test_run("docxR = _docxgetcellwidth(0, 1, 2, 3)").rc, 0);
    EXPECT_EQ(real_global("docxR"), 2880);
    take_log();
    // The fillmatrix rows show what a name list must be. A 2 by 2 text matrix is refused with
    // 3201, as it is neither a row nor a column, and numbers are refused with 3254. The last row
    // has a bad argument after several good ones, and still nothing may reach Java.
    const struct {
        const char *call;
        int rc;
    } refused[] = {
        {"_docx_cell_set_textcolor(0, 1, 2, 3, 5)", 3254},
        {"_docx_cell_set_textcolor(0, 1, 2, 3, (\"a\", \"b\"))", 3204},
        {"_docx_cell_set_rowspan(0, 1, 2, \"3\", 4)", 3253},
        {"_docx_cell_set_border(0, 1, 2, 3, \"a\", \"b\", \"c\", \"d\")", 3253},
        {"_docx_table_fillmatrix(0, 2, \"v\", 1, (\"a\", \"b\" \\ \"c\", \"d\"), 0, (\"r\"), \"\", \"\", 0, \"\")", 3201},
        {"_docx_table_fillmatrix(0, 2, \"v\", 1, (1, 2), 0, (\"r\"), \"\", \"\", 0, \"\")", 3254},
        {"_docx_table_fillmatrix(0, 2, \"v\", 1, (\"a\"), 0, (\"r\"), 3, \"\", 0, \"\")", 3254},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(kv_test_run(std::string("docxR = ") + r.call).rc, r.rc) << r.call;
        // An empty log shows that the arguments are checked before the call is made, not while it
        // is under way.
        EXPECT_EQ(take_log(), "") << r.call;
    }
    // The arity is the table's: rowspan takes five, span six.
    EXPECT_NE(kv_test_run("docxR = _docx_cell_set_rowspan(0, 1, 2, 3, 4, 5)").rc, 0);
    EXPECT_NE(kv_test_run("docxR = _docx_cell_set_span(0, 1, 2, 3, 4)").rc, 0);
    EXPECT_EQ(take_log(), "");
}

}  // namespace
