// Replays: a device's own list onto its default entry, a graph file onto
// another entry, and one object of a list redrawn from its offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/interp/core/files/temp_names.h"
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
    // The modulo keeps both coordinates below 30,000, inside a signed 16-bit number; 7 * 9999
    // alone would be 69,993.
    for (int i = 0; i < n; ++i) gr_lineto(d.get(), i % 30000, (7 * i) % 30000);
    gr_op_close(d.get());
}

// The whole recorded stream of d (read back through a replay buffer copy).
std::vector<uint8_t> stream_bytes(dl_test_device &d)
{
    // dl_reopen answers false on success. It ends the recording and rewinds, so nothing more can
    // be added to this graph afterwards.
    EXPECT_FALSE(dl_reopen(&d->dl));
    std::vector<uint8_t> out;
    // c is an int so that the end mark -1 stays distinct from a recorded byte 255.
    for (int c = dl_read_u8(&d->dl); c >= 0; c = dl_read_u8(&d->dl)) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Writes bytes to a new file in the private temporary folder; its path.
std::string write_file(const std::vector<uint8_t> &bytes, const char *name)
{
    const std::string path = tempfiles.dir + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning a string does not allow. A short write counts as a failure.
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return path;
}

}  // namespace

TEST(DlReplay, OwnListTwiceAcrossBlocksDrawsTheSameCommands)
{
    // A lineto takes 5 bytes, so 3 of them stay in memory, while 10,000 make 50,000 bytes and have
    // to be read back from the spill file block by block.
    for (int n : {3, 10000}) {
        dl_test_device d;
        record_graph(d, n);
        EXPECT_EQ(d->dl.spilled > 0, n == 10000);
        // Whatever the entry was sent during recording is dropped, so the codes below come from
        // the replay alone.
        d.entry.codes.clear();
        // Starts as true so that the false expected below must have been written by the replay.
        bool answer = true;
        EXPECT_EQ(gr_replay_list(d.get(), &answer), GR_READ_END);
        EXPECT_FALSE(answer);   // the entry answers true only at opcode 15
        const std::vector<int> first = d.entry.codes;
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(first.front(), GR_CODE_BEGIN);
        EXPECT_EQ(first.back(), GR_CODE_END);
        // The close command is itself passed to the entry, just before the end code.
        EXPECT_EQ(first[first.size() - 2], 15);
        EXPECT_EQ(std::count(first.begin(), first.end(), 49), n);
        d.entry.codes.clear();
        // The first replay left the buffer at its end, so an equal second run shows that each
        // replay rewinds the list itself.
        EXPECT_EQ(gr_replay_list(d.get()), GR_READ_END);
        EXPECT_EQ(d.entry.codes, first);
        // pend keeps the operands of the last lineto: x is 2 for n = 3 and 9,999 for n = 10,000.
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
    // The recorded bytes are still there; the mode alone makes the replay refuse them, before even
    // the begin code is sent.
    d->dl.mode = DL_MODE_LOST;
    d.entry.codes.clear();
    EXPECT_EQ(gr_replay_list(d.get()), GR_REPLAY_LOST);
    EXPECT_TRUE(d.entry.codes.empty());
}

TEST(DlReplay, GraphFileReplaysOntoAnotherEntryAndLeavesTheListAlone)
{
    dl_test_device src;
    // 6,000 linetos of 5 bytes come to about 30,000 bytes, so the file reader has to refill its
    // buffer in the middle of the stream.
    record_graph(src, 6000);   // more than one block
    const std::vector<uint8_t> bytes = stream_bytes(src);
    EXPECT_GT(bytes.size(), static_cast<size_t>(DL_BLOCK_SIZE));
    const std::string path = write_file(bytes, "replay_ok.gph");

    dl_test_device dev;
    record_graph(dev, 2);
    // Taken before the file replay and compared with a second reading at the end, to show that the
    // device's own list was not overwritten.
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
    // Both entries use the same function, so only the context tells them apart. The exporter is
    // destroyed before dev, and a context still pointing at it would dangle.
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
    // The second case differs from a good header only in its third byte, 37 for 36, and gets its
    // own message. An empty file counts as a read error like the cut-off one, not as a wrong
    // format.
    const Case cases[] = {
        {{200, 1, 2, 3}, 610, "graph not Korva gph as-is format\n"},
        {{129, 132, 37, 2}, 610, "gph file is from an updated version of Korva 15; type update all to obtain the\nlatest updates\n"},
        {cut, 692, "error reading gph file\n"},
        {{}, 692, "error reading gph file\n"},
    };
    int k = 0;
    for (const Case &c : cases) {
        // k moves on here, so a failure labelled 1 below belongs to replay_bad0.gph.
        const std::string path = write_file(c.bytes, ("replay_bad" + std::to_string(k++) + ".gph").c_str());
        dl_test_device dev;
        dl_test_entry exporter;
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // A new capture for each case keeps the message of one file out of the comparison for the
        // next.
        err_capture cap;
        EXPECT_EQ(gr_replay_file(dev.get(), fd, dl_test_entry::call, &exporter, nullptr), c.rc) << k;
        EXPECT_EQ(cap.text(), c.msg) << k;
        // The end code comes even when the header is refused or the file is empty, so an entry can
        // finish its work there whatever the result.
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
        // A copy of the state in force just before the object, with xtransform 2; the redraw takes
        // it as its starting state.
        const gr_state saved = d->st;
        gr_object_begin(d.get(), 1, 7, 8);
        // Seeking by 0 from the current position only reports it. The begin record just written is
        // 7 bytes long, so stepping back 7 gives the offset of its opcode.
        const int32_t offset = dl_seek(&d->dl, 0, 1) - 7;
        gr_line(d.get(), 1, 2, 3, 4);
        gr_set_u8_attr(d.get(), 29, 1);   // changed inside the object
        gr_lineto(d.get(), 5, 6);
        gr_object_end(d.get());
        // These movetos, like the ones before the object, must not show up in the redraw: no code
        // 50 is expected below.
        for (int i = 0; i < lead; ++i) gr_moveto(d.get(), 3, 3);
        gr_op_close(d.get());
        dl_flush(&d->dl);

        d.entry.codes.clear();
        // 9 is neither the saved 2 nor the 1 set inside the object. Ending at 1 shows that the
        // attribute command in the object was carried out and its value left in the state.
        d->st.xtransform = 9;
        EXPECT_EQ(gr_redraw_object(d.get(), offset, saved), 0) << lead;
        // Object begin, line, attribute, lineto: the object's end stops the redraw without being
        // passed on.
        EXPECT_EQ(d.entry.codes, (std::vector<int>{69, 48, 148, 49})) << lead;
        EXPECT_EQ(d->st.xtransform, 1);
        EXPECT_EQ(d->pend.x2, 5);

        d.entry.codes.clear();
        // One byte further on lies an operand of the begin record, not its opcode, so the call
        // answers 1 before the entry is called at all.
        EXPECT_EQ(gr_redraw_object(d.get(), offset + 1, saved), 1);   // no object begin there
        EXPECT_TRUE(d.entry.codes.empty());
    }
}

namespace {

// A device that writes one line per callback into a log. Its lineto and
// moveto keep the current point, as the real devices do.
struct ops_log {
    std::vector<std::string> lines;
    // Counts the calls of the after-hook, which leaves no line in the log.
    int after = 0;
    // The answer of the ready callback; a test clears it to act as a device that cannot draw.
    bool ready = true;
};

ops_log *log_of(void *ctx) { return static_cast<ops_log *>(ctx); }

void put(void *ctx, const std::string &s) { log_of(ctx)->lines.push_back(s); }

// Puts a space before each number, so the result can follow a command name directly. A braced list
// refuses narrowing, which is why callers cast doubles: an angle of 90.0 is logged as 90.
std::string nums(std::initializer_list<long long> v)
{
    std::string s;
    for (long long x : v) s += " " + std::to_string(x);
    return s;
}

// Relative commands and those that draw at the current point read these two fields. Without this
// update "rlineto 5 6" after "lineto 30 40" would not come out as 35 46.
void set_current(gr_device *dev, int32_t x, int32_t y)
{
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
}

// The lambdas capture nothing and reach the log through c, the context given with the table.
// Designated initializers must keep the order in which gr_device_ops declares its members.
const gr_device_ops logging_ops = {
    .ready = [](void *c, gr_device *) { return log_of(c)->ready; },
    .begin = [](void *c, gr_device *) { put(c, "begin"); },
    .end = [](void *c, gr_device *) { put(c, "end"); },
    .page = [](void *c, gr_device *, int opacity) { put(c, "page" + nums({opacity})); },
    .close = [](void *c, gr_device *) { put(c, "close"); },
    .pen = [](void *c, gr_device *) { put(c, "pen"); },
    .fill = [](void *c, gr_device *) { put(c, "fill"); },
    .font = [](void *c, gr_device *) { put(c, "font"); },
    .antialias = [](void *c, gr_device *dev) { put(c, "antialias" + nums({dev->st.antialias})); },
    .line = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        put(c, "line" + nums({x1, y1, x2, y2}));
    },
    .lineto = [](void *c, gr_device *dev, int32_t x, int32_t y) {
        put(c, "lineto" + nums({x, y}));
        set_current(dev, x, y);
    },
    .moveto = [](void *c, gr_device *dev, int32_t x, int32_t y) {
        put(c, "moveto" + nums({x, y}));
        set_current(dev, x, y);
    },
    .rect = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        put(c, "rect" + nums({x1, y1, x2, y2}));
    },
    .oval = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        put(c, "oval" + nums({x1, y1, x2, y2}));
    },
    .marker = [](void *c, gr_device *, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol) {
        put(c, "marker" + nums({x, y, size, angle, symbol}));
    },
    .text = [](void *c, gr_device *, int32_t x, int32_t y, const char *text, int len) {
        put(c, "text" + nums({x, y}) + " " + std::string(text, static_cast<size_t>(len)));
    },
    .kmcl_text = [](void *c, gr_device *, int32_t x, int32_t y, const char *text, int len) {
        put(c, "kmcl" + nums({x, y}) + " " + std::string(text, static_cast<size_t>(len)));
    },
    .pie = [](void *c, gr_device *, int32_t x, int32_t y, int32_t r, double a1, double a2) {
        put(c, "pie" + nums({x, y, r, static_cast<long long>(a1), static_cast<long long>(a2)}));
    },
    .poly_begin = [](void *c, gr_device *) { put(c, "poly_begin"); },
    .poly_end = [](void *c, gr_device *) { put(c, "poly_end"); },
    .path_begin = [](void *c, gr_device *) { put(c, "path_begin"); },
    .path_end = [](void *c, gr_device *) { put(c, "path_end"); },
    .bezier = [](void *c, gr_device *, const int32_t p[8]) {
        put(c, "bezier" + nums({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));
    },
    .curveto = [](void *c, gr_device *, const int32_t p[8]) {
        // Four points arrive though the command records three: the first is the current point.
        // This callback does not move the current point, so the next curve starts from the same
        // place.
        put(c, "curveto" + nums({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));
    },
    .sleep = [](void *c, gr_device *, int32_t ms) { put(c, "sleep" + nums({ms})); },
    .update = [](void *c, gr_device *) { put(c, "update"); },
    .object_begin = [](void *c, gr_device *dev) { put(c, "object_begin" + nums({dev->pend.x1})); },
    .object_end = [](void *c, gr_device *) { put(c, "object_end"); },
    .pointcloud = [](void *c, gr_device *, int s, int xv, int yv, const int32_t b[4]) {
        put(c, "pointcloud" + nums({s, xv, yv, b[0], b[1], b[2], b[3]}));
    },
    .scatter = [](void *c, gr_device *, int s, int xv, int yv) { put(c, "scatter" + nums({s, xv, yv})); },
    .scatter_weighted = [](void *c, gr_device *, int s, int xv, int yv, int wv, double scale) {
        put(c, "weighted" + nums({s, xv, yv, wv, static_cast<long long>(scale)}));
    },
    .scatter_line = [](void *c, gr_device *, int s, int xv, int yv) { put(c, "serset_line" + nums({s, xv, yv})); },
    .values = [](void *c, gr_device *, int s, int xv, int yv, int zv, const char *fmt, bool kmcl) {
        // One callback serves the plain and the kmcl command, so the name in the log has to show
        // which flag came in.
        put(c, std::string(kmcl ? "kmcl_values" : "values") + nums({s, xv, yv, zv}) + " " + fmt);
    },
    .labels = [](void *c, gr_device *, int s, int xv, int yv, int zv, int64_t handle, bool kmcl) {
        put(c, std::string(kmcl ? "kmcl_labels" : "labels") + nums({s, xv, yv, zv, handle}));
    },
    .after = [](void *c, gr_device *) { ++log_of(c)->after; },
    .lines_keep_serset = true,
};

// Gives the table the signature of a device entry, with ctx as the log. The answer is passed
// through because true is what ends a replay.
bool logging_entry(void *ctx, gr_device *dev, int code) { return gr_device_call(logging_ops, ctx, dev, code); }

// The serset commands that no recorder of a single command writes.
void put_serset_op(gr_device *dev, int op, int nvars)
{
    gr_put_u8(dev, op);
    // The operands count up from 1, so a swapped or skipped variable would show in the log.
    for (int i = 0; i < nvars; ++i) gr_put_i16(dev, i + 1);
}

}  // namespace

