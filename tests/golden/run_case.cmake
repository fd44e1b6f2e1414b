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

file(READ ${CASE}.out expected_out)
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
