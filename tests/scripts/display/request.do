display "Your name? " _request(nm)
  John Smith  
macro list nm
display _request(_answer)
abc
macro list _answer
display _request(1bad)
