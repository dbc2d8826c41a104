s/\(opened\|closed\) on:.*/\1 on: DATE/
