tokenize a b c
display "`1'|`2'|`3'"
local 4 old
tokenize "a, b", parse(",")
display "`1'|`2'|`3'|`4'"
tokenize a, b
tokenize `"a "b c" d"'
display "`1'|`2'|`3'"
tokenize `""" "x""'
display "[`1']|`2'"
tokenize "x<=1 y" , parse("<= ")
display "`1'|`2'|`3'|`4'"
tokenize "unclosed
parse "p q r", parse(" ")
display "`1'|`2'|`3'"
parse "p q", bogus
