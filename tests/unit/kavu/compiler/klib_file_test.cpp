// Kavu libraries and object files: the container's bytes (header,
// directory, member records and their byte-reversed twins), the header
// checks, old formats, the code reversal, the walk that refuses code
// leaving its words or naming frame slots the function does not make, the
// loader under mutated files, autoloading in both kavukofirst orders with
// its too-new note and the cache purge, and the library list built from
// the ado-path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/kavu_klib.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"
#include "tests/unit/programs/ado_fixture.h"

namespace {

// An empty library of n slots at path, written and moved into place.
int make_library(const std::string &path, int n)
{
    file_out out;
    if (int rc = klib_create(path, n, &out)) return rc;
    return file_out_commit(&out);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int32_t i32_at(const std::string &b, size_t at)
{
    int32_t x;
    std::memcpy(&x, b.data() + at, 4);
    return x;
}

void put_i32(std::string *b, size_t at, int32_t x) { std::memcpy(&(*b)[at], &x, 4); }

// What the messages of a call print (all output levels shown).
struct shown_text {
    kmcl_capture cap;
    uint8_t quiet;
    shown_text() : quiet(interp.quiet_level)
    {
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap, 300);
    }
    std::string end()
    {
        std::string t;
        for (const std::string &l : kmcl_capture_end(&cap)) t += l + "\n";
        interp.quiet_level = quiet;
        return t;
    }
};

// A function record holding the given code (not autoloaded).
KavuValue *make_function(const char *name, const std::vector<int32_t> &code)
{
    KavuValue *f = kv_new_function(nullptr, name, nullptr, code.size() * 4);
    std::memcpy(f->data, code.data(), code.size() * 4);
    f->rows = static_cast<int64_t>(code.size());
    f->cols = 1;
    f->eltype = 1;
    return f;
}

std::vector<int32_t> hundred_words()
{
    std::vector<int32_t> c(100, 82);
    c[0] = 1510;
    c[1] = 1510;
    c[99] = 3;
    return c;
}

struct Klib : ado_tree {
    void SetUp() override
    {
        ado_tree::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        sysdirs.macro_ready = true;
        ASSERT_EQ(mac_store("S_ADO", "BASE;PLUS"), 0);
        saved_libs = setv.kavulibs;
        saved_first = perm_settings.kavukofirst;
        saved_cache = perm_settings.kavucache;
    }
    void TearDown() override
    {
        kv_clear_all();
        setv.kavulibs = saved_libs;
        perm_settings.kavukofirst = saved_first;
        perm_settings.kavucache = saved_cache;
        mac_store("S_ADO", "");
        ado_tree::TearDown();
    }
    std::string saved_libs;
    uint8_t saved_first = 0;
    int32_t saved_cache = 0;

    // Adds f to the container at path; the return code.
    static int add(const std::string &path, KavuValue *f, bool complete = false)
    {
        auto d = std::make_unique<klib_dir>();
        const int fd = klib_open(d.get(), path, KLIB_READWRITE, false);
        if (fd < 0) return -fd;
        const int rc = klib_add_function(fd, d.get(), f, complete);
        ::close(fd);
        return rc;
    }
    static int header_of(const std::string &path, klib_dir *d, std::string *msg)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return -1;
        d->path = path;
        const int rc = klib_read_header(d, fd, msg);
        ::close(fd);
        return rc;
    }

    // A library at path holding the compiled function fname alone: its
    // bytes, and the function's code words and their offset in the file.
    struct one_member {
        std::string good;
        size_t code_at = 0;
        std::vector<int32_t> code;
    };
    static void library_of(const std::string &path, const char *fname, one_member *out)
    {
        ASSERT_EQ(make_library(path, 4), 0);
        ASSERT_EQ(add(path, kv_find_function(nullptr, fname, nullptr)), 0);
        kv_clear_all();
        out->good = slurp(path);
        klib_dir d;
        std::string msg;
        ASSERT_EQ(header_of(path, &d, &msg), 0) << msg;
        out->code_at = static_cast<size_t>(d.table_b[0]) + 18;
        const int32_t words = i32_at(out->good, static_cast<size_t>(d.table_b[0]) + 4);
        out->code.resize(static_cast<size_t>(words));
        std::memcpy(out->code.data(), out->good.data() + out->code_at, out->code.size() * 4);
        ASSERT_TRUE(klib_code_walk_ok(out->code.data(), words, 1));
    }
    // The library of lib (named kavulibs) with code word `at` set to value:
    // refused by the code walk, by the directory listing (610) and by the
    // autoloader, which takes no memory for it; restored, it lists its one
    // member and `call` shows `shown`.
    void expect_mutation_refused(const std::string &path, const one_member &lib, int32_t at, int32_t value,
                                 const char *kavulibs, const char *fname, const char *call, const char *shown)
    {
        const int64_t words = static_cast<int64_t>(lib.code.size());
        std::vector<int32_t> m = lib.code;
        m[static_cast<size_t>(at)] = value;
        EXPECT_FALSE(klib_code_walk_ok(m.data(), words, 1));
        std::string bad = lib.good;
        put_i32(&bad, lib.code_at + static_cast<size_t>(at) * 4, value);
        spit(path, bad);
        setv.kavulibs = kavulibs;
        {
            shown_text t;
            EXPECT_EQ(kavu_describe_using(path), 610);
            EXPECT_NE(t.end().find("unable to read; library is corrupt"), std::string::npos);
        }
        EXPECT_EQ(kv_autoload_function(fname, nullptr), nullptr);
        EXPECT_EQ(m_albytes, 0);
        spit(path, lib.good);
        {
            shown_text t;
            EXPECT_EQ(kavu_describe_using(path), 0);
            EXPECT_NE(t.end().find("(library contains 1 member"), std::string::npos);
        }
        EXPECT_EQ(kv_test_run(call).shown, shown);
    }
};

