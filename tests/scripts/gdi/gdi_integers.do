* gdi integers beyond int's range are held at its ends, so the range checks
* refuse them instead of taking the value they wrap to.
gdi init 6 4 255 255 255
foreach w in "pen = 4294967297" "pen = -4294967295" "lineopacity = 4294967346" "textopacity = 99999999999999999999" "linergb = 4294967296 0 0" "shadergb = 0 4294967297 0" "textrgb = 0 0 -4294967041" "cshadeset = 4294967296 1 1 1" "clinepenset = 1 4294967296 0 0" {
    capture noisily gdi `w'
    display "`w': " _rc
}
gdi pen = 9
gdi lineopacity = 100
gdi end
