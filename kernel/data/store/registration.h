// The dataset store's registration: the note the core's error messages
// print about the width of an observation.
#pragma once

void data_store_register();
