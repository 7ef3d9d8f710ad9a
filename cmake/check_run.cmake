# Runs a program (sfxhost, under the target's emulator) and checks its exit
# status and what it printed:
#   cmake -DPROGRAM=... -DARGS="a;b" -DEMULATOR="..." -DEXPECT_EXIT=N|nonzero
#         -DEXPECT_OUTPUT=regex [-DINPUT=file] [-DEXPECT_ABSENT=regex] -P check_run.cmake
# A crash fails the check whatever the exit status.
set(input_args)
if(INPUT)
  set(input_args INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} ${input_args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}${err}")
if(EXPECT_EXIT STREQUAL "nonzero")
  if(status EQUAL 0)
    message(FATAL_ERROR "expected a non-zero exit, got 0\n${all}")
  endif()
elseif(NOT status STREQUAL EXPECT_EXIT)
  message(FATAL_ERROR "expected exit ${EXPECT_EXIT}, got ${status}\n${all}")
endif()
if(NOT all MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${all}")
endif()
if(EXPECT_ABSENT AND all MATCHES "${EXPECT_ABSENT}")
  message(FATAL_ERROR "output matches '${EXPECT_ABSENT}', which it must not:\n${all}")
endif()
if(all MATCHES "Segmentation|Aborted|AddressSanitizer|runtime error")
  message(FATAL_ERROR "the program crashed:\n${all}")
endif()
message("${all}")
