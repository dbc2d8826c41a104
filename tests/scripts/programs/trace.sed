s/^+++TIME [0-9]*\.[0-9]\{6\} [0-9]*\.[0-9]\{6\} /+++TIME S.MICROS S.MICROS /
s/\(opened\|closed\) on:  \(.res.\)\{0,1\}.*/\1 on:  DATE/
