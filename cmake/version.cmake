# The version of bdds has one source, pack.pl's version('X.Y.Z'): pack_install reads that
# file before anything is built, so CMake takes the version from it instead of keeping a
# second copy. Included before project(), which is then given VERSION ${BDDS_VERSION}.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../pack.pl bdds_version_line
  REGEX "^version\\('[0-9]+\\.[0-9]+\\.[0-9]+'\\)\\.$")
if(NOT bdds_version_line MATCHES "'([0-9]+\\.[0-9]+\\.[0-9]+)'")
  message(FATAL_ERROR "pack.pl holds no line version('X.Y.Z').")
endif()
set(BDDS_VERSION ${CMAKE_MATCH_1})

# bdds_version.h (BDDS_VERSION, its three parts, bdds::bdds_version) in DIR, and the
# interface target bdds_version_header that puts DIR on a target's include path.
function(bdds_version_header dir)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bdds_version.h.in ${dir}/bdds_version.h @ONLY)
  add_library(bdds_version_header INTERFACE)
  target_include_directories(bdds_version_header INTERFACE ${dir})
endfunction()
