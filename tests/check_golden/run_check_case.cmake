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

include(${CMAKE_CURRENT_LIST_DIR}/../support/compare_outcome.cmake)
read_expected_outcome(${CASE})
string(REPLACE "%VERSION%" "${VERSION}" expected_out "${expected_out}")
compare_outcome(${CASE} TRUE FALSE)
