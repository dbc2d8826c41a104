// Test helpers for display lists: a zero-filled device with a counting
// entry, and a replay loop that decodes a recorded list to its end.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/interp/core/files/temp_names.h"

struct dl_test_entry {
    std::vector<int> codes;
    // Answers true at the end of a graph, as the real devices do.
    static bool call(void *ctx, gr_device *, int code)
    {
        static_cast<dl_test_entry *>(ctx)->codes.push_back(code);
        return code == 15;
    }
};

struct dl_test_device {
    std::unique_ptr<gr_device> dev{new gr_device()};
    dl_test_entry entry;
    dl_test_device()
    {
        if (tempfiles.dir.empty()) {
            EXPECT_EQ(temp_dir_make(), 0);
        }
        gr_device_init(dev.get());
        dev->live_cb = dl_test_entry::call;
        dev->live_ctx = &entry;
        dev->st.maybe_draw = 1;
    }
    ~dl_test_device() { dl_free(&dev->dl); }
    gr_device *operator->() { return dev.get(); }
    gr_device *get() { return dev.get(); }
    // Starts a graph of 6 by 4 inches with attributes forced, as opening a
    // device does, then clears the force.
    void begin()
    {
        dev->st.force_attrs = 1;
        EXPECT_EQ(gr_write_header(dev.get(), 0, 6, 4, 255, 255, 255, 0, 0, 1, 0), 0);
        dev->st.force_attrs = 0;
    }
};

// Replays the list of dev from its start; the last decoder result.
inline int dl_test_replay(gr_device *dev, dl_test_entry *entry)
{
    if (dl_reopen(&dev->dl)) return -1;
    entry->codes.clear();
    for (;;) {
        const int op = dl_read_u8(&dev->dl);
        const int rc = gr_decode_op(dev, &dev->dl, op);
        if (rc != 0) return rc;
    }
}
