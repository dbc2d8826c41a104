// The core's registration: its own pieces of start-up and shutdown, and
// the Break poll's pump for the output layer.
#pragma once

void core_register();
