# Runs PROGRAM with CASE.in (or INPUT, when given) on standard input and
# compares standard output, standard error and exit status with CASE.out,
# CASE.err and CASE.status.
if(NOT DEFINED INPUT)
  set(INPUT ${CASE}.in)
endif()
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${INPUT}
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status)

include(${CMAKE_CURRENT_LIST_DIR}/../support/compare_outcome.cmake)
read_expected_outcome(${CASE})
compare_outcome(${CASE} TRUE FALSE)
