// The project manager pane's handle of one open project: the model's id,
// the project file's full path and the pane that owns it, with the calls
// the pane makes on the project's nodes (see include/korva/host/project.h
// for the rows and the results).
#pragma once
#include <cstdint>
#include <string>

#include "include/korva/host/project.h"

class CKrProjectManager;

struct CProjectHandle {
    int32_t id = -1;                        // the model's handle; -1 none
    std::string path;                       // full path of the project file
    CKrProjectManager *manager = nullptr;   // the pane that owns the handle

    CProjectHandle() = default;
    // A new project named name whose file is path.
    CProjectHandle(const std::string &name, const std::string &path);

    // Opens path (relative to base when relative) and takes the project's
    // full path from the model; id negative or -1 on failure.
    void OpenProject2(const std::string &path, const std::string &base);
    int SaveProject() { return host_project_save(id, path); }
    std::string GetNodeName(int row) const { return host_project_node_name(id, row); }
    std::string GetNodePath(int row, int absolute) const { return host_project_node_path(id, row, absolute); }
    std::string GetTempNodePath() const { return host_project_temp_node_path(id); }
    std::string GetNodeParentPath(int row) const { return host_project_node_parent_path(id, row); }
    std::string GetNodeExtension(int row) const { return host_project_node_extension(id, row); }
    int ChgNodeName(int row, const std::string &name) { return host_project_rename_node(id, row, name); }
    int ChgNodeNameWithFilter(int row, const std::string &name, const std::string &filter, int ignore_case,
                              int match_any, int mode)
    {
        return host_project_rename_node_filtered(id, row, name, filter, ignore_case, match_any, mode);
    }
    int ChgNodePath(int row, const std::string &file) { return host_project_set_node_path(id, row, file); }
    int SetNodePathWithFilter(int row, const std::string &file, const std::string &filter, int ignore_case,
                              int match_any, int mode)
    {
        return host_project_set_node_path_filtered(id, row, file, filter, ignore_case, match_any, mode);
    }
    int AddNewGroup(int parent, const std::string &name) { return host_project_add_group(id, parent, name); }
    int AddNewGroupWithSelection(const int32_t *rows, int count, const std::string &name)
    {
        return host_project_add_group_with_selection(id, rows, count, name);
    }
    int FilterTree(const std::string &filter, int ignore_case, int match_any, int mode)
    {
        return host_project_filter_tree(id, filter, ignore_case, match_any, mode);
    }
    int FindInTree(int from, int bound, const std::string &text, int ignore_case, int match_any, int mode,
                   int backwards)
    {
        return host_project_find_in_tree(id, from, bound, text, ignore_case, match_any, mode, backwards);
    }
    int AddFileAtFilter(int group, const std::string &file, const std::string &filter, int flag)
    {
        return host_project_add_file_filtered(id, group, file, filter, flag);
    }
    int AddDir(int row, const std::string &folder, int flag) { return host_project_add_folder(id, row, folder, flag); }
    int AddFolderFiltered(int row, const std::string &folder, int flag, const std::string &filter, int ignore_case,
                          int match_any, int mode)
    {
        return host_project_add_folder_filtered(id, row, folder, flag, filter, ignore_case, match_any, mode);
    }
    int IsFileExistInGroup(int group, const std::string &file, const std::string &second)
    {
        return host_project_file_in_group(id, group, file, second);
    }
};
