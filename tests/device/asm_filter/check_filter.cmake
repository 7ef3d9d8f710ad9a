# Runs the device build's assembly filter on small fixtures: input.s must
# come out as expected.s (and assemble, when the device assembler is given),
# with each epilog one ldm sp! into pc, and unwind entries, sorted by
# section name, for the functions that save registers or use the stack and
# for none of the leaf ones; with roots
# given, only the functions they reach keep an entry. Each refused_*.s must
# stop the filter with a message that names its line and what is wrong.
#   cmake -DAWK=awk -DFILTER=ce-asm-filter.awk -DHERE=<this folder> -DOUT=<scratch folder>
#         [-DAS=arm-mingw32ce-as] -P check_filter.cmake
file(MAKE_DIRECTORY ${OUT})
set(ENV{LC_ALL} C)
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

# Twice reaches Add and g_Count, not Calls: one entry, Twice's.
execute_process(COMMAND ${AWK} -v output=${OUT}/rooted.s -v roots=Twice -f ${FILTER} ${HERE}/input.s
                RESULT_VARIABLE status ERROR_VARIABLE errors)
file(READ ${OUT}/rooted.s got)
string(REGEX MATCH "\\.section\t\\.pdata[^\n]*\n(.*)" entries "${got}")
if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1 MATCHES "^\t\\.long\tTwice\n\t\\.long\t3 \\| [^\n]*\n$")
  message(FATAL_ERROR "with roots=Twice the entries are not Twice's alone: ${errors}\n${CMAKE_MATCH_1}")
endif()

# Each fixture that the filter must refuse, and the message it must give.
set(refused
  "refused_constructors.s:1: no PE section for \\.init_array"
  "refused_late_save.s:6: the stack moved outside the prolog at the start of Late"
  "refused_call_without_lr.s:5: Bare calls without saving lr"
  "refused_save_without_lr.s:4: registers saved without lr"
  "refused_tail_call.s:7: an epilog the unwinder cannot read: pop	{r4, lr} not followed by mov pc, lr"
  "refused_return_through_register.s:8: an epilog the unwinder cannot read"
  "refused_stray_unlink.s:8: the stack moved outside the prolog and the epilog of Stray"
  "refused_bare_return.s:6: Leaves returns without restoring the registers its prolog saved")
foreach(case ${refused})
  string(REGEX MATCH "^[^:]+" fixture "${case}")
  execute_process(COMMAND ${AWK} -v output=${OUT}/${fixture}.out -f ${FILTER} ${HERE}/${fixture}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0)
    message(FATAL_ERROR "the filter passed ${fixture}")
  endif()
  if(NOT errors MATCHES "${case}")
    message(FATAL_ERROR "the filter's message on ${fixture} is not \"${case}\": ${errors}")
  endif()
endforeach()
