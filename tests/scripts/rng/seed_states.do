* kiss32 seeds and state texts
set seed_kiss32 123456789
display c(rngstate_kiss32)
set seed_kiss32 5
display c(rngstate_kiss32)
set seed_kiss32 -5
display c(rngstate_kiss32)
set seed_kiss32 1.9
display c(rngstate_kiss32)
set seed_kiss32 1
display c(rngstate_kiss32)
version 11.2: set seed_kiss32 1
display c(rngstate_kiss32)
set seed_kiss32 2147483648
set seed_kiss32 1 2
set seed_kiss32
set rngstate_kiss32 X075bcd151f123bb5159a55e50022865700053e56
display c(rngstate_kiss32)
set rngstate_kiss32 X075bcd151f123bb5159a55e50022865700053e57
set rngstate_kiss32 X075BCD151F123BB5159A55E50022865700053E56
set rng kiss32
set seed 123456789
display c(rngstate)
set rng default
* the sort generator's seed
set sortseed 0
set sortseed 1001
set sortseed 12345
set sortseed X12
set sortseed 5XAA00
set sortseed 5XZA00
set sortseed 5XZA0000000000000000000000000000000000000000000000000000000000000000000
set sortseed -3
set sortseed 3e10
