# Runs the device build's post-link step (cmake/pe_directories.cpp) on a
# copy of the built device DLL: with the build's own ranges it must give the
# same bytes again (the directories and the checksum the build wrote), with
# another range a file whose exception directory moved; each bad argument
# must stop it with its reason and leave the copy as it was.
#   cmake -DTOOL=pe_directories -DDLL=ztk_hourdial.sfx -DMAP=ztk_hourdial.map
#         -DOUT=<scratch folder> -P check_directories.cmake
file(MAKE_DIRECTORY ${OUT})
set(copy ${OUT}/copy.sfx)
set(ranges 0=__sfx_edata_start,__sfx_edata_end 2=__sfx_rsrc_start,__sfx_rsrc_end
           3=__sfx_pdata_start,__sfx_pdata_end)
file(SHA256 ${DLL} built)

file(COPY_FILE ${DLL} ${copy})
execute_process(COMMAND ${TOOL} ${copy} ${MAP} ${ranges} RESULT_VARIABLE status ERROR_VARIABLE errors)
file(SHA256 ${copy} again)
if(NOT status EQUAL 0 OR NOT again STREQUAL built)
  message(FATAL_ERROR "the build's own ranges did not give the built file again: ${errors}")
endif()

execute_process(COMMAND ${TOOL} ${copy} ${MAP} 3=__sfx_rsrc_start,__sfx_rsrc_end
                RESULT_VARIABLE status ERROR_VARIABLE errors)
file(SHA256 ${copy} moved)
if(NOT status EQUAL 0 OR moved STREQUAL built)
  message(FATAL_ERROR "another range for the exception directory left the file as it was: ${errors}")
endif()

# Each refused call: its arguments after the file and the map, then the
# reason it must give.
set(refused
  "3=__sfx_none,__sfx_pdata_end|does not define __sfx_none"
  "3=__sfx_pdata_end,__sfx_pdata_start|is no range of the image"
  "3=__sfx_edata_start,__IAT_end__|lies in no section's data"
  "3|not INDEX=START,END"
  "16=__sfx_pdata_start,__sfx_pdata_end|no data directory 16")
foreach(case ${refused})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 request)
  list(GET parts 1 reason)
  file(COPY_FILE ${DLL} ${copy})
  execute_process(COMMAND ${TOOL} ${copy} ${MAP} 0=__sfx_edata_start,__sfx_edata_end ${request}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  file(SHA256 ${copy} after)
  if(status EQUAL 0 OR NOT errors MATCHES "${reason}" OR NOT after STREQUAL built)
    message(FATAL_ERROR "${request}: expected a refusal with \"${reason}\" and the file unchanged, got "
                        "status ${status}: ${errors}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} ${MAP} ${MAP} ${ranges} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "not a PE file")
  message(FATAL_ERROR "the link map was taken as a PE file: ${errors}")
endif()
