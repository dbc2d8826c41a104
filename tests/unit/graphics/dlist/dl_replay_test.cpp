// Replays: a device's own list onto its default entry, a graph file onto
// another entry, and one object of a list redrawn from its offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/programs/temp_names.h"
#include "tests/unit/graphics/dlist/dl_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A recorded graph of n lineto commands on d, with the entry as the
// device's default entry.
void record_graph(dl_test_device &d, int n)
{
    d->default_cb = dl_test_entry::call;
    d->default_ctx = &d.entry;
    d.begin();
    for (int i = 0; i < n; ++i) gr_lineto(d.get(), i % 30000, (7 * i) % 30000);
    gr_op_close(d.get());
}

// The whole recorded stream of d (read back through a replay buffer copy).
std::vector<uint8_t> stream_bytes(dl_test_device &d)
{
    EXPECT_FALSE(dl_reopen(&d->dl));
    std::vector<uint8_t> out;
    for (int c = dl_read_u8(&d->dl); c >= 0; c = dl_read_u8(&d->dl)) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Writes bytes to a new file in the private temporary folder; its path.
std::string write_file(const std::vector<uint8_t> &bytes, const char *name)
{
    const std::string path = tempfiles.dir + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return path;
}

}  // namespace

TEST(DlReplay, OwnListTwiceAcrossBlocksDrawsTheSameCommands)
{
    for (int n : {3, 10000}) {
        dl_test_device d;
        record_graph(d, n);
        EXPECT_EQ(d->dl.spilled > 0, n == 10000);
        d.entry.codes.clear();
        bool answer = true;
        EXPECT_EQ(gr_replay_list(d.get(), &answer), GR_READ_END);
        EXPECT_FALSE(answer);   // the entry answers true only at opcode 15
        const std::vector<int> first = d.entry.codes;
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(first.front(), GR_CODE_BEGIN);
        EXPECT_EQ(first.back(), GR_CODE_END);
        EXPECT_EQ(first[first.size() - 2], 15);
        EXPECT_EQ(std::count(first.begin(), first.end(), 49), n);
        d.entry.codes.clear();
        EXPECT_EQ(gr_replay_list(d.get()), GR_READ_END);
        EXPECT_EQ(d.entry.codes, first);
        EXPECT_EQ(d->pend.x2, (n - 1) % 30000);
    }
}

TEST(DlReplay, LostOrEmptyListIsNotReplayed)
{
    dl_test_device d;
    d->default_cb = dl_test_entry::call;
    d->default_ctx = &d.entry;
    EXPECT_EQ(gr_replay_list(d.get()), GR_REPLAY_LOST);   // nothing recorded
    record_graph(d, 5);
    d->dl.mode = DL_MODE_LOST;
    d.entry.codes.clear();
    EXPECT_EQ(gr_replay_list(d.get()), GR_REPLAY_LOST);
    EXPECT_TRUE(d.entry.codes.empty());
}

TEST(DlReplay, GraphFileReplaysOntoAnotherEntryAndLeavesTheListAlone)
{
    dl_test_device src;
    record_graph(src, 6000);   // more than one block
    const std::vector<uint8_t> bytes = stream_bytes(src);
    EXPECT_GT(bytes.size(), static_cast<size_t>(DL_BLOCK_SIZE));
    const std::string path = write_file(bytes, "replay_ok.gph");

    dl_test_device dev;
    record_graph(dev, 2);
    const std::vector<uint8_t> own = stream_bytes(dev);
    dl_test_entry exporter;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        err_capture cap;
        EXPECT_EQ(gr_replay_file(dev.get(), fd, dl_test_entry::call, &exporter, nullptr), 0);
        EXPECT_EQ(cap.text(), "");
    }
    ::close(fd);
    EXPECT_EQ(std::count(exporter.codes.begin(), exporter.codes.end(), 49), 6000);
    EXPECT_EQ(exporter.codes.front(), GR_CODE_BEGIN);
    EXPECT_EQ(exporter.codes.back(), GR_CODE_END);
    EXPECT_EQ(dev->live_cb, dl_test_entry::call);
    EXPECT_EQ(dev->live_ctx, &dev.entry);   // the entry in force came back
    EXPECT_EQ(stream_bytes(dev), own);
    ::unlink(path.c_str());
}

TEST(DlReplay, GraphFileFailures)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int rc;
        const char *msg;
    };
    // A cut-off stream: header, then a lineto missing its last byte.
    std::vector<uint8_t> cut = {129, 132, 36, 2, 49, 1, 0, 2};
    const Case cases[] = {
        {{200, 1, 2, 3}, 610, "graph not Korva gph as-is format\n"},
        {{129, 132, 37, 2}, 610, "gph file is from an updated version of Korva 15; type update all to obtain the\nlatest updates\n"},
        {cut, 692, "error reading gph file\n"},
        {{}, 692, "error reading gph file\n"},
    };
    int k = 0;
    for (const Case &c : cases) {
        const std::string path = write_file(c.bytes, ("replay_bad" + std::to_string(k++) + ".gph").c_str());
        dl_test_device dev;
        dl_test_entry exporter;
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        err_capture cap;
        EXPECT_EQ(gr_replay_file(dev.get(), fd, dl_test_entry::call, &exporter, nullptr), c.rc) << k;
        EXPECT_EQ(cap.text(), c.msg) << k;
        EXPECT_EQ(exporter.codes.back(), GR_CODE_END);
        ::close(fd);
        ::unlink(path.c_str());
    }
}

TEST(DlReplay, ObjectRedrawFromItsOffset)
{
    for (int lead : {2, 9000}) {   // in the block, and in an earlier spilled block
        dl_test_device d;
        d->default_cb = dl_test_entry::call;
        d->default_ctx = &d.entry;
        d.begin();
        for (int i = 0; i < lead; ++i) gr_moveto(d.get(), i, i);
        gr_set_u8_attr(d.get(), 29, 2);
        const gr_state saved = d->st;
        gr_object_begin(d.get(), 1, 7, 8);
        const int32_t offset = dl_seek(&d->dl, 0, 1) - 7;
        gr_line(d.get(), 1, 2, 3, 4);
        gr_set_u8_attr(d.get(), 29, 1);   // changed inside the object
        gr_lineto(d.get(), 5, 6);
        gr_object_end(d.get());
        for (int i = 0; i < lead; ++i) gr_moveto(d.get(), 3, 3);
        gr_op_close(d.get());
        dl_flush(&d->dl);

        d.entry.codes.clear();
        d->st.xtransform = 9;
        EXPECT_EQ(gr_redraw_object(d.get(), offset, saved), 0) << lead;
        EXPECT_EQ(d.entry.codes, (std::vector<int>{69, 48, 148, 49})) << lead;
        EXPECT_EQ(d->st.xtransform, 1);
        EXPECT_EQ(d->pend.x2, 5);

        d.entry.codes.clear();
        EXPECT_EQ(gr_redraw_object(d.get(), offset + 1, saved), 1);   // no object begin there
        EXPECT_TRUE(d.entry.codes.empty());
    }
}
