# Checks the built library (cmake -P) and fails the build, naming what is
# missing, unless it is what we ship:
#  - it imports system DLLs only (a runtime DLL such as libstdc++ or
#    libwinpthread would be missing on the user's machine);
#  - ASLR (DYNAMIC_BASE), DEP (NX_COMPAT) and NO_SEH are set, and a
#    relocation table is there for ASLR to use;
#  - no section is both writable and executable;
#  - the PE header carries no time stamp (reproducible bytes);
#  - no function-local static needs a guard (its lock is made lazily, with
#    an allocation whose failure would end the host's process);
#  - its exception frame tables are registered with the unwinder linked
#    into it: the start object that would hand them to another module's
#    shared libgcc is not linked (ours, plugin/FrameTables.c, is, and it
#    registers with libgcc_eh's __register_frame_info), and the library
#    names no shared libgcc anywhere in its bytes;
#  - in hardened (release) builds, the stack protector's guard is our own
#    (plugin/StackGuard.cpp) and our code refers to it, the runtime's
#    canary set-up (which asks the crypto provider) is not linked, and the
#    entry point is ours, which seeds the canary first.
# Inputs: OBJDUMP, LIB, MAP (the linker's map file), HARDENED (1 or 0).
cmake_minimum_required(VERSION 3.25)
set(failures "")
macro(fail what)
  list(APPEND failures "${what}")
endmacro()

# --- Imports -----------------------------------------------------------------
execute_process(COMMAND ${OBJDUMP} -p ${LIB} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIB}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
set(allowed KERNEL32.DLL MSVCRT.DLL USER32.DLL GDI32.DLL COMCTL32.DLL)
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" name "${line}")
  string(TOUPPER "${name}" upper)
  if(NOT upper IN_LIST allowed)
    fail("imports ${name}, which is not a system library")
  endif()
endforeach()

