// The list of project manager panes and the save question before exit.
#include "ui/projmanager/project_registry.h"

#include <algorithm>

#include "ui/projmanager/project_handle.h"
#include "include/korva/host/app_link.h"
#include "ui/projmanager/project_manager.h"

namespace {

std::vector<CKrProjectManager *> &panes()
{
    static std::vector<CKrProjectManager *> list;
    return list;
}

}  // namespace

const std::vector<CKrProjectManager *> &proj_panes()
{
    return panes();
}

void proj_pane_register(CKrProjectManager *pane)
{
    panes().push_back(pane);
}

void proj_pane_unregister(CKrProjectManager *pane)
{
    auto &l = panes();
    l.erase(std::remove(l.begin(), l.end(), pane), l.end());
}

int proj_query_save_all()
{
    // A copy: a box's event loop may close a frame and its pane.
    const std::vector<CKrProjectManager *> list = panes();
    for (CKrProjectManager *pane : list) {
        if (std::find(panes().begin(), panes().end(), pane) == panes().end() || !pane->project)
            continue;
        if (host_project_dirty(pane->project->id) > 0 && pane->QuerySaveProject(false) == 0)
            return 0;
    }
    return 1;
}

void proj_query_save_install()
{
    host_app_link().projects_query_save = proj_query_save_all;
}

void proj_query_save_remove()
{
    if (host_app_link().projects_query_save == proj_query_save_all)
        host_app_link().projects_query_save = nullptr;
}
