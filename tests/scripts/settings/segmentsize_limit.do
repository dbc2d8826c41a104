* a segment size above 3g is refused before the store is released
set segmentsize 4g
display %12.0f c(segmentsize)
set segmentsize 3221225473
display %12.0f c(segmentsize)
* sizes up to 3g are taken (the store restarts empty)
set segmentsize 2m
display %12.0f c(segmentsize)
* the refusal comes first also with data in memory, which stay
set obs 3
gen x = _n
set segmentsize 5g
assert x == _n
display %12.0f c(segmentsize)
