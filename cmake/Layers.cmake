# The layers of the suite and the checks that keep them apart.
#
# One table says which part of the tree may use which. The same table decides what a target may
# link, checked when the tree is configured, and what a source may #include, checked by the test
# "layers.Includes" (cmake -P on this file), so that an #include added after the last
# configuration is caught by the next test run too.
#
# A part of the tree is a folder: "platform", "engine/<subsystem>", "translate" (its style checker
# "translate/stylecheck" apart: HesperonTranslate keeps it private), "framework", "outside" or
# "apps/<name>" (each application on its own). What lies elsewhere (data/, cmake/)
# is not checked. Every part may use itself and the parts its entry names; "engine/*" names every
# subsystem of the engine. Tests (sources under a tests/ folder, and the targets built only from
# them) may use what their part may, and what ORVANTIDE_LAYERS_TESTS adds.
set(ORVANTIDE_LAYERS
  "platform:"
  "engine/tokens: platform"
  "engine/linguistics: engine/tokens platform"
  "engine/dictfiles: engine/linguistics engine/tokens platform"
  "engine/lookup: engine/dictfiles engine/linguistics engine/tokens platform"
  "engine/parser: engine/dictfiles engine/linguistics engine/tokens platform"
  "engine/transfer: engine/parser engine/lookup engine/dictfiles engine/linguistics engine/tokens platform"
  "engine/driver: engine/* platform"
  "translate/stylecheck: platform"
  "translate: translate/stylecheck platform"
  "framework: engine/* translate platform"
  "outside: framework engine/* translate translate/stylecheck platform"
  "apps/*: framework engine/* translate platform")
# An application's tests may drive the stand-ins of outside programs in their own process.
set(ORVANTIDE_LAYERS_TESTS
  "apps/*: outside")
# The engine is plain C++: none of its targets may link any of these, however indirectly.
set(ORVANTIDE_LAYERS_ENGINE_NEVER Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)