TEST_F(Klib, EmptyLibraryAndAMemberWithItsTwin)
{
    const std::string path = at("base/lone.klib");
    ASSERT_EQ(make_library(path, 2), 0);
    std::string b = slurp(path);
    ASSERT_EQ(b.size(), 548u);
    EXPECT_EQ(b.substr(0, 8), std::string("\x81\x92\xA7\xB9\x02\x00\x07\x00", 8));
    EXPECT_EQ(i32_at(b, 8), 0);
    EXPECT_EQ(i32_at(b, 12), 2);
    EXPECT_EQ(b.substr(16), std::string(532, '\0'));

    KavuValue *f = make_function("hundred", hundred_words());
    ASSERT_EQ(add(path, f), 0);
    b = slurp(path);
    ASSERT_EQ(b.size(), 548u + 2 * 418u);
    EXPECT_EQ(i32_at(b, 8), 1);
    EXPECT_EQ(i32_at(b, 16), 966);      // table A: the reversed twin
    EXPECT_EQ(i32_at(b, 24), 548);      // table B: the record in this order
    EXPECT_STREQ(b.data() + 32, "hundred");
    EXPECT_EQ(i32_at(b, 548), 400);
    EXPECT_EQ(i32_at(b, 552), 100);
    EXPECT_EQ(i32_at(b, 966), static_cast<int32_t>(__builtin_bswap32(400)));
    EXPECT_EQ(i32_at(b, 966 + 18 + 8), static_cast<int32_t>(__builtin_bswap32(82)));
    // The same member again: 602, the file unchanged.
    shown_text t;
    EXPECT_EQ(add(path, f), 602);
    EXPECT_NE(t.end().find("hundred() already member of library"), std::string::npos);
    EXPECT_EQ(slurp(path), b);
    kv_free_function(f);
}

TEST_F(Klib, DoublesAreReversedAsEightByteUnitsAndReversalTwiceRestores)
{
    const double d1 = 1.25, d2 = -3e300;
    std::vector<int32_t> code = {1510, 1510, 31, 8, 3, 82, 38, 2, 0, 0, 0, 0};
    std::memcpy(&code[8], &d1, 8);
    std::memcpy(&code[10], &d2, 8);
    EXPECT_TRUE(klib_code_walk_ok(code.data(), 12, 1));
    std::vector<int32_t> r = code;
    ASSERT_FALSE(revpgm(r.data(), r.size() * 4));
    uint64_t u1, back;
    std::memcpy(&u1, &d1, 8);
    std::memcpy(&back, &r[8], 8);
    EXPECT_EQ(back, __builtin_bswap64(u1));
    EXPECT_EQ(r[3], static_cast<int32_t>(__builtin_bswap32(8)));
    EXPECT_EQ(r[6], static_cast<int32_t>(__builtin_bswap32(38)));
    // The reversed code is walked in the reversed order: reversing a copy
    // whose opcodes are read in this order again gives the original.
    std::vector<int32_t> twice = r;
    for (int32_t &w : twice) w = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(w)));
    std::memcpy(&twice[8], &code[8], 16);  // doubles are units, not words
    ASSERT_FALSE(revpgm(twice.data(), twice.size() * 4));
    for (int32_t &w : twice) w = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(w)));
    std::memcpy(&twice[8], &code[8], 16);
    EXPECT_EQ(twice, code);
    shown_text t;
    std::vector<int32_t> bad = {1510, 1510, 47, 3};
    EXPECT_TRUE(revpgm(bad.data(), 16));
    EXPECT_NE(t.end().find("revpgm: invalid opcode 47"), std::string::npos);
}

