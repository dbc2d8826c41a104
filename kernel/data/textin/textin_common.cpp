// Shared routines of the text-data readers.
#include "kernel/data/textin/textin_common.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/missing_values.h"
#include "platform/fs.h"
#include "platform/memory.h"

namespace {

// Carries a text file from its name to chunks that threads can read. A reader opens the file with
// textin_open, loads it as a mapping or a copy, asks textin_plan how far to divide it, cuts it at
// line starts and runs a body over the chunks. The worker functions share one job struct per
// parallel pass and write only the slots of their own chunk, so they take no locks. Smaller
// routines convert numbers and store strings, and textin_finish settles the dataset's change state
// at the end.
constexpr uint8_t LEVEL_TEXT = 1;

// Chunk boundaries: everything a worker needs.
struct chunk_job {
    const uint8_t *data;
    const size_t *rough;      // rough starts, chunks + 1 of them
    uint8_t *odd;             // per chunk: an odd number of quotes in it
    size_t *start;            // per chunk: the line start found
    // Zero throughout when quotes are not counted, which makes each search start outside quotes.
    const uint8_t *odd_before;  // per chunk: odd number of quotes before its rough start
    size_t end;
    bool quotes;
};

// Keeps only the parity of each chunk's quotes; textin_line_chunks chains the parities afterwards.
void count_quotes(int64_t lo, int64_t hi, int32_t, void *arg)
{
    auto *job = static_cast<chunk_job *>(arg);
    for (int64_t k = lo; k < hi; ++k) {
        const uint8_t *p = job->data + job->rough[k], *e = job->data + job->rough[k + 1];
        size_t n = 0;
        while ((p = static_cast<const uint8_t *>(std::memchr(p, '"', static_cast<size_t>(e - p)))) != nullptr) {
            ++n;
            ++p;
        }
        job->odd[k] = static_cast<uint8_t>(n & 1);
    }
}

// The first line start at or after the rough start of chunk k (k >= 1)
// outside quotes.
void find_start(int64_t lo, int64_t hi, int32_t, void *arg)
{
    auto *job = static_cast<chunk_job *>(arg);
    for (int64_t k = lo; k < hi; ++k) {
        // Chunk 0 begins where the whole range begins, which textin_line_chunks puts in itself.
        if (k == 0) continue;
        const uint8_t *p = job->data + job->rough[k];
        const uint8_t *e = job->data + job->end;
        bool odd = job->quotes && job->odd_before[k];
        // The scan may run past its own chunk up to the end of the data, because one line can span
        // several chunks. It has to see a line feed first: in "ab\ncd\n" a rough start of 3 yields
        // 6, and the line at 3 stays with the chunk before.
        for (; p < e; ++p) {
            if (*p == '"' && job->quotes) odd = !odd;
            else if (*p == '\n' && !odd) {
                ++p;
                break;
            }
        }
        job->start[k] = static_cast<size_t>(p - job->data);
    }
}

}  // namespace

textin_state textin_sys;

void note_obs_read()
{
    const uint64_t n = dsa_sys.mirror.N;
    textin_text("(" + std::to_string(n) + " observation" + (n == 1 ? "" : "s") + " read)\n");
}

void textin_text(const std::string &text) { disp_text_at(LEVEL_TEXT, text); }

void textin_kmcl(const std::string &kmcl) { disp_kmcl_at(LEVEL_TEXT, kmcl); }

void textin_truncation_note(int limit)
{
    textin_kmcl("{bf:Data over " + std::to_string(limit) + " characters truncated}\n");
}

namespace {

// The encoding a byte-order mark at the start of a file names, or null.
const char *bom_encoding(const uint8_t *b, ssize_t n)
{
    // The four-byte marks go first, since FF FE 00 00 also begins with the UTF-16LE mark. A failed
    // read gives a negative n, which matches nothing.
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return "UTF-32LE";
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return "UTF-32BE";
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return "UTF-16LE";
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return "UTF-16BE";
    return nullptr;
}

}  // namespace

