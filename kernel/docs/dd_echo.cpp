// The echo of a command line in the Results: see the header.
#include "kernel/docs/dd_echo.h"

#include "kernel/interp/flow/dd_tags.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_state.h"

int disp_command_echo(const char *line)
{
    // dd_is_end_do gives 0 on a match, so this branch takes the closing tag, even when echoes are
    // gated.
    if (dd_is_end_do(line) == 0) {
        kmcl_end_line(1);
        return 0;
    }
    // The caller's own level decides, before the raise to 4: level 2 under quiet_level 3 shows
    // nothing.
    if (out_state.output_level < out_state.quiet_level)
        return 0;
    uint8_t saved = out_state.output_level;
    out_state.output_level = 4;
    if (out_state.current_stream)
        out_state.current_stream->lines_since_pause = 0;
    disp_text(line);
    out_state.output_level = saved;
    if (out_state.current_stream)
        out_state.current_stream->lines_since_pause = 0;
    return out_state.break_flag;
}
