// A log of 1,000,000 lines in a Viewer: the rendered records appended to
// the Viewer's line store against a raw write() of the same records (with
// their 8-byte headers) to a file; End and painting the last page of the
// Viewer's text window; and the Find over the whole log against ICU's
// usearch over the lines joined into one text.
//
//   build/bench_viewer_log [lines]

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/textidx.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_find.h"

// Qt and ICU after the kernel's headers: Qt's "slots" macro would rename
// their fields.
#include <QApplication>
#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

namespace {

// Where collect puts its records. It is set only while make_records runs and points at that
// function's local vector, so no stream using collect may deliver a line after it returns.
std::vector<std::string> *collected = nullptr;

// Copies each rendered line out of the stream. The length comes from kmcl_line_size, so a zero
// byte inside a record does not cut the copy short.
int32_t collect(void *, const void *line, int32_t event)
{
    // The same function serves as line and event callback, so events other than finished lines are
    // passed over here.
    if (event == KMCL_EV_LINE && line) {
        const uint8_t *rec = static_cast<const uint8_t *>(line);
        collected->emplace_back(reinterpret_cast<const char *>(rec), kmcl_line_size(rec));
    }
    return 0;
}

// The log's rendered records: result lines with a number, and every
// tenth a command echo in its own colour.
std::vector<std::string> make_records(int64_t n)
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(n));
    collected = &out;
    kmcl_stream *s = kmcl_stream_new(0);
    s->line_width = 120;
    s->line_callback = s->event_callback = collect;
    char line[160];
    for (int64_t i = 1; i <= n; ++i) {
        // The test for the last line comes first, so it wins even when n is a multiple of 10: with
        // n = 1,000,000 the last record holds the needle and is no command echo. No other line
        // contains that word, so a search has to cross the whole log.
        const int len = i == n ? std::snprintf(line, sizeof line, "{res}last line of the log: needle %lld\n", (long long)i)
                        : i % 10 ? std::snprintf(line, sizeof line, "{txt}  %8lld {res}%12.4f  observations in group %lld\n",
                                                 (long long)i, i * 0.37, (long long)(i % 97))
                                 : std::snprintf(line, sizeof line, "{com}. summarize x%lld if group == %lld\n",
                                                 (long long)i, (long long)(i % 97));
        kmcl_write(s, line, len);
    }
    // Flush and free come before collected is cleared, because a line delivered by either still
    // goes through collect.
    kmcl_flush(s);
    kmcl_stream_free(s);
    collected = nullptr;
    return out;
}

double raw_write(const std::vector<std::string> &recs)
{
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/korva_bench_raw.XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    // mkstemp replaces the X characters in place, so it needs a writable, zero-terminated copy of
    // the path.
    name.push_back(0);
    const int fd = mkstemp(name.data());
    if (fd < 0) return -1;
    // The name goes at once; the open descriptor keeps the file alive until close.
    unlink(name.data());
    std::vector<uint8_t> buf(8 + TEXTIDX_LINE_CAP);
    int32_t prev = 0;
    const double t = best_time(1, [&] {
        off_t at = 8;
        for (const std::string &r : recs) {
            const int32_t len = static_cast<int32_t>(r.size());
            // The header holds the previous record's length, then this one's. Records of 60 and 70
            // bytes give 0, 60 at offset 8 and 60, 70 at offset 76.
            std::memcpy(buf.data(), &prev, 4);
            std::memcpy(buf.data() + 4, &len, 4);
            std::memcpy(buf.data() + 8, r.data(), r.size());
            if (pwrite(fd, buf.data(), 8 + r.size(), at) < 0) break;
            at += 8 + static_cast<off_t>(r.size());
            prev = len;
        }
    });
    close(fd);
    return t;
}

