* generate and replace under by on more than 256 observations that the
* parallel path declines (string results, options) run group by group
quietly set obs 600
generate long g = int((_n - 1) / 50)
generate x = _n
quietly set processors `=min(4, c(processors_max))'
bysort g: generate s = "a" + string(_n)
by g: generate y = x[1], after(g)
by g: generate double z = sum(x)
by g: replace s = s + "b"
by g: replace x = x * 2 if _n == 1
list in 49/52
display c(k)
