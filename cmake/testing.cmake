# Test registration for both builds. Native tests carry the label "native"; Windows
# tests run through the cross-compiling emulator (Wine) and carry the label "wine".
#
# Test cases are listed when ctest starts (listing them at build time would start Wine
# during the build). CMake's own pre-test discovery writes its include file twice under
# one name and can leave a file that includes itself after a re-configure, so the
# discovery script is generated here under a name of its own.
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

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(tests_file "${base}_cases.cmake")
  set(exe "$<TARGET_FILE:${name}>")
  file(GENERATE OUTPUT "${base}_discover.cmake" CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${tests_file}\" OR NOT \"${tests_file}\" IS_NEWER_THAN \"${exe}\")
    include(\"${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake\")
    gtest_discover_tests_impl(
      TEST_EXECUTABLE [==[${exe}]==]
      TEST_EXECUTOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==]
      TEST_WORKING_DIR [==[${CMAKE_RUNTIME_OUTPUT_DIRECTORY}]==]
      TEST_EXTRA_ARGS [==[]==]
      TEST_PROPERTIES [==[${props}]==]
      TEST_PREFIX [==[]==]
      TEST_SUFFIX [==[]==]
      TEST_FILTER [==[]==]
      NO_PRETTY_TYPES [==[FALSE]==]
      NO_PRETTY_VALUES [==[FALSE]==]
      TEST_LIST [==[${name}_TESTS]==]
      CTEST_FILE [==[${tests_file}]==]
      TEST_DISCOVERY_TIMEOUT [==[60]==]
      TEST_XML_OUTPUT_DIR [==[]==]
    )
  endif()
  include(\"${tests_file}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_discover.cmake")
endfunction()
