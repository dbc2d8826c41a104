// The PDF export's circle markers: each kind of circle is written once as
// a form of the document and every marker is drawn through it at its
// centre, in the order of the graph; exports one after another each get
// their own forms.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

// The inflated streams of a PDF file, in file order.
std::vector<std::string> pdf_streams(const std::string &pdf)
{
    std::vector<std::string> out;
    for (size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        size_t from = at + 6;
        if (from < pdf.size() && pdf[from] == '\r') ++from;
        if (from >= pdf.size() || pdf[from] != '\n') continue;
        ++from;
        const size_t to = pdf.find("endstream", from);
        if (to == std::string::npos) break;
        z_stream z{};
        if (inflateInit(&z) != Z_OK) break;
        std::string text;
        std::vector<unsigned char> buf(1 << 16);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(pdf.data() + from));
        z.avail_in = static_cast<uInt>(to - from);
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            rc = inflate(&z, Z_NO_FLUSH);
            text.append(reinterpret_cast<char *>(buf.data()), buf.size() - z.avail_out);
        }
        inflateEnd(&z);
        out.push_back(rc == Z_STREAM_END ? text : std::string());
    }
    return out;
}

class PdfMarkerForms : public GraphRecordTest {};

TEST_F(PdfMarkerForms, CirclesAreDrawnThroughOneFormEach)
{
    // 300 hollow circles of graph7 (symbol O) and 300 small circles (o).
    for (const char *line : {"set obs 300", "generate x = _n", "generate y = mod(_n * 37, 101)",
                             "generate y2 = y + 200", "graph7 y y2 x, symbol(Oo)"})
        ASSERT_EQ(test_run_line(line), 0) << line;
    std::string out;
    // Exports one after another, the graph drawn again between them: each
    // document holds its own forms.
    for (const char *name : {"/a.pdf", "/b.pdf", "/c.pdf"}) {
        ASSERT_EQ(test_run_line(std::string("translate @Graph ") + dir + name, &out), 0) << out;
        ASSERT_EQ(test_run_line("graph7 y y2 x, symbol(Oo)"), 0);
        const std::string pdf = read_file(dir + name);
        EXPECT_NE(pdf.find("/Subtype /Form"), std::string::npos) << name;
        const std::vector<std::string> streams = pdf_streams(pdf);
        // The draws: two forms, each used by its series' 300 points, which
        // run left to right, and by the series' marker in the key.
        const std::regex use("q 1 0 0 1 (-?[0-9]+) (-?[0-9]+) cm /(KrMk[0-9]+) Do Q\n");
        std::map<std::string, int> uses;
        std::vector<std::string> order;
        long last_x = -1000000;
        int rising = 0, draws = 0;
        std::string forms;
        for (const std::string &s : streams) {
            if (s.find(" c\n") != std::string::npos && s.find(" Do Q") == std::string::npos) forms += s;
            for (auto it = std::sregex_iterator(s.begin(), s.end(), use); it != std::sregex_iterator(); ++it) {
                const std::string form = (*it)[3];
                if (order.empty() || order.back() != form) order.push_back(form);
                ++uses[form];
                const long x = std::stol((*it)[1]);
                if (x > last_x) ++rising;
                last_x = x;
                ++draws;
            }
        }
        ASSERT_EQ(uses.size(), 2u) << name;
        ASSERT_EQ(order.size(), 4u) << name;   // the series, then the key
        EXPECT_EQ(order[0], order[2]);
        EXPECT_EQ(order[1], order[3]);
        EXPECT_NE(order[0], order[1]);
        for (const auto &u : uses) EXPECT_EQ(u.second, 301) << name << " " << u.first;
        EXPECT_EQ(draws, 602);
        EXPECT_GE(rising, 596);   // x restarts with the second series and the key
        // Each form is a circle about the origin: a move to (-r, 0), four
        // curves and the outline's stroke.
        EXPECT_NE(forms.find(" 0 m\n"), std::string::npos);
        EXPECT_GE(std::count(forms.begin(), forms.end(), 'S'), 2);
        // The page itself draws no circle paths of its own for them.
        size_t curves = 0;
        for (const std::string &s : streams)
            if (s.find(" Do Q") != std::string::npos)
                for (size_t at = s.find(" c\n"); at != std::string::npos; at = s.find(" c\n", at + 1)) ++curves;
        EXPECT_LT(curves, 50u) << name;
    }
}

}  // namespace
