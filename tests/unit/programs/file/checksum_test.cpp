// The POSIX cksum CRC and length of files, holes of sparse files included,
// and the check of a fetched copy against the .sum file beside its source.
// Reference values: tests/unit/data/checksum_reference.sh (coreutils cksum).
#include "kernel/programs/file/checksum_cmd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

using Checksum = temp_tree;

// The CRC and the byte count that file_cksum gives for one file.
struct sum {
    uint32_t crc;
    uint64_t len;
};

// Opens the file afresh, so the sum covers it from the first byte. The checks are EXPECTs because
// an ASSERT cannot be used in a function that returns a value.
sum of_file(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << path;
    sum s{0, 0};
    EXPECT_EQ(file_cksum(fd, &s.crc, &s.len), 0);
    close(fd);
    return s;
}

TEST_F(Checksum, AgreesWithCksum)
{
    // The empty file does not give 0: cksum starts from 0, adds no length bytes for a length of
    // zero, and then inverts all the bits, which makes 4294967295.
    const struct {
        const char *name;
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"empty", "", 4294967295u},
        {"a", "a", 1220704766u},
        {"fox", "The quick brown fox jumps over the lazy dog", 2074844392u},
        {"zeros", std::string(100000, '\0'), 1260869142u},
    };
    for (const auto &c : cases) {
        std::ofstream(at(c.name), std::ios::binary) << c.bytes;
        sum s = of_file(at(c.name));
        EXPECT_EQ(s.crc, c.crc) << c.name;
        EXPECT_EQ(s.len, c.bytes.size()) << c.name;
        // The same bytes given in pieces of every split give the same CRC.
        for (size_t cut = 0; cut <= std::min<size_t>(c.bytes.size(), 20); ++cut) {
            // The length enters only in cksum_finish, so the pieces can be fed one after the other
            // but the final call needs the size of the whole. The cuts include both ends: "a" is
            // split at 0 and at 1, so an empty piece must leave the CRC unchanged.
            uint32_t crc = cksum_update(0, c.bytes.data(), cut);
            crc = cksum_update(crc, c.bytes.data() + cut, c.bytes.size() - cut);
            EXPECT_EQ(cksum_finish(crc, c.bytes.size()), c.crc) << c.name << " " << cut;
        }
    }
}

// A file of more than 4 GiB takes its whole length into the CRC.
TEST_F(Checksum, SparseFilesBeyondFourGiB)
{
    {
        // Nine bytes, a hole, then "tail" at 4 GiB + 2: the length is 4294967296 + 2 + 4 =
        // 4294967302, which would be 6 if it were cut to 32 bits.
        int fd = open(at("sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "head data", 9), 9);
        ASSERT_EQ(pwrite(fd, "tail", 4, 4294967296LL + 2), 4);
        close(fd);
        // This file begins with a hole of 5000000 bytes and, after the three bytes of "mid", ends
        // with another, since ftruncate lengthens it to 9000000 without writing.
        fd = open(at("holefirst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "mid", 3, 5000000), 3);
        ASSERT_EQ(ftruncate(fd, 9000000), 0);
        close(fd);
    }
    struct stat st {};
    ASSERT_EQ(stat(at("sparse").c_str(), &st), 0);
    // st_blocks counts units of 512 bytes. More than 64 MiB in use means that the hole was filled
    // on disk; the skip leaves the test, so holefirst is not checked either.
    if ((uint64_t)st.st_blocks * 512 > (64u << 20)) GTEST_SKIP() << "this file system does not keep holes";
    sum s = of_file(at("sparse"));
    EXPECT_EQ(s.len, 4294967302ull);
    EXPECT_EQ(s.crc, 3564280893u);
    s = of_file(at("holefirst"));
    EXPECT_EQ(s.len, 9000000u);
    EXPECT_EQ(s.crc, 4195822680u);
}

// A pipe cannot seek, so file_cksum has to manage with plain reads, and for a file it must not go
// back to the start.
TEST_F(Checksum, ReadsFromTheCurrentPositionOfPipesToo)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(::write(p[1], "a", 1), 1);
    // The write end has to be closed first: a read from a pipe reports the end only when no writer
    // is left, so the sum would otherwise wait for ever.
    close(p[1]);
    uint32_t crc = 0;
    uint64_t len = 0;
    EXPECT_EQ(file_cksum(p[0], &crc, &len), 0);
    close(p[0]);
    EXPECT_EQ(crc, 1220704766u);
    EXPECT_EQ(len, 1u);

    std::ofstream(at("two"), std::ios::binary) << "xa";
    int fd = open(at("two").c_str(), O_RDONLY);
    // Past the "x" only "a" is left, so the CRC is that of the one-byte file.
    ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);
    EXPECT_EQ(file_cksum(fd, &crc, &len), 0);
    close(fd);
    EXPECT_EQ(crc, 1220704766u);
}

TEST_F(Checksum, FetchedCopiesAgainstTheirSumFiles)
{
    // The source folder holds pkg.ado and maybe its checksum files; the
    // fetched copy is copy.ado.
    mkdir_("src");
    write("src/pkg.ado", "The quick brown fox jumps over the lazy dog");
    write("copy.ado", "The quick brown fox jumps over the lazy dog");
    const std::string src = at("src/pkg.ado"), copy = at("copy.ado");
    // A checksum file holds three values, the last two being length and CRC; the fox text has 43
    // bytes and CRC 2074844392. A wrong CRC or a wrong length gives 639. With 2 as the first value
    // the others are not held against the copy: "2 0 0" passes.
    const struct {
        const char *sum_name;   // null: no checksum file
        std::string text;
        int rc;
        const char *shown;
    } cases[] = {
        {nullptr, "", 0, ""},
        {"src/pkg.ado.sum", "1 43 2074844392\n", 0, ""},
        {"src/pkg.sum", "1 43 2074844392\n", 0, ""},
        {"src/pkg.ado.sum", "1 43 2074844393\n", 639, "file transmission error (checksums do not match)\n"},
        {"src/pkg.sum", "1 44 2074844392\n", 639, "file transmission error (checksums do not match)\n"},
        {"src/pkg.ado.sum", "2 0 0\n", 0, ""},
        {"src/pkg.ado.sum", "1 43\n", 616, "wrong number of values in checksum file\n"},
        {"src/pkg.ado.sum", "checksum\n", 616, "wrong number of values in checksum file\n"},
        {"src/pkg.ado.sum", std::string(100, '1'), 692, "I/O error on read"},
        {"src/pkg.ado.sum", "  1\t43   2074844392 trailing words\n", 0, ""},
    };
    for (const auto &c : cases) {
        // Both names are cleared for each row, so a file left by the row before cannot decide the
        // result.
        unlink(at("src/pkg.ado.sum").c_str());
        unlink(at("src/pkg.sum").c_str());
        if (c.sum_name) write(c.sum_name, c.text);
        err_capture cap;
        EXPECT_EQ(checksum_file(src.c_str(), copy.c_str()), c.rc) << c.text;
        // An empty text is found in any output, so rows without a message are decided by their
        // return code.
        EXPECT_NE(cap.text().find(c.shown), std::string::npos) << cap.text();
    }
    // A source whose own extension is .sum needs no second checksum file.
    write("src/data.sum", "x");
    // The copy holds the fox text and the source only "x", yet the result is 0, because no
    // comparison takes place.
    EXPECT_EQ(checksum_file(at("src/data.sum").c_str(), copy.c_str()), 0);
}

}  // namespace
