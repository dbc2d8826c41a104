// _gllamm_ord: log probabilities of three ordered categories against the
// closed forms, outputs kept for unmatched responses, missing results
// turned into -100 at the end (with lv() only for the last response's
// marker), two responses with their own cut points, the checks with their
// messages, a response of fewer than two categories refused, resp() read
// the same way in any storage on any number of threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/multilevel/gllamm_fixture.h"

#include "tests/unit/estimation/multilevel/gllamm_ref.inc"

namespace {

struct ord_case {
    const char *link;
    double xb, zu, k1, k2;
    double lp[3];
};
const ord_case ORDINAL[] = {GLL_REF_ORDINAL};

using GllammOrd = Gllamm;

TEST_F(GllammOrd, ThreeCategoriesMatchTheClosedForm)
{
    // Each case three times, with y = 10, 20, 30 (the values of resp()).
    std::vector<double> y, xb, zu, k1, k2;
    for (const ord_case &c : ORDINAL)
        for (double v : {10.0, 20.0, 30.0}) {
            y.push_back(v);
            xb.push_back(c.xb);
            zu.push_back(c.zu);
            k1.push_back(c.k1);
            k2.push_back(c.k2);
        }
    make("y", y);
    make("xb", xb);
    make("zu", zu);
    make("k1", k1);
    make("k2", k2);
    make("out", std::vector<double>(y.size(), MISS));
    run("matrix olog = (1)");
    run("matrix nresp = (3)");
    run("matrix resp = (10 \\ 20 \\ 30)");
    for (const char *link : {"ologit", "oprobit"}) {
        run(std::string("_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(") + link +
            ") olog(olog) nresp(nresp) resp(resp)");
        size_t i = 0;
        for (const ord_case &c : ORDINAL)
            for (int j = 0; j < 3; ++j, ++i) {
                if (std::string(c.link) != link) continue;
                EXPECT_NEAR(at("out", static_cast<int64_t>(i) + 1), c.lp[j], 1e-12 * std::fabs(c.lp[j]))
                    << link << " case " << i;
            }
    }
}

TEST_F(GllammOrd, UnmatchedKeepsMissingBecomesMinus100)
{
    // y 2.6 matches nothing (a category value of 2.6 counts as 3); a
    // difference at or below 0 (cut points out of order) is missing and
    // then -100, as is an unmatched observation whose output was missing.
    make("y", {1, 2.6, 2, 7, 7});
    make("xb", {0.2, 0.2, 0.2, 0.2, 0.2});
    make("zu", {0, 0, 0, 0, 0});
    make("k1", {0.5, 0.5, 0.5, 0.5, 0.5});
    make("k2", {-0.5, -0.5, -0.5, -0.5, -0.5});
    make("out", {MISS, 4, MISS, 5, MISS});
    run("matrix olog = (1)");
    run("matrix nresp = (3)");
    run("matrix resp = (1 \\ 2.6 \\ 5)");
    run("_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(ologit) olog(olog) nresp(nresp) resp(resp)");
    EXPECT_NEAR(at("out", 1), std::log(1 - 1 / (1 + std::exp(0.3))), 1e-15);
    EXPECT_EQ(at("out", 2), 4);
    EXPECT_EQ(at("out", 3), -100);
    EXPECT_EQ(at("out", 4), 5);
    EXPECT_EQ(at("out", 5), -100);
}

TEST_F(GllammOrd, UnknownProbabilityIsMissingInEveryCategory)
{
    // soprobit with a scale of 0 or "." at an observation: there is no
    // probability there, and no category may store a log probability made
    // from it (log(". - Q") was about 709, a "." scale gave one half): "."
    // and then -100. The observation with a scale of 1 is the plain oprobit.
    make("y", {2, 5, 2, 2});
    make("xb", {0.2, 0.2, 0.2, 0.2});
    make("zu", {0, 0, 0, 0});
    make("k1", {-0.5, -0.5, -0.5, -0.5});
    make("k2", {0.5, 0.5, 0.5, 0.5});
    make("st", {0, 0, MISS, 1});
    make("out", std::vector<double>(4, MISS));
    run("matrix olog = (1)");
    run("matrix nresp = (3)");
    run("matrix resp = (1 \\ 2 \\ 5)");
    run("_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(soprobit) st(st) olog(olog) nresp(nresp) "
        "resp(resp)");
    for (int64_t i = 1; i <= 3; ++i) EXPECT_EQ(at("out", i), -100) << i;
    auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    EXPECT_NEAR(at("out", 4), std::log(Phi(0.2 + 0.5) - Phi(0.2 - 0.5)), 1e-14);
}

TEST_F(GllammOrd, TwoResponsesWithMarkersAndTheirOwnCutPoints)
{
    // Response 1 (marker 1, three categories) takes xb() entries 2 and 3,
    // response 2 (marker 2, two categories, complementary log-log) entry 4.
    // lv 2.4 is no marker (no rounding here); the final pass changes only
    // observations with the last response's marker.
    make("lv", {1, 1, 2, 2, 2.4, 1});
    make("y", {1, 3, 0, 1, 0, 9});
    make("xb", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    make("zu", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
    make("a1", {-1, -1, -1, -1, -1, -1});
    make("a2", {1, 1, 1, 1, 1, 1});
    make("b1", {0.2, 0.2, 0.2, 0.2, 0.2, 0.2});
    make("out", {MISS, MISS, MISS, MISS, MISS, MISS});
    run("matrix olog = (1, 2)");
    run("matrix nresp = (3, 2)");
    run("matrix resp = (1, 0 \\ 2, 1 \\ 3, .)");
    run("_gllamm_ord out, y(y) xb(xb a1 a2 b1) zu(zu) lv(lv) nlog(2) link(oprobit ocll) olog(olog) nresp(nresp) "
        "resp(resp)");
    auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    auto cll = [](double x) { return 1 - std::exp(-std::exp(x)); };
    EXPECT_NEAR(at("out", 1), std::log(1 - Phi(0.6 + 1)), 1e-14);
    EXPECT_NEAR(at("out", 2), std::log(Phi(0.6 - 1)), 1e-14);
    EXPECT_NEAR(at("out", 3), std::log(1 - cll(0.6 - 0.2)), 1e-14);
    EXPECT_NEAR(at("out", 4), std::log(cll(0.6 - 0.2)), 1e-14);
    EXPECT_GE(at("out", 5), MISS);
    EXPECT_GE(at("out", 6), MISS);
}

TEST_F(GllammOrd, RefusalsWithTheirMessages)
{
    make("y", {1, 2});
    make("xb", {0, 0});
    make("zu", {0, 0});
    make("k1", {0, 0});
    make("out", {3, 3});
    run("matrix olog = (1)");
    run("matrix nresp = (2)");
    run("matrix resp = (1 \\ 2)");
    run("matrix wide = (2, 2 \\ 2, 2)");
    run("matrix short = (1)");
    run("matrix one = (1)");
    run("matrix none = (0)");
    run("matrix short3 = (3, 0)");
    run("matrix resp3 = (1 \\ 2 \\ 3)");
    const std::string tail = " olog(olog) nresp(nresp) resp(resp)";
    const std::string base = "_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit)";
    struct refusal {
        std::string line, text;
        int code;
    };
    const refusal cases[] = {
        {"_gllamm_ord, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit)" + tail, "", 100},
        {"_gllamm_ord out y, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit)" + tail, "", 103},
        {"_gllamm_ord out, xb(xb k1) zu(zu) nlog(1) link(ologit)" + tail, "invalid y()", 198},
        {"_gllamm_ord out, y(y) zu(zu) nlog(1) link(ologit)" + tail, "invalid xb()", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) nlog(1) link(ologit)" + tail, "invalid zu()", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) link(ologit)" + tail, "invalid nlog()", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(-1) link(ologit)" + tail, "invalid nlog()", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1)" + tail, "invalid link()", 198},
        {base + " olog(olog one) nresp(nresp) resp(resp)", "invalid olog()", 198},
        {base + " olog(olog) resp(resp)", "invalid nresp()", 198},
        {base + " olog(olog) nresp(nresp)", "invalid resp()", 198},
        {base + tail + " nlogs(1)", "", 198},
        {base + " olog(nosuch) nresp(nresp) resp(resp)", "matrix nosuch not found", 111},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(2) link(ologit ologit) olog(olog) nresp(wide) resp(wide)",
         "dimension of olog matrix insufficient", 503},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(2) link(ologit ologit) olog(wide) nresp(nresp) resp(wide)",
         "dimension of nresp matrix insufficient", 503},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(2) link(ologit ologit) olog(wide) nresp(wide) resp(olog)",
         "dimension of resp matrix insufficient", 503},
        {base + " olog(olog) nresp(nresp) resp(short)", "row dimension of resp matrix insufficient", 503},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(soprobit)" + tail, "st() required with this link", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit, oprobit)" + tail, "invalid link", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(logit)" + tail, "invalid link", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(2) link(ologit) olog(wide) nresp(wide) resp(wide)",
         "not enough links specified", 198},
        {"_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit) olog(olog) nresp(wide) resp(wide)",
         "not enough xbeta() variables", 198},
        {"_gllamm_ord out, y(y) xb(xb) zu(zu) nlog(1) link(ologit)" + tail, "not enough xbeta() variables", 198},
        // The count over every column of nresp() may be met while the
        // responses in use lack cut points (a later column below 1).
        {base + " olog(olog) nresp(short3) resp(resp3)", "not enough xbeta() variables", 198},
        // A response of fewer than two categories has no cut point of its own.
        {base + " olog(olog) nresp(one) resp(resp)", "invalid nresp()", 198},
        {base + " olog(olog) nresp(none) resp(resp)", "invalid nresp()", 198},
    };
    for (const refusal &c : cases) {
        std::string out;
        EXPECT_EQ(rc(c.line, &out), c.code) << c.line;
        if (!c.text.empty()) {
            EXPECT_NE(out.find(c.text), std::string::npos) << c.line << "\n" << out;
        }
        EXPECT_EQ(column("out"), std::vector<double>({3, 3})) << c.line;
    }
    // nlog(0) with valid words only turns missing outputs into -100.
    fill("out", {MISS, 3});
    run("_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(0) link(ocll)" + tail);
    EXPECT_EQ(column("out"), std::vector<double>({-100, 3}));
}

