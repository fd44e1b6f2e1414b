# compare_outcome.cmake: what every whole-program case ends with, once
# execute_process has set actual_out, actual_err and actual_status.

# Sets expected_out, expected_err (empty when CASE.err is absent) and
# expected_status from the files of the case.
function(read_expected_outcome case)
  file(READ ${case}.out out)
  file(READ ${case}.status status)
  string(STRIP "${status}" status)
  set(err "")
  if(EXISTS ${case}.err)
    file(READ ${case}.err err)
  endif()
  set(expected_out "${out}" PARENT_SCOPE)
  set(expected_err "${err}" PARENT_SCOPE)
  set(expected_status "${status}" PARENT_SCOPE)
endfunction()

# Compares the actual outcome with the expected one and fails the case with
# both versions shown. Standard error is compared only when compare_error is
# true; extra_failure, when true, fails the case after its own message.
function(compare_outcome case compare_error extra_failure)
  set(failed ${extra_failure})
  if(NOT actual_status STREQUAL expected_status)
    message("exit status: expected ${expected_status}, got ${actual_status}")
    set(failed TRUE)
  endif()
  if(NOT actual_out STREQUAL expected_out)
    message("standard output differs\n--- expected ---\n${expected_out}--- actual ---\n${actual_out}--- end ---")
    set(failed TRUE)
  endif()
  if(compare_error AND NOT actual_err STREQUAL expected_err)
    message("standard error differs\n--- expected ---\n${expected_err}--- actual ---\n${actual_err}--- end ---")
    set(failed TRUE)
  endif()
  if(failed)
    message(FATAL_ERROR "case ${case} failed")
  endif()
endfunction()
