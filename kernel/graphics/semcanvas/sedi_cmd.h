#pragma once
// _sedi: the command through which the model code drives the path-diagram
// builder (its device and frame), the busy cursor, the toolbar kinds, and
// _sembuilder, which opens the builder window.
#include <string>

struct gr_device;

int cmd_sedi(int);
// Opens the builder window, with the file when one is given; without a
// desktop window the message that the builder needs korva-gui and 198.
int cmd_sembuilder(int);
// The cursor action: busy or not; nothing when the state does not change.
void sedi_set_busy(gr_device *dev, int busy);
// Table C: the contextual toolbar kind of an object word, -1 unknown.
int sedi_object_kind(const std::string &word);
// The builder device named name, when it has a window; else null.
gr_device *sedi_find_builder(const char *name);
