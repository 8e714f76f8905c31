# Packs the release archive (cmake -P). Inputs: DLL, README (UTF-8, LF),
# LICENSE, STAGE (a scratch folder), ZIP (the archive), DATE (the entries'
# time stamp, UTC).
#
# The archive must come out byte for byte the same from the same commit on
# any machine and in any folder: the entries are written in a fixed order,
# with one fixed time stamp and mode, and without zip's extra fields (owner,
# access times).

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

# Text files as a Japanese Windows user's editor opens them: CRLF line ends,
# and the readme in Shift-JIS (Windows' code page 932).
function(windows_text in out)
  file(READ ${in} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

windows_text(${README} ${STAGE}/readme.crlf)
execute_process(COMMAND iconv -f UTF-8 -t CP932
                INPUT_FILE ${STAGE}/readme.crlf OUTPUT_FILE ${STAGE}/readme.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readme.txt: a character has no Shift-JIS form (iconv: ${rc})")
endif()
file(REMOVE ${STAGE}/readme.crlf)
windows_text(${LICENSE} ${STAGE}/LICENSE.txt)
file(COPY_FILE ${DLL} ${STAGE}/Parcelon.dll)

set(sums "")
foreach(name Parcelon.dll readme.txt LICENSE.txt)
  file(SHA256 ${STAGE}/${name} hash)
  string(APPEND sums "${hash}  ${name}\r\n")
endforeach()
file(WRITE ${STAGE}/SHA256SUMS.txt "${sums}")

set(entries Parcelon.dll readme.txt LICENSE.txt SHA256SUMS.txt)
foreach(name IN LISTS entries)
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND touch -d "${DATE} UTC" ${entries} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "touch failed: ${rc}")
endif()

# zip adds to an existing archive; start from none. -X leaves out the extra
# fields, -D the folder entries; TZ=UTC makes the DOS time stamp the date.
file(REMOVE ${ZIP})
get_filename_component(dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q -9 ${ZIP} ${entries}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip failed: ${rc}")
endif()
