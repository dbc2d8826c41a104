// The dataset store's registration: the notes of the core's error
// messages on the width of an observation and the dataset's limits.
#pragma once

void data_store_register();
