s/^r; t=[0-9.]* [0-9:]*$/r; t=T HH:MM:SS/
