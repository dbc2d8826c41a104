* A captured loop leaves its own return code in _rc, typed at the prompt
* and in a do-file: capture, alone or with noisily or quietly, before or
* after them, around forvalues, foreach and while; a capture inside the
* loop keeps its own code there, and a loop that succeeds leaves 0.
do cases
capture forvalues i = 1/3 {
  global reached `i'
  if `i' == 2 error 459
}
display "capture forvalues: " _rc " at $reached"
capture noisily forvalues i = 1/2 {
  error 459
}
display "capture noisily forvalues: " _rc
capture quietly foreach w in a b {
  error 111
}
display "capture quietly foreach: " _rc
noisily capture while 1 {
  error 498
}
display "noisily capture while: " _rc
capture noisily forvalues i = 1/2 {
  capture error 111
  display "inner " _rc
}
display "capture noisily forvalues, inner capture: " _rc
capture noisily foreach w in a b {
  capture error 111
  if "`w'" == "b" error 459
}
display "capture noisily foreach, inner capture then error: " _rc
capture forvalues i = 1/2 {
  display "hidden"
}
display "capture forvalues that succeeds: " _rc
