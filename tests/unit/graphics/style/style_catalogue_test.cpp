// Style catalogues: the path-list iterator and the naming of the label
// object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/graphics/style/style_catalogue.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

std::vector<std::string> elements(const char *list)
{
    std::vector<std::string> out;
    char buf[PATH_BUF_SIZE];
    const char *cursor = nullptr;
    while ((cursor = style_value_lookup(buf, list, cursor))) out.push_back(buf);
    return out;
}

TEST(StyleValueLookup, SplitsOnBlanksAndSemicolonsAndKeepsQuotedFolders)
{
    struct row {
        const char *list;
        std::vector<std::string> want;
    } rows[] = {
        {"a;b c", {"a", "b", "c"}},
        {"\"my folder\";x", {"my folder", "x"}},
        {"`\"two words\"';y", {"two words", "y"}},
        {"  ;;", {""}},   // a leading semicolon leaves one empty element: the current folder
        {"\"", {}},
        {"`\"never closed", {}},
    };
    for (const row &r : rows) EXPECT_EQ(elements(r.list), r.want) << r.list;
    // An element longer than 5,287 bytes ends the list.
    const std::string big = "a;" + std::string(5288, 'x') + ";b";
    EXPECT_EQ(elements(big.c_str()), std::vector<std::string>{"a"});
}

TEST(StyleLabelObject, CutsTheObjectNameTo122Bytes)
{
    EXPECT_EQ(style_label_object("__STYLES"), "__STYLES_LABEL");
    const std::string name(130, 'o');
    EXPECT_EQ(style_label_object(name.c_str()), std::string(122, 'o') + "_LABEL");
}

}  // namespace
