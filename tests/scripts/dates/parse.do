* The date-time reader (date() from version 10, clock(), Clock()):
* element order, two-digit years with a topyear or century digits, month
* names, # and ? in masks, am/pm markers, milliseconds, text left over.
display %td date("1jan2000", "DMY") " " date("1jan2000", "DMY")
display %td date("19980105", "YMD") " " %td date("2001-01-15", "YMD") " " %td date("15/01/2001", "DMY")
display %td date("Jan 5, 98", "MDY", 2020) " " %td date("Jan 5, 15", "MDY", 2020) " " %td date("Jan 5, 21", "MDY", 2020)
display %td date("Jan 5, 98", "MD19Y") " " %td date("Jan 5, 98", "MD20Y") " " date("Jan 5, 98", "MDY") " " date("Jan 5, 98", "MD17Y")
display date("Jan 5, 98", "MD19Y", 2020) " " date("5 1 98", "DM19Y") " " %td date("5 1 1998", "DM19Y") " " date("5 1 9", "DM19Y")
display %td date("5 1 980123", "DMY#", 2020) " " date("1jan2000", "DMY", 999) " " date("1jan2000", "DMY", 9999.5) " " %td date("1jan99", "DMY", 9999)
display %td date("march", "M") " " date("ma", "M") " " %td date("SEPT 3 2001", "MDY") " " date("septx 3 2001", "MDY") " " %td date("3 DECEMBER 2001", "DMY")
display %td date("jan 1 2000", "M D Y") " " date("15jan2000", "D?Y") " " %td date("x15jan2000", "?DMY") " " %td date("15 jan 2000 junk", "DMY#")
display date("15 jan 2000 junk", "DMY") " " date("", "DMY") " " date("1jan2000", "") " " date("1jan2000", "DMYX") " " date("1jan2000", "DDMY")
display date("1jan2000", "#") " " date("31feb2000", "DMY") " " %td date("29feb2000", "DMY") " " date("29feb1900", "DMY")
display %21.0f clock("1jan2000 10:30:15.5", "DMYhms") " " %21.0f clock("10:30pm", "hm") " " %21.0f clock("12:15 am", "hm")
display %21.0f clock("12:15 p.m.", "hm") " " %21.0f clock("12:15 a.m.", "hm") " " %21.0f clock("pm 10:30", "hm") " " clock("13:00 pm am", "hm")
display clock("31feb2000 10:00", "DMYhm") " " clock("10:30:15.1234", "hms") " " %tcHH:MM:SS.sss clock("10:30:15.1234", "hms#")
display %tcHH:MM:SS.sss clock("10:30:15.12", "hms") " " %tcHH:MM:SS.sss clock("10:30:15.", "hms") " " clock("24:00", "hm") " " clock("10:60", "hm")
display clock("30jun1972 23:59:60", "DMYhms") " " clock("10:30:60", "hms") " " %tcHH:MM:SS clock("2000-01-01T10:30:59", "YMDhms")
display %21.0f clock("1jan1960 00:00:00.001", "DMYhms") " " %21.0f clock("31dec1959 23:59:59.999", "DMYhms")
* A mask holds at most 79 elements: 79 are accepted, 80 refused.
local m79 = "D" + 78 * "#"
local m80 = "D" + 79 * "#"
display %td date("5 1 2 3", "`m79'") " " date("5 1 2 3", "`m80'")
* The mask reader behind date() below version 10: lower- or upper-case
* letters, no blanks in the mask, no separator needed between elements,
* two-digit years read as 19yy only below version 6.
version 9
display date("15-jan-2000", "dmy") " " %td date("15jan2000", "DMY") " " date("19980105", "ymd") " " date("1/2/85", "mdy")
display %td date("1/2/85", "md19y") " " date("1 jan 2000", "m d y") " " %td date("jan 1 2000", "mdy") " " %td date("ma 1 2000", "mdy")
display %td date("mar 1 2000", "mdy") " " %td date("1/2/85", "mdy", 2020) " " date("1/2/1985 x", "mdy") " " date("15012000", "dmy")
display %td date("2000.3.1", "ymd") " " date("1jan0999", "dmy") " " date("1/2/85", "mdy", 999) " " %td date(" 01 02 2003 ", "mdy")
version 5
display %td date("1/2/85", "mdy") " " %td d(2jan85)
version 15
display d(1jan2020) " " %td d(29feb2000) " " %21.0f tc(10:30) " " %21.0f tc(:30)
display %21.0f tc(1jan2000 10:30:01) " " %21.0f tC(1jan2000 10:30) " " th(2001h2) " " tm(2001m12) " " tw(2001w52)
* The period reader: yearly(), halfyearly(), quarterly(), monthly(), weekly()
display monthly("2001m12", "ym") " " weekly("1999w52", "yw") " " quarterly("4-2001", "qy") " " halfyearly("2001h2", "yh")
display yearly("98", "y", 2010) " " yearly("98", "y") " " yearly("98", "19y") " " yearly("2001", "y") " " yearly("99", "y", 1999.9)
display monthly("2001 jan", "ym") " " monthly("January 2001", "my") " " monthly("12/2001", "my") " " monthly("2001m13", "ym") " " monthly("2001 ja", "ym")
display quarterly("2001q3", "yq") " " quarterly("2001 Q3", "yq") " " quarterly("2001q5", "yq") " " quarterly("01q3", "yq", 2050) " " quarterly("01q3", "19yq")
display halfyearly("2001h0", "yh") " " weekly("2001w53", "yw") " " weekly("0099w1", "yw") " " weekly("2001w1", "wy") " " weekly("2001w1", "yww")
display monthly("2001m12", "y") " " yearly("2001", "yy") " " monthly("2001m12", "Y M") " " monthly("2001m12x", "ym") " " yearly("2001", "y", 999)
display %tm monthly("1jan2001", "ym") " " %tq qofd(date("15may2001", "DMY")) " " %th halfyearly("1999-2", "yh")
* Date and time literals
display d(31feb2020)
display tc(nothing)
display tq(2001q5)
