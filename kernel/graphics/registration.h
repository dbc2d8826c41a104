// What the graphics area registers at start-up.
#pragma once

// Its shutdown pieces: kept graphs, devices and sersets; the translator
// settings.
void graphics_register();