int textin_open(char *name, int flags, const char *cmd)
{
    const bool quiet = (flags & FOPEN_QUIET) != 0;
    // Drops a leading quote in the caller's own buffer; strlen of the old text is just enough
    // bytes to carry the closing NUL along.
    if (name && name[0] == '"') std::memmove(name, name + 1, std::strlen(name));
    std::string path;
    struct stat st {};
    if (name && !is_url(name) && file_local_path(name, &path) && ::stat(path.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
        if (!quiet) file_error_rc(603, name);
        return -603;
    }
    // A FIFO without a writer is waited for by the open routine, which
    // ends the wait on Break with -1.
    const int fd = file_open(name, flags);
    if (fd < 0) return fd;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        uint8_t head[4];
        // pread leaves the file offset at 0, so a later sequential read still gets the first
        // bytes.
        const ssize_t n = pread(fd, head, sizeof head, 0);
        if (const char *enc = bom_encoding(head, n)) {
            file_close(fd);
            if (!quiet)
                file_error_msg(name, (std::string("is ") + enc + " text; " + cmd + " reads only ASCII and UTF-8 text")
                                         .c_str());
            return -610;
        }
    }
    return fd;
}

void textin_finish(bool keep_vars)
{
    dsa_store *s = dsa_sys.cur;
    if (s && dsa_nobs(s) > 0) {
        data_changed_advance();
        return;
    }
    if (keep_vars) return;
    // With no store there is nothing to drop, but the change state below is reset all the same.
    if (s) dsa_drop_vars_after(s, 0, 1);
    data_change_new_dataset();
    data_changed_count() = 0;
    interp.committed_vars = 0;
}

int textin_put_string(dsa_store *s, int v, uint64_t r, const char *bytes, int64_t len, bool binary)
{
    const storage_type t = s->typ[v - 1];
    if (t == ST_STRL) {
        // A binary value is passed with its bare length, a text value with its NUL counted, which
        // is why bytes[len] has to be there.
        if (binary) return dsa_put_strl_bytes(s, v, r, GSO_BINARY, len, bytes);
        return dsa_put_strl_bytes(s, v, r, GSO_TEXT, len + 1, bytes);
    }
    if (storage_type_is_str(t)) dsa_put_str(s, v, r, bytes);
    return 0;
}

// The list must hold at most six bytes: the table takes them all, but the vectors have room for
// six, and textin_find_stop relies on both describing the same set.
void textin_stops_make(textin_stops *s, std::initializer_list<uint8_t> bytes)
{
    std::memset(s->table, 0, sizeof s->table);
    uint8_t b[6] = {};
    size_t k = 0;
    for (uint8_t c : bytes) {
        s->table[c] = true;
        if (k < 6) b[k++] = c;
    }
    // Unused places repeat the first byte.
    for (size_t i = k; i < 6; ++i) b[i] = b[0];
#if defined(__SSE2__)
    // Comparing with a repeated byte changes nothing, while a leftover 0 would stop the vector
    // scan at NUL bytes the table does not hold.
    for (size_t i = 0; i < 6; ++i) s->v[i] = _mm_set1_epi8(static_cast<char>(b[i]));
#endif
}

// Checks the whole syntax by hand before converting, because from_chars alone would also take
// words such as inf and nan.
bool textin_plain_number_slow(const char *p, size_t n, double *out)
{
    const char *text = p, *e = p + n;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char *digits = p;
    while (p < e && static_cast<unsigned>(*p - '0') < 10) ++p;
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
    bool any = p > digits;
    if (p < e && *p == '.') {
        ++p;
        while (p < e && static_cast<unsigned>(*p - '0') < 10) ++p, any = true;
    }
    if (!any) return false;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-')) ++p;
        // Without this, from_chars would read "1e" as 1 and stop before the e.
        if (!(p < e && static_cast<unsigned>(*p - '0') < 10)) return false;
        while (p < e && static_cast<unsigned>(*p - '0') < 10) ++p;
    }
    if (p != e) return false;
    // from_chars accepts a minus sign but no plus sign.
    const char *from = text[0] == '+' ? text + 1 : text;
    double x;
    const std::from_chars_result r = std::from_chars(from, e, x);
    if (r.ec != std::errc() || r.ptr != e) return false;
    *out = double_from_decimal(x);
    return true;
}