TEST_F(GllammOrd, RespInAnyStorageSameOnAnyThreadCount)
{
    // resp() held as a symmetric matrix is read element by element on every
    // path, so one call gives the same cells with one or eight processors.
    const int N = 600;
    std::vector<double> y, xb, zu, k1, k2, s;
    for (int i = 1; i <= N; ++i) {
        y.push_back(1 + i % 3);
        xb.push_back(std::sin(0.3 * i));
        zu.push_back(std::cos(0.7 * i) / 2);
        k1.push_back(-0.4);
        k2.push_back(0.6);
        s.push_back(1 + (i % 4) / 4.0);
    }
    make("y", y);
    make("xb", xb);
    make("zu", zu);
    make("k1", k1);
    make("k2", k2);
    make("s", s);
    make("out", std::vector<double>(N, MISS));
    run("matrix olog = (1)");
    run("matrix nresp = (3)");
    // Column 1 of the symmetric (packed) matrix holds 1, 2, 3.
    matrix_handle h;
    ASSERT_EQ(mat_create_global(&h, "sym", MAT_SYMMETRIC, 3, 3), 0);
    const double el[3][3] = {{1, 2, 3}, {2, 1, 1}, {3, 1, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= r; ++c) mat_put_el(&h, r, c, el[r][c]);
    ASSERT_EQ(h.storage, MAT_SYMMETRIC);
    std::vector<std::vector<double>> got;
    for (const char *link : {"ologit", "oprobit", "ocll", "soprobit"})
        for (int p : {1, 4, 8}) {
            procs(p);
            fill("out", std::vector<double>(N, MISS));
            run(std::string("_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) st(s) nlog(1) link(") + link +
                ") olog(olog) nresp(nresp) resp(sym)");
            if (p == 1) {
                got.push_back(column("out"));
            } else {
                EXPECT_EQ(column("out"), got.back()) << link << " " << p;
            }
        }
}

}  // namespace
