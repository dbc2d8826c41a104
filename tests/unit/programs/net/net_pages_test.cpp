// The Viewer's entries of the package commands write their pages to the
// current output stream: page mode (a stream other than the Results) adds
// headings, links and the list of choices after a conflict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/programs/net/ado_cmd.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_search.h"
#include "kernel/programs/net/net_state.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

// Runs a page entry under a capture and hands back its text, one newline after each line, with the
// return code kept in last_rc. The entries share the global netst, so a page can depend on the one
// shown before it.
struct NetPages : temp_tree {
    std::string page(int (*entry)(const std::string &), const std::string &text)
    {
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        last_rc = entry(text);
        std::string all;
        for (auto &l : kmcl_capture_end(&cap)) all += l + "\n";
        return all;
    }
    int last_rc = 0;
    void TearDown() override
    {
        // netst outlives the test and may point into the temporary folder, so its flags and
        // history are reset before that folder is removed.
        netst.ado_dir_set = false;
        netst.site_loaded = false;
        netst.history_index = -1;
        temp_tree::TearDown();
    }
};

// These wrappers bring three entries with different parameters to the one signature that page()
// accepts.
int link_page(const std::string &t) { return net_link_page(t.c_str(), 1); }
int view(const std::string &t) { return help_file_find(t.c_str()); }
int ado_page(const std::string &t) { return ado_show_page(t.c_str(), 0, 1); }

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST_F(NetPages, InstallPagesWithConflictChoices)
{
    mkdir_("site");
    write("site/korva.toc", "v 3\nd Site\np p A package\n");
    write("site/p.pkg", "v 3\nd p: a package\nf p.ado\n");
    write("site/p.ado", "one\n");
    mkdir_("ado");
    // Installing into the temporary folder keeps the test away from the user's own ado directory.
    netst.ado_dir = at("ado/");
    netst.ado_dir_set = true;
    std::string out = page(link_page, "from \"" + at("site") + "\"");
    EXPECT_TRUE(has(out, "PACKAGES you could -net describe-:")) << out;
    EXPECT_TRUE(has(out, "(click here to return to the previous screen)")) << out;
    EXPECT_EQ(last_rc, 2);  // the first entry of the site history
    // The command names no site; it relies on the one that the "from" page just loaded, so the
    // order of these pages matters.
    out = page(link_page, "install p");
    EXPECT_TRUE(has(out, "package installation")) << out;
    EXPECT_TRUE(has(out, "installation complete.")) << out;
    // The installed copy still holds "one", so the changed site file now conflicts with it and the
    // same command ends in r(602) with the list of choices.
    write("site/p.ado", "two\n");
    out = page(link_page, "install p");
    EXPECT_TRUE(has(out, "Possible things to do:")) << out;
    EXPECT_TRUE(has(out, "Force installation replacing already-installed files")) << out;
    EXPECT_TRUE(has(out, "r(602);")) << out;
    // Shown again (run flag 0), an installation page only describes.
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    net_link_page("install p", 0);
    std::string again;
    for (auto &l : kmcl_capture_end(&cap)) again += l + "\n";
    EXPECT_TRUE(has(again, "INSTALLATION FILES")) << again;
    EXPECT_FALSE(has(again, "Possible things to do:")) << again;
    out = page(ado_page, "dir, from(\"" + at("ado") + "\")");
    EXPECT_TRUE(has(out, "directory of installed community-contributed packages")) << out;
    EXPECT_TRUE(has(out, "p: a package")) << out;
}

TEST_F(NetPages, ViewShowsPlainTextAsWrittenAndKmclInterpreted)
{
    write("notes.txt", "{bf:bold} text");
    write("x.kmcl", "{bf:bold} text\n");
    // Both files hold the same directive, but only the one named .kmcl is interpreted; the .txt
    // file shows its braces as written.
    std::string out = page(view, "\"" + at("notes.txt") + "\"");
    EXPECT_TRUE(has(out, "{bf:bold} text")) << out;
    out = page(view, "\"" + at("x.kmcl") + "\"");
    EXPECT_TRUE(has(out, "bold text")) << out;
    EXPECT_FALSE(has(out, "{bf")) << out;
    // An unknown option gives 198 and echoes the request, while a file not found along the adopath
    // gives 601.
    out = page(view, "\"" + at("notes.txt") + "\", bogus");
    EXPECT_EQ(last_rc, 198);
    EXPECT_TRUE(has(out, "request was:")) << out;
    out = page(view, "nosuchfile.krhlp, adopath");
    EXPECT_EQ(last_rc, 601);
}

// The file is read in blocks of 512 bytes: a directive that a block ends
// inside is completed by the next block, with no style written between.
TEST_F(NetPages, ViewKeepsDirectivesThatCrossABlock)
{
    // The text is about 1,500 bytes long and so spans two block boundaries, at 512 and 1024.
    // Lengthening the first line by three characters per round moves both boundaries to other
    // places within a directive.
    for (int shift = 0; shift < 24; shift += 3) {
        std::string text(static_cast<size_t>(shift), 'x');
        text += "\n";
        for (int i = 1; i <= 60; ++i)
            text += "{bf:item" + std::to_string(i) + "} {ul:under" + std::to_string(i) + "}\n";
        write("cross.kmcl", text);
        const std::string out = page(view, "\"" + at("cross.kmcl") + "\"");
        // The newline in the sought text shows that nothing was written between the second word
        // and the end of its line.
        for (int i = 1; i <= 60; ++i)
            EXPECT_TRUE(has(out, "item" + std::to_string(i) + " under" + std::to_string(i) + "\n"))
                << "shift " << shift << ", line " << i << "\n" << out;
        // A leftover brace would mean that half a directive was printed as plain text.
        EXPECT_FALSE(has(out, "{")) << "shift " << shift << "\n" << out;
    }
}

}  // namespace
