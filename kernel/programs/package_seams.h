// What the folder and file commands need from the package commands (net,
// ado, update), which are not in this build: whether one of them is
// running, which changes how an invalid file name is reported.
#pragma once

// True while a package command runs; never here.
bool pkg_command_running();
