* the proxy password never shows: c() and query give a fixed mask
display "[" c(httpproxypw) "]"
set httpproxypw hunter2
display c(httpproxypw)
query network
set httpproxypw abc
display c(httpproxypw)
query network