// ICU's usearch over the lines' texts joined by line feeds.
double icu_joined(textidx *store, const char *pattern, int32_t *found)
{
    std::string joined;
    const int32_t n = textidx_count(store);
    joined.reserve(static_cast<size_t>(n) * 60);
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t *rec = textidx_line(store, i);
        if (!rec) continue;
        joined.append(kmcl_line_text(rec), static_cast<size_t>(std::max(0, kmcl_line_text_length(rec))));
        joined.push_back('\n');
    }
    UErrorCode st = U_ZERO_ERROR;
    int32_t ulen = 0;
    // This call only measures: with no room it sets ulen and leaves an overflow status. The status
    // must be cleared, since ICU calls return at once when handed a failure.
    u_strFromUTF8(nullptr, 0, &ulen, joined.data(), static_cast<int32_t>(joined.size()), &st);
    st = U_ZERO_ERROR;
    std::vector<UChar> text(static_cast<size_t>(ulen) + 1);
    u_strFromUTF8(text.data(), ulen + 1, &ulen, joined.data(), static_cast<int32_t>(joined.size()), &st);
    UChar pat[64];
    int32_t plen = 0;
    u_strFromUTF8(pat, 64, &plen, pattern, -1, &st);
    // Opening and closing the search are inside the timing, so each round pays for the setup too.
    return best_time(3, [&] {
        UErrorCode e = U_ZERO_ERROR;
        UStringSearch *s = usearch_open(pat, plen, text.data(), ulen, l10n.locale_id.c_str(), nullptr, &e);
        UCollator *c = usearch_getCollator(s);
        // Secondary strength ignores case but still tells accents apart. The search has to be
        // reset after its collator changes, or it keeps working from the old settings.
        ucol_setStrength(c, UCOL_SECONDARY);
        usearch_reset(s);
        *found = usearch_first(s, &e);
        usearch_close(s);
    });
}

// Reports whether ours / base stays within limit; a ratio above it prints "no" and does not change
// the exit status.
void print_ratio(const char *what, double ours, double base, const char *against, double limit)
{
    std::printf("%s: %.3f s, %s %.3f s, ratio %.2f (at most %.0f: %s)\n", what, ours, against, base, ours / base, limit,
                ours / base <= limit ? "yes" : "no");
}

}  // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform when constructed. A platform already set
    // in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 1000000;
    areas_register();
    const std::vector<std::string> recs = make_records(n);
    std::printf("%zu rendered lines\n", recs.size());

    textidx *store = nullptr;
    // One round only: a second would make another store and lose the pointer to the first.
    const double append = best_time(1, [&] {
        store = textidx_new();
        for (const std::string &r : recs)
            textidx_append(store, r.data(), static_cast<int32_t>(r.size()));
    });
    if (!store || textidx_count(store) != static_cast<int32_t>(recs.size())) {
        std::printf("line store not made\n");
        return 1;
    }
    const double raw = raw_write(recs);
    print_ratio("textidx_append of the lines", append, raw, "raw write", 2);

    TextWindow tw(TEXTWIN_VIEWER);
    tw.resize(1200, 800);
    textwin *rec = tw.record();
    // The window's own store is freed before the filled one takes its place, and total is set to
    // match the new store's count.
    textidx_free(rec->file);
    rec->file = store;
    rec->total = textidx_count(store);
    rec->top = 0;
    tw.scrollToPosition(0);
    const double end_paint = best_time(5, [&] {
        // Back to the top first, so that every round's End key travels the whole log.
        tw.scrollToPosition(0);
        tw.handleScrollKey(Qt::Key_End, Qt::NoModifier);
        tw.paintRows(tw.textArea());
    });
    std::printf("End and the last page painted (%d rows): %.3f ms, under 16 ms: %s\n", rec->rows, end_paint * 1e3,
                end_paint < 0.016 ? "yes" : "no");

    const char *needle = "needle";
    int32_t icu_at = -1;
    const double icu = icu_joined(store, needle, &icu_at);
    int found = 0;
    const double ours = best_time(3, [&] {
        // Position and selection are put back before each round, so that all three searches start
        // from the same state and not from the last match.
        rec->top = 0;
        rec->sel_shown = 0;
        rec->anchor_line = rec->current_line = -1;
        rec->current_col = rec->anchor_col = 0;
        found = textwin_find_text(needle, 0, 0, rec);
    });
    // Window lines count from 0, so in a log of 1,000,000 lines the match must be at 999,999.
    std::printf("Find reached the last line: %s; ICU found it: %s\n", found == 1 && rec->anchor_line == rec->total - 1 ? "yes" : "no",
                icu_at >= 0 ? "yes" : "no");
    print_ratio("Find over the log", ours, icu, "usearch over the lines joined", 3);
    // tw lives until main returns, so it must let go of the store before the store is freed here.
    rec->file = nullptr;
    textidx_free(store);
    return 0;
}
