# play, started from a scenario and fed commands from a pipe, saves the
# steps so far; the saved file holds the scenario's steps and the played ones
# as scenario lines, and run replays it with the same outcome: the same
# expectations held, the same texts written.
#   cmake -DPROGRAM=... -DEMULATOR="..." -DFORM=file -DSCENARIO=file -DINPUT=file
#         -DSAVED=file -DEXPECTED=file -P play_round_trip.cmake
# INPUT saves to SAVED (a path relative to the working folder); EXPECTED is
# the saved file without its first line, which names the form.
file(REMOVE ${SAVED})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} play ${FORM} ${SCENARIO} INPUT_FILE ${INPUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE played ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "play: expected exit 0, got ${status}\n${played}${err}")
endif()
if(NOT EXISTS ${SAVED})
  message(FATAL_ERROR "play saved no ${SAVED}:\n${played}")
endif()
file(READ ${SAVED} saved)
string(REGEX REPLACE "^#[^\n]*\n" "" steps "${saved}")
file(READ ${EXPECTED} expected)
if(NOT steps STREQUAL expected)
  message(FATAL_ERROR "the saved steps differ from ${EXPECTED}:\n${saved}")
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} run ${FORM} ${SAVED}
                RESULT_VARIABLE status OUTPUT_VARIABLE replayed ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "run of the saved steps: expected exit 0, got ${status}\n${replayed}${err}")
endif()
foreach(what "expectations: [0-9]+ held, [0-9]+ failed" "verdict: [^\n]*")
  string(REGEX MATCH "${what}" in_play "${played}")
  string(REGEX MATCH "${what}" in_run "${replayed}")
  if(NOT in_play STREQUAL in_run)
    message(FATAL_ERROR "play ended with '${in_play}', its replay with '${in_run}'\n${replayed}")
  endif()
endforeach()
string(REGEX MATCHALL "wrote \"[^\n]*" written_in_run "${replayed}")
foreach(line ${written_in_run})
  string(FIND "${played}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the replay ${line}, which play never did\n${played}")
  endif()
endforeach()
list(LENGTH written_in_run writes)
if(writes LESS 2)
  message(FATAL_ERROR "the replay wrote ${writes} texts; the steps write two\n${replayed}")
endif()
message("the saved steps replay as played: ${in_run}")
