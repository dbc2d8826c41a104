* ICU's matcher has a budget of steps: a pattern that would backtrack for
* minutes or years on a text finds nothing (regexm says so at its budget),
* and a replacement leaves the text as it was; patterns within the budget
* match and replace as usual, and the session goes on.
local t = 40*"a" + "!"
display ustrregexm("`t'", "^(a+)+$")
display regexm("`t'", "^(a+)+$")
display ustrregexra("`t'", "^(a+)+$", "x")
display ustrregexrf("`t'", "^(a+)+$", "x")
display ustrregexm("`t'", "^(a+)+$", 1)
* Within the budget: a match, its groups and replacements.
display ustrregexm(40*"a", "^(a+)+$")
display ustrregexs(0) == 40*"a"
display ustrregexra("é a é b", "(é) (.)", "<$2>")
display ustrregexrf("aaa!", "a", "b")
* The budget in the data: the same text in every observation.
clear
set obs 3
generate str40 s = "abcdefghij klmnopqrstuvwxyz0"
replace s = "abc def" in 2
generate m = ustrregexm(s, "^([a-z]+ ?)+$")
generate str40 r = ustrregexra(s, "^([a-z]+ ?)+$", "X")
list
* Kavu's ustrregexm has the same matcher.
kavu: ustrregexm(("`t'", "aa"), "^(a+)+$")
display "after"
