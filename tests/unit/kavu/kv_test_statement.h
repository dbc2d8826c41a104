// Runs Kavu statements in unit tests as the kavu command does: compiled and
// run at nesting level 1, with what they print captured.
#pragma once
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/kmcl/kmcl_capture.h"

struct kv_outcome {
    int rc;
    std::string shown;
};

// The statement's return code and its output lines, each ending with "\n".
inline kv_outcome kv_test_run(const std::string &line, int width = 79)
{
    const uint8_t quiet = interp.quiet_level;
    const int32_t linesize = interp.linesize;
    interp.quiet_level = 0;
    interp.linesize = width;
    kmcl_capture cap;
    kmcl_capture_begin(&cap, width + 200);
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    ++kv_generation;  // a new statement, as the driver counts them
    int rc = 0;
    const kvc_result r = kvc_compile(line, 1);
    if (r == KVC_FAILED) rc = kvc_ctl.failed;
    if (r == KVC_CREATED) rc = kv_run_statement();
    kv_stmt_level = 0;
    kv_outcome o{rc, ""};
    for (const std::string &l : kmcl_capture_end(&cap)) o.shown += l + "\n";
    interp.quiet_level = quiet;
    interp.linesize = linesize;
    return o;
}
