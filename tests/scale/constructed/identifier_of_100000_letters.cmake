# An identifier of 100,000 characters is one token: one message quoting all of
# it, then it stands for 0 in x + 0, which the term list drops.
string(REPEAT "a" 99999 tail)
set(identifier "Q${tail}")
set(input_text "x + ${identifier}.\n")
set(expected_out "Identifier not found: '${identifier}'\nPLANE <1.000000 0.000000 0.000000> 0.000000 END_PLANE\n")
