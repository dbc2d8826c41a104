error 198.4
error 197.5
error 110.6
error -3
error -0.4
error 0
error .
error 1/0
error 2^31
error (1+1 == 2)*110
error "a"
