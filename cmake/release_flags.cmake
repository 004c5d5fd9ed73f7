# The release configuration, defined once: the build type RelWithDebInfo with
# the flags below is what scripts/build.sh configures, and so the main job, the
# test command and the packages made from their build folders, and what
# bench/run.sh measures. The optimisation level was chosen by measurement (see
# docs/PERFORMANCE.md, "Compilers and flags of the release configuration").
#
# Every binary is reproducible: two builds of one commit from different folders
# give the same bytes. No build folder or source folder reaches a binary or its
# debug information (prefix maps; the clang Windows build also keeps every
# folder out of the command lines its debug information records), and the
# Windows linker writes a hash of the output where a time stamp would go.
# Only a build of zem itself: a project that builds zem inside its own keeps
# its own build type.
if(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type (RelWithDebInfo is the release configuration)" FORCE)
endif()

# A cache entry only so that a measurement can build another level beside it
# (bench/compare_compilers.sh); every build that ships keeps the default.
set(ZEM_RELEASE_OPTIMIZATION -O2 CACHE STRING "Optimisation flags of the release configuration")
if(ZEM_WINDOWS_COMPILER STREQUAL "clang")
  # CodeView for the PDB that lld writes beside each binary.
  set(ZEM_RELEASE_DEBUG_INFO "-g -gcodeview")
else()
  set(ZEM_RELEASE_DEBUG_INFO "-g")
endif()
# clang-cl (MSVC), which checks the sources for Visual Studio users and ships
# nothing, keeps CMake's own flags for Visual Studio's compiler.
if(NOT MSVC)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${ZEM_RELEASE_OPTIMIZATION} ${ZEM_RELEASE_DEBUG_INFO} -DNDEBUG")
  endforeach()
endif()

# Paths in debug information and __FILE__: the sources as ./src/..., and for
# GCC the build folder (the compilation folder) as ".", so that a debugger run
# in the checkout finds them. The build folder is named last: GCC tries the
# last map first, clang the longest prefix, and the build folder may sit
# inside the source folder. The clang Windows build names no folder at all on
# its command lines, which clang records in each object's CodeView (see its
# launcher below). Fuzz builds keep their paths, for the coverage report.
if(NOT ZEM_FUZZ AND NOT MSVC)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
  if(NOT ZEM_WINDOWS_COMPILER STREQUAL "clang")
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>)
  endif()
endif()

if(ZEM_WINDOWS_COMPILER STREQUAL "clang")
  # The sources' checksums in CodeView as SHA-256 where the compiler can
  # (clang 22 can); clang 14 writes MD5 only.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-Xclang -gsrc-hash=sha256")
  check_cxx_source_compiles("int main() { return 0; }" ZEM_SOURCE_HASH_SHA256 FAIL_REGEX "unknown argument")
  unset(CMAKE_REQUIRED_FLAGS)
  if(ZEM_SOURCE_HASH_SHA256)
    add_compile_options("SHELL:-Xclang -gsrc-hash=sha256")
  endif()
  # Every build type writes CodeView and a PDB beside each binary, Debug
  # unoptimised with the full information, so that a Windows debugger reads
  # any build; the release configuration's flags above already ask for it.
  add_compile_options("$<$<NOT:$<CONFIG:RelWithDebInfo>>:-g;-gcodeview>")
  # The compilation folder, which CodeView joins to every relative source path,
  # is ".", the source folder's root; the launcher names the build folder's
  # files relative to the folder each command runs in and the sources through
  # the build root's link zem-source, so that no command line names a folder
  # of this machine.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-ffile-compilation-dir=.>)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/zem-source SYMBOLIC)
  set(_zem_launcher ${PROJECT_SOURCE_DIR}/cmake/relative_build_paths.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set(CMAKE_C_COMPILER_LAUNCHER ${_zem_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_zem_launcher})
  # The linker's command line goes into each PDB the same way.
  set(CMAKE_C_LINKER_LAUNCHER ${_zem_launcher})
  set(CMAKE_CXX_LINKER_LAUNCHER ${_zem_launcher})
  unset(_zem_launcher)
  # NAME.pdb beside each binary, named in its debug record by file name only;
  # the PDB's relative paths are made absolute under C:\zem, not the build
  # folder; /Brepro writes a hash of the image for its time stamp.
  add_link_options(-Wl,--pdb= -Wl,--Xlink=-pdbaltpath:%_PDB% -Wl,--Xlink=-pdbsourcepath:C:/zem
                   -Wl,--Xlink=-Brepro)
elseif(WIN32 AND NOT MSVC)
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_RELWITHDEBINFO "-Wl,--no-insert-timestamp")
  endforeach()
endif()
