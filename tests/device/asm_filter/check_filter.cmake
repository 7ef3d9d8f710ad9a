# Runs the device build's assembly filter on small fixtures: input.s must
# come out as expected.s (and assemble, when the device assembler is given),
# and a section the device DLL cannot carry must stop the filter with a
# message that names it.
#   cmake -DAWK=awk -DFILTER=ce-asm-filter.awk -DHERE=<this folder> -DOUT=<scratch folder>
#         [-DAS=arm-mingw32ce-as] -P check_filter.cmake
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${AWK} -v output=${OUT}/output.s -f ${FILTER} ${HERE}/input.s
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the filter failed on input.s: ${errors}")
endif()
file(READ ${OUT}/output.s got)
file(READ ${HERE}/expected.s want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "input.s came out as\n${got}\nexpected\n${want}")
endif()
if(AS)
  execute_process(COMMAND ${AS} -o ${OUT}/output.o ${OUT}/output.s
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the device assembler refused the output: ${errors}")
  endif()
endif()

execute_process(COMMAND ${AWK} -v output=${OUT}/refused.out.s -f ${FILTER} ${HERE}/refused.s
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0)
  message(FATAL_ERROR "the filter passed a constructor table (.init_array)")
endif()
if(NOT errors MATCHES "refused\\.s:1: no PE section for \\.init_array")
  message(FATAL_ERROR "the filter's message does not name the line and section: ${errors}")
endif()
