_return hold h1
_ret dir
_return hold h1
_return restore h1, hold
_return dir
_return res h1
_return dir
_return re h1
_return restore h1
_return drop h1
_return hold h1 extra
_return hold 1x
_return hold
_return bogus
forvalues i = 1/10 {
    _return hold h`i'
}
_return hold h11
_return drop h4
_return hold h11
_return dir
_return drop _all
_return dir
program define th
    tempname h
    _return hold `h'
    _return hold keep
    _return dir
end
th
_return dir
_return drop keep
* the r() scalars list in the order they were set, also after a hold
set obs 4
generate x = _n
quietly summarize x
local before : r(scalars)
_return hold s
_return restore s
display "`before' | `: r(scalars)'"
