* The element number of the coefficient-table element commands: missing,
* out of the stripe, or no integer of 32 bits, each with its own message.
matrix b = (1,2,3)
matrix colnames b = 1b.g 2.g _cons
foreach cmd in _ms_element_info _ms_display {
    foreach e in "" "element(4)" "element(-1)" "element(2.5)" "element(2147483648)" "element(99999999999)" "element(-2147483649)" {
        capture noisily `cmd', `e' matrix(b)
        display "`cmd' `e': " _rc
    }
}
