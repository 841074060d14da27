# A test under a virtual display of its own (tests/with-xvfb) runs windows there: it, the X server
# and a window's WebKit processes keep about two cores busy, so `ctest -jN` runs at most N/2 of
# them at once. Its time limit only catches a hang: a sanitized build on a busy two-core machine
# takes several times as long as a plain one. Every such test, window tests included, sets these:
#   set_tests_properties(NAME PROPERTIES ${QUORVANT_WINDOW_TEST_PROPERTIES} LABELS ... ENVIRONMENT ...)
set(QUORVANT_WINDOW_TEST_PROPERTIES PROCESSORS 2 TIMEOUT 1200)

# quorvant_add_test(NAME LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT ...] [XVFB])
# One GoogleTest executable registered with CTest as one test; XVFB runs it under a virtual
# display of its own (tests/with-xvfb), with the window tests' properties.
function(quorvant_add_test name)
  cmake_parse_arguments(T "XVFB" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${QUORVANT_WINDOW_TEST_PROPERTIES})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()
