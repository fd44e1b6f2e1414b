# (x+y+z+1+ ... +x+y+z+1)/y with 1,000,000 summands in the numerator. Nothing
# merges (every left operand is a sum), so the comment line shows the whole
# left-nested sum: 999,999 opening brackets, then x+y) +z) +1) and every
# further summand with its closing bracket; the primitive is the empty one.
set(units 250000)
string(REPEAT "x+y+z+1+" ${units} summands)
string(REGEX REPLACE "\\+$" "" summands "${summands}")
set(input_text "(${summands})/y.\n")

math(EXPR openings "4 * ${units} - 1")
string(REPEAT "(" ${openings} open_brackets)
math(EXPR later_units "${units} - 1")
string(REPEAT "+x)+y)+z)+1)" ${later_units} later_summands)
set(quotient "(${open_brackets}x+y)+z)+1)${later_summands}/y)")
set(expected_out " { Omitting term: ${quotient}} \nPOLY 0\n   <0.000000 >\nEND_POLY\n")
