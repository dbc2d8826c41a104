// The automation server's registration with the session bus: the
// activation file through which the bus starts the program when a client
// asks for the service while no copy serves it.
//   $XDG_DATA_HOME/dbus-1/services/org.korva.Automation.service
//   (else ~/.local/share/dbus-1/services/...), holding
//   [D-BUS Service]
//   Name=org.korva.Automation
//   Exec=<the program's absolute path> --automation
// Unregistering removes that file only: the user's settings stay.
#pragma once
#include <string>

// The activation file's path in out; 0, or 1 when no home folder is known.
int gui_activation_path(std::string &out);

// The file's text for the program at exe (an absolute path, quoted for the
// bus's command-line rules when it holds anything but letters, digits and
// "/._-+").
std::string gui_activation_text(const std::string &exe);

// Writes the activation file for the program at exe (empty: this
// program's own file). 0, or 1 when it could not be written.
int gui_register_server(const std::string &exe);

// Removes the activation file; 0 also when there was none, 1 when it could
// not be removed.
int gui_unregister_server();
