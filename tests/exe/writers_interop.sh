#!/usr/bin/env bash
# Transport and delimited files that korva writes, read by Python readers
# of their own: every one of 10,000 doubles exactly from the transport
# file, and the csv module's reading of the delimited exports.
source "$(dirname "$0")/lib/common.sh" "$1"
check "the written files read back in Python" /usr/bin/python3 "$(dirname "$0")/lib/writers_interop.py" "$korva"
exit $fail
