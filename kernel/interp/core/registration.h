// The core's registration: its own pieces of start-up and shutdown.
#pragma once

void core_register();
