* Under quietly a do-file's and an included file's commands are not echoed
* and their output is hidden; errors still show. The echo comes back
* afterwards, in the caller and in the next file.
set obs 2
generate x = _n
quietly do inner.do
display "after quietly do"
quietly include inner.do
display "after quietly include"
capture quietly do inner.do
display _rc
quietly do nosuch.do
do inner.do
include inner.do
