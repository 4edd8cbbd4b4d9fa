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
  orvantide_use_pch(${name})
endfunction()

# orvantide_tests(NAME [LABEL label] [SOURCES ...] LIBS ...)
# One GoogleTest executable per directory; without SOURCES, every tests/*.cpp belongs to it.
# With LABEL, every test's name starts with "<label>." and carries the label, so that
# `ctest -R <label>` or `ctest -L <label>` picks the directory's tests.
# Tests run with the tests' installation root (the staged sample installation with its web
# addresses made local, platform/testing/testroot) and a private HOME (the shared test main sets
# them), carry the guard against connections outside the machine (platform/testing/netguard),
# and link the shared test helpers (platform/testing/support).
# LABELS label=filter ... gives one program's tests several labels instead: the tests the
# GoogleTest filter picks get that label (and prefix).
function(orvantide_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  endif()
  add_executable(${name} ${A_SOURCES})
  _orvantide_test_mains()
  set_property(GLOBAL APPEND PROPERTY ORVANTIDE_TEST_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} orvantide_testsupport GTest::gtest GTest::gmock)
  if(ORVANTIDE_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE ${ORVANTIDE_TEST_OPTIMIZE})
  endif()
  orvantide_use_pch(${name})
  target_compile_definitions(${name} PRIVATE
    ORVANTIDE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ORVANTIDE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORVANTIDE_TEST_ROOT="${ORVANTIDE_TEST_ROOT_DIR}"
    ORVANTIDE_TEST_SAMPLE_ROOT="${ORVANTIDE_SAMPLE_ROOT}"
    ORVANTIDE_TEST_HOME="${ORVANTIDE_TEST_HOME}")
  foreach(pair IN LISTS A_LABELS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 label)
    list(GET pair 1 filter)
    gtest_discover_tests(${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" DISCOVERY_TIMEOUT 60
      TEST_FILTER "${filter}" TEST_PREFIX "${label}."
      PROPERTIES LABELS "${label}" FIXTURES_REQUIRED orvantide_test_root)
  endforeach()
  if(A_LABELS)
    return()
  endif()
  set(labelled PROPERTIES FIXTURES_REQUIRED orvantide_test_root)
  if(A_LABEL)
    set(labelled TEST_PREFIX "${A_LABEL}." PROPERTIES LABELS "${A_LABEL}" FIXTURES_REQUIRED orvantide_test_root)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    ${labelled})
endfunction()

# The shared test main (cmake/TestMain.cpp), compiled once for every test program: plain, and
# for the programs that define ORVANTIDE_TEST_QUICK_EXIT, ending without the libraries'
# tear-down. Each program is given its main once the whole tree is configured, when its own
# definitions are known.
set(ORVANTIDE_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
# The installation the tests run against: the sample installation with the addresses of the web
# turned into local ones (platform/testing/testroot), made before each test run.
set(ORVANTIDE_TEST_ROOT_DIR "${CMAKE_BINARY_DIR}/test-root")
function(_orvantide_test_mains)
  if(TARGET orvantide_test_main)
    return()
  endif()
  file(MAKE_DIRECTORY "${ORVANTIDE_TEST_HOME}")
  foreach(main IN ITEMS orvantide_test_main orvantide_test_main_quick_exit)
    add_library(${main} OBJECT "${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp")
    target_link_libraries(${main} PRIVATE GTest::gtest PUBLIC orvantide_test_netguard)
    target_compile_definitions(${main} PRIVATE
      ORVANTIDE_TEST_ROOT="${ORVANTIDE_TEST_ROOT_DIR}"
      ORVANTIDE_TEST_HOME="${ORVANTIDE_TEST_HOME}"
      ORVANTIDE_TEST_ROOT_PYTHON="${Python3_EXECUTABLE}"
      ORVANTIDE_TEST_ROOT_MAKER="${PROJECT_SOURCE_DIR}/platform/testing/testroot/make_test_root.py"
      ORVANTIDE_TEST_SAMPLE_ROOT="${ORVANTIDE_SAMPLE_ROOT}"
      ORVANTIDE_TEST_NETGUARD="$<TARGET_FILE:orvantide_test_netguard>")
  endforeach()
  target_compile_definitions(orvantide_test_main_quick_exit PRIVATE ORVANTIDE_TEST_QUICK_EXIT)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _orvantide_link_test_mains)
endfunction()

