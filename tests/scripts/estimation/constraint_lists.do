* constraint: the listing follows the numbers as given (repeats included),
* signed and zero-padded numbers name the same constraint, the number is
* right-aligned in six columns, texts with braces and quotes are kept as
* typed, and lists beyond 2000 entries or outside 1 to 2000 are refused.
constraint 5 e = f
constraint +3 {bf:c} = `"q"'
constraint 0010 j = k
constraint 1999 z
constraint list 5 3 5
constraint list 1 -5
constraint list 1999-2000
constraint get 03
return list
constraint get +10
return list
local many
forvalues i = 1/2001 {
    local many `many' 3
}
capture noisily constraint list `many'
display _rc
capture noisily constraint list 1-2000 1
display _rc
capture noisily constraint list 0
capture noisily constraint list 2001
capture noisily constraint drop 3 x
constraint list
constraint drop 1-5 99
constraint list
capture noisily constraint 1e3 a
capture noisily constraint 5x a
capture noisily constraint 99999999999999999999 a
capture noisily constraint get 99999999999999999999
capture noisily constraint Define 4 a
capture noisily constraint dro 4
capture noisily constraint fre
capture noisily constraint ge 4
