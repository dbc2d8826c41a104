// Test helper: what the display primitives write while it lives, rendered
// to plain text with a "\n" after every finished line.
#pragma once
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"

class err_capture {
public:
    err_capture() : level_(interp.output_level), quiet_(interp.quiet_level)
    {
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap_);
    }
    ~err_capture()
    {
        finish();
        interp.output_level = level_;
        interp.quiet_level = quiet_;
    }
    std::string text()
    {
        finish();
        std::string t;
        for (const auto &l : cap_.lines) t += l + "\n";
        return t + cap_.partial;
    }

private:
    void finish()
    {
        if (!done_) kmcl_capture_end(&cap_);
        done_ = true;
    }
    kmcl_capture cap_;
    uint8_t level_, quiet_;
    bool done_ = false;
};
