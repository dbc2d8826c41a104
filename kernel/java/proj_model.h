// The native side of the project model: every project of the project
// manager lives in the Java class com/korva/projmanager/Projects, reached
// through static methods called with one fixed sequence (attach, class,
// Java strings and int arrays, method, call, local references deleted,
// exception checked). Nothing is cached here: each call looks the class and
// the method up again.
//
// Nodes are addressed by rows: the place of a node in the model's list of
// the nodes shown (row 0 the project; a collapsed group hides what is below
// it, the current filter hides what does not match).
//
// Results: 0 or more success (often a row); PROJ_NOT_FOUND not found or not
// applicable; -1 a text or array result that could not be had;
// PROJ_NO_CLASS the class is missing or a text did not become a Java
// string; PROJ_IN_GROUP the file is already in the group; PROJ_HIDDEN done,
// but the node is hidden by the current filter; PROJ_THREW the method threw
// or does not exist (its stack trace printed in the Results window); the
// negated code of jvm_attach when the virtual machine cannot be attached.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The node kinds and result codes.
#include "include/korva/host/project.h"

// One argument of a model call: an int, a UTF-8 text, or an int array.
struct proj_arg {
    enum kind_t { INT, TEXT, INTS } kind = INT;
    int32_t i = 0;
    std::string s;
    std::vector<int32_t> ints;
};
proj_arg proj_int(int32_t v);
proj_arg proj_text(std::string s);
proj_arg proj_ints(std::vector<int32_t> v);

// The sequence for an int method.
int proj_call_int(const char *method, const char *sig, const std::vector<proj_arg> &args);
// For a String method: the text in *out (empty on any failure, a null
// answer included); 0, or the failure code (-1 for a null answer).
int proj_call_text(const char *method, const char *sig, const std::vector<proj_arg> &args, std::string *out);
// For an int[] method: the answer's elements are copied over the front of
// *rows and their number is the result; a null answer, or one longer than
// *rows, is -1 and leaves *rows as it was.
int proj_call_rows(const char *method, const char *sig, const std::vector<proj_arg> &args,
                   std::vector<int32_t> *rows);

// The calls by name, the project's handle first where it has one.
int java_projects_newProject(const std::string &name, const std::string &path, int flag);
int java_projects_openProject(const std::string &path, int flag);
int java_projects_saveProject(int id, const std::string &path);
int java_projects_closeProject(int id);
int java_projects_getTreeDepthList(int id);
int java_projects_getTreeSize(int id);
int java_projects_getNodeType(int id, int row);
int java_projects_getNodeIsCollapsed(int id, int row);
int java_projects_getNodeLevel(int id, int row);
int java_projects_getNodePathIsRel(int id, int row);
int java_projects_removeNode(int id, int row);
int java_projects_chgNodeCollapsed(int id, int row);
int java_projects_addNodeAt(int id, int parent, const std::string &name, int kind, const std::string &path, int at,
                            int relative);
int java_projects_addNewGroupWithSelection(int id, const std::vector<int32_t> &rows, const std::string &name,
                                           const std::string &filter, int ignore_case, int match_any, int mode);
std::string java_projects_getNodeName(int id, int row);
std::string java_projects_getNodePath(int id, int row, int absolute);

int java_projects_isInUse(int id);
int java_projects_isDirty(int id);
int java_projects_isNew(int id);
int java_projects_getNodeParent(int id, int row);
int java_projects_getNodeNoOfChildFiltered(int id, int row);
int java_projects_isLastChild(int id, int row);
int java_projects_getNodeVirtualLevel(int id, int row);
int java_projects_findPathStatus(int id, int row);
int java_projects_removeNodesWithFilter(int id, const std::vector<int32_t> &rows);
int java_projects_chgFileNodesPathStatus(int id, int row, bool relative);
// sortNode, moveNodes and moveFilteredNodes: the rows answered replace the
// front of *rows; their number, or a failure code.
int java_projects_sortNode(int id, int group, std::vector<int32_t> *rows);
int java_projects_moveNodes(int id, std::vector<int32_t> *rows, int target, bool filtered);

// The handle of one open project: the model's id and the project's file.
struct proj_handle {
    int32_t id = -1;     // the model's handle; -1 none
    std::string path;    // full path of the project file

    proj_handle() = default;
    // A new project (the model's newProject(name, path, 0)).
    proj_handle(const std::string &name, const std::string &path);

    // Opens path (relative to base when relative) and takes the project's
    // full path from the model; id negative or -1 on failure.
    void OpenProject2(const std::string &path, const std::string &base);
    int SaveProject();
    std::string GetNodeName(int row) const;
    std::string GetNodePath(int row, int absolute) const;
    std::string GetTempNodePath() const;
    std::string GetNodeParentPath(int row) const;
    std::string GetNodeExtension(int row) const;
    int ChgNodeName(int row, const std::string &name);
    int ChgNodeNameWithFilter(int row, const std::string &name, const std::string &filter, int ignore_case,
                              int match_any, int mode);
    int ChgNodePath(int row, const std::string &path);
    int SetNodePathWithFilter(int row, const std::string &path, const std::string &filter, int ignore_case,
                              int match_any, int mode);
    int AddNewGroup(int parent, const std::string &name);
    int AddNewGroupWithSelection(const int32_t *rows, int count, const std::string &name);
    int FilterTree(const std::string &filter, int ignore_case, int match_any, int mode);
    int FindInTree(int from, int bound, const std::string &text, int ignore_case, int match_any, int mode,
                   int backwards);
    int AddFileAtFilter(int group, const std::string &path, const std::string &filter, int flag);
    int AddDir(int row, const std::string &folder, int flag);
    int AddFolderFiltered(int row, const std::string &folder, int flag, const std::string &filter, int ignore_case,
                          int match_any, int mode);
    int IsFileExistInGroup(int group, const std::string &path, const std::string &second);
};

// Sorts the group or project at row: -1 for a file or a failure, -2 for a
// kind that cannot be sorted (the model is not asked), else the model's code.
int SortNode(proj_handle *handle, int row);
