# Runs polyprim-check (PROGRAM) on a golden case of polyprim (CASE.in): its
# standard output must be polyprim's (CASE.out) less the lines that polyprim
# writes as messages, which polyprim-check shows on standard error instead,
# and its exit status polyprim's (CASE.status). Those lines are the scanner's
# and the parser's messages, "{ Failed to parse the expression }" and the
# fatal messages; the " { Omitting term: ... } " comment lines are part of
# the output and stay.
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${CASE}.in
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status)

include(${CMAKE_CURRENT_LIST_DIR}/../support/compare_outcome.cmake)
read_expected_outcome(${CASE})
set(polyprim_out "${expected_out}")

set(message_line "(Identifier not found: '[^\n]*'|Syntax error|Parser stack overflow|{ Failed to parse the expression }|Failed to allocate [^\n]*|Positive coefficients only, [^\n]*|Integer coefficients only, [^\n]*|Exponent [0-9]+ is out of range, 32767 is the largest|Polynomial is of order [0-9]+, this would require more memory|that can be handled at one time\\.|Bad node type)\n")
# Each pass removes every other one of adjacent message lines, since a match
# takes the line end before the next one: repeat until nothing changes.
set(expected_out "\n${polyprim_out}")
set(previous "")
while(NOT expected_out STREQUAL previous)
  set(previous "${expected_out}")
  string(REGEX REPLACE "\n${message_line}" "\n" expected_out "${expected_out}")
endwhile()
string(SUBSTRING "${expected_out}" 1 -1 expected_out)

set(messages_missing FALSE)
if(NOT polyprim_out STREQUAL expected_out AND actual_err STREQUAL "")
  message("polyprim wrote messages, but standard error is empty")
  set(messages_missing TRUE)
endif()
compare_outcome(${CASE} FALSE ${messages_missing})
