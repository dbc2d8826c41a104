// Test helpers for gdi subcommands: a command-line runner, and a device
// opened by gdi init whose live entry keeps every executed command.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

inline int gdi_line(const std::string &args)
{
    static char line[8192];
    std::strncpy(line, args.c_str(), sizeof line - 1);
    line[sizeof line - 1] = '\0';
    parse_ctx_point(&interp.parse, line);
    return cmd_gdi(0);
}

// One executed command as the entry saw it.
struct gdi_seen {
    int op, attr;
    int32_t x1, y1, x2, y2, x3, y3, x4, y4, size;
    std::string text;
    // text alignments and angle in force when it ran
    int halign, valign, angle;
};

struct gdi_capture {
    std::vector<gdi_seen> seen;
    static bool call(void *ctx, gr_device *dev, int code)
    {
        if (code >= GR_CODE_BEGIN) return false;
        const gr_pending &p = dev->pend;
        static_cast<gdi_capture *>(ctx)->seen.push_back(
            {code, code == 148 ? p.attr : 0, p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4, p.size, p.text,
             dev->st.text.texthalign, dev->st.text.textvalign, dev->st.text.textangle});
        return code == 15;
    }
    // The opcodes seen, attribute commands written 1000 + sub-code.
    std::vector<int> ops() const
    {
        std::vector<int> v;
        for (const gdi_seen &s : seen) v.push_back(s.op == 148 ? 1000 + s.attr : s.op);
        return v;
    }
};

class GdiDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        saved = set_shared.graphics;
        set_shared.graphics = 0;
        ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);
        dev = gr_current;
        ASSERT_NE(dev, nullptr);
        dev->live_cb = gdi_capture::call;
        dev->live_ctx = &cap;
    }
    void TearDown() override
    {
        gdi_line("end");
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
    }
    // Runs a line expecting 0 and returns what it executed.
    std::vector<gdi_seen> run(const std::string &line)
    {
        cap.seen.clear();
        EXPECT_EQ(gdi_line(line), 0) << line;
        return cap.seen;
    }
    decltype(set_shared.graphics) saved{};
    gr_device *dev = nullptr;
    gdi_capture cap;
};
