display "Your name? " _request(nm)
macro list nm
