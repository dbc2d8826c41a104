// The project manager pane's handle of one open project.
#include "ui/projmanager/project_handle.h"

CProjectHandle::CProjectHandle(const std::string &name, const std::string &file)
{
    id = host_project_new(name, file);
    path = id >= 0 ? file : std::string();
}

void CProjectHandle::OpenProject2(const std::string &file, const std::string &base)
{
    std::string full;
    id = host_project_open_from(file, base, &full);
    path = id >= 0 ? full : std::string();
}