bool textin_number_text_full(const char *p, size_t n, double *out, bool allow_missing)
{
    char small[128];
    std::string big;
    char *text = small;
    // Up to 127 bytes fit the stack buffer with their NUL; longer text goes to the heap.
    if (n >= sizeof small) {
        big.assign(p, n);
        text = big.data();
    } else {
        std::memcpy(small, p, n);
        small[n] = '\0';
    }
    return num_text_to_double_opt(text, out, allow_missing);
}

int textin_bytes_load(int fd, textin_bytes *in, int64_t squeeze, int delim)
{
    in->data = plat_file_map(fd, &in->size);
    if (in->data) {
        in->mapped = true;
        return 0;
    }
    // Not a regular file (or an empty one): read what comes.
    in->mapped = false;
    // An empty regular file also comes this way: the first read returns 0 and the size stays 0.
    in->copy.clear();
    bool ends[256] = {};
    for (uint8_t c : {uint8_t('"'), uint8_t('\r'), uint8_t('\n'), uint8_t('\t'), uint8_t(',')}) ends[c] = true;
    if (delim > 0 && delim < 256) ends[delim] = true;
    // The stretch being read: its leading blanks and the bytes after them.
    int64_t blanks = 0, rest = 0;
    uint8_t buf[65536];
    for (;;) {
        const long n = plat_read_stoppable(fd, buf, sizeof buf, win_break_now);
        if (n == -2) return 1;
        if (n < 0) return 691;
        if (n == 0) break;
        // Without squeezing, the input is kept byte for byte.
        if (squeeze <= 0) {
            in->copy.insert(in->copy.end(), buf, buf + n);
            continue;
        }
        // The two counters outlive each buffer, so a stretch split between reads is still measured
        // as one. With squeeze 3, five blanks followed by "abcde,x" leave three blanks and
        // "abc,x"; the comma resets both counts. Blanks after the first other byte count towards
        // rest.
        for (long i = 0; i < n; ++i) {
            const uint8_t c = buf[i];
            if (ends[c]) {
                blanks = rest = 0;
            } else if (c == ' ' && rest == 0) {
                if (++blanks > squeeze) continue;
            } else if (++rest > squeeze) {
                continue;
            }
            in->copy.push_back(c);
        }
    }
    // Taken only now, since growing the vector may move its storage.
    in->data = in->copy.data();
    in->size = in->copy.size();
    return 0;
}

textin_bytes::~textin_bytes() { textin_bytes_release(this); }

void textin_bytes_release(textin_bytes *in)
{
    // Unmapping needs the old pointer and size, so it precedes the resets. A second release finds
    // mapped false and does no harm.
    if (in->mapped) plat_file_unmap(in->data, in->size);
    in->data = nullptr;
    in->size = 0;
    in->mapped = false;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(in->copy);
}

void textin_bytes_done(const textin_bytes *in, size_t begin, size_t end)
{
    if (!in->mapped || end <= begin) return;
    const long ps = sysconf(_SC_PAGESIZE);
    const size_t page = ps > 0 ? static_cast<size_t>(ps) : 4096;
    // The mapping starts on a page; its last page holds the file's end.
    const size_t from = (begin + page - 1) / page * page;
    // Partial pages at the edges may hold bytes of neighbouring chunks, so the start rounds up and
    // the end down. With 4096-byte pages, 5000 to 13000 releases 8192 to 12288. At the end of the
    // file the last page has no neighbour and goes too.
    const size_t to = end >= in->size ? (in->size + page - 1) / page * page : end / page * page;
    if (to > from) madvise(const_cast<uint8_t *>(in->data) + from, to - from, MADV_DONTNEED);
}

void textin_plan(size_t size, int *chunks, int *threads)
{
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(static_cast<int64_t>(size), textin_sys.chunk_min, &chunk, &parallel);
    if (!parallel || par.threads <= 1 || chunk <= 0) {
        *chunks = 1;
        *threads = 1;
        return;
    }
    *threads = par.threads;
    // Caps the count by size. With 4 threads, 8 chunks each and a minimum of 1 MiB, 10 MiB gives
    // min(32, 10) = 10 chunks; the result is not let fall below the number of threads.
    const int64_t most = std::max<int64_t>(static_cast<int64_t>(size) / std::max<int64_t>(textin_sys.chunk_min, 1), 1);
    const int64_t want = static_cast<int64_t>(par.threads) * std::max(textin_sys.chunks_per_thread, 1);
    *chunks = static_cast<int>(std::max<int64_t>(std::min(want, most), par.threads));
}

