// The value stream of fputmatrix() and fgetmatrix(): the bytes of a value,
// sharing and cycles, both byte orders, structs with and without member
// descriptions, the statuses of bad streams, the size check made before a
// block is allocated, a pointer chain of a million values, and a fuzz of
// mutated streams, struct elements that are not instances or that hold
// their own struct matrix, a member-description count beyond the file; the
// older format 0 written under debugging flag 2.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/interp/settings/settings_program.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_stream.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

struct KvStream : ::testing::Test {
    std::string path;
    void SetUp() override
    {
        char tmpl[] = "/tmp/kvstreamXXXXXX";
        const int fd = mkstemp(tmpl);
        close(fd);
        path = tmpl;
    }
    void TearDown() override
    {
        unlink(path.c_str());
        kv_clear_all();  // later tests start with Kavu empty
    }

    std::string write(KavuValue *v, int *status)
    {
        const int fd = open(path.c_str(), O_RDWR | O_TRUNC);
        *status = kv_fputmatrix_write(fd, v);
        close(fd);
        return bytes();
    }
    std::string bytes()
    {
        std::string s;
        const int fd = open(path.c_str(), O_RDONLY);
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
        close(fd);
        return s;
    }
    void put(const std::string &b)
    {
        const int fd = open(path.c_str(), O_RDWR | O_TRUNC);
        ASSERT_EQ(::write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
        close(fd);
    }
    int read(KavuValue **v, std::string *name = nullptr, bool strict = false)
    {
        std::string nm;
        const int fd = open(path.c_str(), O_RDONLY);
        const int s = kv_fgetmatrix_read(fd, v, name ? name : &nm, strict);
        close(fd);
        return s;
    }
};

KavuValue *real_matrix(int64_t r, int64_t c)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    for (int64_t i = 0; i < r * c; ++i) kv_real(v)[i] = static_cast<double>(i) + 0.5;
    return v;
}

std::string i64(int64_t x) { return std::string(reinterpret_cast<const char *>(&x), 8); }

TEST_F(KvStream, BytesOfARealMatrix)
{
    KavuValue *v = real_matrix(1, 2);
    int s;
    const std::string b = write(v, &s);
    ASSERT_EQ(s, 0);
    double d0 = 0.5, d1 = 1.5;
    const std::string want = std::string("MOTOP\0\1\2", 8) + std::string("OBJ\0\1\1\0", 7) + i64(1) +
                             std::string("MAT\0\1R", 6) + i64(1) + i64(2) +
                             std::string(reinterpret_cast<char *>(&d0), 8) + std::string(reinterpret_cast<char *>(&d1), 8) +
                             std::string("TAM\0JBO\0POTOM\0", 14);
    EXPECT_EQ(b, want);
    KavuValue *r = nullptr;
    ASSERT_EQ(read(&r), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 1);
    EXPECT_EQ(r->cols, 2);
    EXPECT_EQ(kv_real(r)[1], 1.5);
    kv_free_value(r);
    kv_free_value(v);
    // A 0 x 0 value: the head and no data.
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    write(e, &s);
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(r->rows * r->cols, 0);
    kv_free_value(r);
    kv_free_value(e);
}

