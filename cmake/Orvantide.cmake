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
# test main sets them), and link the shared test helpers (platform/testing/support).
function(orvantide_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  endif()
  add_executable(${name} ${A_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp")
  target_link_libraries(${name} PRIVATE ${A_LIBS} orvantide_testsupport GTest::gtest GTest::gmock)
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

# orvantide_forbid_links(TARGET LIB ...)
# Fails the configuration when TARGET links any of the LIBs, directly or through the libraries
# it links. This is how the layers stay apart (no widgets in the framework's core, none in the
# dictionary readers). The check runs once the whole tree is configured, so that links added
# later from other directories count too.
function(orvantide_forbid_links target)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _orvantide_check_forbidden_links \"${target}\" ${ARGN})")
endfunction()

function(_orvantide_collect_links target out)
  set(seen ${${out}})
  set(todo "${target}")
  while(todo)
    list(POP_FRONT todo current)
    if(NOT TARGET "${current}")
      continue()
    endif()
    get_target_property(aliased "${current}" ALIASED_TARGET)
    if(aliased)
      set(current "${aliased}")
    endif()
    set(links "")
    get_target_property(type "${current}" TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct "${current}" LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface "${current}" INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> and similar wrappers around a plain target name.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen "${link}")
        list(APPEND todo "${link}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(_orvantide_check_forbidden_links target)
  set(links "")
  _orvantide_collect_links("${target}" links)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST links)
      message(FATAL_ERROR "${target} must not link ${forbidden}, directly or through another library")
    endif()
  endforeach()
endfunction()