namespace {

struct run_job {
    std::atomic<int64_t> next{0};
    int64_t n;
    void (*body)(int64_t, void *);
    void *arg;
};

void run_worker(int64_t, int64_t, int32_t, void *p)
{
    auto *job = static_cast<run_job *>(p);
    // The atomic add gives each index to one worker. Relaxed order suffices because the counter
    // carries no other data; a worker stops at its first index of n or more.
    for (int64_t k; (k = job->next.fetch_add(1, std::memory_order_relaxed)) < job->n;) job->body(k, job->arg);
}

}  // namespace

void textin_run_chunks(int64_t n, int threads, void (*body)(int64_t k, void *arg), void *arg)
{
    if (n <= 0) return;
    if (threads <= 1 || n == 1) {
        for (int64_t k = 0; k < n; ++k) body(k, arg);
        return;
    }
    run_job job;
    job.n = n;
    job.body = body;
    job.arg = arg;
    const int64_t t = std::min<int64_t>(threads, n);
    // Asks for t ranges of one item merely to start up to t workers, which ignore their range and
    // draw from the counter. The job lives on this stack frame, so the call must not return before
    // they finish.
    par_for_chunks(t, 1, static_cast<int32_t>(t), run_worker, &job);
}

std::vector<size_t> textin_line_chunks(const uint8_t *data, size_t begin, size_t end, int chunks, int threads,
                                       bool quotes, bool assume_closed)
{
    std::vector<size_t> out{begin};
    if (chunks > 1 && end > begin) {
        const size_t n = end - begin;
        std::vector<size_t> rough(static_cast<size_t>(chunks) + 1);
        // Dividing first keeps the product within n; the remainder falls to the last chunk. For 10
        // bytes in 4 chunks the places are 0, 2, 4, 6 and then 10.
        for (int k = 0; k <= chunks; ++k) rough[static_cast<size_t>(k)] = begin + n / static_cast<size_t>(chunks) * static_cast<size_t>(k);
        rough[static_cast<size_t>(chunks)] = end;
        std::vector<uint8_t> odd(static_cast<size_t>(chunks), 0), before(static_cast<size_t>(chunks), 0);
        std::vector<size_t> start(static_cast<size_t>(chunks), 0);
        chunk_job job{data, rough.data(), odd.data(), start.data(), before.data(), end, quotes};
        if (quotes && !assume_closed) {
            par_for_chunks(chunks, 1, threads, count_quotes, &job);
            // A running exclusive or, possible only once all chunks are counted: odd 1, 0, 1, 0
            // gives before 0, 1, 1, 0.
            for (int k = 1; k < chunks; ++k)
                before[static_cast<size_t>(k)] = before[static_cast<size_t>(k) - 1] ^ odd[static_cast<size_t>(k) - 1];
        }
        par_for_chunks(chunks, 1, threads, find_start, &job);
        for (int k = 1; k < chunks; ++k) {
            const size_t s = start[static_cast<size_t>(k)];
            // Chunks inside one long line find the same start, and those after the last usable
            // line feed find end. Skipping both keeps the starts strictly rising, so there may be
            // fewer ranges than asked for.
            if (s > out.back() && s < end) out.push_back(s);
        }
    }
    out.push_back(end);
    return out;
}

int text_delimiter_char(const char *raw)
{
    std::string t = text_trim(raw ? raw : "");
    // Blanks were trimmed before the quotes come off, so a quoted blank survives as the delimiter.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    if (t.size() >= 4 && t.compare(0, 2, "`\"") == 0 && t.compare(t.size() - 2, 2, "\"'") == 0)
        t = t.substr(2, t.size() - 4);
    // Counts bytes, so a multibyte UTF-8 character gives 0; the cast keeps bytes above 127
    // positive.
    return t.size() == 1 ? static_cast<unsigned char>(t[0]) : 0;
}
