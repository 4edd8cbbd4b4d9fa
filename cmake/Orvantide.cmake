# Helpers shared by every directory of the suite.

# orvantide_library(NAME [SHARED] [SOURCES ...] [LIBS ...] [PRIVATE_LIBS ...])
# Without SOURCES, every .cpp directly in the calling directory belongs to the library, so that
# adding a source file needs no edit here.
function(orvantide_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# orvantide_tests(NAME [SOURCES ...] LIBS ...)
# One GoogleTest executable per directory; without SOURCES, every tests/*.cpp belongs to it.
# Tests run with the staged sample installation as their root and a private HOME (the shared
# test main sets them).
function(orvantide_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  endif()
  add_executable(${name} ${A_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  set(test_home "${CMAKE_BINARY_DIR}/test-home")
  file(MAKE_DIRECTORY "${test_home}")
  target_compile_definitions(${name} PRIVATE
    ORVANTIDE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ORVANTIDE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORVANTIDE_TEST_ROOT="${ORVANTIDE_SAMPLE_ROOT}"
    ORVANTIDE_TEST_HOME="${test_home}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every direct subdirectory of the calling directory that has a CMakeLists.txt.
function(orvantide_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
      add_subdirectory("${dir}")
    endif()
  endforeach()
endfunction()