// Debugging flag 2 writes format 0: the kind byte straight after "OBJ", the
// name in 33 bytes, int32 numbers and dimensions, int32 KEY numbers; the
// reader takes it back. Classes and names of 34 bytes cannot be written.
TEST_F(KvStream, FormatZeroUnderDebuggingFlag2)
{
    struct flag_scope {
        uint8_t saved = settings_prog.flags[2];
        flag_scope() { settings_prog.flags[2] = 1; }
        ~flag_scope() { settings_prog.flags[2] = saved; }
    } on;
    auto i32 = [](int32_t x) { return std::string(reinterpret_cast<const char *>(&x), 4); };
    KavuValue *v = real_matrix(1, 2);
    int s;
    const std::string b = write(v, &s);
    ASSERT_EQ(s, 0);
    double d0 = 0.5, d1 = 1.5;
    const std::string want = std::string("MOTOP\0\0\2", 8) + std::string("OBJ\0\1", 5) + std::string(33, '\0') +
                             i32(1) + std::string("MAT\0R", 5) + i32(1) + i32(2) +
                             std::string(reinterpret_cast<char *>(&d0), 8) + std::string(reinterpret_cast<char *>(&d1), 8) +
                             std::string("TAM\0JBO\0POTOM\0", 14);
    EXPECT_EQ(b, want);
    KavuValue *r = nullptr;
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(r->cols, 2);
    EXPECT_EQ(kv_real(r)[1], 1.5);
    kv_free_value(r);
    kv_free_value(v);
    // Shared targets come back shared, with int32 KEY numbers.
    KavuValue *x = kv_new_real(4), *p = kv_new_matrix(KV_POINTER, 2, 1);
    kv_set_ptr(static_cast<KavuValue **>(p->data), 0, x);
    kv_set_ptr(static_cast<KavuValue **>(p->data), 1, x);
    const std::string bp = write(p, &s);
    ASSERT_EQ(s, 0);
    EXPECT_NE(bp.find(std::string("KEY\0", 4) + i32(2)), std::string::npos);
    ASSERT_EQ(read(&r), 0);
    KavuValue **el = static_cast<KavuValue **>(r->data);
    ASSERT_NE(el[0], nullptr);
    EXPECT_EQ(el[0], el[1]);
    EXPECT_EQ(kv_real(el[0])[0], 4);
    kv_free_value(r);
    kv_free_value(p);
    // Strings travel as in format 1.
    ASSERT_EQ(kv_test_run("kvs0 = (\"ab\", \"\", \"cde\")").rc, 0);
    write(kv_find_global("kvs0"), &s);
    ASSERT_EQ(s, 0);
    ASSERT_EQ(read(&r), 0);
    ASSERT_EQ(r->eltype, KV_STRING);
    EXPECT_STREQ(kv_str_bytes(static_cast<void **>(r->data)[2]), "cde");
    kv_free_value(r);
    // A name of 34 bytes: 11 (Kavu's own names are shorter; a value made
    // by kernel code can carry one); 33 bytes fit.
    KavuValue *n33 = kv_new_named(std::string(33, 'a').c_str(), KV_REAL, 1, 1);
    KavuValue *n34 = kv_new_named(std::string(34, 'b').c_str(), KV_REAL, 1, 1);
    ASSERT_NE(n33, nullptr);
    ASSERT_NE(n34, nullptr);
    write(n33, &s);
    EXPECT_EQ(s, 0);
    write(n34, &s);
    EXPECT_EQ(s, 11);
    // Without the flag the same value is written in format 1 again.
    settings_prog.flags[2] = 0;
    KavuValue *m = real_matrix(1, 1);
    const std::string b1 = write(m, &s);
    EXPECT_EQ(b1[6], 1);
    kv_free_value(m);
}

TEST_F(KvStream, SharingCyclesAndTheOtherByteOrder)
{
    // Two pointers to one scalar: NEW with object 2, then KEY 2.
    KavuValue *x = kv_new_real(4), *p = kv_new_matrix(KV_POINTER, 2, 1);
    kv_set_ptr(static_cast<KavuValue **>(p->data), 0, x);
    kv_set_ptr(static_cast<KavuValue **>(p->data), 1, x);
    int s;
    const std::string b = write(p, &s);
    ASSERT_EQ(s, 0);
    EXPECT_NE(b.find(std::string("KEY\0", 4) + i64(2)), std::string::npos);
    KavuValue *r = nullptr;
    ASSERT_EQ(read(&r), 0);
    KavuValue **el = static_cast<KavuValue **>(r->data);
    ASSERT_NE(el[0], nullptr);
    EXPECT_EQ(el[0], el[1]);
    EXPECT_EQ(kv_real(el[0])[0], 4);
    kv_free_value(r);
    kv_free_value(p);

    // A pointer to itself: KEY 1.
    KavuValue *c = kv_new_matrix(KV_POINTER, 1, 1);
    static_cast<KavuValue **>(c->data)[0] = c;  // no reference: the cycle is cut by hand below
    const std::string bc = write(c, &s);
    ASSERT_EQ(s, 0);
    EXPECT_NE(bc.find(std::string("KEY\0", 4) + i64(1)), std::string::npos);
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(static_cast<KavuValue **>(r->data)[0], r);
    static_cast<KavuValue **>(r->data)[0] = nullptr;
    r->refcount = 0;
    kv_free_value(r);
    static_cast<KavuValue **>(c->data)[0] = nullptr;
    kv_free_value(c);

    // The same stream in the other byte order reads the same values.
    KavuValue *m = real_matrix(2, 3);
    std::string w = write(m, &s);
    auto flip = [&](size_t at, size_t n) { std::reverse(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at + n)); };
    w[7] = 1;
    flip(15, 8);  // object number
    flip(29, 8);  // rows
    flip(37, 8);  // columns
    for (size_t k = 0; k < 6; ++k) flip(45 + 8 * k, 8);
    put(w);
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(r->rows, 2);
    EXPECT_EQ(r->cols, 3);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(kv_real(r)[k], kv_real(m)[k]);
    kv_free_value(r);
    kv_free_value(m);
}

