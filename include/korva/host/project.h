// The project manager's projects, kept by the kernel's project model: a
// project is addressed by the id its open or creation gave, its nodes by
// rows (the place of a node among those shown: row 0 the project; a
// collapsed group hides what is below it, the current filter what does not
// match).
//
// Results: 0 or more success (often a row); PROJ_NOT_FOUND not found or
// not applicable; -1 a text or array result that could not be had;
// PROJ_NO_CLASS the model is missing; PROJ_IN_GROUP the file is already in
// the group; PROJ_HIDDEN done, but the node is hidden by the current
// filter; PROJ_THREW the model failed (its trace printed in the Results).
// A text result is "" when it could not be had.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Node kinds (host_project_node_type).
constexpr int PROJ_NODE_FILE = 0;
constexpr int PROJ_NODE_GROUP = 1;
constexpr int PROJ_NODE_PROJECT = 2;
constexpr int PROJ_NODE_PATH_GROUP = 3;   // a group that also names a folder

constexpr int PROJ_NOT_FOUND = -2;
constexpr int PROJ_NO_CLASS = -5101;
constexpr int PROJ_IN_GROUP = -17000;
constexpr int PROJ_HIDDEN = -17001;
constexpr int PROJ_THREW = 5100;

// Bytes of a text result kept (longer ones are cut at a character's start).
constexpr size_t PROJ_TEXT_MAX = 5286;

// A new project named name whose file is path: its id, negative on
// failure.
int host_project_new(const std::string &name, const std::string &path);
// Opens a project file (flag 0): its id, negative on failure.
int host_project_open(const std::string &path, int flag);
// Opens path, relative to base when relative: its id, with the project's
// full path in *full; negative (or -1 when the model has no path for it)
// on failure, *full then empty.
int host_project_open_from(const std::string &path, const std::string &base, std::string *full);
// Writes the project to its file path.
int host_project_save(int id, const std::string &path);
int host_project_close(int id);
int host_project_in_use(int id);
int host_project_dirty(int id);
int host_project_is_new(int id);
// The tree: the depth list made anew, and the rows shown.
int host_project_tree_depth_list(int id);
int host_project_tree_size(int id);
// A node's kind, state, place and texts.
int host_project_node_type(int id, int row);
int host_project_node_collapsed(int id, int row);
int host_project_node_level(int id, int row);
int host_project_node_path_relative(int id, int row);
int host_project_node_parent(int id, int row);
int host_project_node_children_filtered(int id, int row);
int host_project_node_last_child(int id, int row);
int host_project_node_virtual_level(int id, int row);
std::string host_project_node_name(int id, int row);
std::string host_project_node_path(int id, int row, int absolute);
std::string host_project_temp_node_path(int id);
std::string host_project_node_parent_path(int id, int row);
std::string host_project_node_extension(int id, int row);
// Changes to the tree; a _filtered form keeps the current filter (its
// text, case, all words and mode) in force.
int host_project_toggle_collapsed(int id, int row);
int host_project_remove_node(int id, int row);
int host_project_remove_nodes_filtered(int id, const std::vector<int32_t> &rows);
int host_project_add_node_at(int id, int parent, const std::string &name, int kind, const std::string &path, int at,
                             int relative);
int host_project_add_group(int id, int parent, const std::string &name);
int host_project_add_group_with_selection(int id, const int32_t *rows, int count, const std::string &name);
int host_project_add_group_with_selection_filtered(int id, const std::vector<int32_t> &rows, const std::string &name,
                                                   const std::string &filter, int ignore_case, int match_any, int mode);
int host_project_rename_node(int id, int row, const std::string &name);
int host_project_rename_node_filtered(int id, int row, const std::string &name, const std::string &filter,
                                      int ignore_case, int match_any, int mode);
int host_project_set_node_path(int id, int row, const std::string &path);
int host_project_set_node_path_filtered(int id, int row, const std::string &path, const std::string &filter,
                                        int ignore_case, int match_any, int mode);
int host_project_set_paths_relative(int id, int row, bool relative);
int host_project_add_file_filtered(int id, int group, const std::string &path, const std::string &filter, int flag);
int host_project_add_folder(int id, int row, const std::string &folder, int flag);
int host_project_add_folder_filtered(int id, int row, const std::string &folder, int flag, const std::string &filter,
                                     int ignore_case, int match_any, int mode);
int host_project_file_in_group(int id, int group, const std::string &path, const std::string &second);
int host_project_filter_tree(int id, const std::string &filter, int ignore_case, int match_any, int mode);
int host_project_find_in_tree(int id, int from, int bound, const std::string &text, int ignore_case, int match_any,
                              int mode, int backwards);
// sort_rows and move_nodes: the rows answered replace the front of *rows;
// their number, or a failure code.
int host_project_sort_rows(int id, int group, std::vector<int32_t> *rows);
int host_project_move_nodes(int id, std::vector<int32_t> *rows, int target, bool filtered);
