// Batch mode: the log and job names taken from the batch command, and the
// start-up message queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/winhost/console/batch_mode.h"

namespace {

TEST(BatchNames, FromTheCommand)
{
    struct row {
        const char *command;
        int kmcl;
        int result;
        const char *log;
        const char *job;
    };
    // The log name is the last part of the path, split at either slash and cut at its first dot,
    // so a.b.do gives a.log; kmcl changes only the ending. The job name keeps its path but loses
    // the outer quotes. A command without a do-file logs under korva, and a blank one returns 1.
    const row rows[] = {
        {"do \"my files/job one.do\"", 0, 0, "job one.log", "my files/job one.do"},
        // Start-up writes a file argument between compound quotes.
        {"do `\"my files/job \"one\".do\"' ", 0, 0, "job \"one\".log", "my files/job \"one\".do"},
        {"do `\"/tmp/a\\job.do\"' ", 0, 0, "job.log", "/tmp/a\\job.do"},
        {"run job.2020.do", 0, 0, "job.log", "job.2020.do"},
        // A name without quotes ends at the blank before the do-file's
        // arguments.
        {"do job.do `\"a b\"' `\"c\"' ", 0, 0, "job.log", "job.do"},
        {"do sub/job x y", 0, 0, "job.log", "sub/job"},
        {"summarize x", 0, 0, "korva.log", "summarize x"},
        {"summarize x", 1, 0, "korva.kmcl", "summarize x"},
        {"  do analysis.do", 1, 0, "analysis.kmcl", "analysis.do"},
        {"do C:\\work\\a.b.do ", 0, 0, "a.log", "C:\\work\\a.b.do"},
        {"do /tmp/x/report", 0, 0, "report.log", "/tmp/x/report"},
        {"do", 0, 0, "korva.log", "do"},
        {"dofile x.do", 0, 0, "korva.log", "dofile x.do"},
        {"   ", 0, 1, "korva.log", ""},
        {"", 1, 1, "korva.kmcl", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(batch_parse_command(r.command, r.kmcl), r.result);
        EXPECT_STREQ(batch.log_name, r.log);
        EXPECT_STREQ(batch.job_name, r.job);
    }
}

TEST(BatchNames, OverlongFileNameKeepsTheDefaults)
{
    // The 6000-letter name is no error: the call still returns 0.
    std::string command = "do " + std::string(6000, 'a') + ".do";
    EXPECT_EQ(batch_parse_command(command.c_str(), 0), 0);
    EXPECT_STREQ(batch.log_name, "korva.log");
}

TEST(MessageQueue, FifthMessageShowsTheFourFirst)
{
    // An empty first byte marks a free slot. The batch record outlives each test, so leftover
    // messages would bring the box on early.
    for (auto &slot : batch.slots)
        slot[0] = '\0';
    int shown = batch.boxes_shown;
    // The box goes to standard error; keep the test's output clean.
    std::FILE *saved = stderr;
    std::FILE *sink = std::tmpfile();
    stderr = sink;
    for (const char *m : {"one", "two", "three", "four"})
        win_message_box(m);
    EXPECT_EQ(batch.boxes_shown, shown);
    // With all four slots taken, this call writes them out as one line and then starts again in
    // slot 0.
    win_message_box("five");
    EXPECT_EQ(batch.boxes_shown, shown + 1);
    EXPECT_STREQ(batch.slots[0], "five");
    EXPECT_STREQ(batch.slots[1], "");
    // A null message stores nothing, so slot 0 still reads "five", though that text has reached
    // the output by the time it is read back below.
    win_message_box(nullptr);
    EXPECT_STREQ(batch.slots[0], "five");
    stderr = saved;
    // A stream just written to must be repositioned before it is read.
    std::rewind(sink);
    char line[128] = {};
    std::string text;
    while (std::fgets(line, sizeof line, sink))
        text += line;
    std::fclose(sink);
    EXPECT_EQ(text, "one two three four\nfive\n");
    for (auto &slot : batch.slots)
        slot[0] = '\0';
}

}  // namespace
