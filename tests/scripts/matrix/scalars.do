* global scalars
scalar x = 1
scalar define y = 2.5
scalar define = 3
scalar list
scalar dir x
display x + y + define
scalar s = "hello"
scalar list s
display s + " world"
scalar s = 4
display s
scalar _b = 1
scalar 1x = 1
scalar z
scalar longname_abcdefghijklmnopqrstu = 7
scalar list longname_abcdefghijklmnopqrstu
scalar list nosuch
version 8.1: scalar t = "abc"
version 8.2: scalar t = "abc"
display t
* scalars and matrices replace each other
matrix input x = (1, 2)
capture scalar list x
display _rc
version 10: matrix list x
scalar x = 9
display x
capture version 10: matrix list x
display _rc
* a list that names a missing scalar drops or lists none of them
foreach cmd in "scalar drop y nosuch" "scalar list y nosuch" "scalar drop nosuch _all" {
    capture noisily `cmd'
    display _rc
}
scalar list y
scalar drop y
scalar list
scalar drop _all
scalar list
scalar drop 1x
