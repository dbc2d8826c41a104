// Component updates of the ado files (BASE), the documentation
// (<install>/docs) and the utilities (<install>/utilities), each in three
// stages: the check compares the installed level with the site's; the
// download brings the changed files of the site's listing into the
// component's folder of the temporary area and records the level there;
// the installation copies them into the component's folder and records the
// level there. A listing entry whose source or name could reach outside the
// folder it is joined to stops the stage (691) before anything is placed.
#pragma once
#include <string>

enum update_component : int { COMP_ADO = 0, COMP_DOCS = 1, COMP_UTILITIES = 2 };

// Contacts the site (quietly unless verbose); *needed tells whether the
// site's level is newer than the installed one (day 1 with force). Unless
// check_only, a needed download runs under a lock on the target folder.
// 0 or a code (601 for an ado level that is no date).
int component_check(update_component c, const std::string &site, const std::string &target,
                    const std::string &temp_root, bool force, bool check_only, bool *needed, bool verbose,
                    const std::string &class_word);
// The download of the entries newer than installed (a day number) into
// the temporary area; a level that is there already is not fetched again.
int component_download(update_component c, const std::string &temp_root, double installed,
                       const std::string &available, bool verbose, const std::string &class_word);
// Copies the downloaded level from temp_folder into target (ado: into its
// letter folders when lettered) and records it there.
int component_install(update_component c, const std::string &target, const std::string &temp_folder,
                      bool lettered, bool force, bool verbose);
// update ado, update documentation and update utilities (under
// update_oride), reading their options from the command line.
int update_component_cmd(update_component c);

// The target folder of a component in a standard installation.
std::string component_target(update_component c);
// The component's folder name in the temporary area.
const char *component_temp_name(update_component c);
