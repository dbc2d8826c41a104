* datatimer: an internal timing loop that stores one value many times.
set obs 3
generate x = 1
generate byte b = 1
datatimer x, rep(2) null
datatimer x, rep(2)
datatimer x = 5, rep(2) store loop
list
datatimer b = 300 in 2, rep(1) store
list
datatimer x = 7 in 2/3, rep(3) store loop
list
* refusals, and the usage lines when the command cannot be parsed
datatimer x, rep(0)
datatimer x, rep(1000001)
datatimer x, store
datatimer x, rep(x)
datatimer x = 1, rep(1) null
datatimer x = 1, rep(1)
datatimer x, rep(1) store
datatimer x b, rep(1)
datatimer x, rep(1) foo
datatimer nothere, rep(1)
