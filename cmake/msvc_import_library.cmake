# zem.lib: the DLL's import library in the Microsoft format, for hosts built
# with Visual Studio's compiler and linker (or clang-cl and lld-link), made from
# the same .def file as the mingw import library libzem.dll.a. On 32-bit Windows
# the .def lists the __stdcall-decorated names a caller references
# (_ZEM_InitializeA@4); -k marks each import to be undecorated, so the loader
# binds it to the DLL's plain export ZEM_InitializeA.
zem_find_llvm_tool(ZEM_LLVM_DLLTOOL llvm-dlltool)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_zem_machine i386)
else()
  set(_zem_machine i386:x86-64)
endif()
set(ZEM_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/lib/zem.lib)
add_custom_command(OUTPUT ${ZEM_MSVC_IMPORT_LIBRARY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
  COMMAND ${ZEM_LLVM_DLLTOOL} -m ${_zem_machine} -d ${ZEM_DEF_FILE} -D zem.dll
          -l ${ZEM_MSVC_IMPORT_LIBRARY} -k
  DEPENDS ${ZEM_DEF_FILE}
  COMMENT "Making the Microsoft-format import library zem.lib"
  VERBATIM)
add_custom_target(zem_msvc_import_library ALL DEPENDS ${ZEM_MSVC_IMPORT_LIBRARY})
unset(_zem_machine)
