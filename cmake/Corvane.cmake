# corvane_library(NAME [QT] [DEPS targets...] [TEST_DEPS targets...])
#
# One static library per folder: every .cpp of the folder except *_test.cpp.
# The folder's *_test.cpp files form NAME_tests, one GoogleTest executable
# registered with CTest test by test; SAMPLE_BUNDLE_DIR names the repository's
# examples/device for them. QT libraries are left out of the toolkit-free
# (sanitizer) build, and their tests run on the offscreen platform.
function(corvane_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  if(ARG_QT AND CORVANE_TOOLKIT_FREE_ONLY)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Network)
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # The repository's provider bundle, wherever the build folder is.
    target_compile_definitions(${name}_tests PRIVATE SAMPLE_BUNDLE_DIR="${PROJECT_SOURCE_DIR}/examples/device")
    if(ARG_QT)
      target_link_libraries(${name}_tests PRIVATE ${name} corvane_qt_testmain ${ARG_TEST_DEPS})
    else()
      target_link_libraries(${name}_tests PRIVATE ${name} corvane_testmain ${ARG_TEST_DEPS})
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_TIMEOUT 120
      # One variable only: a list here would be split into separate properties.
      # The Qt test main selects the offscreen platform itself.
      PROPERTIES ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}"
                 TIMEOUT 300)
  endif()
endfunction()
