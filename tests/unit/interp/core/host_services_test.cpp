// Without a host every service answers as the kernel does alone: no
// console (the input has ended), no keyboard, no window, no batch log, no
// open document.
#include "kernel/interp/core/host_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/interp/core/interp_state.h"

TEST(HostServices, WithoutAHostTheKernelRunsAlone)
{
    const host_services saved = host;
    host = host_services{};
    std::vector<char> buffer(64, 'x');
    buffer.back() = '\0';
    char *const saved_line = interp.cmdline;
    const uint8_t saved_end = interp.end_of_input;
    interp.cmdline = buffer.data();
    interp.end_of_input = 0;

    const dd_prompt_state doc{1, 1, 1};
    EXPECT_EQ(host_read_document_line((int64_t)buffer.size(), 1, 0, 1, &doc), 0);
    EXPECT_STREQ(interp.cmdline, "");
    EXPECT_EQ(interp.end_of_input, 1);

    host_push_key(255);
    host_push_text("exit\r");
    host_submit_command("display 1");
    host_set_title("50% complete");
    host_attach_keys(buffer.data(), (int32_t)buffer.size());
    host_detach_keys(buffer.data());
    host_beep();
    EXPECT_EQ(host_keys_waiting(), 0);
    EXPECT_FALSE(host_batch_log_failure(3, 28));
    EXPECT_EQ(host_documents_may_close(), 1);

    interp.cmdline = saved_line;
    interp.end_of_input = saved_end;
    host = saved;
}
