# A number of 100,000 characters: 50,000 leading zeros, 2, a full stop and
# 49,998 trailing zeros is the value 2.
string(REPEAT "0" 50000 leading)
string(REPEAT "0" 49998 trailing)
set(input_text "x + ${leading}2.${trailing}.\n")
set(expected_out "PLANE <1.000000 0.000000 0.000000> 2.000000 END_PLANE\n")
