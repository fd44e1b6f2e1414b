# Runs PROGRAM on an input whose expected output is too large to commit:
# CASE_SCRIPT sets input_text and expected_out (both built with string(REPEAT)),
# and the exit status must be 0 with nothing on standard error.
include(${CASE_SCRIPT})
get_filename_component(name ${CASE_SCRIPT} NAME_WE)
set(input_file ${WORK_DIR}/${name}.in)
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
  string(SUBSTRING "${actual_out}" 0 300 shown_out)
  string(SUBSTRING "${expected_out}" 0 300 shown_expected)
  message(FATAL_ERROR "case ${name}: status ${actual_status}, ${actual_length} bytes of output, "
                      "${expected_length} expected\n--- expected (first 300 bytes) ---\n${shown_expected}\n"
                      "--- actual (first 300 bytes) ---\n${shown_out}\n--- standard error ---\n${actual_err}")
endif()
