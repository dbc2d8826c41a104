// The unit tests never read or write the user's own settings file: unless
// the run names one (KORVA_PREFS), each test process gets a settings file
// of its own in a temporary folder, removed at exit. Without this a test
// that saves a dataset put its temporary file on the user's recent-files
// list, and a setting left in the user's file could change what a test saw.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct own_settings_file {
    std::string dir;
    own_settings_file()
    {
        if (const char *named = std::getenv("KORVA_PREFS"); named && *named)
            return;
        char tmpl[] = "/tmp/korva-unit-XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir = tmpl;
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    }
    ~own_settings_file()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

const own_settings_file the_settings_file;

}  // namespace
