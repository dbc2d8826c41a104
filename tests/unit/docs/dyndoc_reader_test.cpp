// The line reader of dynamic documents stops with the document's pending
// error unless the document goes on after errors.
#include <gtest/gtest.h>

#include "kernel/interp/flow/dd_tags.h"
#include "kernel/interp/flow/do_runner.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"

namespace {

TEST(DyndocReader, StopsWithThePendingErrorUnlessTheDocumentGoesOn)
{
    char line[64] = "";
    char *saved_line = interp.cmdline;
    const uint8_t saved_from_program = interp.from_program;
    interp.cmdline = line;
    interp.from_program = 0;
    struct row { int32_t code; uint8_t go_on; int expected; };
    const row rows[] = {
        {0, 0, 1},     // no error: the end of the document
        {198, 0, 198}, // an error that stops the run
        {198, 1, 1},   // an error after which the run goes on
    };
    for (const row &r : rows) {
        dd_state doc;
        doc.error_code = r.code;
        doc.continue_after_error = r.go_on;
        interp.end_of_input = 0;
        EXPECT_EQ(cmd_next_line_dyndoc(nullptr, 0, &doc), r.expected) << r.code << " " << int(r.go_on);
    }
    interp.end_of_input = 0;
    interp.cmdline = saved_line;
    interp.from_program = saved_from_program;
}

}  // namespace