TEST_F(Klib, ClassWithTwoMembersAddsThreeAndAStructOne)
{
    ASSERT_EQ(kv_test_run("class kc { real scalar a; void m(); real scalar n() }").rc, 0);
    ASSERT_EQ(kv_test_run("void kc::m() a = 1").rc, 0);
    ASSERT_EQ(kv_test_run("struct ks { real scalar a; pointer(struct ks scalar) scalar next }").rc, 0);
    const std::string path = at("base/ltwo.klib");
    ASSERT_EQ(make_library(path, 8), 0);
    KavuValue *kc = kv_find_function(nullptr, "kc", nullptr);
    shown_text t;
    EXPECT_EQ(add(path, kc, true), 111);  // kc::n is declared only
    EXPECT_NE(t.end().find("kc::n() declared but not defined"), std::string::npos);
    ASSERT_EQ(kv_test_run("real scalar kc::n() return(a)").rc, 0);
    ASSERT_EQ(add(path, kc, true), 0);
    ASSERT_EQ(add(path, kv_find_function(nullptr, "ks", nullptr)), 0);
    klib_dir d;
    std::string msg;
    ASSERT_EQ(header_of(path, &d, &msg), 0) << msg;
    ASSERT_EQ(d.count, 4);
    EXPECT_STREQ(d.names[0], "kc");
    EXPECT_STREQ(d.classes[0], "");
    EXPECT_STREQ(d.names[1], "m");
    EXPECT_STREQ(d.classes[1], "kc");
    EXPECT_STREQ(d.names[2], "n");
    EXPECT_STREQ(d.classes[2], "kc");
    EXPECT_STREQ(d.names[3], "ks");
    // The saved definition has the run-time words cleared; the live one
    // keeps its own. Every record and twin walks.
    const std::string b = slurp(path);
    for (int i = 0; i < 4; ++i) {
        const int32_t words = i32_at(b, static_cast<size_t>(d.table_b[i]) + 4);
        const int32_t el = i32_at(b, static_cast<size_t>(d.table_b[i]) + 8);
        std::vector<int32_t> code(static_cast<size_t>(words));
        std::memcpy(code.data(), b.data() + d.table_b[i] + 18, code.size() * 4);
        EXPECT_TRUE(klib_code_walk_ok(code.data(), words, el)) << i;
        std::string twin = b.substr(static_cast<size_t>(d.table_a[i]), 18 + code.size() * 4);
        EXPECT_EQ(i32_at(twin, 4), static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(words)))) << i;
    }
}

TEST_F(Klib, HeadersOfOtherOrdersVersionsAndCraftedSizes)
{
    const std::string path = at("base/lhdr.klib");
    ASSERT_EQ(make_library(path, 2), 0);
    KavuValue *f = make_function("hundred", hundred_words());
    ASSERT_EQ(add(path, f), 0);
    kv_free_function(f);
    const std::string good = slurp(path);
    // Byte order 1: the header numbers and the used entries are swapped.
    std::string be = good;
    be[4] = 1;
    auto swap_at = [&](size_t at) { put_i32(&be, at, static_cast<int32_t>(__builtin_bswap32(i32_at(be, at)))); };
    be[6] = 0;
    be[7] = 7;
    for (size_t at : {8u, 12u, 16u, 24u}) swap_at(at);
    spit(path, be);
    klib_dir d;
    std::string msg;
    ASSERT_EQ(header_of(path, &d, &msg), 0) << msg;
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.capacity, 2);
    EXPECT_EQ(d.table_b[0], 548);
    EXPECT_EQ(d.table_a[0], 966);

    struct bad_case {
        int at;
        int32_t value;
        int rc;
        const char *text;
    };
    const bad_case cases[] = {
        {12, 3000, 610, "not kavu library"},  // capacity beyond 2,048 slots
        {12, -1, 610, "not kavu library"},
        {8, 3, 610, "not kavu library"},      // count beyond the capacity
        {0, 0x11223344, 610, "not kavu library"},
        {6, 8, 610, "from a more recent version of Korva"},
        {6, 1, 610, "from an older version of Korva"},
    };
    for (const bad_case &c : cases) {
        std::string b = good;
        if (c.at == 6) {
            const int16_t v = static_cast<int16_t>(c.value);
            std::memcpy(&b[6], &v, 2);
        } else {
            put_i32(&b, static_cast<size_t>(c.at), c.value);
        }
        spit(path, b);
        EXPECT_EQ(header_of(path, &d, &msg), c.rc) << c.at << " " << c.value;
        EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
    }
    spit(path, good.substr(0, 100));
    EXPECT_EQ(header_of(path, &d, &msg), 612);
    EXPECT_NE(msg.find("could not read"), std::string::npos);

    // Version 6: 33-byte names; it opens, but adding is refused.
    std::string v6("\x81\x92\xA7\xB9\x02\x00\x06\x00", 8);
    v6 += std::string(8, '\0');
    put_i32(&v6, 8, 1);
    put_i32(&v6, 12, 2);
    v6 += std::string(16, '\0');
    put_i32(&v6, 24, 200);
    v6 += std::string("oldf") + std::string(29, '\0') + std::string(33, '\0') + std::string(66, '\0');
    spit(path, v6);
    ASSERT_EQ(header_of(path, &d, &msg), 0) << msg;
    EXPECT_STREQ(d.names[0], "oldf");
    EXPECT_EQ(klib_find_member(&d, "oldf", ""), 200);
    shown_text t;
    f = make_function("newf", hundred_words());
    EXPECT_EQ(add(path, f), 610);
    EXPECT_NE(t.end().find("cannot add members to old-format library"), std::string::npos);
    kv_free_function(f);
}

