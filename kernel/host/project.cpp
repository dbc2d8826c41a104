// The desktop's entries to the project model.
#include "include/korva/host/project.h"

#include "kernel/java/proj_model.h"

namespace {

// A handle of the model's project id, for the calls the handle makes.
proj_handle handle(int id)
{
    proj_handle h;
    h.id = id;
    return h;
}

}  // namespace

int host_project_new(const std::string &name, const std::string &path) { return proj_handle(name, path).id; }

int host_project_open_from(const std::string &path, const std::string &base, std::string *full)
{
    proj_handle h;
    h.OpenProject2(path, base);
    *full = h.path;
    return h.id;
}

int host_project_open(const std::string &path, int flag) { return java_projects_openProject(path, flag); }

int host_project_close(int id) { return java_projects_closeProject(id); }

int host_project_tree_depth_list(int id) { return java_projects_getTreeDepthList(id); }

int host_project_tree_size(int id) { return java_projects_getTreeSize(id); }

int host_project_node_type(int id, int row) { return java_projects_getNodeType(id, row); }

int host_project_node_collapsed(int id, int row) { return java_projects_getNodeIsCollapsed(id, row); }

int host_project_node_level(int id, int row) { return java_projects_getNodeLevel(id, row); }

int host_project_node_path_relative(int id, int row) { return java_projects_getNodePathIsRel(id, row); }

int host_project_remove_node(int id, int row) { return java_projects_removeNode(id, row); }

int host_project_toggle_collapsed(int id, int row) { return java_projects_chgNodeCollapsed(id, row); }

int host_project_add_node_at(int id, int parent, const std::string &name, int kind, const std::string &path, int at,
                             int relative)
{
    return java_projects_addNodeAt(id, parent, name, kind, path, at, relative);
}

int host_project_add_group_with_selection_filtered(int id, const std::vector<int32_t> &rows, const std::string &name,
                                                   const std::string &filter, int ignore_case, int match_any, int mode)
{
    return java_projects_addNewGroupWithSelection(id, rows, name, filter, ignore_case, match_any, mode);
}

int host_project_in_use(int id) { return java_projects_isInUse(id); }

int host_project_dirty(int id) { return java_projects_isDirty(id); }

int host_project_is_new(int id) { return java_projects_isNew(id); }

int host_project_node_parent(int id, int row) { return java_projects_getNodeParent(id, row); }

int host_project_node_children_filtered(int id, int row) { return java_projects_getNodeNoOfChildFiltered(id, row); }

int host_project_node_last_child(int id, int row) { return java_projects_isLastChild(id, row); }

int host_project_node_virtual_level(int id, int row) { return java_projects_getNodeVirtualLevel(id, row); }

int host_project_remove_nodes_filtered(int id, const std::vector<int32_t> &rows)
{
    return java_projects_removeNodesWithFilter(id, rows);
}

int host_project_set_paths_relative(int id, int row, bool relative)
{
    return java_projects_chgFileNodesPathStatus(id, row, relative);
}

int host_project_sort_rows(int id, int group, std::vector<int32_t> *rows)
{
    return java_projects_sortNode(id, group, rows);
}

int host_project_move_nodes(int id, std::vector<int32_t> *rows, int target, bool filtered)
{
    return java_projects_moveNodes(id, rows, target, filtered);
}

int host_project_save(int id, const std::string &path) { return java_projects_saveProject(id, path); }

std::string host_project_node_name(int id, int row)
{
    const proj_handle h = handle(id);
    return h.GetNodeName(row);
}

std::string host_project_node_path(int id, int row, int absolute)
{
    const proj_handle h = handle(id);
    return h.GetNodePath(row, absolute);
}

std::string host_project_temp_node_path(int id)
{
    const proj_handle h = handle(id);
    return h.GetTempNodePath();
}

std::string host_project_node_parent_path(int id, int row)
{
    const proj_handle h = handle(id);
    return h.GetNodeParentPath(row);
}

std::string host_project_node_extension(int id, int row)
{
    const proj_handle h = handle(id);
    return h.GetNodeExtension(row);
}

int host_project_rename_node(int id, int row, const std::string &name)
{
    proj_handle h = handle(id);
    return h.ChgNodeName(row, name);
}

int host_project_rename_node_filtered(int id, int row, const std::string &name, const std::string &filter,
                                      int ignore_case, int match_any, int mode)
{
    proj_handle h = handle(id);
    return h.ChgNodeNameWithFilter(row, name, filter, ignore_case, match_any, mode);
}

int host_project_set_node_path(int id, int row, const std::string &path)
{
    proj_handle h = handle(id);
    return h.ChgNodePath(row, path);
}

int host_project_set_node_path_filtered(int id, int row, const std::string &path, const std::string &filter,
                                        int ignore_case, int match_any, int mode)
{
    proj_handle h = handle(id);
    return h.SetNodePathWithFilter(row, path, filter, ignore_case, match_any, mode);
}

int host_project_add_group(int id, int parent, const std::string &name)
{
    proj_handle h = handle(id);
    return h.AddNewGroup(parent, name);
}

int host_project_add_group_with_selection(int id, const int32_t *rows, int count, const std::string &name)
{
    proj_handle h = handle(id);
    return h.AddNewGroupWithSelection(rows, count, name);
}

int host_project_filter_tree(int id, const std::string &filter, int ignore_case, int match_any, int mode)
{
    proj_handle h = handle(id);
    return h.FilterTree(filter, ignore_case, match_any, mode);
}

int host_project_find_in_tree(int id, int from, int bound, const std::string &text, int ignore_case, int match_any,
                              int mode, int backwards)
{
    proj_handle h = handle(id);
    return h.FindInTree(from, bound, text, ignore_case, match_any, mode, backwards);
}

int host_project_add_file_filtered(int id, int group, const std::string &path, const std::string &filter, int flag)
{
    proj_handle h = handle(id);
    return h.AddFileAtFilter(group, path, filter, flag);
}

int host_project_add_folder(int id, int row, const std::string &folder, int flag)
{
    proj_handle h = handle(id);
    return h.AddDir(row, folder, flag);
}

int host_project_add_folder_filtered(int id, int row, const std::string &folder, int flag, const std::string &filter,
                                     int ignore_case, int match_any, int mode)
{
    proj_handle h = handle(id);
    return h.AddFolderFiltered(row, folder, flag, filter, ignore_case, match_any, mode);
}

int host_project_file_in_group(int id, int group, const std::string &path, const std::string &second)
{
    proj_handle h = handle(id);
    return h.IsFileExistInGroup(group, path, second);
}
