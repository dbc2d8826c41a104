// What the graphics register with the areas below them at start-up: the
// list of graphs a command drew, for the dynamic documents; the graphs' part
// of discard; and the shutdown pieces (kept graphs, devices and sersets, the
// translator settings).
#pragma once

void graphics_register();
