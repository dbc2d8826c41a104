level 8
INCLUDE help nest9
