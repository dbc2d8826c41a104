// Benchmark of display lists: recording 10,000,000 gr_lineto commands
// into a device (its list spilled to its temporary file) against a hand
// loop writing the same 5-byte commands in 16,384-byte blocks to a file,
// and replaying that list through a counting entry against a hand loop
// reading the file and decoding the opcode and two 16-bit values.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Times two pairs of tasks on the same stream of N line commands: recording against writing a file
// by hand, then replaying against reading that file. The order matters, because each reader
// consumes what the writer before it left, the device's list in one case and the hand-made file in
// the other. A callback on the device counts commands and adds up coordinates, and the hand reader
// forms the same kind of sum, so the printed totals can be compared.
constexpr int N = 10000000;

// Serves as the device's callback, with ctx pointing to the counter itself. Each call is counted,
// but coordinates are added just for opcode 49, the one hand_write() stores for a line; the result
// is true for code 15 alone.
struct counter {
    int64_t calls = 0;
    int64_t sum = 0;
    static bool call(void *ctx, gr_device *dev, int code)
    {
        counter *c = static_cast<counter *>(ctx);
        ++c->calls;
        if (code == 49) c->sum += dev->pend.x2 + dev->pend.y2;
        return code == 15;
    }
};

// Coordinates of command i, the same in both loops.
inline int cx(int i) { return i & 16383; }
// y changes once in 8 commands. Both coordinates stay within 0 to 16383 and so fit a signed 16-bit
// value: command 20000 has x = 3616 and y = 2500.
inline int cy(int i) { return (i >> 3) & 16383; }

// force_attrs is on just while the header is written. The flush lies inside the timed span, so
// writing out the buffered rest counts as part of recording.
double record(gr_device *dev)
{
    const auto t0 = std::chrono::steady_clock::now();
    dev->st.force_attrs = 1;
    gr_write_header(dev, 0, 6, 4, 255, 255, 255, 100, 0, 1, 0);
    dev->st.force_attrs = 0;
    for (int i = 0; i < N; ++i) gr_lineto(dev, cx(i), cy(i));
    gr_op_close(dev);
    dl_flush(&dev->dl);
    return seconds_since(t0);
}

double hand_write(const std::string &path)
{
    const auto t0 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    // O_EXCL refuses an existing file, so the unlink before it is what lets the function run again
    // on the same path.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    std::vector<uint8_t> block(DL_BLOCK_SIZE);
    int used = 0;
    bool ok = fd >= 0;
    for (int i = 0; i < N && ok; ++i) {
        // Commands are not split across blocks: 3,276 of them fill 16,380 bytes, and the next
        // would not fit in 16,384. A short write counts as a failure and ends the loop.
        if (used + 5 > DL_BLOCK_SIZE) {
            ok = ::write(fd, block.data(), static_cast<size_t>(used)) == used;
            used = 0;
        }
        uint8_t *p = block.data() + used;
        const uint16_t x = static_cast<uint16_t>(cx(i)), y = static_cast<uint16_t>(cy(i));
        p[0] = 49;
        p[1] = static_cast<uint8_t>(x);
        p[2] = static_cast<uint8_t>(x >> 8);
        p[3] = static_cast<uint8_t>(y);
        p[4] = static_cast<uint8_t>(y >> 8);
        used += 5;
    }
    // Writes the last, partly filled block, here 1,648 commands or 8,240 bytes.
    if (ok && used) ok = ::write(fd, block.data(), static_cast<size_t>(used)) == used;
    if (fd >= 0) ::close(fd);
    const double t = seconds_since(t0);
    return ok ? t : -1;
}

// Returns the time if exactly N commands were decoded and -1 otherwise, which covers a failed
// open, a read error and a truncated file.
double hand_read(const std::string &path, int64_t *sum)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<uint8_t> block(DL_BLOCK_SIZE);
    int64_t s = 0, count = 0;
    int len = 0, pos = 0;
    for (;;) {
        // A read can end inside a command. The first full block holds 3,276 commands and 4 bytes
        // more; those move to the front, and the next read is appended behind them.
        if (len - pos < 5) {
            const int rest = len - pos;
            std::memmove(block.data(), block.data() + pos, static_cast<size_t>(rest));
            const ssize_t r = fd >= 0 ? ::read(fd, block.data() + rest, static_cast<size_t>(DL_BLOCK_SIZE - rest)) : -1;
            if (r <= 0) break;
            len = rest + static_cast<int>(r);
            pos = 0;
            if (len < 5) break;
        }
        const uint8_t *p = block.data() + pos;
        const int op = p[0];
        // The low byte comes first, as hand_write() stores it: 3616 is the bytes 32 and 14, and 32
        // + 14 * 256 = 3616.
        const int16_t x = static_cast<int16_t>(p[1] | p[2] << 8);
        const int16_t y = static_cast<int16_t>(p[3] | p[4] << 8);
        pos += 5;
        if (op != 49) break;
        s += x + y;
        ++count;
    }
    if (fd >= 0) ::close(fd);
    *sum = s;
    const double t = seconds_since(t0);
    return count == N ? t : -1;
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    std::unique_ptr<gr_device> dev(new gr_device());
    gr_device_init(dev.get());
    dev->scr_window_number = 1;
    counter cnt;
    dev->default_cb = counter::call;
    dev->default_ctx = &cnt;
    dev->live_cb = counter::call;   // the recorders execute every command too
    dev->live_ctx = &cnt;
    dev->st.maybe_draw = 1;

    const std::string path = tempfiles.dir + "/bench_dlist_hand.bin";
    const double rec = best_time(3, [&] { record(dev.get()); });
    const double rec_base = best_time(3, [&] { hand_write(path); });
    std::printf("recorded %d bytes (%d spilled)\n", dev->dl.total, dev->dl.spilled);
    print_ratio("record 10M gr_lineto (spilled)", rec, rec_base, "hand loop, 16 KB blocks");

    int64_t hand_sum = 0;
    int rc = 0;
    // The counter also ran during recording, so it is cleared in each round and the printed
    // figures describe the last replay alone.
    const double rep = best_time(3, [&] {
        cnt.calls = 0;
        cnt.sum = 0;
        rc = gr_replay_list(dev.get());
    });
    const double rep_base = best_time(3, [&] { hand_read(path, &hand_sum); });
    print_ratio("replay 10M through an entry", rep, rep_base, "hand read and decode");
    std::printf("(replay result %d, %lld calls, sums %lld %lld)\n", rc, static_cast<long long>(cnt.calls),
                static_cast<long long>(cnt.sum), static_cast<long long>(hand_sum));
    ::unlink(path.c_str());
    dl_free(&dev->dl);
    temp_dir_remove();
    return 0;
}
