# A whole number of 100,000 digits is far beyond the double range: it reads as
# the largest finite double, and a product with 0 is then 0 (no fault).
string(REPEAT "9" 100000 digits)
set(input_text "x + 0*${digits}.\n")
set(expected_out "PLANE <1.000000 0.000000 0.000000> 0.000000 END_PLANE\n")
