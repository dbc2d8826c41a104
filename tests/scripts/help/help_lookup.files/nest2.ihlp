level 2
INCLUDE help nest3
