* _natscale against tests/ref/natscale_ref.py, then its syntax errors.
do natscale.values
foreach a in "0 100" "0 100 5, x" "0 100 ." "0 100 5 6" "a 1 5" "0x1p+3 16 4" {
    capture noisily _natscale `a'
    display "`a': " _rc " [" r(n) "]"
}
