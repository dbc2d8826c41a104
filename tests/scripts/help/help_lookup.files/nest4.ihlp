level 4
INCLUDE help nest5
