* a scheme is found as scheme-NAME.scheme or as NAME.scheme along the ado path
set scheme mine
display c(scheme)
set scheme plain, permanently
display c(scheme)
* a scheme that is not found leaves the one in force
set scheme other
display c(scheme)
set scheme my-scheme
set scheme
* the scheme in force at start-up is built in: setting it again, to leave a
* scheme chosen (and recorded) before, needs no file
set scheme s2color, permanently
display c(scheme)
set scheme s2colour
display c(scheme)
