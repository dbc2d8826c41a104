* varmanage takes nothing after its word; the parser's refusal comes
* first, and a host without the window answers 111 with no message.
set obs 2
generate x = _n
label variable x "first"
capture noisily varmanage x
display _rc
capture noisily varmanage, detail
display _rc
capture noisily varmanage if 1
display _rc
capture noisily varmanage in 1
display _rc
capture noisily varmanage using f
display _rc
capture noisily varmanage
display _rc
capture noisily varm
display _rc
capture noisily var
display _rc
display "`: variable label x'"
display _N " " x[2]
