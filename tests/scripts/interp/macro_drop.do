global S_OS Unix
global S_mine 1
global keep 2
macro drop S_*
macro list keep S_OS
macro list S_mine
macro drop keep bad!
macro list keep
macro drop *
macro drop keep *
macro list keep
