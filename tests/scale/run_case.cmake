# Runs PROGRAM on a large input that is built here rather than committed; the
# exit status must be 0, standard error empty, standard output as expected.
# The input comes in one of two ways:
# - CASE_SCRIPT, a script that sets input_text and expected_out (both built
#   with string(REPEAT)), for outputs too large to commit;
# - HEAD, then UNIT repeated COUNT times, then TAIL, with the expected output
#   in the file EXPECTED. UNIT BLANKS stands for a blank, a tab, a carriage
#   return and a newline, which do not travel well on a command line.
if(DEFINED CASE_SCRIPT)
  include(${CASE_SCRIPT})
  get_filename_component(NAME ${CASE_SCRIPT} NAME_WE)
else()
  if(UNIT STREQUAL "BLANKS")
    string(ASCII 32 9 13 10 UNIT)
  endif()
  string(REPEAT "${UNIT}" ${COUNT} body)
  set(input_text "${HEAD}${body}${TAIL}")
  file(READ ${EXPECTED} expected_out)
endif()
set(input_file ${WORK_DIR}/${NAME}.in)
file(WRITE ${input_file} "${input_text}")
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${input_file}
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status)
file(REMOVE ${input_file})
if(NOT actual_status STREQUAL "0" OR NOT actual_out STREQUAL expected_out OR NOT actual_err STREQUAL "")
  string(LENGTH "${actual_out}" actual_length)
  string(LENGTH "${expected_out}" expected_length)
  string(SUBSTRING "${actual_out}" 0 2000 shown_out)
  string(SUBSTRING "${expected_out}" 0 2000 shown_expected)
  message(FATAL_ERROR "case ${NAME}: status ${actual_status}, ${actual_length} bytes of output, "
                      "${expected_length} expected\n--- expected (first 2000 bytes) ---\n${shown_expected}\n"
                      "--- actual (first 2000 bytes) ---\n${shown_out}\n--- standard error ---\n${actual_err}")
endif()
