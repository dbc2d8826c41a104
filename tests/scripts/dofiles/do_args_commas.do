* The options of do follow the last comma outside the arguments' strings: a
* comma inside a string, plain or compound, is the argument's.
do showargs "a,b" c
do showargs `"f("x","y")"' `"say "hi", then"'
do showargs "a,b" c, nostop
run showargs `"p, q"', nostop
* A comma outside the strings still starts the options.
capture noisily do showargs a, nosuchoption
