level 9
INCLUDE help nest10
