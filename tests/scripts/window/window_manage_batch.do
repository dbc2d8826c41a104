* In batch mode window manage and subwin do nothing: the batch-mode note
* and success, whatever follows.
window manage
display _rc
subwin forward results
display _rc
window manage frobnicate
display _rc
