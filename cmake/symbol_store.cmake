# Puts a PDB into a symbol store's layout, the one a debugger's symbol path
# reads: STORE/NAME.pdb/<GUID><age>/NAME.pdb, the GUID as 32 hexadecimal digits
# without dashes and the age in hexadecimal. Any older copy of the same PDB
# name goes first, so the store holds this build's only.
#   cmake -DPDB=FILE -DPDBUTIL=llvm-pdbutil -DSTORE=FOLDER -DSTAMP=FILE -P symbol_store.cmake
execute_process(COMMAND ${PDBUTIL} dump -summary ${PDB}
                OUTPUT_VARIABLE summary RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "llvm-pdbutil cannot read ${PDB}")
endif()
if(NOT summary MATCHES "GUID: {([0-9A-F-]+)}" )
  message(FATAL_ERROR "no GUID in the summary of ${PDB}:\n${summary}")
endif()
string(REPLACE "-" "" guid ${CMAKE_MATCH_1})
if(NOT summary MATCHES "Age: ([0-9]+)")
  message(FATAL_ERROR "no age in the summary of ${PDB}:\n${summary}")
endif()
math(EXPR age "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
string(REGEX REPLACE "^0x" "" age ${age})
string(TOUPPER ${age} age)
get_filename_component(name ${PDB} NAME)
file(REMOVE_RECURSE ${STORE}/${name})
file(COPY ${PDB} DESTINATION ${STORE}/${name}/${guid}${age})
file(WRITE ${STAMP} "${name}/${guid}${age}/${name}\n")
