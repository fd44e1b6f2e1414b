# Builds a large input as HEAD, then UNIT repeated COUNT times, then TAIL;
# runs PROGRAM on it and compares standard output with EXPECTED (a file) and
# the exit status with 0. Large inputs are generated, not committed.
# UNIT BLANKS stands for a blank, a tab, a carriage return and a newline,
# which do not travel well on a command line.
if(UNIT STREQUAL "BLANKS")
  string(ASCII 32 9 13 10 UNIT)
endif()
string(REPEAT "${UNIT}" ${COUNT} body)
set(input_file ${WORK_DIR}/${NAME}.in)
file(WRITE ${input_file} "${HEAD}${body}${TAIL}")
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${input_file}
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status)
file(REMOVE ${input_file})
file(READ ${EXPECTED} expected_out)
if(NOT actual_status STREQUAL "0" OR NOT actual_out STREQUAL expected_out OR NOT actual_err STREQUAL "")
  string(SUBSTRING "${actual_out}" 0 2000 shown_out)
  message(FATAL_ERROR "case ${NAME}: status ${actual_status}\n--- expected ---\n${expected_out}--- actual (first 2000 bytes) ---\n${shown_out}\n--- standard error ---\n${actual_err}")
endif()
