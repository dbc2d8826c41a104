local mine "caller's"
do outer word "two words" `"say "hi""'
display `"after outer: mine=[`mine'] outerlocal=[`outerlocal']"'
do outer
do nosuch
display "after the missing file"
do nosuch.txt
do show `"x `"in"' y"'   "open quote
do show ""  b
