// Input that is no regular file, for the text readers: a stream read by
// insheet keeps only what its fields can hold and still reads the same
// fields; Break ends a read that waits and the wait for a FIFO's writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/data/textin/insheet_fields.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/interp_state.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// What a field reading gives, with the line it was read on.
struct seen_field;
void PrintTo(const seen_field &f, std::ostream *os);
struct seen_field {
    std::string text;
    bool eol, eof, truncated, nul;
    int64_t line;
    bool operator==(const seen_field &o) const
    {
        return text == o.text && eol == o.eol && eof == o.eof && truncated == o.truncated && nul == o.nul &&
               line == o.line;
    }
};

void PrintTo(const seen_field &f, std::ostream *os)
{
    *os << testing::PrintToString(f.text) << (f.eol ? " eol" : "") << (f.eof ? " eof" : "") << (f.truncated ? " trunc" : "")
        << (f.nul ? " nul" : "") << " line " << f.line;
}

std::vector<seen_field> fields_of(const uint8_t *data, size_t size, int delim, int limit)
{
    std::vector<seen_field> out;
    insheet_reader r;
    insheet_reader_init(&r, data, 0, size, 0);
    insheet_field f;
    for (;;) {
        insheet_field_read(&r, delim, limit, &f);
        out.push_back({std::string(f.text, static_cast<size_t>(f.len)), f.eol, f.eof, f.truncated, f.nul, r.line});
        if (f.eof) break;
    }
    return out;
}

// The bytes through a pipe, as textin_bytes_load reads a stream.
int load_through_pipe(const std::string &bytes, textin_bytes *in, int64_t squeeze, int delim)
{
    int p[2];
    if (pipe(p) != 0) return -1;
    std::thread writer([&] {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = write(p[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(p[1]);
    });
    const int rc = textin_bytes_load(p[0], in, squeeze, delim);
    writer.join();
    close(p[0]);
    return rc;
}

// Texts made of long and short runs of the bytes a field reading treats
// apart: blanks, quotes, delimiters, line ends, NUL and ordinary bytes.
std::string random_text(std::mt19937 &rng)
{
    static const char pieces[] = {'a', 'b', ' ', '"', ',', '\t', '\n', '\r', '\0', ';', 'x'};
    std::uniform_int_distribution<int> which(0, sizeof pieces - 1), shortrun(1, 3), longrun(5, 60), coin(0, 3);
    std::string t;
    const int n = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int i = 0; i < n; ++i) {
        const char c = pieces[which(rng)];
        const int k = coin(rng) == 0 ? longrun(rng) : shortrun(rng);
        t.append(static_cast<size_t>(k), c);
    }
    return t;
}

TEST(TextinStream, AStreamKeepsWhatItsFieldsHoldAndReadsTheSameFields)
{
    // A field keeps at most limit characters; the stream keeps runs of
    // limit + 2, which must give every field, mark and line as the whole
    // text does, whatever the delimiter.
    std::mt19937 rng(20261228);
    const int limit = 8;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(rng);
        for (const int delim : {',', '\t', ';', ' '}) {
            textin_bytes in;
            ASSERT_EQ(load_through_pipe(text, &in, limit + 2, delim == ',' || delim == '\t' ? 0 : delim), 0);
            ASSERT_FALSE(in.mapped);
            const auto want = fields_of(reinterpret_cast<const uint8_t *>(text.data()), text.size(), delim, limit);
            const auto got = fields_of(in.data, in.size, delim, limit);
            ASSERT_EQ(got, want) << "round " << round << " delimiter " << delim << " text " << testing::PrintToString(text)
                                 << " kept " << testing::PrintToString(std::string(reinterpret_cast<const char *>(in.data), in.size));
            textin_bytes_release(&in);
        }
    }
}

TEST(TextinStream, AnEndlessLineCostsNoMemory)
{
    // 4 MB of one field and two short ones: what is kept is the short
    // fields and limit + 2 bytes of the long one.
    std::string text = "a,";
    text.append(size_t{4} << 20, 'x');
    text += ",b\n";
    textin_bytes in;
    ASSERT_EQ(load_through_pipe(text, &in, 10, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(in.data), in.size), "a,xxxxxxxxxx,b\n");
    textin_bytes_release(&in);
}

