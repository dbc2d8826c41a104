* values that depend on the version in force, the user version and debug
display c(version) " " c(userversion) " " c(flavor) " " c(rng_current) " " c(fvtrack)
version 9
display c(version) " " c(userversion) " " c(flavor) " " c(rng_current) " " c(fvtrack)
version 13
display c(version) " " c(userversion) " " c(rng) " " c(rng_current) " " c(version_rng)
version 7
query graphics
version 15
query graphics
* debug adds the hidden values, the graphics lines and the debug panel
display c(rngjumplen)
set debug on
display c(rngjumplen) " " c(debug)
query graphics
query debug
set pollrate 200
set polltime 40
display c(pollrate) " " c(polltime)
creturn list
set debug off
query debug
display c(rngjumplen)
