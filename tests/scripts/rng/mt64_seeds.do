* mt64: seeds, state texts and their messages (mt64 is in force by default)
display c(rng_current)
set seed 2147483648
set seed 5 6
set seed
set seed_mt64 -2147483649
set rngstate_mt64
set rngstate_mt64 XAA123
set rngstate_mt64 XAAabcdefghijklmnopqrstuvwxyz0123456789
set rngstate_mt64 XBAabcdefghijklmnopqrstuvwxyz0123456789
* seeds 5 and -5 give the same draws; 1.9 seeds with 1
set seed 5
display runiform() " " runiform()
set seed -5
display runiform() " " runiform()
set seed 1.9
display runiform()
set seed 1
display runiform()
* a saved state reproduces the draws that follow it
set seed 12345
display runiform()
local s = c(rngstate)
display runiform() " " runiform() " " runiform()
display runiform() " " runiform() " " runiform()
set rngstate `s'
display runiform() " " runiform() " " runiform()
set seed_mt64 `s'
display runiform() " " runiform() " " runiform()
display strlen("`s'")
* the generator choice: kiss32 below user version 14
version 13
display c(rng_current)
set seed 5
local k = runiform()
set seed_kiss32 5
display `k' == runiform_kiss32()
version 15.1
display c(rng_current)
set rng kiss32
display c(rng_current)
set rngstate `s'
set rng default
* the legacy generator under version 3.1
version 3.1: display runiform()
version 3.1: display runiform()
display uniform0()
