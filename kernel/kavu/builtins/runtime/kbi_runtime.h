// What the Kavu statement runner needs of the run-time built-ins.
#pragma once

// Makes the more setting on or off, with the Results stream's pause
// switch; nothing when it is so already.
void kbi_more_setting(bool on);
