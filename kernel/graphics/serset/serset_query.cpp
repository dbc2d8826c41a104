// The serset extended macro function, the expression functions serset()
// and strserset(), and the hit tests of graph objects drawn from sersets.
#include "kernel/graphics/serset/serset_query.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/numfmt.h"

namespace {

int no_serset()
{
    err_print("no serset in use\n");
    return 198;
}

// Separators of the servar word: the command-word set without "~".
std::string servar_seps()
{
    // Leaving "~" out keeps a word that contains it whole, so serset_var_find gets the full text.
    std::string s;
    for (const char *p = TOK_SEP_COMMAND; *p; ++p)
        if (*p != '~') s += *p;
    return s;
}

// The test takes a token, so a leftover word is used up by asking. It has to be the last look at
// the text.
bool at_end(parse_ctx *pc) { return *tok_next(pc, TOK_SEP_COMMAND) == '\0'; }

// A number written with "%18.0g", the period as the decimal point whatever
// the dp setting says, leading blanks removed.
void put_g(char *out, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    // The switch is global, so the earlier value is put back right after the one call that needs
    // it.
    const uint8_t saved = numfmt_point_only;
    numfmt_point_only = 1;
    dfmt_number_into(buf, "%18.0g", x, 0);
    numfmt_point_only = saved;
    const char *p = buf;
    while (*p == ' ') ++p;
    std::strcpy(out, p);
}

// ---- hit tests -------------------------------------------------------------

const double MISS = missing_double(0);

bool miss(double v) { return double_is_missing(v); }

// Puts a coordinate on its axis scale. With logged set, a value that is missing or not above 0
// becomes missing; otherwise the value passes through unchanged.
double tr(double v, bool logged)
{
    if (!logged) return v;
    if (miss(v) || !(v > 0)) return MISS;
    return std::log(v);
}

// The words of a hit test, read in order.
struct hit_args {
    parse_ctx *pc;
    int K;
    // The first error is kept. Later reads still take their word but return 0 and print nothing
    // more, so a test can read its whole list and look at the result once, in finish().
    int rc = 0;
    int var()
    {
        const char *w = tok_next(pc, TOK_SEP_COMMAND);
        if (rc) return 0;
        if (int_text_check(w) != 0) {
            rc = err_report(198);
            return 0;
        }
        const long long v = std::strtoll(w, nullptr, 10);
        if (v < 0 || v > K) {
            rc = err_report(198);
            return 0;
        }
        return static_cast<int>(v);
    }
    // Numbers (and flags) are blank-separated words, so that a sign or an
    // exponent's sign stays with its number: data and the points asked
    // about are often negative.
    double num()
    {
        const char *w = tok_next(pc, " ");
        if (rc) return 0;
        double x;
        // An empty word means that the list ended too early.
        if (!*w || num_text_to_double_opt(w, &x, true)) {
            rc = err_report(198);
            return 0;
        }
        return x;
    }
    // An integer word (a flag or the connect style), a negative one too.
    long long integer()
    {
        const char *w = tok_next(pc, " ");
        if (rc) return 0;
        if (int_text_check(w) != 0) {
            rc = err_report(198);
            return 0;
        }
        return std::strtoll(w, nullptr, 10);
    }
    bool flag() { return integer() != 0; }
    // Has to be called before any value read is used, since a failed read returns 0 like a real
    // zero. Words left over are an error too.
    int finish()
    {
        if (rc) return rc;
        if (!at_end(pc)) rc = err_report(198);
        return rc;
    }
};

// A crossing of the ray from (p, q) toward smaller v by the edge a-b.
bool edge_counts(double ua, double va, double ub, double vb, double p, double q)
{
    // Both comparisons are strict, so an edge with ua equal to ub is not counted and the division
    // below has no zero divisor.
    if (!((ua < p && p < ub) || (ub < p && p < ua))) return false;
    // The edge's v at u = p. For the edge (0,0)-(4,8) and the point (1,3), v is 2; 3 > 2, so the
    // edge counts.
    const double v = va + (vb - va) * (p - ua) / (ub - ua);
    return q > v;
}

// A run of outline points in order, tested as a closed outline.
struct outline {
    int crossings = 0;
    void edge(double ua, double va, double ub, double vb, double p, double q)
    {
        if (edge_counts(ua, va, ub, vb, p, q)) ++crossings;
    }
};

// AREA_BASE is one curve closed toward a base value of u, AREA_RANGE is two curves sharing their
// v, and AREA_POLY is two curves with u and v of their own.
enum area_kind { AREA_BASE, AREA_RANGE, AREA_POLY };

// One observation's two points of an area test (the second unused by
// inarea).
struct area_obs {
    double u1, v1, u2, v2;
    bool missing;
};

// Closes a run [first, last] and reports whether the point is inside it.
bool run_inside(area_kind kind, const std::vector<area_obs> &o, const std::vector<size_t> &run, double base,
                double p, double q)
{
    // The run must not be empty, because its front and back are read below; area_test checks this
    // before both calls. Only the parity of the crossings matters, so edges may be added in any
    // order and direction.
    outline ol;
    for (size_t k = 1; k < run.size(); ++k) {
        const area_obs &a = o[run[k - 1]], &b = o[run[k]];
        ol.edge(a.u1, a.v1, b.u1, b.v1, p, q);
        if (kind != AREA_BASE) ol.edge(a.u2, a.v2, b.u2, b.v2, p, q);
    }
    const area_obs &f = o[run.front()], &l = o[run.back()];
    if (kind == AREA_BASE) {
        // Without a base the last point is joined straight to the first.
        if (miss(base)) ol.edge(l.u1, l.v1, f.u1, f.v1, p, q);
        else {
            // With a base the outline goes from the last point to the base at the same v, and
            // returns from the base to the first point. The side along the base has a constant u,
            // which edge_counts would not count, so it is left out.
            ol.edge(l.u1, l.v1, base, l.v1, p, q);
            ol.edge(base, f.v1, f.u1, f.v1, p, q);
        }
    } else {
        // The two curves are joined at their last and at their first observation, which makes one
        // closed outline.
        ol.edge(l.u1, l.v1, l.u2, l.v2, p, q);
        ol.edge(f.u1, f.v1, f.u2, f.v2, p, q);
    }
    // An odd count means inside: a ray that crosses once has left the area, one that crosses twice
    // has passed through it.
    return ol.crossings % 2 == 1;
}

bool area_test(area_kind kind, const std::vector<area_obs> &o, double base, bool bridge, double p, double q)
{
    std::vector<size_t> run;
    const size_t n = o.size();
    size_t i = 0;
    while (i < n && o[i].missing) ++i;
    // No usable observation, or only the very last one, encloses nothing.
    if (i >= n || i == n - 1) return false;
    for (; i < n; ++i) {
        if (o[i].missing) {
            // With bridge the run goes on across the gap, so its neighbours are joined by an edge.
            // Without it the run is closed here and tested as an outline of its own, and the next
            // run starts empty.
            if (bridge) continue;
            if (run.size() > 0 && run_inside(kind, o, run, base, p, q)) return true;
            run.clear();
            continue;
        }
        run.push_back(i);
    }
    return !run.empty() && run_inside(kind, o, run, base, p, q);
}

double value_or_missing(int j, int64_t i) { return serset_value(j, i); }

// Reads the words of one test in the order its keyword prescribes, then scans the observations.
// The answer is "0" for no hit, the 1-based observation for onpoints and onpclines, and "1" for
// the other tests.
int hit_test(const std::string &kw, parse_ctx *pc, char *out)
{
    serset_store &ss = serset_sys;
    if (!ss.in_use) return no_serset();
    hit_args a{pc, ss.hdr.K};
    const int64_t N = ss.hdr.N;
    std::string answer = "0";
    if (kw == "onpoints") {
        // Declarators are evaluated left to right, which is what ties each word to its variable.
        // Moved into the arguments of one call, these reads would have no fixed order.
        const int ju = a.var(), jv = a.var();
        double pu = a.num(), pv = a.num();
        const double w = a.num(), h = a.num();
        const bool lu = a.flag(), lv = a.flag();
        if (int rc = a.finish()) return rc;
        // The point can be put on the log scale only now, because the flags follow it in the word
        // list.
        pu = tr(pu, lu);
        pv = tr(pv, lv);
        for (int64_t i = 0; i < N; ++i) {
            const double u = tr(value_or_missing(ju, i), lu), v = tr(value_or_missing(jv, i), lv);
            // w and h are full sizes centred on the point, edges included: pu = 5 with w = 2
            // accepts u from 4 to 6. On a logged axis they are in log units.
            if (v >= pv - h / 2 && v <= pv + h / 2 && u >= pu - w / 2 && u <= pu + w / 2) {
                answer = std::to_string(i + 1);
                break;
            }
        }
    } else if (kw == "onlines") {
        const int ju = a.var(), jv = a.var();
        double pu = a.num(), pv = a.num();
        const double tol = a.num(), aspect = a.num();
        const bool bridge = a.flag(), lu = a.flag(), lv = a.flag();
        const long long connect = a.integer();
        if (int rc = a.finish()) return rc;
        // Multiplying u by aspect, here and in pt, lets one distance serve both directions,
        // measured in units of v.
        pu = tr(pu, lu) * aspect;
        pv = tr(pv, lv);
        if (N >= 2) {
            const auto pt = [&](int64_t i, double *u, double *v) {
                *u = tr(value_or_missing(ju, i), lu);
                // A missing value must not be scaled: halved, for instance, it would turn into an
                // ordinary number and pass the miss test.
                if (!miss(*u)) *u *= aspect;
                *v = tr(value_or_missing(jv, i), lv);
            };
            double u0, v0;
            pt(0, &u0, &v0);
            const auto near = [&](double a1, double b1, double a2, double b2) {
                const double d = hit_segment_distance(a1, b1, a2, b2, pu, pv);
                // tol is the full width of the band around the line, so half of it lies on each
                // side.
                return !miss(d) && d < tol / 2;
            };
            for (int64_t i = 1; i < N; ++i) {
                double u1, v1;
                pt(i, &u1, &v1);
                bool hit = false;
                // Style 1 is the straight segment. From (0,0) to (2,1), style 2 turns at (0,1) and
                // style 3 at (2,0). Any other style gives no hit.
                if (connect == 1) hit = near(u0, v0, u1, v1);
                else if (connect == 2) hit = near(u0, v0, u0, v1) || near(u0, v1, u1, v1);
                else if (connect == 3) hit = near(u0, v0, u1, v0) || near(u1, v0, u1, v1);
                if (hit) {
                    answer = "1";
                    break;
                }
                // With bridge a missing observation does not become the next start, so the last
                // usable point is joined to the next usable one. Without it, the segments on both
                // sides of the gap have a missing end and cannot be hit.
                if (!(bridge && (miss(u1) || miss(v1)))) {
                    u0 = u1;
                    v0 = v1;
                }
            }
        }
    } else if (kw == "onpclines") {
        const int ju1 = a.var(), jv1 = a.var(), ju2 = a.var(), jv2 = a.var();
        double pu = a.num(), pv = a.num();
        const double tol = a.num(), aspect = a.num();
        const bool lu = a.flag(), lv = a.flag();
        if (int rc = a.finish()) return rc;
        pu = tr(pu, lu) * aspect;
        pv = tr(pv, lv);
        const auto su = [&](int j, int64_t i) {
            const double u = tr(value_or_missing(j, i), lu);
            return miss(u) ? u : u * aspect;
        };
        for (int64_t i = 0; i < N; ++i) {
            // Each observation is a segment of its own, so nothing is carried over from one to the
            // next.
            const double d = hit_segment_distance(su(ju1, i), tr(value_or_missing(jv1, i), lv), su(ju2, i),
                                                  tr(value_or_missing(jv2, i), lv), pu, pv);
            if (!miss(d) && d < tol / 2) {
                answer = std::to_string(i + 1);
                break;
            }
        }
    } else {
        area_kind kind;
        int ju1 = 0, jv1 = 0, ju2 = 0, jv2 = 0;
        double base = MISS;
        if (kw == "inarea") {
            kind = AREA_BASE;
            ju1 = a.var();
            jv1 = a.var();
        } else if (kw == "inrarea") {
            kind = AREA_RANGE;
            ju1 = a.var();
            // The word order here is both u variables, then the v they share.
            ju2 = a.var();
            jv1 = jv2 = a.var();
        } else {
            kind = AREA_POLY;
            ju1 = a.var();
            jv1 = a.var();
            ju2 = a.var();
            jv2 = a.var();
        }
        double pu = a.num(), pv = a.num();
        // The base word stands between the point and the flags, and only inarea has it.
        if (kind == AREA_BASE) base = a.num();
        const bool bridge = a.flag(), lu = a.flag(), lv = a.flag();
        if (int rc = a.finish()) return rc;
        pu = tr(pu, lu);
        pv = tr(pv, lv);
        std::vector<area_obs> o(static_cast<size_t>(N));
        for (int64_t i = 0; i < N; ++i) {
            area_obs &b = o[static_cast<size_t>(i)];
            b.u1 = tr(value_or_missing(ju1, i), lu);
            b.v1 = tr(value_or_missing(jv1, i), lv);
            // The unused second point is 0 and not missing; otherwise every observation of inarea
            // would count as missing.
            b.u2 = kind == AREA_BASE ? 0 : tr(value_or_missing(ju2, i), lu);
            b.v2 = kind == AREA_BASE ? 0 : tr(value_or_missing(jv2, i), lv);
            b.missing = miss(b.u1) || miss(b.v1) || miss(b.u2) || miss(b.v2);
        }
        if (area_test(kind, o, base, bridge, pu, pv)) answer = "1";
    }
    // A failed read shows up as missing values in the loops above, so the answer is given out only
    // after this check.
    if (int rc = serset_io_check(0)) return rc;
    std::strcpy(out, answer.c_str());
    return 0;
}

}  // namespace

