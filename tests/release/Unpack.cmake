# Unpacks the release archive ZIP into an empty folder DIR (cmake -P).
if(NOT EXISTS ${ZIP})
  message(FATAL_ERROR "no release archive at ${ZIP}")
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${DIR})
message(STATUS "unpacked ${ZIP} into ${DIR}")