TEST_F(KvStream, StatusesOfBadStreams)
{
    KavuValue *m = real_matrix(2, 2);
    int s;
    const std::string good = write(m, &s);
    kv_free_value(m);
    const struct {
        std::string bytes;
        int status;
    } cases[] = {
        {"", 8},
        {"MOTO", 5},
        {std::string("MOTOX\0\1\2", 8) + good.substr(8), 5},
        {good.substr(0, 6) + "\2\2" + good.substr(8), 12},
        {good.substr(0, 6) + "\1\3" + good.substr(8), 5},
        {good.substr(0, good.size() - 30), 3},                          // cut in the data
        {good.substr(0, 12) + "\2" + good.substr(13), 12},               // object version 2
        {good.substr(0, 13) + "\2" + good.substr(14), 7},                // a function object
        {good.substr(0, 28) + "Q" + good.substr(29), 5},                 // unknown letter
        {good.substr(0, good.size() - 6) + "POTAM" + std::string(1, '\0'), 5},
    };
    for (const auto &k : cases) {
        put(k.bytes);
        KavuValue *r = nullptr;
        EXPECT_EQ(read(&r), k.status) << k.bytes.size();
        EXPECT_EQ(r, nullptr);
    }
    // Dimensions that a few bytes cannot hold: refused before anything is
    // allocated; dimensions beyond 2^40 - 1 are malformed; a product that
    // overflows is 9.
    const std::string head = good.substr(0, 29);
    put(head + i64((int64_t(1) << 40) - 1) + i64((int64_t(1) << 40) - 1) + std::string(16, '\0'));
    KavuValue *r = nullptr;
    EXPECT_EQ(read(&r), 9);
    put(head + i64(int64_t(1) << 40) + i64(1) + std::string(16, '\0'));
    EXPECT_EQ(read(&r), 5);
    put(head + i64(100000) + i64(100000) + std::string(16, '\0'));
    EXPECT_EQ(read(&r), 3);
    // A function value cannot be written.
    ASSERT_EQ(kv_test_run("real scalar streamf(x) return(x)").rc, 0);
    KavuValue *f = kv_find_function(nullptr, "streamf", nullptr);
    write(f, &s);
    EXPECT_EQ(s, 7);
    kv_free_function(f);
}

