local j 0
local j = `j' + 1
local k = 2 + 3 * 4
local s = "a" + "b"
local t = `=1 + 1' * 3
local n = 1/3
macro list _j _k _s _t _n
local bad = 1 +
local q = nosuch
macro list _bad
