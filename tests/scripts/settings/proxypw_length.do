* the proxy password holds at most 79 bytes; a longer one is refused
* and the password in force stays as it was
display "[" c(httpproxypw) "]"
set httpproxypw aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
display "[" c(httpproxypw) "]"
set httpproxypw "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
display "[" c(httpproxypw) "]"
set httpproxypw bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
display "[" c(httpproxypw) "]"
set httpproxypw aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
display "[" c(httpproxypw) "]"
set httpproxypw
display "[" c(httpproxypw) "]"
