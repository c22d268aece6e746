# What `cmake --install` writes. A build for pack_install/1 (BDDS_PACK_LIB_DIR set) installs
# the SWI binding and libbdds into the pack's lib/<arch> folder and nothing else: the pack
# build is given SWI-Prolog's own prefix (/usr/local) as CMAKE_INSTALL_PREFIX. Any other
# build installs under the prefix:
#   bin/bdds                                  the shell (finds libbdds through its RUNPATH)
#   lib/libbdds.so.X.Y.Z, .so.X, .so          the foreign resource, SONAME libbdds.so.X
#   lib/bdds_swi.so                           the SWI binding, beside the resource it loads
#   lib/libbdds_static.a, include/bdds/, lib/pkgconfig/bdds.pc   the C++ store for programs
#   lib/cmake/bdds/bddsConfig*.cmake          the same for find_package(bdds): bdds::store
#   share/bdds/prolog/*.pl                    library(bdds), library(bdds_pos), ...
#   share/doc/bdds/                           README, LICENSE, CHANGELOG
# so that `swipl -p library=P/share/bdds/prolog -p foreign=P/lib` loads library(bdds).
include(GNUInstallDirs)

if(BDDS_PACK_LIB_DIR)
  if(TARGET bdds_swi)
    install(TARGETS bdds_swi bdds_shared LIBRARY DESTINATION ${CMAKE_SOURCE_DIR}/${BDDS_PACK_LIB_DIR})
  endif()
  return()
endif()

install(TARGETS bdds_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS bdds_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET bdds_shell)
  file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(bdds_shell PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  install(TARGETS bdds_shell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET bdds_swi)
  install(TARGETS bdds_swi LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/prolog/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bdds/prolog
  FILES_MATCHING PATTERN "*.pl")

# The store's C++ interface: the headers of the subsystems below host/, host_interface.h
# (the contract of a host that loads libbdds.so) and the version.
foreach(dir store projection sharing output)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bdds/${dir}
    FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h")
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/host/host_interface.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bdds/host)
install(FILES ${CMAKE_BINARY_DIR}/generated/bdds_version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bdds)

# Headers of the store read these two settings, so a program compiles with the library's.
set(BDDS_PC_CFLAGS "-DBDDS_COMPUTED_TABLE_SIZE=${BDDS_COMPUTED_TABLE_SIZE}")
if(BDDS_ASSERTIONS)
  string(APPEND BDDS_PC_CFLAGS " -DBDDS_ASSERTIONS")
endif()
# The prefix as seen from the .pc file, so that `cmake --install --prefix P` needs no reconfigure.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/bdds.pc.in ${CMAKE_BINARY_DIR}/bdds.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/bdds.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The same for CMake: find_package(bdds) gives bdds::store.
set(BDDS_CONFIG_DEFINITIONS "BDDS_COMPUTED_TABLE_SIZE=${BDDS_COMPUTED_TABLE_SIZE}")
if(BDDS_ASSERTIONS)
  string(APPEND BDDS_CONFIG_DEFINITIONS ";BDDS_ASSERTIONS")
endif()
file(RELATIVE_PATH config_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/cmake/bdds ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/bddsConfig.cmake.in ${CMAKE_BINARY_DIR}/bddsConfig.cmake @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/bddsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/bddsConfig.cmake ${CMAKE_BINARY_DIR}/bddsConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/bdds)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