// Blocks requested while it lives: the largest, and anything above 64 MiB
// refused (a request that size is what a record claiming more than its
// file holds would cost).
struct largest_request {
    static inline size_t largest = 0;
    static void *heap(size_t len)
    {
        if (len > largest) largest = len;
        return len > (size_t(64) << 20) ? nullptr : mem_default_source()->heap_alloc(len);
    }
    static void *pages(size_t len)
    {
        if (len > largest) largest = len;
        return len > (size_t(64) << 20) ? nullptr : mem_default_source()->pages_alloc(len);
    }
    const mem_source *prev;
    mem_source src;
    largest_request()
    {
        src = *mem_default_source();
        src.heap_alloc = heap;
        src.pages_alloc = pages;
        largest = 0;
        prev = mem_set_source(&src);
    }
    ~largest_request() { mem_set_source(prev); }
};

TEST_F(Klib, AMemberClaimingMoreThanItsFileHoldsTakesNoMemory)
{
    // The one member's record (at 548): its byte and word counts made to
    // agree on sizes the file does not hold, in a library and in an
    // object file, for every reader of members.
    struct claim { int32_t words; };
    const claim claims[] = {{101}, {1 << 20}, {100000000}, {INT32_MAX / 4}};
    for (const char *ext : {"klib", "ko"}) {
        const std::string path = at(std::string("base/lclaim.") + ext);
        ASSERT_EQ(make_library(path, ext[1] == 'o' ? KLIB_KO_SIZE : 2), 0);
        KavuValue *f = make_function(ext[1] == 'o' ? "lclaim" : "hundred", hundred_words());
        ASSERT_EQ(add(path, f), 0);
        kv_free_function(f);
        const std::string good = slurp(path);
        klib_dir d;
        std::string msg;
        ASSERT_EQ(header_of(path, &d, &msg), 0) << msg;
        const size_t rec = static_cast<size_t>(d.table_b[0]);
        for (const claim &c : claims) {
            std::string b = good;
            put_i32(&b, rec, c.words * 4);
            put_i32(&b, rec + 4, c.words);
            spit(path, b);
            setv.kavulibs = ext[1] == 'o' ? "" : "lclaim";
            perm_settings.kavukofirst = 1;
            {
                largest_request lr;
                EXPECT_EQ(kv_autoload_function(ext[1] == 'o' ? "lclaim" : "hundred", nullptr), nullptr)
                    << ext << " " << c.words;
                EXPECT_LT(largest_request::largest, size_t(1) << 20) << ext << " " << c.words;
            }
            {
                largest_request lr;
                shown_text t;
                EXPECT_EQ(kavu_describe_using(path), 610) << ext << " " << c.words;
                EXPECT_NE(t.end().find("unable to read; library is corrupt"), std::string::npos);
                EXPECT_LT(largest_request::largest, size_t(1) << 20) << ext << " " << c.words;
            }
            EXPECT_EQ(m_albytes, 0);
        }
        // As written, it loads.
        spit(path, good);
        KavuValue *g = kv_autoload_function(ext[1] == 'o' ? "lclaim" : "hundred", nullptr);
        EXPECT_NE(g, nullptr) << ext;
        if (g) kv_free_function(g);
        kv_clear_all();
    }
}

