// The programs area's registration hands the file layer its downloads and
// the search its web half: without them a web address would be refused
// (632) and search, net would leave the web out.
#include "kernel/programs/registration.h"

#include <gtest/gtest.h>

#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/help/search_cmd.h"
#include "kernel/programs/file/checksum_cmd.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_search.h"
#include "kernel/programs/net/url_download.h"

TEST(ProgramsRegistration, SetsTheDownloadAndWebSearchHooks)
{
    programs_register();
    EXPECT_EQ(file_url_hook.error_clear, &net_error_clear);
    EXPECT_EQ(file_url_hook.fetch, &url_copy);
    EXPECT_EQ(file_url_hook.checksum, &checksum_file);
    EXPECT_EQ(search_web_hook.search, &search_web);
    EXPECT_EQ(search_web_hook.link_page, &net_link_page);
}
