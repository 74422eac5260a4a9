# Writes the fixture cases with this build's answers under the probe's own table level, then
# replays them through the shared library under every value of IMGSEEK_KERNELS: every table
# level the processor runs must give the same bytes (a level it cannot run is ignored, and
# replays the probe's table once more).
#   cmake [-DEMULATOR=...] -DLEVELS=<the values> -DWRITER=... -DREPLAY=... -DHOSTILE=... -DWORK=... -P replay_every_level.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=IMGSEEK_KERNELS ${EMULATOR} ${WRITER} ${WORK} ${HOSTILE}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the fixtures failed: ${rc}")
endif()
set(failed)
foreach(level IN LISTS LEVELS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env IMGSEEK_KERNELS=${level} ${EMULATOR} ${REPLAY} ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" tally "${out}")
  message(STATUS "IMGSEEK_KERNELS=${level}: ${tally}")
  if(NOT rc EQUAL 0)
    message(STATUS "${out}")
    list(APPEND failed ${level})
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "answers differ under IMGSEEK_KERNELS=${failed}")
endif()