TEST(DlDeviceCall, ReplayCallsTheTableOncePerCommandInListOrder)
{
    dl_test_device d;
    d->live_cb = nullptr;   // recorded only; the replay draws
    d.begin();
    gr_device *dev = d.get();
    // Setting a colour logs nothing by itself; the commit after it gives one pen or fill call.
    // Antialias further down has no commit and is reported at once.
    gr_set_rgb(dev, GR_ATTR_LINERGB, 1, 2, 3);
    gr_line_commit(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, 4, 5, 6);
    gr_shade_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, 1);
    gr_text_change(dev);
    gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, 0);
    gr_line(dev, 1, 2, 3, 4);
    gr_moveto(dev, 10, 20);
    gr_lineto(dev, 30, 40);
    gr_rlineto(dev, 5, 6);
    // Undoes the relative line, from (35, 46) back to (30, 40), which is where the later commands
    // without a position draw.
    gr_rmoveto(dev, -5, -6);
    gr_rectangle(dev, 1, 2, 3, 4);
    gr_oval(dev, 5, 6, 7, 8);
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 3);
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, 200);
    gr_point(dev, 7, 8);
    gr_simple_op(dev, GR_OP_POINT_HERE);
    // Written byte by byte: position (9, 10) and a size of its own, 50. The symbol is still 3 from
    // the attribute, and the size attribute of 200 is not used.
    gr_put_u8(dev, GR_OP_POINT_SIZED);
    gr_put_i16(dev, 9);
    gr_put_i16(dev, 10);
    gr_put_i16(dev, 50);
    gr_text_op(dev, GR_OP_TEXT, 11, 12, "ab");
    // The 0, 0 given here plays no part; the text appears at the current point, 30 40.
    gr_text_op(dev, GR_OP_TEXT_HERE, 0, 0, "c");
    gr_text_op(dev, GR_OP_KMCL_TEXT, 13, 14, "{it:d}");
    gr_text_op(dev, GR_OP_KMCL_TEXT_HERE, 0, 0, "e");
    gr_pieslice(dev, 15, 16, 17, 0, 90);
    gr_poly_begin(dev);
    gr_poly_end(dev);
    gr_simple_op(dev, GR_OP_PATH_BEGIN);
    gr_simple_op(dev, GR_OP_PATH_END);
    const int32_t four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    gr_bezier(dev, four);
    const int32_t three[6] = {1, 2, 3, 4, 5, 6};
    gr_curveto(dev, GR_OP_CURVETO, three);
    // All three pairs are offsets from the same current point, not from each other: (1,2), (3,4),
    // (5,6) become (31,42), (33,44), (35,46).
    gr_curveto(dev, GR_OP_RCURVETO, three);
    gr_sleep(dev, 0);
    gr_simple_op(dev, GR_OP_UPDATE);
    gr_object_begin(dev, 21, 22, 23);
    gr_object_end(dev);
    const int32_t box[4] = {100, 200, 300, 400};
    gr_pointcloud(dev, 1, 2, 3, box);
    put_serset_op(dev, GR_OP_SERSET_SCATTER, 3);
    put_serset_op(dev, GR_OP_SERSET_LINE, 3);
    put_serset_op(dev, GR_OP_SERSET_WEIGHTED, 4);
    gr_put_double(dev, 2);
    for (int op : {GR_OP_SERSET_VALUES, GR_OP_SERSET_KMCL_VALUES}) {
        put_serset_op(dev, op, 4);
        // The length counts the closing zero: three characters of "%9g" and one more byte make 4.
        // A wrong length would put the reader out of step with the commands that follow.
        gr_put_i16(dev, 4);
        for (char ch : std::string("%9g")) gr_put_u8(dev, ch);
        gr_put_u8(dev, 0);
    }
    for (int op : {GR_OP_SERSET_LABELS, GR_OP_SERSET_KMCL_LABELS}) {
        put_serset_op(dev, op, 4);
        // The handle takes 8 bytes, unlike the 16-bit variable numbers before it.
        gr_put_i64(dev, 77);
    }
    gr_op_close(dev);
    // Anything after the close is not replayed.
    gr_line(dev, 9, 9, 9, 9);
    dl_flush(&d->dl);

    ops_log log;
    // The entry and log are given for this replay, so the device needs no default entry.
    EXPECT_EQ(gr_replay_list_into(dev, logging_entry, &log), GR_READ_END);
    const std::vector<std::string> want = {
        "begin", "page 100", "pen", "fill", "font", "antialias 0", "line 1 2 3 4", "moveto 10 20",
        "lineto 30 40", "lineto 35 46", "moveto 30 40", "rect 1 2 3 4", "oval 5 6 7 8", "marker 7 8 200 0 3",
        "marker 30 40 200 0 3", "marker 9 10 50 0 3", "text 11 12 ab", "text 30 40 c", "kmcl 13 14 {it:d}",
        "kmcl 30 40 e", "pie 15 16 17 0 90", "poly_begin", "poly_end", "path_begin", "path_end",
        "bezier 1 2 3 4 5 6 7 8", "curveto 30 40 1 2 3 4 5 6", "curveto 30 40 31 42 33 44 35 46", "sleep 0",
        "update", "object_begin 21", "object_end", "pointcloud 1 2 3 100 200 300 400", "scatter 1 2 3",
        "serset_line 1 2 3", "weighted 1 2 3 4 2", "values 1 2 3 4 %9g", "kmcl_values 1 2 3 4 %9g",
        "labels 1 2 3 4 77", "kmcl_labels 1 2 3 4 77", "close", "end"};
    // Comparing whole lists checks the order as well, and catches any extra call.
    EXPECT_EQ(log.lines, want);
    // Every code but the close reaches the after-hook: the drawing
    // commands, the header's and the attributes' codes, begin and end.
    dl_test_entry counter;
    EXPECT_EQ(gr_replay_list_into(dev, dl_test_entry::call, &counter), GR_READ_END);
    EXPECT_EQ(log.after, static_cast<int>(counter.codes.size()) - 1);
}

