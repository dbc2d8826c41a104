* mt64s streams: switching, saved states, seeds and the stream messages
display c(rng) " " c(rngstream) " " c(rngseed_mt64s)
set rngstream 0
set rngstream 32769
set rngstream 2.5
set rngstream
set rngstream 2 3
set rngstream 2
display c(rng) " " c(rngstream) " " c(rng_current)
display runiform() " " runiform()
* switching back continues where a stream stopped
set rngstream 1
display runiform()
set rngstream 2
display runiform()
set rngstream 1
display runiform()
* clear restarts the current stream
set rngstream clear
display runiform() " " runiform()
* stream 1 of a seed is the mt64 sequence of that seed
set rngstream 1
set seed_mt64s 42
set seed_mt64 42
display runiform_mt64s() " " runiform_mt64()
display c(rngseed_mt64s)
* a new seed re-derives a stream with a saved state
set rngstream 3
local s3 = c(rngstate)
display runiform()
set rngstream 1
set seed_mt64s 7
set rngstream 3
display runiform()
set rngstream 3
set rngstream 1
set seed_mt64s 42
set rngstream 3
display runiform()
* restoring another stream's state switches to it
set rngstream 5
local s5 = c(rngstate)
display runiform()
set rngstream 2
set rngstate `s5'
display c(rngstream) " " runiform()
set rngstream 3
set rngstate `s3'
display c(rngstream) " " runiform()
set rngstate_mt64s X123
set rngstate_mt64s
set seed_mt64s XBAabcdefghijklmnopqrstuvwxyz0123456789
* the hidden jump length: streams 2^20 draws apart
set rngjumplen 20
set debug on
set rngjumplen 64
set rngjumplen 20.5
set rngjumplen
set rngjumplen 20
display c(rngjumplen)
set rngstream 1
set seed_mt64s 1
set obs 1048577
generate double u = runiform_mt64s()
display u[1048577]
set rngstream 2
display runiform_mt64s()
set rngjumplen 128
set debug off
* rnormal_mt64s() draws from the current stream whatever rng says
set rng kiss32
set seed_mt64s 9
display rnormal_mt64s()
set seed_mt64s 9
set rng mt64s
display rnormal()
