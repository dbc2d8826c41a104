* Typing a class's name as a command says that it is a class and ends 0,
* for a class defined here and for one loaded from its class file; before
* a class is loaded its name is an unknown command.
class point {
  double x
}
capture noisily point
display _rc
capture noisily null
display _rc
.n = .null.new
capture noisily null
display _rc
