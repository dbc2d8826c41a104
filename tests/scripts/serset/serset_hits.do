* The hit tests against the answers of tests/ref/serset_hits_ref.py, then
* the argument errors.
do serset_hits.values
drop _all
input u v
3 0
4 1
end
serset create u v
foreach args in "0 3 3.5 0.5 0.2 0.2 0 0" "0 1 3.5 0.5 0.2 0.2 0 0 9" "0 1 x 0.5 0.2 0.2 0 0" "0 1 3.5 0.5 0.2 0.2 0" "1.5 1 3.5 0.5 0.2 0.2 0 0" {
    capture noisily local got : serset onpoints `args'
    display _rc
}
serset clear
capture noisily local got : serset inarea 0 1 0.5 0.5 0 0 0 0
display _rc
capture noisily local got : serset nosuch
display _rc