TEST_F(Klib, TheWalkRefusesCodeThatLeavesItsWords)
{
    struct walk_case {
        std::vector<int32_t> code;
        bool ok;
    };
    const walk_case cases[] = {
        {{1510, 1510, 79, 3}, true},
        {{1510, 1510, 1, 2}, true},                      // a jump to an instruction
        {{1510, 1510, 1, 9}, false},                     // a jump outside
        {{1510, 1510, 1, 3}, false},                     // a jump into an operand
        {{1510, 1510, 7}, false},                        // an operand missing
        {{1510, 1510, 7, 0}, false},                     // runs off the end
        {{1510, 1510, 47, 3}, false},                    // invalid opcode
        {{1510, 1510, 37, 9, 0x41, 3}, false},           // a name count past the end
        {{1510, 1510, 37, 1, 0x41414141, 3}, false},     // a name without its NUL
        {{1510, 1510, 37, 1, 0x41, 3}, true},
        {{1510, 1510, 31, 5, 3, 38, 1, 0, 0}, false},    // not the double's position
        {{1510, 1510, 31, 7, 3, 82, 82, 38, 1, 0, 0}, false},
        {{1510, 1510, 31, 8, 3, 82, 38, 1, 0, 0}, true},
        {{1510, 1510, 40, 6, 3, 39, 1, 1, 0x41, 0}, false},
        {{1510, 1510, 40, 7, 3, 39, 1, 1, 0x41}, true},
        {{1510, 1510, 40, 7, 3, 39, 2, 1, 0x41}, false},  // a second string missing
        {{1510, 1510, 38, -1}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(klib_code_walk_ok(cases[i].code.data(), static_cast<int64_t>(cases[i].code.size()), 1), cases[i].ok)
            << i;
    // Definitions: a class or structure definition compiled here walks;
    // cut short or with a record kind changed it does not.
    ASSERT_EQ(kv_test_run("class wc { real scalar a; static string scalar s; virtual void v() }").rc, 0);
    ASSERT_EQ(kv_test_run("struct ws { real scalar a; pointer(struct ws scalar) scalar p }").rc, 0);
    for (const char *name : {"wc", "ws"}) {
        KavuValue *def = kv_find_function(nullptr, name, nullptr);
        ASSERT_NE(def, nullptr);
        std::vector<int32_t> w(static_cast<int32_t *>(def->data), static_cast<int32_t *>(def->data) + def->rows);
        const int32_t el = static_cast<int32_t>(def->cols);
        EXPECT_TRUE(klib_code_walk_ok(w.data(), static_cast<int64_t>(w.size()), el)) << name;
        EXPECT_FALSE(klib_code_walk_ok(w.data(), static_cast<int64_t>(w.size()) - 1, el)) << name;
        std::vector<int32_t> m = w;
        m[el == -2 ? 15 : 5] = 100000;  // a table or descriptor position outside
        EXPECT_FALSE(klib_code_walk_ok(m.data(), static_cast<int64_t>(m.size()), el)) << name;
    }
}

TEST_F(Klib, TheWalkRefusesFrameSlotsTheFunctionDoesNotMake)
{
    // The frame: the arguments of 4 n (or 35 lo hi with its optional
    // arguments), then one slot per local the prologue pushes (37 with
    // the name "c" here); the prologue runs at word 2 or behind a jump.
    const int32_t C = 0x63;
    struct frame_case {
        std::vector<int32_t> code;
        bool ok;
    };
    const frame_case cases[] = {
        {{1510, 1510, 4, 2, 7, 1, 3}, true},
        {{1510, 1510, 4, 2, 7, 2, 3}, false},                         // past the two arguments
        {{1510, 1510, 4, 2, 7, -1, 3}, false},                        // below the frame
        {{1510, 1510, 4, 2, 7, 1, 6, 1000000, 3}, false},             // a store far outside
        {{1510, 1510, 4, 2, 37, 1, C, 7, 2, 3}, true},                // the local's slot
        {{1510, 1510, 4, 2, 37, 1, C, 7, 3, 3}, false},
        {{1510, 1510, 4, 2, 37, 1, C, 8, 3, 3}, false},               // ++ of a slot past it
        {{1510, 1510, 4, 2, 37, 1, C, 79, 92, 3, 3}, false},          // a subscript store
        {{1510, 1510, 4, 1, 37, 1, C, 25, 2, 0, 3}, false},           // a call through a slot
        {{1510, 1510, 7, 0, 3}, false},                               // no argument count
        {{1510, 1510, 1, 7, 7, 2, 3, 4, 2, 37, 1, C, 1, 4}, true},    // the prologue behind a jump
        {{1510, 1510, 1, 7, 7, 3, 3, 4, 2, 37, 1, C, 1, 4}, false},
        {{1510, 1510, 35, 1, 2, 122, 2, 1, 0x62, 7, 1, 3}, true},     // an optional second argument
        {{1510, 1510, 35, 1, 3, 122, 2, 1, 0x62, 7, 1, 3}, false},    // the third's local missing
        {{1510, 1510, 35, 1, 2, 122, 3, 1, 0x62, 7, 1, 3}, false},    // an optional of another place
        {{1510, 1510, 4, 1, 7, 0, 2, 37, 1, C, 7, 1, 3}, true},       // an argument's check first
        {{1510, 1510, 4, 1, 7, 0, 37, 1, C, 7, 1, 3}, false},         // a local above a temporary
        {{1510, 1510, 4, 1, 2, 7, 0, 3}, false},                      // a pop that takes a slot
        {{1510, 1510, 4, 1, 7, 0, 2, 1, 2}, false},                   // a jump back into the prologue
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(klib_code_walk_ok(cases[i].code.data(), static_cast<int64_t>(cases[i].code.size()), 1), cases[i].ok)
            << i;

    // Compiled functions of every prologue form walk, optimised or not.
    const char *sources[] = {
        "struct fks { real scalar a }",
        "real scalar fk1(real scalar a, real scalar b) { real scalar c; c = a + b; c++; return(c) }",
        "real scalar fk2(a, | b, c) { real matrix m; m = J(2, 2, 0); m[1, 1] = a; if (args() > 1) m[2, 2] = b; "
        "return(sum(m)) }",
        "real scalar fk3(real scalar n) { struct fks scalar s; real scalar i, t; t = 0; "
        "for (i = 1; i <= n; i++) t = t + fk1(i, 1); s.a = t; return(s.a) }",
        "void fk4() { external real scalar fkg; fkg = 3 }",
        "real scalar fk5(pointer(function) scalar f) return((*f)(2, 3))",
    };
    for (const char *src : sources) ASSERT_EQ(kv_test_run(src).rc, 0) << src;
    for (const char *n : {"fk1", "fk2", "fk3", "fk4", "fk5"}) {
        KavuValue *f = kv_find_function(nullptr, n, nullptr);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_TRUE(klib_code_walk_ok(static_cast<int32_t *>(f->data), f->rows, static_cast<int32_t>(f->cols))) << n;
    }

    // In a library: fk1 with one slot operand moved past its frame of three
    // (a, b, c) is refused by the directory walk and by the autoloader; the
    // intact library lists and runs.
    const std::string path = at("base/lframe.klib");
    one_member lib;
    ASSERT_NO_FATAL_FAILURE(library_of(path, "fk1", &lib));
    const std::vector<int32_t> &code = lib.code;
    const int32_t words = static_cast<int32_t>(code.size());
    // The operand of a push or store of slot 2 (c): 3 is one past the frame.
    int32_t slot_at = -1;
    for (int32_t i = 2; i + 1 < words && slot_at < 0; ++i) {
        if (code[i] != 5 && code[i] != 6 && code[i] != 7) continue;
        if (code[i + 1] != 2) continue;
        std::vector<int32_t> m = code;
        m[i + 1] = 1;
        if (klib_code_walk_ok(m.data(), words, 1)) slot_at = i + 1;  // an operand, not a stray word
    }
    ASSERT_GT(slot_at, 0);
    expect_mutation_refused(path, lib, slot_at, 3, "lframe", "fk1", "fk1(2, 3)", "  6\n");
}

TEST_F(Klib, TheWalkRefusesCodeThatTakesValuesItDidNotPush)
{
    // The depth above the first argument's slot along the code: no
    // instruction may take more values than stand above the frame (all of
    // them in the prologue), and the ways into a point must agree.
    const int32_t C = 0x63;
    struct depth_case {
        std::vector<int32_t> code;
        bool ok;
    };
    const depth_case cases[] = {
        {{1510, 1510, 3}, false},                                  // a return of nothing
        {{1510, 1510, 30}, true},
        {{1510, 1510, 4, 1, 7, 0, 3}, true},
        {{1510, 1510, 4, 1, 2, 79, 3}, false},                     // the pop takes the argument
        {{1510, 1510, 4, 1, 79, 2, 2, 79, 3}, false},              // and below the frame
        {{1510, 1510, 4, 1, 7, 0, 32, 3}, false},                  // + of one value
        {{1510, 1510, 4, 1, 7, 0, 7, 0, 32, 3}, true},
        {{1510, 1510, 4, 2, 37, 1, C, 7, 2, 3}, true},             // the local's slot is the frame's
        {{1510, 1510, 4, 2, 37, 1, C, 79, 2, 2, 79, 3}, false},    // a pop of the local
        {{1510, 1510, 4, 2, 7, 0, 7, 1, 25, 0, 3, 3}, false},      // a call with three of two
        {{1510, 1510, 4, 2, 7, 1, 25, 0, 1, 3}, true},
        {{1510, 1510, 4, 0, 79, 55, 0, 2, 3}, false},              // a built-in's two of one
        {{1510, 1510, 4, 0, 79, 79, 55, 0, 2, 3}, true},
        {{1510, 1510, 4, 0, 79, 55, 0, -1, 3}, false},             // a negative count
        {{1510, 1510, 4, 1, 7, 0, 7, 0, 93, 93, 3}, false},        // a second subscript of one
        {{1510, 1510, 4, 1, 7, 0, 28, 12, 79, 79, 1, 13, 79, 3}, false},  // two depths meet at 13
        {{1510, 1510, 4, 1, 7, 0, 28, 11, 79, 1, 12, 79, 3}, true},
        {{1510, 1510, 4, 0, 79, 1, 4}, false},                     // a loop that grows the stack
        {{1510, 1510, 35, 0, 1, 122, 1, 1, C, 7, 0, 3}, true},     // an optional argument's slot
        {{1510, 1510, 4, 0, 122, 1, 1, C, 79, 3}, false},          // an optional outside the range
        {{1510, 1510, 4, 0, 79, 79, 164, 0, 0, 0, 0, 0, 0, 0, 0, 3}, false},  // a member call of none
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(klib_code_walk_ok(cases[i].code.data(), static_cast<int64_t>(cases[i].code.size()), 1), cases[i].ok)
            << i;

    // Compiled code of loops, conditions, calls, subscripts and members
    // walks.
    const char *sources[] = {
        "struct fds { real scalar a; real vector v }",
        "class fdc { real scalar x; real scalar g() }",
        "real scalar fdc::g() return(x + 1)",
        "real scalar fd1(real scalar n) return(n < 2 ? n : fd1(n - 1) + fd1(n - 2))",
        "real matrix fd2(real matrix a, | real scalar k) { real scalar i, j; real matrix m; m = a; "
        "if (args() < 2) k = 1; for (i = 1; i <= rows(a); i++) { for (j = 1; j <= cols(a); j++) { "
        "if (m[i, j] > 0 && j != 2) continue; m[i, j] = m[i, j] * k; } } m[1, .] = m[1, .] :+ 1; "
        "while (k < 3) k++; do { k-- } while (k > 0); return(m[|1, 1 \\ 1, 1|] == . ? J(1, 1, 0) : m) }",
        "real scalar fd3(class fdc scalar c, pointer(real scalar) scalar p) { struct fds scalar s; "
        "s.a = c.g(); s.v = (1, 2); *p = s.a; return(s.v[2] + *p + (c.x > 0 | c.x < 0)) }",
        "string scalar fd4(string vector s) { string scalar t; t = \"\"; for (i = 1; i <= length(s); i++) "
        "t = t + s[i]; return(t) }",
    };
    for (const char *src : sources) ASSERT_EQ(kv_test_run(src).rc, 0) << src;
    for (const char *n : {"fd1", "fd2", "fd3", "fd4"}) {
        KavuValue *f = kv_find_function(nullptr, n, nullptr);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_TRUE(klib_code_walk_ok(static_cast<int32_t *>(f->data), f->rows, static_cast<int32_t>(f->cols))) << n;
    }

    // In a library: fd1 with the push of an operand made a skip (the same
    // shape) is refused by the directory walk and by the autoloader; the
    // intact library lists and runs.
    const std::string path = at("base/ldepth.klib");
    one_member lib;
    ASSERT_NO_FATAL_FAILURE(library_of(path, "fd1", &lib));
    const std::vector<int32_t> &code = lib.code;
    const int32_t words = static_cast<int32_t>(code.size());
    // The last push of the argument (7 0) that is an instruction: made a
    // skip (33 0) the shape stays and the stack is one short.
    int32_t push_at = -1;
    for (int32_t i = 2; i + 1 < words; ++i) {
        if (code[i] != 7 || code[i + 1] != 0) continue;
        std::vector<int32_t> m = code;
        m[i + 1] = 1;  // the local fd1: still a slot of the frame when i is an instruction
        if (klib_code_walk_ok(m.data(), words, 1)) push_at = i;
    }
    ASSERT_GT(push_at, 0);
    expect_mutation_refused(path, lib, push_at, 33, "ldepth", "fd1", "fd1(10)", "  55\n");
}

TEST_F(Klib, MutatedLibrariesAreSkippedOrRefusedWithoutHarm)
{
    ASSERT_EQ(kv_test_run("real scalar fz1(x) return(x * 2 + 1.5)").rc, 0);
    ASSERT_EQ(kv_test_run("string scalar fz2() return(\"ab\" + \"cd\")").rc, 0);
    ASSERT_EQ(kv_test_run("class fzc { real scalar a; real scalar g() }").rc, 0);
    ASSERT_EQ(kv_test_run("real scalar fzc::g() return(a)").rc, 0);
    ASSERT_EQ(kv_test_run("struct fzs { real scalar a; string scalar b }").rc, 0);
    const std::string path = at("base/lfuzz.klib");
    ASSERT_EQ(make_library(path, 8), 0);
    for (const char *n : {"fz1", "fz2", "fzc", "fzs"}) ASSERT_EQ(add(path, kv_find_function(nullptr, n, nullptr)), 0);
    kv_clear_all();
    const std::string good = slurp(path);
    setv.kavulibs = "lfuzz";
    std::mt19937 rng(78);
    const size_t first_record = 16 + 266 * 8;
    int loaded = 0, refused = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        std::string b = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Mostly the member records, sometimes the header and directory.
            const size_t at = rng() % 5 == 0 ? rng() % first_record
                                             : first_record + rng() % (b.size() - first_record);
            b[at] = static_cast<char>(rng() % 3 == 0 ? 0xff : rng());
        }
        spit(path, b);
        kmcl_capture cap;
        kmcl_capture_begin(&cap, 300);
        const int rc = kavu_describe_using(path);
        kmcl_capture_end(&cap);
        EXPECT_TRUE(rc == 0 || rc == 610 || rc == 612) << iter << " " << rc;
        for (const char *n : {"fz1", "fz2", "fzc", "fzs"}) {
            KavuValue *f = kv_autoload_function(n, nullptr);
            if (!f) {
                ++refused;
                continue;
            }
            ++loaded;
            EXPECT_TRUE(klib_code_walk_ok(static_cast<int32_t *>(f->data), f->rows, static_cast<int32_t>(f->cols)));
            kv_free_function(f);
        }
        KavuValue *g = kv_autoload_function("fzc", "g");
        if (g) kv_free_function(g);
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(m_albytes, 0);
}

TEST_F(Klib, AutoloadOrderTheTooNewNoteAndThePurge)
{
    ASSERT_EQ(kv_test_run("real scalar af() return(1)").rc, 0);
    ASSERT_EQ(make_library(at("base/af.ko"), KLIB_KO_SIZE), 0);
    ASSERT_EQ(add(at("base/af.ko"), kv_find_function(nullptr, "af", nullptr)), 0);
    kv_clear_all();
    ASSERT_EQ(kv_test_run("real scalar af() return(2)").rc, 0);
    ASSERT_EQ(kv_test_run("real scalar ag() return(3)").rc, 0);
    ASSERT_EQ(make_library(at("plus/laf.klib"), 4), 0);
    ASSERT_EQ(add(at("plus/laf.klib"), kv_find_function(nullptr, "af", nullptr)), 0);
    ASSERT_EQ(add(at("plus/laf.klib"), kv_find_function(nullptr, "ag", nullptr)), 0);
    kv_clear_all();
    setv.kavulibs = "laf";
    perm_settings.kavukofirst = 0;
    EXPECT_EQ(kv_test_run("af()").shown, "  2\n");
    kv_clear_all();
    perm_settings.kavukofirst = 1;
    EXPECT_EQ(kv_test_run("af()").shown, "  1\n");
    KavuValue *af = kv_find_function(nullptr, "af", nullptr);
    ASSERT_NE(af, nullptr);
    EXPECT_EQ(af->view, 1);  // autoloaded
    // The purge frees autoloaded functions nothing holds once the cache
    // is over its limit.
    perm_settings.kavucache = 0;
    kv_purge_autoloaded();
    EXPECT_EQ(kv_find_function(nullptr, "af", nullptr), nullptr);
    EXPECT_EQ(m_albytes, 0);

    // A member compiled by a newer release is skipped with a note.
    std::string b = slurp(at("plus/laf.klib"));
    klib_dir d;
    std::string msg;
    ASSERT_EQ(header_of(at("plus/laf.klib"), &d, &msg), 0);
    const int16_t stamp = 1600;
    std::memcpy(&b[static_cast<size_t>(d.table_b[1]) + 16], &stamp, 2);
    spit(at("plus/laf.klib"), b);
    // kavu describe using marks it "**" (a member below 8.9 gets "*").
    std::memcpy(&b[static_cast<size_t>(d.table_b[0]) + 16], "\x10\x03", 2);  // 784
    spit(at("plus/laf.klib"), b);
    {
        shown_text t;
        EXPECT_EQ(kavu_describe_using(at("plus/laf.klib")), 0);
        const std::string listed = t.end();
        EXPECT_NE(listed.find("(library contains 2 members)"), std::string::npos) << listed;
        EXPECT_NE(listed.find("af()*\n"), std::string::npos) << listed;
        EXPECT_NE(listed.find("ag()**\n"), std::string::npos) << listed;
    }
    kv_outcome o = kv_test_run("ag()");
    EXPECT_EQ(o.rc, 3499);
    EXPECT_NE(o.shown.find("(ag() in laf,"), std::string::npos) << o.shown;
    EXPECT_NE(o.shown.find("compiled by Korva 16.0,"), std::string::npos) << o.shown;
    EXPECT_NE(o.shown.find("is too new to be run by this version of Korva"), std::string::npos) << o.shown;
    // Under quietly the note is not shown.
    shown_text t;
    interp.quiet_level = 2;
    EXPECT_EQ(kv_autoload_function("ag", nullptr), nullptr);
    const std::string shown = t.end();
    EXPECT_EQ(shown.find("too new"), std::string::npos) << shown;
    std::string where;
    EXPECT_TRUE(kv_locate_function("af", nullptr, &where));
    EXPECT_NE(where.find("af.ko"), std::string::npos);
}

TEST_F(Klib, RestartedGenerationsClearEveryLookupCache)
{
    ASSERT_EQ(kv_test_run("real scalar rg() return(1)").rc, 0);
    ASSERT_EQ(kv_test_run("real scalar rf() return(rg() + 1)").rc, 0);
    EXPECT_EQ(kv_test_run("rf()").shown, "  2\n");
    KavuValue *f = kv_find_function(nullptr, "rf", nullptr);
    ASSERT_NE(f, nullptr);
    const int32_t *w = static_cast<const int32_t *>(f->data);
    int64_t at = -1;
    for (int64_t p = 2; p + 3 < f->rows; ++p)
        if (w[p] == 138 && w[p + 1] == kv_generation) at = p;
    ASSERT_GE(at, 0);  // the lookup of rg() was cached in this statement
    const int32_t saved = kv_generation;
    kv_reset_code_ptrs();
    EXPECT_EQ(kv_generation, 2);
    EXPECT_EQ(w[at + 1], 0);
    EXPECT_EQ(w[at + 2], 0);
    EXPECT_EQ(w[at + 3], 0);
    kv_generation = saved;
    EXPECT_EQ(kv_test_run("rf()").shown, "  2\n");
}

TEST_F(Klib, LibraryListPutsOfficialLibrariesFirst)
{
    for (const char *f : {"base/lkavuopt.klib", "base/lmylib.klib", "base/LUPPER.KLIB", "base/mylib.klib",
                          "base/lx.old.klib", "base/lx.klibx"})
        write(f);
    mkdir_("base/l");
    write("base/l/lkavubase.klib");
    mkdir_("plus/l");
    write("plus/lmylib.klib");
    write("plus/lplus.klib");
    klib_index();
    const std::string list = setv.kavulibs;
    EXPECT_EQ(list.find("lkavubase;lkavuopt;"), 0u) << list;
    for (const char *n : {"lmylib", "lupper", "lplus"}) EXPECT_NE(list.find(n), std::string::npos) << list;
    for (const char *n : {";mylib", "lx", "LUPPER"}) EXPECT_EQ(list.find(n), std::string::npos) << list;
    EXPECT_EQ(list.find("lmylib"), list.rfind("lmylib")) << list;  // listed once
    EXPECT_LT(list.find("lmylib"), list.find("lplus")) << list;
    mac_store("S_ADO", "");
    klib_index();
    EXPECT_EQ(setv.kavulibs, "");
}

}  // namespace
