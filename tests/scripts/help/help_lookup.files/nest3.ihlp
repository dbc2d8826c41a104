level 3
INCLUDE help nest4
