level 7
INCLUDE help nest8
