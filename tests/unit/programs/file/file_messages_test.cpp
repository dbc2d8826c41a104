/*
 * Checks the message that file_error_rc shows for a return code and a file name. A helper captures
 * the output of one call and returns it as a single string, so that the tests can compare whole
 * messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Also checks that the code comes back unchanged, which lets callers return the result directly.
// Captured lines are joined with "|", so a message broken over two lines would not match the
// expected text.
std::string shown_by(int rc, const char *name)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    uint8_t level = interp.output_level;
    EXPECT_EQ(file_error_rc(rc, name), rc);
    EXPECT_EQ(interp.output_level, level);  // the previous level comes back
    std::vector<std::string> lines = kmcl_capture_end(&cap);
    std::string all;
    for (auto &l : lines) {
        if (!all.empty()) all += "|";
        all += l;
    }
    return all;
}

TEST(FileMessages, TextsOfReturnCodes)
{
    // A code without a text of its own, such as 650, gets the general form with the number in it.
    // The text for 699 leaves out the name.
    struct { int rc; const char *name; const char *text; } rows[] = {
        {601, "data.txt", "file data.txt not found"},
        {602, "out.txt", "file out.txt already exists"},
        {603, "x.log", "file x.log could not be opened"},
        {608, "ro.dta", "file ro.dta is read-only; cannot be modified or erased"},
        {610, "a.dta", "file a.dta not Korva format"},
        {693, "a.dta", "file a.dta I/O error on write"},
        {697, "a.dta", "file a.dta saved"},
        {698, "a.dta", "(note: file a.dta not found)"},
        {699, "a.dta", "insufficient disk space"},
        {650, "a.dta", "file a.dta error 650"},
        {601, "", "file not found"},   // without a name the paragraph still begins "file"
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.rc);
        EXPECT_EQ(shown_by(r.rc, r.name), r.text);
    }
}

TEST(FileMessages, NamesAreShownAsTyped)
{
    // Braces in a file name are text, never directives.
    EXPECT_EQ(shown_by(601, "{bf}x{sf}.txt"), "file {bf}x{sf}.txt not found");
    // If the name were read as KMCL, the directive would be carried out and "{c 65}" would be
    // missing from the message.
    EXPECT_EQ(shown_by(602, "a{c 65}.txt"), "file a{c 65}.txt already exists");
}

}  // namespace
