# The sources of zemtool_parts (CMakeLists.txt), which the page (web/) builds too.
set(ZEMTOOL_PARTS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/byte_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checked_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_set_diff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dumped_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_verdict.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shown_data_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
)
