display . > 1
display 1e300 < .
display . == .
display .a > .
display .a == .
display .z > .a
display .a == .a
display 1 + .
display . * 0
display -.
display -.b
display !.
display . | 0
display . & 1
display 0 & .
display 1/0
display 0/0
display -1/0
display 5/.
display (1/0) == .
display 1e300*1e300
display missing(.)
display missing(1)
display missing(.a, 1)
display missing("")
display missing("a", 2)
display mi(.b)
display ("" == "")