# The part of the tree a path relative to the top of the source tree belongs to ("" for none).
function(_orvantide_layer_of path out)
  set(part "")
  if(path MATCHES "^(engine/[^/]+|apps/[^/]+|translate/stylecheck)/")
    set(part "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(platform|translate|framework|outside)/")
    set(part "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# The parts that `part` may use, from the table (the tests' entries too when `test` is true).
function(_orvantide_layer_uses part test out)
  set(tables ORVANTIDE_LAYERS)
  if(test)
    list(APPEND tables ORVANTIDE_LAYERS_TESTS)
  endif()
  set(uses "${part}")
  set(known FALSE)
  foreach(table IN LISTS tables)
    foreach(entry IN LISTS ${table})
      string(FIND "${entry}" ":" colon)
      string(SUBSTRING "${entry}" 0 ${colon} name)
      math(EXPR colon "${colon} + 1")
      string(SUBSTRING "${entry}" ${colon} -1 allowed)
      string(STRIP "${allowed}" allowed)
      string(REPLACE "*" "[^/]+" pattern "^${name}$")
      if(part MATCHES "${pattern}")
        set(known TRUE)
        separate_arguments(allowed)
        list(APPEND uses ${allowed})
      endif()
    endforeach()
  endforeach()
  if(NOT known)
    message(FATAL_ERROR "cmake/Layers.cmake: the part ${part} has no entry in ORVANTIDE_LAYERS")
  endif()
  set(${out} "${uses}" PARENT_SCOPE)
endfunction()

# Whether `part` may use `other` (with the tests' allowances when `test`).
function(_orvantide_layer_allows part test other out)
  get_property(uses GLOBAL PROPERTY "_ORVANTIDE_LAYER_USES_${part}_${test}")
  if(NOT uses)
    _orvantide_layer_uses("${part}" ${test} uses)
    set_property(GLOBAL PROPERTY "_ORVANTIDE_LAYER_USES_${part}_${test}" "${uses}")
  endif()
  set(ok FALSE)
  foreach(use IN LISTS uses)
    string(REPLACE "*" "[^/]+" pattern "^${use}$")
    if(other MATCHES "${pattern}")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------------
# Links

# orvantide_forbid_links(TARGET LIB ...)
# Fails the configuration when TARGET links any of the LIBs, directly or through the libraries
# it links. This is how a target states what its layer keeps out (no widgets in the framework's
# core or an application's core, no Qt Gui in a program without windows). The check runs once
# the whole tree is configured, so that links added later from other directories count too.
# Every application core (apps/*/..._core), every program built FACELESS and every other program
# of outside/ must state it: the layers' check fails the configuration for one that does not.
function(orvantide_forbid_links target)
  set_property(GLOBAL APPEND PROPERTY ORVANTIDE_FORBID_DECLARED "${target}")
  string(REPLACE ";" "," libs "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY ORVANTIDE_FORBID_RULES "${target}=${libs}")
endfunction()

# The direct links of a target, as plain names (wrappers such as $<LINK_ONLY:x> and the
# directory markers of links made from another directory taken off).
function(_orvantide_direct_links target out)
  set(links "")
  get_target_property(type "${target}" TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct "${target}" LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface "${target}" INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(names "")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
    string(REGEX REPLACE "::@\\(?[^)]*\\)?$" "" link "${link}")
    if(link AND NOT link STREQUAL "::@")
      list(APPEND names "${link}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Every library a target links, directly or not, each with the chain that brings it in
# ("a -> b -> c"), in <out> (names) and <out>_CHAINS (the chains, in the same order).
function(_orvantide_collect_links target out)
  set(seen "${target}")
  set(chains "${target}")
  set(todo "${target}")
  while(todo)
    list(POP_FRONT todo current)
    list(FIND seen "${current}" at)
    list(GET chains ${at} chain)
    if(NOT TARGET "${current}")
      continue()
    endif()
    get_target_property(aliased "${current}" ALIASED_TARGET)
    if(aliased)
      set(current "${aliased}")
    endif()
    _orvantide_direct_links("${current}" links)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST seen)
        list(APPEND seen "${link}")
        list(APPEND chains "${chain} -> ${link}")
        list(APPEND todo "${link}")
      endif()
    endforeach()
  endwhile()
  list(POP_FRONT seen)
  list(POP_FRONT chains)
  set(${out} "${seen}" PARENT_SCOPE)
  set(${out}_CHAINS "${chains}" PARENT_SCOPE)
endfunction()

# The statements of orvantide_forbid_links against what the targets link; the errors appended to
# the list named <out>.
function(_orvantide_check_forbidden_links out)
  set(found "${${out}}")
  get_property(rules GLOBAL PROPERTY ORVANTIDE_FORBID_RULES)
  foreach(rule IN LISTS rules)
    string(FIND "${rule}" "=" at)
    string(SUBSTRING "${rule}" 0 ${at} target)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rule}" ${at} -1 forbidden)
    string(REPLACE "," ";" forbidden "${forbidden}")
    if(NOT TARGET "${target}")
      list(APPEND found "orvantide_forbid_links: there is no target ${target}")
      continue()
    endif()
    _orvantide_collect_links("${target}" links)
    foreach(lib IN LISTS forbidden)
      list(FIND links "${lib}" at)
      if(NOT at EQUAL -1)
        list(GET links_CHAINS ${at} chain)
        list(APPEND found "${target} must not link ${lib}, directly or through another library: ${chain}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every target of the tree, built or not (custom targets and imported ones left out).
function(_orvantide_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orvantide_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# A test target: it runs GoogleTest, or everything it is built from lies in a tests/ folder
# (the helpers, peers and plug-ins the tests start or load).
function(_orvantide_is_test_target target out)
  _orvantide_direct_links("${target}" links)
  if("GTest::gtest" IN_LIST links OR "GTest::GTest" IN_LIST links)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  get_target_property(sources "${target}" SOURCES)
  get_target_property(dir "${target}" SOURCE_DIR)
  set(result FALSE)
  foreach(source IN LISTS sources)
    if(NOT source OR source MATCHES "-NOTFOUND$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}" "${source}")
    if(source MATCHES "(^|/)tests/")
      set(result TRUE)
    elseif(source MATCHES "\\.(cpp|c|cc)$")
      set(result FALSE)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The check of every target of the tree against the table, and of the statements above; run
# once the whole tree is configured (orvantide_layers_check() arms it).
function(_orvantide_check_layers)
  _orvantide_all_targets("${PROJECT_SOURCE_DIR}" targets)
  get_property(declared GLOBAL PROPERTY ORVANTIDE_FORBID_DECLARED)
  set(errors "")
  set(checked 0)
  foreach(target IN LISTS targets)
    get_target_property(type "${target}" TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir "${target}" SOURCE_DIR)
    file(RELATIVE_PATH where "${PROJECT_SOURCE_DIR}" "${dir}")
    string(APPEND where "/")
    _orvantide_layer_of("${where}" part)
    if(NOT part)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    _orvantide_is_test_target("${target}" test)

    # What it links of the tree's own targets.
    _orvantide_direct_links("${target}" links)
    foreach(link IN LISTS links)
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(imported "${link}" IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(aliased "${link}" ALIASED_TARGET)
      if(aliased)
        set(link "${aliased}")
      endif()
      get_target_property(link_dir "${link}" SOURCE_DIR)
      file(RELATIVE_PATH link_where "${PROJECT_SOURCE_DIR}" "${link_dir}")
      string(APPEND link_where "/")
      _orvantide_layer_of("${link_where}" link_part)
      if(NOT link_part)
        continue()
      endif()
      _orvantide_layer_allows("${part}" ${test} "${link_part}" ok)
      if(NOT ok)
        list(APPEND errors "${target} (${part}) links ${link} (${link_part})")
      endif()
    endforeach()

    # The engine's targets link no Qt.
    if(part MATCHES "^engine/")
      _orvantide_collect_links("${target}" all)
      foreach(forbidden IN LISTS ORVANTIDE_LAYERS_ENGINE_NEVER)
        list(FIND all "${forbidden}" at)
        if(NOT at EQUAL -1)
          list(GET all_CHAINS ${at} chain)
          list(APPEND errors "${target} (${part}) links ${forbidden}: ${chain}")
        endif()
      endforeach()
    endif()

    # Cores and programs without windows say what they keep out.
    if(NOT test AND NOT target IN_LIST declared)
      get_target_property(faceless "${target}" ORVANTIDE_FACELESS)
      get_target_property(bundle "${target}" ORVANTIDE_BUNDLE)
      if(part MATCHES "^apps/" AND target MATCHES "_core$" AND type MATCHES "LIBRARY")
        list(APPEND errors "${target} (${part}), an application core, states nothing it must not link: add orvantide_forbid_links(${target} ...)")
      elseif(faceless)
        list(APPEND errors "${target} (${part}), a program without windows, states nothing it must not link: add orvantide_forbid_links(${target} ...)")
      elseif(part STREQUAL "outside" AND type STREQUAL "EXECUTABLE" AND NOT bundle)
        list(APPEND errors "${target} (${part}), a program of outside/, states nothing it must not link: add orvantide_forbid_links(${target} ...)")
      endif()
    endif()
  endforeach()
  _orvantide_check_forbidden_links(errors)
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Links against the layers of cmake/Layers.cmake:\n  ${text}")
  endif()
  get_property(rules GLOBAL PROPERTY ORVANTIDE_FORBID_RULES)
  list(LENGTH rules stated)
  message(STATUS "Layers: ${checked} targets checked against the layers, ${stated} against what they must not link")
endfunction()

# Arms the checks of links (at the end of the configuration) and adds the test of includes.
function(orvantide_layers_check)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _orvantide_check_layers)
  if(BUILD_TESTING)
    add_test(NAME layers.Includes
      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    set_tests_properties(layers.Includes PROPERTIES LABELS layers)
    # The checks themselves, on small trees that run against the layers (cmake/tests/layers/).
    set(probes "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests/layers")
    add_test(NAME layers.AnIncludeAgainstTheLayersFails
      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${probes}/includes -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    set_tests_properties(layers.AnIncludeAgainstTheLayersFails PROPERTIES LABELS layers
      PASS_REGULAR_EXPRESSION "2 includes against the layers.*apps/one/core/Controller.h \\(apps/one\\) includes apps/two/core/Model.h \\(apps/two\\).*engine/tokens/Lexer.h \\(engine/tokens\\) includes framework/services/Registry.h \\(framework\\)")
    add_test(NAME layers.ALinkAgainstTheLayersFails
      COMMAND ${CMAKE_COMMAND} -S ${probes}/links -B ${CMAKE_BINARY_DIR}/layers-probe)
    set_tests_properties(layers.ALinkAgainstTheLayersFails PROPERTIES LABELS layers
      PASS_REGULAR_EXPRESSION "probe_tokens \\(engine/tokens\\) links probe_linguistics \\(engine/linguistics\\).*one_core \\(apps/one\\), an application core, states nothing it must not link.*probe_services must not link probe_widgets, directly or through another library: probe_services -> probe_widgets")
    # The fuzz tree of the README has targets no other tree makes: configured (not built) with
    # clang where the machine has it, it must pass the same checks.
    find_program(ORVANTIDE_CLANGXX clang++)
    find_program(ORVANTIDE_CLANG clang)
    if(ORVANTIDE_CLANGXX AND ORVANTIDE_CLANG)
      add_test(NAME layers.TheFuzzTreeConfigures
        COMMAND ${CMAKE_COMMAND} -E env CC=${ORVANTIDE_CLANG} CXX=${ORVANTIDE_CLANGXX}
                ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${CMAKE_BINARY_DIR}/fuzz-configure-probe -G Ninja
                -DORVANTIDE_FUZZ=ON -DSANITIZE=address,undefined)
      set_tests_properties(layers.TheFuzzTreeConfigures PROPERTIES LABELS layers TIMEOUT 600)
    endif()
  endif()
endfunction()

# ---------------------------------------------------------------------------------------------
# Includes

# Checks every #include of the sources under SOURCE_DIR against the table; lists the ones against
# it and fails when there are any.
function(_orvantide_check_includes root)
  file(GLOB_RECURSE sources RELATIVE "${root}" LIST_DIRECTORIES false
       "${root}/platform/*" "${root}/engine/*" "${root}/translate/*" "${root}/framework/*"
       "${root}/outside/*" "${root}/apps/*")
  list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|cc|c|inc)$")
  set(errors "")
  set(count 0)
  foreach(source IN LISTS sources)
    _orvantide_layer_of("${source}" part)
    if(NOT part)
      continue()
    endif()
    set(test FALSE)
    if(source MATCHES "(^|/)tests/")
      set(test TRUE)
    endif()
    get_filename_component(source_dir "${source}" DIRECTORY)
    file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    set(number 0)
    foreach(line IN LISTS lines)
      string(REGEX MATCH "[\"<]([^\">]+)[\">]" match "${line}")
      set(included "${CMAKE_MATCH_1}")
      # Relative to the including file first, as the compiler looks, then to the top.
      if(EXISTS "${root}/${source_dir}/${included}")
        file(REAL_PATH "${root}/${source_dir}/${included}" included_path)
        file(RELATIVE_PATH included "${root}" "${included_path}")
      elseif(NOT EXISTS "${root}/${included}")
        continue()
      endif()
      _orvantide_layer_of("${included}" other)
      if(NOT other)
        continue()
      endif()
      math(EXPR count "${count} + 1")
      _orvantide_layer_allows("${part}" ${test} "${other}" ok)
      if(NOT ok)
        list(APPEND errors "${source} (${part}) includes ${included} (${other})")
      endif()
    endforeach()
  endforeach()
  list(LENGTH sources files)
  if(errors)
    list(LENGTH errors wrong)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "${wrong} includes against the layers of cmake/Layers.cmake:\n  ${text}")
  endif()
  message(STATUS "Layers: ${count} includes of ${files} files checked")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  _orvantide_check_includes("${SOURCE_DIR}")
endif()
