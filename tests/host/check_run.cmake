# Runs a program and checks its exit status and output:
#   cmake -DPROGRAM=... -DARGS="a;b" -DEMULATOR="..." -DEXPECT_EXIT=0|nonzero
#         -DEXPECT_OUTPUT=regex -P check_run.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(EXPECT_EXIT STREQUAL "nonzero")
  if(status EQUAL 0)
    message(FATAL_ERROR "expected a non-zero exit, got 0\n${all}")
  endif()
elseif(NOT status EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "expected exit ${EXPECT_EXIT}, got ${status}\n${all}")
endif()
if(NOT all MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${all}")
endif()
message("${all}")
