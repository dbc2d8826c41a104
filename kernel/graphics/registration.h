// What the graphics register with the areas below them at start-up: the
// list of graphs a command drew, for the dynamic documents; the graphs' parts
// of discard (their sersets, windows and temporary files); the c(jitterseed)
// value and the set graphics handler; the serset streams of file
// sersetwrite and sersetread; and the shutdown pieces (kept graphs,
// devices and sersets, the translator settings).
#pragma once

void graphics_register();