TEST(DlDeviceCall, RelativeCommandsAndDevicesNotReady)
{
    dl_test_device d;
    gr_device *dev = d.get();
    ops_log log;
    // Offsets from a current point near the ends of the 32-bit range stay
    // within it.
    struct {
        // In the first row the sum would pass INT32_MAX by 95, so x is held at 2147483647 and y
        // likewise at the lower end. The last row is plain addition: -7 + 3 is -4.
        int32_t cur_x, cur_y, dx, dy;
        const char *want;
    } cases[] = {
        {INT32_MAX - 5, INT32_MIN + 5, 100, -100, "lineto 2147483647 -2147483648"},
        {INT32_MIN + 5, INT32_MAX - 5, -100, 100, "lineto -2147483648 2147483647"},
        {-7, 7, 3, -3, "lineto -4 4"},
    };
    for (const auto &c : cases) {
        log.lines.clear();
        // Set again for each row, because the logged lineto moves the current point.
        set_current(dev, c.cur_x, c.cur_y);
        // No list is read here, so the test fills pend itself, as the reader would before calling
        // the entry.
        dev->pend.op = GR_OP_RLINETO;
        dev->pend.x2 = c.dx;
        dev->pend.y2 = c.dy;
        EXPECT_FALSE(gr_device_call(logging_ops, &log, dev, GR_OP_RLINETO));
        EXPECT_EQ(log.lines, std::vector<std::string>{c.want});
    }
    log.lines.clear();
    set_current(dev, INT32_MAX - 1, 0);
    // 1 << 24 is 16,777,216, far more than the 1 left below INT32_MAX, so x is held in all three
    // points while y simply becomes 1.
    dev->pend.x2 = dev->pend.x3 = dev->pend.x4 = 1 << 24;
    dev->pend.y2 = dev->pend.y3 = dev->pend.y4 = 1;
    gr_device_call(logging_ops, &log, dev, GR_OP_RCURVETO);
    EXPECT_EQ(log.lines, std::vector<std::string>{"curveto 2147483646 0 2147483647 1 2147483647 1 2147483647 1"});

    // A device that is not ready draws nothing, gets no after-hook and
    // does not end a replay; a table of null entries draws nothing and
    // ends a replay at the close.
    log.lines.clear();
    log.after = 0;
    log.ready = false;
    EXPECT_FALSE(gr_device_call(logging_ops, &log, dev, GR_OP_LINE));
    // The same close answers true when the device is ready; here it must not stop the replay.
    EXPECT_FALSE(gr_device_call(logging_ops, &log, dev, GR_OP_CLOSE));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(log.after, 0);
    // The ready member is null here too, and that counts as ready: the close below still answers
    // true.
    const gr_device_ops none{};
    for (int code : {GR_CODE_BEGIN, static_cast<int>(GR_OP_LINE), static_cast<int>(GR_OP_SERSET_LINE),
                     static_cast<int>(GR_OP_ATTR), GR_CODE_END})
        EXPECT_FALSE(gr_device_call(none, nullptr, dev, code)) << code;
    EXPECT_TRUE(gr_device_call(none, nullptr, dev, GR_OP_CLOSE));
    EXPECT_FALSE(gr_device_call(logging_ops, &log, nullptr, GR_OP_CLOSE));
}
