// What the data commands register with the areas below them at start-up.
#pragma once

// discard and the whole-dataset observation range, for the package and
// file layer.
void data_register();
