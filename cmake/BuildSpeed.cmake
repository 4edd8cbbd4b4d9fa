# How the tree builds fast: a fast linker, debug information kept out of the programs, and
# precompiled headers that the test programs and the Qt libraries share.

# mold, else lld, where the machine has one; ORVANTIDE_LINKER names another (bfd for the
# system's default).
set(ORVANTIDE_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld or bfd); empty takes mold or lld when found")
include(CheckLinkerFlag)
if(ORVANTIDE_LINKER)
  set(_linkers "${ORVANTIDE_LINKER}")
else()
  set(_linkers mold lld)
endif()
foreach(linker IN LISTS _linkers)
  check_linker_flag(CXX "-fuse-ld=${linker}" ORVANTIDE_LINKER_${linker})
  if(ORVANTIDE_LINKER_${linker})
    add_link_options("-fuse-ld=${linker}")
    break()
  endif()
endforeach()

# Debug information goes into .dwo files beside the objects: the programs, staged into the
# sample installation, carry only the small skeleton that points the debugger at them, and
# the linker no longer copies the whole of it into every program.
add_compile_options("$<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>")

# The test programs' own sources may be optimised less than the libraries they test (the
# libraries keep the build type's flags, so the code under test is the code shipped): their
# GoogleTest expansions took the optimiser longer than anything else in the tree.
set(ORVANTIDE_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag for the test programs' own sources (-O0, -O1 ...); empty keeps the build type's")

# Precompiled headers. Every test program pulls in GoogleTest, and most programs of the
# applications and panels Qt: parsing those headers was most of their compile time. One
# header set per kind of target is compiled once and reused by every target of that kind.
# Off by default, so that a developer's tree compiles each file as it reads (and ccache keeps
# finding what it compiled before); the scripts' preset turns it on.
option(ORVANTIDE_PCH "Share precompiled headers between the test programs and the Qt libraries" OFF)

set(_pch_std <algorithm> <filesystem> <fstream> <functional> <map> <memory> <optional>
             <set> <sstream> <string> <string_view> <vector>)
set(_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(_pch_qt_core <QByteArray> <QCoreApplication> <QDebug> <QDir> <QElapsedTimer> <QFile>
                 <QFileInfo> <QList> <QObject> <QPointer> <QProcess> <QRegularExpression>
                 <QSaveFile> <QString> <QStringList> <QTemporaryDir> <QThread> <QTimer> <QUrl>
                 <QVariantMap>)
set(_pch_qt_widgets <QAction> <QApplication> <QButtonGroup> <QComboBox> <QDialog> <QFont>
                    <QHBoxLayout> <QHeaderView> <QImage> <QLabel> <QLineEdit> <QMainWindow>
                    <QMenu> <QMessageBox> <QMimeData> <QPainter> <QProgressBar> <QPushButton>
                    <QScrollArea> <QStackedWidget> <QTableWidget> <QTextCursor> <QTextDocument>
                    <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)

# The donors: one small target per kind that compiles the headers; the targets of its kind
# reuse what it made. A donor is of the same target type as those that use it, since GCC
# refuses a header compiled as position-independent code for an executable and the other way
# round.
function(_orvantide_pch_donor name type)
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  if(type STREQUAL "EXECUTABLE")
    file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL "${source}")
  else()
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the shared headers are compiled here.\n")
    add_library(${name} STATIC EXCLUDE_FROM_ALL "${source}")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(type STREQUAL "EXECUTABLE" AND ORVANTIDE_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE ${ORVANTIDE_TEST_OPTIMIZE})
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# What a target reaches through its links, remembered per target: "widgets" (Qt Widgets),
# "core" (Qt without widgets) and "engine" (the engine's libraries, whose headers use words
# that Qt defines as macros, "slots" among them: such a target gets no Qt header set).
function(_orvantide_link_traits target out)
  get_property(known GLOBAL PROPERTY ORVANTIDE_LINK_TRAITS_${target} SET)
  if(known)
    get_property(traits GLOBAL PROPERTY ORVANTIDE_LINK_TRAITS_${target})
    set(${out} "${traits}" PARENT_SCOPE)
    return()
  endif()
  set(traits "")
  set_property(GLOBAL PROPERTY ORVANTIDE_LINK_TRAITS_${target} "")  # a link cycle ends here
  if(target MATCHES "^Qt6::(Widgets|WebEngineWidgets|PrintSupport|OpenGLWidgets|SvgWidgets)$")
    set(traits widgets core)
  elseif(target MATCHES "^Qt6::")
    set(traits core)
  elseif(TARGET "${target}")
    if(target MATCHES "^engine_")
      list(APPEND traits engine)
    endif()
    get_target_property(imported "${target}" IMPORTED)
    set(links "")
    if(NOT imported)  # libraries of the system: only Qt's matter here
      _orvantide_direct_links("${target}" links)  # Layers.cmake
    endif()
    foreach(link IN LISTS links)
      if(NOT link STREQUAL target)
        _orvantide_link_traits("${link}" linked)
        list(APPEND traits ${linked})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES traits)
  endif()
  set_property(GLOBAL PROPERTY ORVANTIDE_LINK_TRAITS_${target} "${traits}")
  set(${out} "${traits}" PARENT_SCOPE)
