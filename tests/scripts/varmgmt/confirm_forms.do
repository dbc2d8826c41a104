* confirm: each form's message and return code; nothing is printed and 0
* is returned when the assumption holds.
* existence
confirm e something
confirm existence
confirm exist
* names
confirm names _x a1 B2c
confirm names _x a1 1a
confirm name a-b x.y
confirm names if
confirm names strL
confirm names abcdefghijabcdefghijabcdefghijab
confirm names abcdefghijabcdefghijabcdefghijabc
confirm names
* numbers
confirm number -1.5e+3
confirm number .5
confirm number +1.0000000000000X-104
confirm number 1e
confirm number 1 2
confirm number
confirm integer number -12
confirm integer number 2.0
confirm integer number
confirm new number 1
* matrices and scalars (timer list leaves scalars in r())
timer clear
timer on 7
timer off 7
quietly timer list 7
confirm scalar r(t7) r(nt7)
confirm scalar r(t8)
confirm scalar e(N)
confirm scalar return(x)
confirm scalar s1
confirm scalar r(bad
confirm scalar
confirm matrix m1
confirm matrix e(V)
confirm matrix r(m) e(b)
confirm matrix
* files
confirm file nothere.txt
confirm file "a file.txt"
confirm new file "a file.txt"
confirm new file fresh.txt
confirm file fresh.txt
confirm new file nofolder/x.txt
confirm file
confirm file a.txt b.txt
confirm old file a.txt
* formats
confirm format %9.2f
confirm format %-12s
confirm format %9.2x
confirm numeric format %9.2fc
confirm numeric format %9s
confirm string format %~12s
confirm str format %12s
confirm string format %9.0g
confirm date format %9.2f
confirm ts format %9.0g
confirm format
confirm format %9.2f %9s
confirm time format %9.2f
* variables
set obs 2
generate str10 s = "a"
generate strL l = "b"
generate x = 1
generate byte b = 2
generate long lg = 3
generate longname = 4
confirm variable s l x
confirm var x b lg, exact
confirm variable longn
confirm variable longn, exact
confirm variable lo
confirm variable nothere
confirm variable x, foo
confirm variable
confirm string variable s l
confirm str variable x
confirm str# variable s
confirm str# variable l
confirm str10 variable s
confirm str9 variable s
confirm strL variable l
confirm strL variable s
confirm numeric variable x b lg
confirm numeric variable x s
confirm byte variable b
confirm byte variable x
confirm long variable lg
confirm double variable lg
confirm new variable a c d
confirm new variable a c a
confirm new variable x
confirm new variable 1a
confirm new var
confirm bogus variable x
* under by
bysort x: confirm variable x
* unknown forms
confirm xyz
confirm new
confirm ma
