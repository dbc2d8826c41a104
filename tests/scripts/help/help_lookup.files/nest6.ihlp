level 6
INCLUDE help nest7
