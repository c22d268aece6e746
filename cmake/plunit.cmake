# plunit suites run in swipl against a build's SWI-Prolog binding; included by every folder
# that registers some. Each suite closes with "plunit: N passed, M failed" and its test fails
# when M > 0 or N = 0.

# Under the sanitizers the uninstrumented swipl must load their run-times first.
set(BDDS_SWI_TEST_ENV "BDDS_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
if(BDDS_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE asan_rt OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
    OUTPUT_VARIABLE ubsan_rt OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND BDDS_SWI_TEST_ENV "LD_PRELOAD=${asan_rt}:${ubsan_rt}"
    "ASAN_OPTIONS=detect_leaks=0:use_sigaltstack=0:handle_segv=0:allow_user_segv_handler=1")
endif()

# bdds_plunit_test(NAME FOREIGN_DIR RUNNER TIMEOUT [RUNNER-ARG...])
function(bdds_plunit_test name foreign_dir runner timeout)
  add_test(NAME ${name}
    COMMAND ${BDDS_SWIPL_PROGRAM} --on-error=halt --no-packs
      -p library=${CMAKE_SOURCE_DIR}/prolog -p foreign=${foreign_dir} ${runner} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${BDDS_SWI_TEST_ENV}")
endfunction()
