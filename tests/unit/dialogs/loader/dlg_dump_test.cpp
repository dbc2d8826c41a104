// The listing of a parsed definition and the busy box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/dialogs/loader/dlg_dump.h"
#include "tests/unit/dialogs/loader/loader_fixture.h"

namespace {

// The lines of a text with their trailing blanks removed.
std::vector<std::string> lines_of(const std::string &text)
{
    // Trailing blanks go because the listing may print one after a label whose value is empty, and
    // they would be invisible in the expected text. A line of nothing but blanks becomes an empty
    // entry, so blank lines still count in a comparison.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The empty test has to come first, since back() on an empty string is undefined.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

template <class F>
std::string captured(F &&f)
{
    // The capture must exist before f runs, and its text must be taken before it goes out of
    // scope, so the three steps cannot be reordered.
    err_capture cap;
    f();
    return cap.text();
}

}  // namespace

using DialogDump = loader_test;

TEST_F(DialogDump, ListingLineForLine)
{
    // A dot leaves a coordinate open, and the listing shows it as 40000. The check box position is
    // worked out from the browse control before it at 10 50 200: @ repeats a value and +20 adds to
    // it, which gives 10 70 200.
    dlg_file("tst", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\n"
                    "DIALOG main, title(\"Main\") tabtitle(\"Tab\")\nBEGIN\n"
                    "  TEXT tx 10 10 100 ., label(\"Name:\") right\n"
                    "  COMBOBOX cb 10 30 100 ., dropdownlist contents(clist)\n"
                    "  BROWSE fb 10 50 200 ., buttonwidth(90) label(File)\n"
                    "  CHECKBOX ck @ +20 @ ., label(On) clickon(script s1)\n"
                    "END\n"
                    "SCRIPT s1\nBEGIN\n  main.tx.hide\nEND\n"
                    "LIST clist\nBEGIN\n  a\n  b\nEND\n"
                    "PROGRAM command\nBEGIN\n  put \"x\"\nEND\n");
    ASSERT_EQ(parse("tst"), 0);
    const std::string out = captured([&] { dlg_def_dump(def.get()); });
    // The comparison is exact apart from trailing blanks, so order and spacing matter, as in
    // "dropdownlist:1" with no gap. VERSION 14.0 is listed as 1400, a hundred times the number
    // written. "(nil)" is how glibc prints a null pointer.
    const std::vector<std::string> want = {
        "resource tst_dlg, from tst",
        "    position: 40000 40000 400 200",
        "    defck: (nil)",
        "    version: 1400",
        "numdialogs: 1",
        "dialog 0: main",
        "    label:       Main",
        "    tabtitle: Tab",
        "    numcontrols: 4",
        "text tx",
        "    position:    10 10 100 40000",
        "    label:       Name:",
        "    error:",
        "    alignment:   right",
        "combobox    cb",
        "    position:    10 30 100 40000",
        "    label:",
        "    error:",
        "    default:",
        "    nomemory:    0",
        "    option:",
        "    tooltip:",
        "    contents:    clist",
        "    values:",
        "    dropdown:    0",
        "    dropdownlist:1",
        "    append:      0",
        "    onselchange:",
        "    onselchangelist:",
        "browse fb",
        "    position:    10 50 200 40000",
        "    label:       File",
        "    error:",
        "    dialogtitle:",
        "    buttonwidth: 90",
        "    default:",
        "    nomemory:    0",
        "    option:",
        "    tooltip:",
        "    onchange:",
        "    save:        0",
        "    filter:",
        "    defext:",
        "checkbox ck",
        "    position:    10 70 200 40000",
        "    label:       On",
        "    error:",
        "    groupbox:    0",
        "    default:",
        "    nomemory:    0",
        "    option:",
        "    tooltip:",
        "    onclickon:   script s1",
        "    onclickoff:",
        "",
        "numscripts: 1",
        "script 0: s1",
        "    numactions: 1",
        "    BEGIN",
        "    main.tx.hide",
        "    END",
        "",
        "numlists: 1",
        "list 0: clist",
        "    numitems: 2",
        "    BEGIN",
        "    a",
        "    b",
        "    END",
        "",
        "numpgms: 1",
        "pgm 0: command",
        "    numplines: 1",
        "    BEGIN",
        "    put \"x\"",
        "    END",
        "",
    };
    EXPECT_EQ(lines_of(out), want);
}

TEST_F(DialogDump, EmptySectionsPrintTheirCountOnly)
{
    // The smallest source here, with a version and a position but no blocks. 9.2 must come out as
    // exactly 920.
    dlg_file("e", "VERSION 9.2\nPOSITION 1 2 3 4\n");
    ASSERT_EQ(parse("e"), 0);
    // An empty section has neither a BEGIN and END pair nor the blank line that closes a filled
    // one in the full listing.
    const std::vector<std::string> want = {
        "resource e_dlg, from e", "    position: 1 2 3 4", "    defck: (nil)", "    version: 920",
        "numdialogs: 0",          "numscripts: 0",          "numlists: 0",       "numpgms: 0",
    };
    EXPECT_EQ(lines_of(captured([&] { dlg_def_dump(def.get()); })), want);
}

// Builds the records by hand instead of parsing, which allows values the parser would not deliver,
// such as a fractional button width.
TEST(DialogDumpBlocks, ButtonWidthAndAlignment)
{
    auto browse = std::make_unique<dlg_ctl_browse>();
    // Clears the whole record so that the fields not set below print as zero or empty text.
    std::memset(static_cast<void *>(browse.get()), 0, sizeof *browse);
    std::strcpy(browse->name, "fb");
    browse->buttonwidth = 80.4;
    const std::string out = captured([&] { dlg_def_dump_browse(browse.get()); });
    // The pattern runs up to the line end, so "80.4" would not match; the width must be printed
    // without its fraction.
    EXPECT_NE(out.find("    buttonwidth: 80\n"), std::string::npos) << out;

    // Alignments as words: 1 center, 2 right, anything else left.
    auto page = std::make_unique<dlg_def_page>();
    std::memset(static_cast<void *>(page.get()), 0, sizeof *page);
    std::strcpy(page->name, "p");
    dlg_ctl_text texts[4];
    const int32_t aligns[4] = {0, 1, 2, 7};
    for (int i = 0; i < 4; ++i) {
        std::memset(static_cast<void *>(&texts[i]), 0, sizeof texts[i]);
        std::snprintf(texts[i].name, sizeof texts[i].name, "t%d", i);
        texts[i].alignment = aligns[i];
        // The page stores plain pointers to the local array, so texts must stay alive until the
        // dump has run.
        page->controls[i] = dlg_def_control{DLG_KIND_TEXT, &texts[i]};
    }
    // Kind 99 has no listing of its own. It borrows a text record, yet the expected result has no
    // fifth alignment line, which shows that the record is not printed as text.
    page->controls[4] = dlg_def_control{99, &texts[0]};
    // Must match the slots filled above, four texts and the unknown one.
    page->count = 5;
    std::vector<std::string> got;
    for (const std::string &l : lines_of(captured([&] { dlg_def_dump_page(page.get()); })))
        if (l.find("alignment") != std::string::npos || l.find("unknown") != std::string::npos)
            got.push_back(l);
    const std::vector<std::string> want = {"    alignment:   left", "    alignment:   center",
                                           "    alignment:   right", "    alignment:   left", "unknown type 99!"};
    EXPECT_EQ(got, want);
}

TEST_F(DialogDump, BusyBoxShowsBothTexts)
{
    // Starts at -1 so that the 0 checked below has to come from the call itself.
    int answer = -1;
    const std::string out = captured([&] { answer = dlg_msg_busy(nullptr); });
    EXPECT_EQ(answer, 0);
    EXPECT_NE(out.find("busy now"), std::string::npos) << out;
    EXPECT_NE(out.find("try later"), std::string::npos) << out;
}
