# Runs polyprim-check (PROGRAM) in this directory with CASE.in on standard
# input and the arguments in CASE.args, if present; compares standard output,
# standard error and exit status with CASE.out, CASE.err (empty when absent)
# and CASE.status. %VERSION% in CASE.out stands for the project's VERSION.
get_filename_component(directory ${CASE} DIRECTORY)
set(arguments "")
if(EXISTS ${CASE}.args)
  file(READ ${CASE}.args arguments_text)
  string(STRIP "${arguments_text}" arguments_text)
  separate_arguments(arguments UNIX_COMMAND "${arguments_text}")
endif()
execute_process(COMMAND ${PROGRAM} ${arguments}
                INPUT_FILE ${CASE}.in
                WORKING_DIRECTORY ${directory}
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status)

file(READ ${CASE}.out expected_out)
string(REPLACE "%VERSION%" "${VERSION}" expected_out "${expected_out}")
file(READ ${CASE}.status expected_status)
string(STRIP "${expected_status}" expected_status)
set(expected_err "")
if(EXISTS ${CASE}.err)
  file(READ ${CASE}.err expected_err)
endif()

set(failed FALSE)
if(NOT actual_status STREQUAL expected_status)
  message("exit status: expected ${expected_status}, got ${actual_status}")
  set(failed TRUE)
endif()
if(NOT actual_out STREQUAL expected_out)
  message("standard output differs\n--- expected ---\n${expected_out}--- actual ---\n${actual_out}--- end ---")
  set(failed TRUE)
endif()
if(NOT actual_err STREQUAL expected_err)
  message("standard error differs\n--- expected ---\n${expected_err}--- actual ---\n${actual_err}--- end ---")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "case ${CASE} failed")
endif()
