# The Windows binaries' hardening, as a security review of a DLL loaded into
# the spooler reads it off the PE headers: Control Flow Guard with its tables,
# a stack protector whose cookie the loader randomises, no SEH on 32-bit
# Windows (mingw-w64's start-up objects are not SafeSEH-compatible, so no
# SafeSEH table can be had), CET compatibility on 64-bit Windows, and imports
# resolved from System32 only (the load configuration's DependentLoadFlags,
# src/platform/win32/image_hardening.cpp). ASLR, DEP and high-entropy VA are
# the linker's defaults already.
#
# Every program and DLL of a Windows build is compiled and linked this way, so
# that the tests run the code that ships. zem.dll and zemtool.exe compile the
# load configuration in (zem_hardened_binary); every other program takes it
# from the library zem_image_hardening when its hardened objects refer to it.
#
# A compiler or linker without one of the options stops the configure with a
# sentence naming it, unless -DZEM_HARDENING=OFF asks for an unhardened build.
# mingw-w64's GCC with GNU ld gives what it can (the stack protector, NO_SEH)
# and says what it cannot.
option(ZEM_HARDENING "Windows: build hardened binaries (Control Flow Guard, stack protector, NO_SEH or CET)" ON)

set(ZEM_HARDENING_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/win32/image_hardening.cpp)

# zem_hardened_binary(TARGET): the load configuration compiled into TARGET
# itself, where no archive member may be left behind.
function(zem_hardened_binary target)
  if(ZEM_HARDENED)
    target_sources(${target} PRIVATE ${ZEM_HARDENING_SOURCE})
    target_compile_definitions(${target} PRIVATE ${ZEM_HARDENING_DEFINITIONS})
  endif()
endfunction()

set(ZEM_HARDENED OFF)
if(NOT WIN32 OR MSVC OR NOT ZEM_HARDENING)
  # clang-cl checks the sources and links no binary; natively nothing here applies.
  return()
endif()

include(CheckCXXSourceCompiles)

set(_zem_compile_options)
set(_zem_link_options)
set(_zem_missing)
set(_zem_not_available)

# A linker that warns about an option it ignores has not taken it.
set(_zem_ignored_pattern FAIL_REGEX "[Ii]gnoring unknown argument" "unknown argument")

# Takes the first of the options given that the compiler (or, for LINK, the
# linker) accepts, into _zem_compile_options or _zem_link_options, for the
# build types CONFIGS matches (a generator expression's condition); else counts
# the WHAT among the missing pieces.
macro(_zem_first_accepted kind what)
  _zem_first_accepted_when(${kind} "${what}" 1 ${ARGN})
endmacro()
macro(_zem_first_accepted_when kind what configs)
  set(_zem_found "")
  foreach(_zem_option ${ARGN})
    string(MAKE_C_IDENTIFIER "ZEM_ACCEPTS_${_zem_option}" _zem_variable)
    string(REPLACE "|" ";" _zem_option_words "${_zem_option}")
    if(${kind} STREQUAL "COMPILE")
      set(CMAKE_REQUIRED_FLAGS "${_zem_option_words}")
      string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${CMAKE_REQUIRED_FLAGS}")
      check_cxx_source_compiles("int main() { return 0; }" ${_zem_variable} ${_zem_ignored_pattern})
      unset(CMAKE_REQUIRED_FLAGS)
    else()
      set(CMAKE_REQUIRED_LINK_OPTIONS ${_zem_option_words})
      check_cxx_source_compiles("int main() { return 0; }" ${_zem_variable} ${_zem_ignored_pattern})
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
    if(${_zem_variable})
      set(_zem_found ${_zem_option_words})
      break()
    endif()
  endforeach()
  if(_zem_found)
    string(REPLACE ";" "$<SEMICOLON>" _zem_found "${_zem_found}")
    if(${kind} STREQUAL "COMPILE")
      list(APPEND _zem_compile_options "$<${configs}:${_zem_found}>")
    else()
      list(APPEND _zem_link_options "$<${configs}:${_zem_found}>")
    endif()
  else()
    list(APPEND _zem_missing "${what}")
  endif()
endmacro()

# The stack protector's checks come from the build's own __stack_chk_fail, not
# from a libssp DLL; the option goes to compilations only (on a link line
# clang's driver would add -lssp).
_zem_first_accepted(COMPILE "a stack protector (-fstack-protector-strong)" -fstack-protector-strong)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  _zem_first_accepted(LINK "the NO_SEH flag (-Wl,--no-seh)" "-Wl,--no-seh")
endif()

if(ZEM_WINDOWS_COMPILER STREQUAL "clang")
  # Control Flow Guard: -mguard=cf in newer clang, the code generator's own
  # option before; lld's --guard-cf in newer releases, its lld-link option
  # before. Not in Debug builds, which ship nothing: lld 14 crashes linking an
  # unoptimised zemtool.exe with the guard's tables.
  set(_zem_guarded "$<NOT:$<CONFIG:Debug>>")
  _zem_first_accepted_when(COMPILE "Control Flow Guard in the compiler (-mguard=cf or -Xclang -cfguard)"
                           "${_zem_guarded}" "-mguard=cf" "-Xclang|-cfguard")
  _zem_first_accepted_when(LINK "Control Flow Guard in the linker (--guard-cf or -Xlink=-guard:cf)"
                           "${_zem_guarded}" "-Wl,--guard-cf" "-Wl,-Xlink=-guard:cf")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    _zem_first_accepted(LINK "CET compatibility in the linker (-Xlink=-cetcompat)" "-Wl,-Xlink=-cetcompat")
  endif()
else()
  list(APPEND _zem_not_available "Control Flow Guard (GCC has no guard instrumentation, GNU ld no guard tables)"
       "a load configuration (GNU ld points no data directory at it: no DependentLoadFlags, and a stack cookie the loader leaves at its default)")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(APPEND _zem_not_available "CET compatibility (GNU ld writes no extended DLL characteristics)")
  endif()
endif()

if(_zem_missing)
  list(JOIN _zem_missing "; " _zem_missing)
  message(FATAL_ERROR "The Windows binaries are built hardened, and ${CMAKE_CXX_COMPILER} with its linker "
                      "lacks: ${_zem_missing}. Use an LLVM that has them (-DZEM_LLVM_ROOT=...), or configure "
                      "with -DZEM_HARDENING=OFF for an unhardened build.")
endif()
if(_zem_not_available)
  list(JOIN _zem_not_available "; " _zem_not_available)
  message(STATUS "Hardening: this toolchain cannot give ${_zem_not_available}; "
                 "the shipped binaries come from clang and lld, which give them.")
endif()

add_compile_options(${_zem_compile_options})
add_link_options(${_zem_link_options})
# The load configuration names the guard's tables where the linker writes them.
set(ZEM_HARDENING_DEFINITIONS)
if(ZEM_WINDOWS_COMPILER STREQUAL "clang")
  set(ZEM_HARDENING_DEFINITIONS "$<${_zem_guarded}:ZEM_CONTROL_FLOW_GUARD>")
endif()
set(ZEM_HARDENED ON)

# For every other program of the build: its hardened objects refer to the
# cookie and the guard's pointers, and so pull the load configuration in.
add_library(zem_image_hardening STATIC ${ZEM_HARDENING_SOURCE})
target_compile_definitions(zem_image_hardening PRIVATE ${ZEM_HARDENING_DEFINITIONS})
link_libraries(zem_image_hardening)

unset(_zem_compile_options)
unset(_zem_link_options)
unset(_zem_missing)
unset(_zem_not_available)
unset(_zem_ignored_pattern)
unset(_zem_guarded)
