* Kavu comments nested two million deep over eight continuation lines are
* skipped without exhausting the stack, each one closed by its own */
kavu kr_global("OPEN", "/*" * 250000)
kavu kr_global("CLOSE", "*/" * 250000)
kavu
x = 1 $OPEN
$OPEN
$OPEN
$OPEN
$OPEN
$OPEN
$OPEN
$OPEN
y = 1 /* a /* b */
  c */ + 2
$CLOSE
$CLOSE
$CLOSE
$CLOSE
$CLOSE
$CLOSE
$CLOSE
$CLOSE + 2
x
end
display "the session goes on"
kavu y = 1 /* a /* b */ c */ + 2 /* d */ /* e */
kavu y