# --- The PE headers, read as bytes ------------------------------------------
file(READ ${LIB} head HEX LIMIT 4096)
# Little-endian unsigned integer of `size` bytes at `offset`.
function(read_le out offset size)
  set(value 0)
  math(EXPR offset "${offset}")
  math(EXPR last "${offset} + ${size} - 1")
  foreach(i RANGE ${last} ${offset} -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${head}" ${at} 2 byte)
    math(EXPR value "(${value} << 8) | 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_le(pe 60 4)
read_le(signature ${pe} 4)
if(NOT signature EQUAL 17744) # "PE\0\0"
  message(FATAL_ERROR "${LIB} is not a PE image")
endif()
math(EXPR file_header "${pe} + 4")
math(EXPR optional "${file_header} + 20")
read_le(sections "${file_header} + 2" 2)
read_le(stamp "${file_header} + 4" 4)
read_le(optional_size "${file_header} + 16" 2)
read_le(image_flags "${file_header} + 18" 2)
read_le(dll_flags "${optional} + 70" 2)
read_le(entry_rva "${optional} + 16" 4)
read_le(image_base "${optional} + 28" 4)
read_le(reloc_size "${optional} + 96 + 5 * 8 + 4" 4)

if(NOT stamp EQUAL 0)
  fail("the PE header carries a time stamp (${stamp}): link with --no-insert-timestamp")
endif()
foreach(flag "64;DYNAMIC_BASE (ASLR)" "256;NX_COMPAT (DEP)" "1024;NO_SEH")
  list(GET flag 0 bit)
  list(GET flag 1 name)
  math(EXPR set "${dll_flags} & ${bit}")
  if(set EQUAL 0)
    fail("DllCharacteristics lacks ${name}")
  endif()
endforeach()
math(EXPR stripped "${image_flags} & 1")
if(NOT stripped EQUAL 0 OR reloc_size EQUAL 0)
  fail("has no relocation table, so ASLR cannot move it")
endif()

math(EXPR table "${optional} + ${optional_size}")
math(EXPR last "${sections} - 1")
foreach(i RANGE ${last})
  math(EXPR at "${table} + ${i} * 40")
  math(EXPR hex_at "${at} * 2")
  string(SUBSTRING "${head}" ${hex_at} 16 name_hex)
  string(REGEX REPLACE "(00)+$" "" name_hex "${name_hex}")
  set(name "")
  string(LENGTH "${name_hex}" len)
  if(len GREATER 0)
    math(EXPR n "${len} / 2 - 1")
    foreach(k RANGE ${n})
      math(EXPR k2 "${k} * 2")
      string(SUBSTRING "${name_hex}" ${k2} 2 c)
      math(EXPR code "0x${c}")
      string(ASCII ${code} ch)
      string(APPEND name "${ch}")
    endforeach()
  endif()
  read_le(characteristics "${at} + 36" 4)
  math(EXPR wx "${characteristics} & 0xA0000000") # MEM_WRITE | MEM_EXECUTE
  if(wx EQUAL 2684354560)
    fail("section ${name} is both writable and executable")
  endif()
endforeach()

file(READ ${MAP} map)

# --- No guarded statics ------------------------------------------------------
# A function-local static with dynamic initialisation is guarded by a lock
# that the threads runtime makes on first use, with an allocation: one that
# fails there ends the host's process. None may be linked in.
if(map MATCHES "libstdc\\+\\+\\.a\\(guard\\.o\\)")
  fail("links __cxa_guard_acquire: a function-local static with dynamic initialisation (make it constexpr, or drop it)")
endif()

# --- Exception frame tables -------------------------------------------------
# The map lists each input file after LOAD; the cross-reference table lists
# __register_frame_info with the file defining it, then those using it.
if(NOT map MATCHES "LOAD [^\r\n]*/startfiles/crtbegin\\.o")
  fail("the library's own start object (plugin/FrameTables.c, built as startfiles/crtbegin.o) is not linked")
endif()
if(map MATCHES "LOAD [^\r\n]*/gcc/[^\r\n]*/crtbegin\\.o")
  fail("the toolchain's crtbegin.o is linked: it registers the frame tables with any shared libgcc already loaded")
endif()
if(NOT map MATCHES "\n_*__register_frame_info[ \t]+[^\r\n]*libgcc_eh\\.a\\(unwind-dw2-fde\\.o\\)\r?\n[ \t]+[^\r\n]*/startfiles/crtbegin\\.o")
  fail("the frame tables are not registered with the static unwinder (libgcc_eh) by our start object")
endif()
file(STRINGS ${LIB} libgcc_names REGEX "[Ll][Ii][Bb][Gg][Cc][Cc]_[Ss]")
if(libgcc_names)
  fail("the library names a shared libgcc (${libgcc_names}): it would load it and use its unwinder")
endif()

# --- The stack protector ----------------------------------------------------
if(HARDENED)
  # The map's cross-reference table (--cref) lists each symbol with the file
  # defining it, then one line per file referring to it.
  if(NOT map MATCHES "\n_*__stack_chk_guard[ \t]+[^\r\n]*StackGuard\\.cpp\\.obj\\)\r?\n[ \t]+[^\r\n]*\\.obj\\)")
    fail("the stack protector's guard is not ours or not referenced: compile with -fstack-protector-strong")
  endif()
  # The runtime's own canary set-up asks the crypto provider from a
  # constructor, inside the process-attach notification.
  if(map MATCHES "libssp\\.a\\(ssp\\.o\\)")
    fail("links the runtime's canary set-up (libssp's ssp.o), which loads the crypto provider at attach")
  endif()
  # The canary is seeded by our entry point, before the runtime's start-up.
  if(NOT map MATCHES "0x([0-9a-f]+)[ \t]+ParcelonEntry@12")
    fail("the map names no ParcelonEntry@12")
  else()
    math(EXPR want "0x${CMAKE_MATCH_1} - ${image_base}")
    if(NOT want EQUAL entry_rva)
      fail("the entry point is not ParcelonEntry, which seeds the canary")
    endif()
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${LIB}:\n  ${text}")
endif()