// Hand-built records of a format 1 stream.
std::string nm8(const std::string &s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string obj_head(int64_t number) { return std::string("OBJ\0\1\1", 6) + nm8("") + i64(number); }
std::string mat_head(char letter, int64_t r, int64_t c, char version = 1)
{
    return std::string("MAT\0", 4) + version + letter + i64(r) + i64(c);
}
const std::string END_OBJ("TAM\0JBO\0", 8), HEAD("MOTOP\0\1\2", 8), TRAIL("POTOM\0", 6);

// A struct matrix nested levels deep through struct members, a real at the
// bottom.
std::string nested_structs(int levels)
{
    std::string b = HEAD;
    int64_t number = 1;
    for (int k = 0; k < levels; ++k) {
        b += obj_head(number++) + mat_head('T', 1, 1) + "NEW" + '\0';
        b += obj_head(number++) + mat_head('P', 1, 1) + "NEW" + '\0';
    }
    b += obj_head(number) + mat_head('R', 1, 1) + std::string(8, '\0') + END_OBJ;
    for (int k = 0; k < 2 * levels; ++k) b += END_OBJ;
    return b + TRAIL;
}

TEST_F(KvStream, StructElementsMustBeInstancesWithoutContainmentCycles)
{
    const std::string real1 = obj_head(2) + mat_head('R', 1, 1) + std::string(8, '\0') + END_OBJ;
    const struct {
        const char *what;
        std::string bytes;
        int status;
    } cases[] = {
        // A plain instance (its members as a pointer column) is taken.
        {"instance", HEAD + obj_head(1) + mat_head('T', 1, 1) + "NEW" + '\0' + obj_head(2) + mat_head('P', 1, 1) +
                         "NUL" + '\0' + END_OBJ + END_OBJ + TRAIL, 0},
        {"null element", HEAD + obj_head(1) + mat_head('T', 1, 1) + "NUL" + '\0' + END_OBJ + TRAIL, 0},
        // A real matrix where an instance belongs.
        {"real element", HEAD + obj_head(1) + mat_head('T', 1, 1) + "NEW" + '\0' + real1 + END_OBJ + TRAIL, 5},
        // An instance whose member is the struct matrix holding it.
        {"member is its holder", HEAD + obj_head(1) + mat_head('T', 1, 1) + "NEW" + '\0' + obj_head(2) +
                                     mat_head('P', 1, 1) + "KEY" + '\0' + i64(1) + END_OBJ + END_OBJ + TRAIL, 5},
        // The same cycle one level down, through a struct member.
        {"cycle through a member", HEAD + obj_head(1) + mat_head('T', 1, 1) + "NEW" + '\0' + obj_head(2) +
                                       mat_head('P', 1, 1) + "NEW" + '\0' + obj_head(3) + mat_head('T', 1, 1) +
                                       "KEY" + '\0' + i64(2) + END_OBJ + END_OBJ + END_OBJ + TRAIL, 5},
        // Nesting as deep as instances are made, and one level deeper (a
        // copy of a far deeper one would exhaust the machine stack).
        {"nested 500 deep", nested_structs(KV_STRUCT_NEST_MAX), 0},
        {"nested 501 deep", nested_structs(KV_STRUCT_NEST_MAX + 1), 5},
        {"nested 50000 deep", nested_structs(50000), 5},
        // Sharing without a cycle: two elements, one instance.
        {"shared instance", HEAD + obj_head(1) + mat_head('T', 1, 2) + "NEW" + '\0' + obj_head(2) +
                                mat_head('P', 1, 1) + "NUL" + '\0' + END_OBJ + "KEY" + '\0' + i64(2) + END_OBJ + TRAIL, 0},
    };
    for (const auto &k : cases) {
        put(k.bytes);
        KavuValue *r = nullptr;
        EXPECT_EQ(read(&r), k.status) << k.what;
        if (k.status) {
            EXPECT_EQ(r, nullptr) << k.what;
            continue;
        }
        ASSERT_NE(r, nullptr) << k.what;
        // What was accepted can be copied, as an assignment does.
        KavuValue *copy = kv_dup_value(r);
        ASSERT_NE(copy, nullptr) << k.what;
        kv_free_value(copy);
        kv_free_value(r);
    }
}

// A member-description count is checked against the bytes the file still
// holds (three names of at least one byte each) before it sizes anything:
// a sparse file of a terabyte claiming 2^39 members is malformed, not a
// request for terabytes of names.
TEST_F(KvStream, AMemberDescriptionCountIsCheckedBeforeItSizesAnything)
{
    const std::string head = HEAD + obj_head(1) + mat_head('T', 1, 1, 2) + "DEF" + '\0';
    put(head + i64(int64_t(1) << 39) + nm8("pt"));
    ASSERT_EQ(truncate(path.c_str(), int64_t(1) << 40), 0);
    KavuValue *r = nullptr;
    int s = -1;
    EXPECT_NO_THROW(s = read(&r));
    EXPECT_EQ(s, 5);
    EXPECT_EQ(r, nullptr);
}

TEST_F(KvStream, StructsWithAndWithoutMemberDescriptions)
{
    ASSERT_EQ(kv_test_run("struct spt { real scalar x; string scalar s; real colvector c }").rc, 0);
    ASSERT_EQ(kv_test_run("sq = spt(2)").rc, 0);
    ASSERT_EQ(kv_test_run("sq = spt(2)").rc, 0);
    KavuValue *q = kv_find_global("sq");
    ASSERT_NE(q, nullptr);
    KavuValue *inst = static_cast<KavuValue **>(q->data)[1];
    kv_real(static_cast<KavuValue **>(inst->data)[0])[0] = 9;
    int s;
    std::string b = write(q, &s);
    ASSERT_EQ(s, 0);
    EXPECT_NE(b.find(std::string("MAT\0\2T", 6)), std::string::npos);
    EXPECT_NE(b.find(std::string("DEF\0", 4)), std::string::npos);
    KavuValue *r = nullptr;
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(r->eltype, KV_STRUCT);
    EXPECT_STREQ(kv_struct_name_of(r), "spt");
    KavuValue *ri = static_cast<KavuValue **>(r->data)[1];
    EXPECT_EQ(kv_real(static_cast<KavuValue **>(ri->data)[0])[0], 9);
    EXPECT_EQ(static_cast<KavuValue **>(ri->data)[2]->cols, 1);
    kv_free_value(r);
    // A struct element that is null: written under version 1 as references.
    KavuValue *hole = kv_new_matrix(KV_STRUCT, 1, 1);
    b = write(hole, &s);
    ASSERT_EQ(s, 0);
    EXPECT_NE(b.find(std::string("MAT\0\1T", 6)), std::string::npos);
    EXPECT_NE(b.find(std::string("NUL\0", 4)), std::string::npos);
    ASSERT_EQ(read(&r), 0);
    EXPECT_EQ(static_cast<KavuValue **>(r->data)[0], nullptr);
    kv_free_value(r);
    kv_free_value(hole);
    // A description whose struct is gone cannot be rebuilt.
    b = write(q, &s);
    const size_t at = b.find("spt");
    ASSERT_NE(at, std::string::npos);
    b[at] = 'z';
    put(b);
    EXPECT_EQ(read(&r), 5);
    EXPECT_EQ(r, nullptr);
}

TEST_F(KvStream, AMillionPointerChainNeedsNoMachineStack)
{
    constexpr int N = 1000000;
    std::vector<KavuValue *> chain(N);
    chain[0] = kv_new_real(1);
    for (int i = 1; i < N; ++i) {
        chain[i] = kv_new_matrix(KV_POINTER, 1, 1);
        static_cast<KavuValue **>(chain[i]->data)[0] = chain[i - 1];
    }
    int s;
    write(chain[N - 1], &s);
    ASSERT_EQ(s, 0);
    KavuValue *r = nullptr;
    ASSERT_EQ(read(&r), 0);
    int depth = 0;
    for (KavuValue *v = r; v;) {
        ++depth;
        KavuValue *next = v->eltype == KV_POINTER ? static_cast<KavuValue **>(v->data)[0] : nullptr;
        if (v->eltype == KV_POINTER) static_cast<KavuValue **>(v->data)[0] = nullptr;
        v->refcount = 0;
        kv_free_value(v);
        v = next;
    }
    EXPECT_EQ(depth, N);
    for (int i = N - 1; i >= 0; --i) {
        if (i > 0) static_cast<KavuValue **>(chain[i]->data)[0] = nullptr;
        kv_free_value(chain[i]);
    }
}

TEST_F(KvStream, MutatedStreamsNeverCrash)
{
    ASSERT_EQ(kv_test_run("struct fz { real scalar x; string scalar s; pointer scalar p }").rc, 0);
    ASSERT_EQ(kv_test_run("fzv = fz(3)").rc, 0);
    KavuValue *x = kv_new_real(2), *p = kv_new_matrix(KV_POINTER, 1, 3);
    for (int k = 0; k < 3; ++k) kv_set_ptr(static_cast<KavuValue **>(p->data), k, x);
    int s;
    const std::string seeds[] = {write(kv_find_global("fzv"), &s), write(p, &s)};
    kv_free_value(p);
    std::mt19937 rng(12345);
    for (const std::string &seed : seeds) {
        for (int round = 0; round < 1500; ++round) {
            std::string b = seed;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % b.size();
                switch (rng() % 3) {
                case 0: b[at] = static_cast<char>(rng()); break;
                case 1: b.erase(at, 1 + rng() % 8); break;
                default: b = b.substr(0, at); break;
                }
                if (b.empty()) b = "M";
            }
            // A file in memory: the stream is read from its start.
            const int fd = memfd_create("kvstream", 0);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
            lseek(fd, 0, SEEK_SET);
            KavuValue *r = nullptr;
            std::string nm;
            const int st = kv_fgetmatrix_read(fd, &r, &nm, false);
            close(fd);
            if (st == 0) {
                ASSERT_NE(r, nullptr);
                kv_free_value(r);
            } else {
                EXPECT_EQ(r, nullptr);
            }
        }
    }
}

}  // namespace