endfunction()

# Called once the whole tree is configured: gives each registered target the donor of its kind,
# chosen by what it links (GoogleTest, Qt Core, Qt Widgets).
function(_orvantide_assign_pch)
  get_property(targets GLOBAL PROPERTY ORVANTIDE_PCH_TARGETS)
  if(NOT targets)
    return()
  endif()
  # The donors are made here, in the top directory, which has not looked Qt up yet.
  find_package(Qt6 QUIET COMPONENTS Core Widgets)
  set(made "")
  foreach(target IN LISTS targets)
    _orvantide_link_traits("${target}" traits)
    get_target_property(type "${target}" TYPE)
    set(kind "")
    if(type STREQUAL "EXECUTABLE")
      set(kind "_tests")
    endif()
    if("engine" IN_LIST traits)
      # No Qt header set: the engine's headers use names Qt keeps as macros (slots). A target
      # that links Qt as well is compiled position-independent as Qt asks, and so must its donor.
      if("core" IN_LIST traits OR "widgets" IN_LIST traits)
        string(APPEND kind "_pic")
      endif()
    elseif("widgets" IN_LIST traits)
      string(APPEND kind "_widgets")
    elseif("core" IN_LIST traits)
      string(APPEND kind "_core")
    endif()
    if(NOT kind OR kind STREQUAL "_pic")
      continue()  # a library without Qt headers: its few standard headers are not worth a set
    endif()
    set(donor "orvantide_pch${kind}")
    if(NOT donor IN_LIST made)
      list(APPEND made "${donor}")
      set(headers ${_pch_std})
      set(libs "")
      if(type STREQUAL "EXECUTABLE")
        list(APPEND headers ${_pch_gtest})
        list(APPEND libs GTest::gtest GTest::gmock)
      endif()
      if(kind MATCHES "_core|_widgets")
        list(APPEND headers ${_pch_qt_core})
        list(APPEND libs Qt6::Core)
      endif()
      if(kind MATCHES "_widgets")
        list(APPEND headers ${_pch_qt_widgets})
        list(APPEND libs Qt6::Widgets)
      endif()
      if(kind MATCHES "_pic")
        list(APPEND libs Qt6::Core)  # for its compile flags only
      endif()
      if(type STREQUAL "EXECUTABLE")
        _orvantide_pch_donor(${donor} EXECUTABLE ${libs})
      else()
        _orvantide_pch_donor(${donor} STATIC ${libs})
      endif()
      target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# orvantide_use_pch(TARGET): TARGET takes the shared headers of its kind.
function(orvantide_use_pch target)
  if(ORVANTIDE_PCH)
    set_property(GLOBAL APPEND PROPERTY ORVANTIDE_PCH_TARGETS "${target}")
  endif()
endfunction()

if(ORVANTIDE_PCH)
  # A header set that a target cannot use (other flags) is said, not silently parsed again.
  add_compile_options(-Winvalid-pch)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _orvantide_assign_pch)
endif()

# A unity build includes each source into a file of the directory's, so GCC takes a test
# fixture in a source's anonymous namespace for one declared in a header and warns that the
# tests deriving from it have internal linkage, which in a source is what is meant.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
