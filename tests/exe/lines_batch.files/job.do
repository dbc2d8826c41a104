* a star comment
display 1 // a line comment
display /// continued
  2
/* a block
   comment */ display 3
display "// not /* a comment"
#delimit ;
display
4;
display 5; display 6;
#delimit cr
display	7