// Distance from (p, q) to the foot of its perpendicular on the segment, or missing when the foot
// lies beyond an end. For (0,0)-(4,0), the point (1,2) has t = 0.25 and distance 2, while (5,0)
// has t = 1.25 and gets missing.
double hit_segment_distance(double u1, double v1, double u2, double v2, double p, double q)
{
    if (miss(u1) || miss(v1) || miss(u2) || miss(v2)) return MISS;
    const double du = u2 - u1, dv = v2 - v1;
    const double L = du * du + dv * dv;
    // A segment of zero length is treated as a single point.
    const double t = L == 0 ? 0 : ((p - u1) * du + (q - v1) * dv) / L;
    if (t < 0 || t > 1) return MISS;
    const double fu = u1 + t * du - p, fv = v1 + t * dv - q;
    return std::sqrt(fu * fu + fv * fv);
}

int serset_query_points(parse_ctx *pc, char *out)
{
    // Emptied first, so an error return leaves an empty answer.
    out[0] = '\0';
    const std::string kw = tok_next(pc, TOK_SEP_COMMAND);
    serset_store &ss = serset_sys;
    if (kw == "onpoints" || kw == "onlines" || kw == "onpclines" || kw == "inarea" || kw == "inrarea" ||
        kw == "inpolyarea")
        return hit_test(kw, pc, out);
    const bool no_arg = kw == "varnames" || kw == "N" || kw == "k" || kw == "id";
    const bool one_arg = kw == "min" || kw == "max" || kw == "varnum" || kw == "type" || kw == "format";
    if (!no_arg && !one_arg) return err_report(198);
    if (!ss.in_use) return no_serset();
    if (no_arg) {
        // varnames, N and k accept nothing after them; after id the rest of the text is left
        // unread.
        if (kw != "id" && !at_end(pc)) return err_report(198);
        if (kw == "varnames") {
            std::string s;
            for (int j = 0; j < ss.hdr.K; ++j) {
                if (j) s += ' ';
                s += ss.hdr.name[j];
            }
            std::strcpy(out, s.c_str());
        } else {
            const int v = kw == "N" ? ss.hdr.N : kw == "k" ? ss.hdr.K : ss.current;
            std::sprintf(out, "%d", v);
        }
        return 0;
    }
    const std::string seps = servar_seps();
    const std::string w = tok_next(pc, seps.c_str());
    const int j = serset_var_find(w.c_str());
    // serset_var_find has already printed its message and returns the negated return code.
    if (j < 0) return -j;
    if (!at_end(pc)) return err_report(198);
    if (kw == "min") put_g(out, ss.hdr.min[j]);
    else if (kw == "max") put_g(out, ss.hdr.max[j]);
    else if (kw == "varnum") std::sprintf(out, "%d", j + 1);
    else if (kw == "type") {
        const storage_type t = ss.hdr.type[j];
        // A string type is its own width, so type 12 is written as "str12".
        if (storage_type_is_str(t)) std::sprintf(out, "str%d", t);
        else std::strcpy(out, storage_type_name(t));
    } else std::strcpy(out, ss.hdr.format[j]);
    return 0;
}

