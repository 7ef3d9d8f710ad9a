# Runs sfxhost (or scripts/device-run) and compares its trace with a kept
# one, the module's path aside: the device DLL and the linux build must give
# the same trace for the same form and scenario.
# With -DPORTABLE=ON the trace is compared as every target gives it (the
# Windows builds under Wine too): line ends as \n, and without the pictures
# of the form and the picker, which only the Linux layer draws, or the note
# that says they cannot be drawn.
#   cmake -DPROGRAM=... -DARGS="a;b" -DEMULATOR="..." -DSOURCE=dir -DEXPECTED=file -DOUT=file
#         [-DPORTABLE=ON] -P same_trace.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "expected exit 0, got ${status}\n${out}${err}")
endif()
string(REGEX REPLACE "^module [^\n]*\n" "module MODULE\n" out "${out}")
string(REPLACE "${SOURCE}/" "" out "${out}")
if(PORTABLE)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REGEX REPLACE "\n    [|][^\n]*" "" out "${out}")
  string(REGEX REPLACE "\n    [(][^\n]*cannot be drawn as text[)]" "" out "${out}")
endif()
file(WRITE ${OUT} "${out}")
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  execute_process(COMMAND diff -u ${EXPECTED} ${OUT} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the trace differs from ${EXPECTED}:\n${difference}")
endif()
message("the trace is the kept one (${EXPECTED})")
