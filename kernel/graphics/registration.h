// What the graphics register with the areas below them at start-up.
#pragma once

// The list of graphs a command drew, for the dynamic documents, and the
// graphs' part of discard.
// Its shutdown pieces: kept graphs, devices and sersets; the translator
// settings.
void graphics_register();