function(_orvantide_link_test_mains)
  get_property(programs GLOBAL PROPERTY ORVANTIDE_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    get_target_property(definitions ${program} COMPILE_DEFINITIONS)
    if("ORVANTIDE_TEST_QUICK_EXIT" IN_LIST definitions)
      target_link_libraries(${program} PRIVATE orvantide_test_main_quick_exit)
    else()
      target_link_libraries(${program} PRIVATE orvantide_test_main)
    endif()
  endforeach()
endfunction()

# orvantide_fuzz_target(NAME SOURCES ... LIBS ...)
# A libFuzzer target, made only with -DORVANTIDE_FUZZ=ON. Its input shapes and checks live in a
# header beside it that the directory's tests include, so that its findings, kept as hex text
# in tests/data/fuzz/, are replayed by every test run.
function(orvantide_fuzz_target name)
  if(NOT ORVANTIDE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # A fuzzer reads bytes and draws nothing: the layers' check asks every program without
  # windows to say so.
  orvantide_forbid_links(${name} Qt6::Widgets Qt6::Gui)
endfunction()

# orvantide_stage_program(TARGET PATH): TARGET's program appears at PATH too, as a hard link to
# the one the build made (one copy on disk however many bundles carry it). A program started
# through a link sees the path it was started by, so each bundle still finds its own
# Info.plist and resources beside it.
function(orvantide_stage_program target path)
  get_filename_component(dir "${path}" DIRECTORY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${path}"
    COMMAND ${CMAKE_COMMAND} -E create_hardlink "$<TARGET_FILE:${target}>" "${path}"
    VERBATIM)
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

# The value of <Dict>/<Key> (for example "ApplicationPath/TE") in a path plist of the sample
# installation; empty when the plist or the entry is missing.
function(_orvantide_path_plist_entry plist entry out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${plist}")
    return()
  endif()
  string(REPLACE "/" ";" parts "${entry}")
  list(GET parts 0 dict)
  list(GET parts 1 key)
  file(READ "${plist}" text)
  string(FIND "${text}" "<key>${dict}</key>" at)
  if(at EQUAL -1)
    return()
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "</dict>" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  if(text MATCHES "<key>${key}</key>[ \t\r\n]*<string>([^<]*)</string>")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# orvantide_app(Name
#   SOURCES ... [LIBS ...]
#   SIGNATURE <medical> [<general>]  creator code(s): one per edition, or one for both
#   [IDENTIFIER <id>]                reverse-domain identifier, "jp.orvantide.<Name>" by default
#   [PATH_KEY <Dict>/<Key>]          staged where the path plists place it ("ApplicationPath/TE",
#                                    "HelperPath/PathTextTranslation"): one bundle per edition
#   [DESTINATION <folder>]           or in that folder (test programs and tools)
#   [STRINGS <file>]                 the string table, staged as Resources/Localizable.plist
#   [RESOURCES <file> ...]           staged into Resources under their own names
#   [RESOURCE_DIRS <folder> ...]     staged into Resources as folders of the same name
#   [ICON <file>]                    the application's image, staged into Resources too
#   [INFO <key> <string> ...]        further string entries of Info.plist
#   [SUMMARY <text>]                 the .desktop file's comment
#   [COMMENT_JA <text>]              the same comment in Japanese
#   [MENU_NAME <English> <Japanese>] what a desktop menu calls the application (its name by
#                                    default): what it does, not the program's code name
#   [GENERIC_NAME <English> <Japanese>]  the kind of application ("Translation Editor")
#   [CATEGORIES <category> ...]      its desktop menu categories: a main category of the
#                                    freedesktop menu specification first ("Utility" by default)
#   [URL_SCHEME <scheme>]            also <Name>-url.desktop, the handler of <scheme>: addresses,
#                                    which it hands to "<Name> --url <address>"
#   [OPENS_FILES <mime type> ...]    the desktop entry hands the files it is asked to open to the
#                                    program as arguments, and names the types it opens
#   [FACELESS])                      a background application: hidden from menus
#
# Builds the program as <bundle>/<Name>.app/Contents/MacOS/<Name> and stages beside it
# Contents/Info.plist (CFBundleExecutable, CFBundleIdentifier, CFBundleName, CFBundleSignature,
# CFBundlePackageType, version) and Contents/Resources with the string table, the resources
# and <Name>.desktop (the entry a desktop menu needs; an installer copies it to
# share/applications). AppBundle (platform/appkit) reads all of it back at run time. The target's
# property ORVANTIDE_BUNDLE holds the (first) bundle's path, and ORVANTIDE_TEST_BUNDLE the same
# bundle in the tests' installation root, for tests:
#   target_compile_definitions(x_tests PRIVATE APP="$<TARGET_PROPERTY:Name,ORVANTIDE_TEST_BUNDLE>")
function(orvantide_app name)
  cmake_parse_arguments(A "FACELESS" "IDENTIFIER;PATH_KEY;DESTINATION;STRINGS;SUMMARY;COMMENT_JA;ICON;URL_SCHEME"
                        "SOURCES;LIBS;SIGNATURE;RESOURCES;RESOURCE_DIRS;INFO;OPENS_FILES;MENU_NAME;GENERIC_NAME;CATEGORIES"
                        ${ARGN})
  if(NOT A_SIGNATURE OR NOT A_SOURCES)
    message(FATAL_ERROR "orvantide_app(${name}): SOURCES and SIGNATURE are required")
  endif()
  if(NOT A_IDENTIFIER)
    set(A_IDENTIFIER "jp.orvantide.${name}")
  endif()
  list(GET A_SIGNATURE 0 medical_signature)
  list(GET A_SIGNATURE -1 general_signature)

  # (bundle folder, signature) per staged copy.
  set(bundles)
  set(signatures)
  if(A_PATH_KEY)
    set(plists "${PROJECT_SOURCE_DIR}/data/root/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist"
               "${PROJECT_SOURCE_DIR}/data/root/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoPath.plist")
    foreach(plist signature IN ZIP_LISTS plists A_SIGNATURE)
      if(NOT signature)
        set(signature "${general_signature}")
      endif()
      _orvantide_path_plist_entry("${plist}" "${A_PATH_KEY}" place)
      if(place)
        get_filename_component(file_name "${place}" NAME)
        if(NOT file_name STREQUAL "${name}.app")
          message(FATAL_ERROR "orvantide_app(${name}): ${A_PATH_KEY} names ${place}, not ${name}.app")
        endif()
        list(APPEND bundles "${ORVANTIDE_SAMPLE_ROOT}${place}")
        list(APPEND signatures "${signature}")
      endif()
    endforeach()
    if(NOT bundles)
      message(FATAL_ERROR "orvantide_app(${name}): no path plist has ${A_PATH_KEY}")
    endif()
  elseif(A_DESTINATION)
    list(APPEND bundles "${A_DESTINATION}/${name}.app")
    list(APPEND signatures "${medical_signature}")
  else()
    message(FATAL_ERROR "orvantide_app(${name}): give PATH_KEY or DESTINATION")
  endif()

  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  list(GET bundles 0 first)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME "${name}"
    RUNTIME_OUTPUT_DIRECTORY "${first}/Contents/MacOS"
    ORVANTIDE_BUNDLE "${first}"
    ORVANTIDE_FACELESS "${A_FACELESS}")
  # The same bundle in the tests' installation (make_test_root.py), where the tests start it.
  string(REPLACE "${ORVANTIDE_SAMPLE_ROOT}/" "${ORVANTIDE_TEST_ROOT_DIR}/" test_bundle "${first}")
  set_target_properties(${name} PROPERTIES ORVANTIDE_TEST_BUNDLE "${test_bundle}")

  set(icon_line "")
  if(A_ICON)
    get_filename_component(icon_name "${A_ICON}" NAME)
    list(APPEND A_RESOURCES "${A_ICON}")
  endif()
  set(no_display false)
  if(A_FACELESS)
    set(no_display true)
  endif()
  set(version "${PROJECT_VERSION}")
  set(extra_info "")
  list(LENGTH A_INFO info_count)
  math(EXPR info_odd "${info_count} % 2")
  if(info_odd)
    message(FATAL_ERROR "orvantide_app(${name}): INFO takes pairs of key and string")
  endif()
  while(A_INFO)
    list(POP_FRONT A_INFO info_key info_value)
    string(APPEND extra_info "\t<key>${info_key}</key>\n\t<string>${info_value}</string>\n")
  endwhile()
  set(staged)
  set(index 0)
  foreach(bundle signature IN ZIP_LISTS bundles signatures)
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${name}.bundle/${index}")
    math(EXPR index "${index} + 1")
    file(CONFIGURE OUTPUT "${generated}/Info.plist" @ONLY CONTENT [[
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>@name@</string>
	<key>CFBundleIdentifier</key>
	<string>@A_IDENTIFIER@</string>
	<key>CFBundleName</key>
	<string>@name@</string>
	<key>CFBundlePackageType</key>
	<string>APPL</string>
	<key>CFBundleShortVersionString</key>
	<string>@version@</string>
	<key>CFBundleSignature</key>
	<string>@signature@</string>
	<key>CFBundleVersion</key>
	<string>@version@</string>
@extra_info@</dict>
</plist>
]])
    if(A_ICON)
      set(icon_line "Icon=${bundle}/Contents/Resources/${icon_name}")
    endif()
    set(exec_files "")
    set(mime_line "")
    if(A_OPENS_FILES)
      set(exec_files " %F")
      list(JOIN A_OPENS_FILES ";" mime_types)
      set(mime_line "MimeType=${mime_types};")
    endif()
    # The names a desktop menu shows, in English and Japanese.
    set(menu_lines "Name=${name}")
    if(A_MENU_NAME)
      list(GET A_MENU_NAME 0 menu_name)
      list(GET A_MENU_NAME -1 menu_name_ja)
      set(menu_lines "Name=${menu_name}\nName[ja]=${menu_name_ja}")
    endif()
    if(A_GENERIC_NAME)
      list(GET A_GENERIC_NAME 0 generic_name)
      list(GET A_GENERIC_NAME -1 generic_name_ja)
      string(APPEND menu_lines "\nGenericName=${generic_name}\nGenericName[ja]=${generic_name_ja}")
    endif()
    if(A_COMMENT_JA)
      set(comment_ja_line "Comment[ja]=${A_COMMENT_JA}")
    else()
      set(comment_ja_line "")
    endif()
    if(A_CATEGORIES)
      list(JOIN A_CATEGORIES ";" categories)
    else()
      set(categories "Utility")
    endif()
    # Exec is quoted: staged paths may hold blanks ("Application Support").
    file(CONFIGURE OUTPUT "${generated}/${name}.desktop" @ONLY CONTENT [[
[Desktop Entry]
Type=Application
@menu_lines@
Comment=@A_SUMMARY@
@comment_ja_line@
Exec="@bundle@/Contents/MacOS/@name@"@exec_files@
@icon_line@
@mime_line@
Terminal=false
NoDisplay=@no_display@
Categories=@categories@;
StartupWMClass=@name@
]])
    set(copies "${generated}/Info.plist=>${bundle}/Contents/Info.plist"
               "${generated}/${name}.desktop=>${bundle}/Contents/Resources/${name}.desktop")
    if(A_URL_SCHEME)
      file(CONFIGURE OUTPUT "${generated}/${name}-url.desktop" @ONLY CONTENT [[
[Desktop Entry]
Type=Application
Name=@name@
Exec="@bundle@/Contents/MacOS/@name@" --url %u
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/@A_URL_SCHEME@;
]])
      list(APPEND copies "${generated}/${name}-url.desktop=>${bundle}/Contents/Resources/${name}-url.desktop")
    endif()
    if(A_STRINGS)
      get_filename_component(strings "${A_STRINGS}" ABSOLUTE)
      list(APPEND copies "${strings}=>${bundle}/Contents/Resources/Localizable.plist")
    endif()
    foreach(resource IN LISTS A_RESOURCES)
      get_filename_component(resource "${resource}" ABSOLUTE)
      get_filename_component(resource_name "${resource}" NAME)
      list(APPEND copies "${resource}=>${bundle}/Contents/Resources/${resource_name}")
    endforeach()
    # A folder of resources keeps its name and what it holds.
    foreach(folder IN LISTS A_RESOURCE_DIRS)
      get_filename_component(folder "${folder}" ABSOLUTE)
      get_filename_component(folder_name "${folder}" NAME)
      file(GLOB_RECURSE folder_files RELATIVE "${folder}" CONFIGURE_DEPENDS "${folder}/*")
      foreach(file IN LISTS folder_files)
        list(APPEND copies "${folder}/${file}=>${bundle}/Contents/Resources/${folder_name}/${file}")
      endforeach()
    endforeach()
    foreach(copy IN LISTS copies)
      string(REPLACE "=>" ";" pair "${copy}")
      list(GET pair 0 from)
      list(GET pair 1 to)
      add_custom_command(OUTPUT "${to}"
        COMMAND ${CMAKE_COMMAND} -E copy "${from}" "${to}"
        DEPENDS "${from}" VERBATIM)
      list(APPEND staged "${to}")
    endforeach()
    if(NOT bundle STREQUAL first)
      orvantide_stage_program(${name} "${bundle}/Contents/MacOS/${name}")
    endif()
  endforeach()
  add_custom_target(${name}_bundle DEPENDS ${staged})
  add_dependencies(${name} ${name}_bundle)
endfunction()