// The resident memory of this process, in KiB.
long resident_kib()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

TEST(TextinStream, ALongLineOfAMappedFileGivesItsPagesBack)
{
    // 96 MB in one field of a mapped file: reading it a block at a time
    // keeps a few blocks of it in memory, not the whole line.
    char name[] = "/tmp/textin_longXXXXXX";
    const int w = mkstemp(name);
    ASSERT_GE(w, 0);
    const std::string block(size_t{1} << 20, 'x');
    ASSERT_EQ(write(w, "a,", 2), 2);
    for (int i = 0; i < 96; ++i) ASSERT_EQ(write(w, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ASSERT_EQ(write(w, ",b\n", 3), 3);
    close(w);
    const int fd = open(name, O_RDONLY);
    ASSERT_GE(fd, 0);
    textin_bytes in;
    ASSERT_EQ(textin_bytes_load(fd, &in), 0);
    ASSERT_TRUE(in.mapped);
    const long before = resident_kib();
    insheet_reader r;
    insheet_reader_init(&r, in.data, 0, in.size, 0);
    r.in = &in;
    insheet_field f;
    std::vector<std::string> got;
    do {
        insheet_field_read(&r, ',', INSHEET_FIELD_MAX, &f);
        got.emplace_back(f.text, static_cast<size_t>(f.len));
    } while (!f.eol);
    const long after = resident_kib();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "a");
    EXPECT_EQ(got[1], std::string(INSHEET_FIELD_MAX, 'x'));
    EXPECT_TRUE(f.eol);
    EXPECT_EQ(got[2], "b");
    EXPECT_LT(after - before, 48 * 1024) << before << " KiB before, " << after << " KiB after";
    textin_bytes_release(&in);
    close(fd);
    unlink(name);
}

// Break pressed (as Ctrl-C does) after ms milliseconds.
std::thread break_after(int ms)
{
    return std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        console_request_break();
    });
}

TEST(TextinStream, BreakEndsAReadThatWaits)
{
    // A pipe whose writer never writes: the reading ends at Break with 1.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const int32_t enabled = interp.breaks_enabled;
    interp.breaks_enabled = 1;
    interp.break_flag = 0;
    std::thread t = break_after(200);
    textin_bytes in;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(textin_bytes_load(p[0], &in, 10, 0), 1);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(secs, 5.0);
    t.join();
    EXPECT_EQ(interp.break_flag, 1);
    interp.break_flag = 0;
    interp.breaks_enabled = enabled;
    textin_bytes_release(&in);
    close(p[0]);
    close(p[1]);
}

std::string fifo_path()
{
    char dir[] = "/tmp/textin_fifoXXXXXX";
    const char *d = mkdtemp(dir);
    return d ? std::string(d) + "/f" : std::string();
}

int stops_seen = 0;
bool stop_after_three() { return ++stops_seen > 3; }

TEST(TextinStream, AFifoWithoutWriterIsWaitedForUntilStopped)
{
    const std::string path = fifo_path();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    stops_seen = 0;
    EXPECT_EQ(plat_open_read_stoppable(path.c_str(), stop_after_three), -2);
    EXPECT_EQ(stops_seen, 4);

    // A writer that comes later is read as usual, to the end.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const int w = open(path.c_str(), O_WRONLY);
        if (w >= 0) {
            (void)!write(w, "1,2\n", 4);
            close(w);
        }
    });
    const int fd = plat_open_read_stoppable(path.c_str(), nullptr);
    ASSERT_GE(fd, 0);
    char buf[16];
    std::string got;
    for (long n; (n = plat_read_stoppable(fd, buf, sizeof buf, nullptr)) > 0;) got.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(got, "1,2\n");
    close(fd);
    writer.join();
    unlink(path.c_str());
    rmdir(path.substr(0, path.size() - 2).c_str());
}

}  // namespace