namespace {

// A 1-based argument rounded and limited, as a 0-based index; false when
// missing.
bool arg_index(double x, int64_t *out)
{
    if (double_is_missing(x)) return false;
    // Halves round up: 1.5 becomes 2, which is index 1.
    double r = std::floor(x + 0.5);
    // Limited before the cast, because converting a double outside the integer's range is
    // undefined. The limits also make the index fit an int.
    if (r > 2147483647.0) r = 2147483647.0;
    if (r < -2147483647.0) r = -2147483647.0;
    *out = static_cast<int64_t>(r) - 1;
    return true;
}

}  // namespace

double bif_serset(double j, double i)
{
    int64_t jj, ii;
    if (!serset_sys.in_use || !arg_index(j, &jj) || !arg_index(i, &ii)) return missing_double(0);
    if (jj < 0 || jj >= serset_sys.hdr.K) return missing_double(0);
    // An observation out of range is left to serset_value, which returns missing for it.
    return serset_value(static_cast<int>(jj), ii);
}

std::string serset_str_value(double j, double i)
{
    int64_t jj, ii;
    if (!serset_sys.in_use || !arg_index(j, &jj) || !arg_index(i, &ii)) return std::string();
    if (jj < 0 || jj >= serset_sys.hdr.K) return std::string();
    // A numeric variable or an observation out of range gives an empty string.
    return serset_string(static_cast<int>(jj), ii);
}
