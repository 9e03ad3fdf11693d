# Test registration for both builds. Native tests carry the label "native"; Windows
# tests run through the cross-compiling emulator (Wine) and carry the label "wine".
function(panecast_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(PANECAST_WINDOWS)
    set(props LABELS wine)
  else()
    set(props LABELS native)
  endif()
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  # PRE_TEST: listing tests would otherwise start Wine during the build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PROPERTIES ${props})
endfunction()
