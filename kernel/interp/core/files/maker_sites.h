// The maker's web addresses: the web site that "KORVA" in a net location
// stands for, its update page and update site, the download site that net starts at, the
// news file, the search service and the software archives of the maker's
// two periodicals. They are reserved example addresses, so that no default
// reaches a real host; a site, a proxy or an engine() option names another.
#pragma once

constexpr const char *KORVA_SITE_URL = "https://www.korva.example";
// The page of tips on the PDF documentation, named when no PDF reader can
// be started.
constexpr const char *KORVA_PDF_TIPS_URL = "https://www.korva.example/support/pdf-documentation";
constexpr const char *KORVA_UPDATE_PAGE = "https://www.korva.example/updates";
// The update site that update contacts by default and that the word KORVA
// names, and the update folder of this release below it: a web site's
// index must announce exactly this folder. Both go over the verifying
// (https) route.
constexpr const char *KORVA_UPDATE_SITE = "https://www.korva.example/updates";
constexpr const char *KORVA_UPDATE_FOLDER = "https://www.korva.example/updates/korva151/";
// The site net shows first, and the news file news shows.
constexpr const char *NET_HOME_SITE = "http://www.korva.example";
constexpr const char *NEWS_URL = "http://www.korva.example/news/news.kmcl";
// The search service; the query is its "websee.cgi".
constexpr const char *SEARCH_SITE = "http://search.korva.example";
// The periodicals' software archives, unless the global macros of these
// names hold other addresses.
constexpr const char *BULLETIN_ARCHIVE = "http://www.korva.example/bulletin";
constexpr const char *BULLETIN_MACRO = "S_KBSITE";
constexpr const char *JOURNAL_ARCHIVE = "http://www.korva.example/journal";
constexpr const char *JOURNAL_MACRO = "S_KJSITE";
// The outside archive of user-written packages: downloads from it are
// tried again when the connection breaks during the reply.
constexpr const char *PACKAGE_ARCHIVE = "http://archive.korva.example/";
constexpr int PACKAGE_ARCHIVE_TRIES = 10;
