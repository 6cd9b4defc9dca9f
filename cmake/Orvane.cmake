# Shared build helpers: every target picks up the sources of its folders by glob,
# so adding a file to an area needs no edit here.

function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  orvane_ub_errors(${target})
endfunction()

# Warnings that point at undefined behaviour fail the build: an unsequenced change and
# use of one variable, a function that can end without its return value.
function(orvane_ub_errors target)
  if(NOT ORVANE_UB_ERRORS)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Werror=return-type
    $<$<CXX_COMPILER_ID:GNU>:-Werror=sequence-point>
    $<$<CXX_COMPILER_ID:Clang>:-Werror=unsequenced>)
endfunction()

# orvane_sources(<out-var> <dir>...) : the .cpp files directly in each dir.
function(orvane_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# orvane_subdirs(<out-var> <dir>) : the immediate sub-folders of dir.
function(orvane_subdirs out dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
  set(dirs)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}")
      list(APPEND dirs "${child}")
    endif()
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# An executable none of whose own sources declares a Q_OBJECT runs no moc: otherwise each one
# compiles an empty moc file with the precompiled header, some seconds apiece.
function(orvane_moc_only_if_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    if(src MATCHES "\\.(cpp|h)$")
      file(STRINGS "${src}" found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(found)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Precompiled headers (ORVANE_PCH): the Qt and standard headers most sources include.
# Every target of one kind shares the first one's header (REUSE_FROM), so it is compiled once
# per kind: "lib" for the libraries, "test" for the test executables, whose flags differ.
# The first one is the bottom library and must define no macro of its own: GCC refuses a
# header made with a macro that the including source lacks.
set(ORVANE_PCH_HEADERS
  <QString> <QByteArray> <QStringList> <QObject> <QPointer> <QTimer> <QFile> <QFileInfo> <QDir>
  <QWidget> <QLabel> <QPushButton> <QCheckBox> <QLineEdit> <QGroupBox> <QAction> <QBoxLayout>
  <QGridLayout> <QImage>
  <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(ORVANE_PCH_TEST_HEADERS <gtest/gtest.h> <QTemporaryDir>)

function(orvane_pch target kind)
  if(NOT ORVANE_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_property(GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind} ${target})
  set(headers ${ORVANE_PCH_HEADERS})
  if(kind STREQUAL "test")
    list(APPEND headers ${ORVANE_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Unity build (ORVANE_UNITY): each target's sources compiled a few to a file, in the groups
# tools/unity-groups.py makes (no top-level name declared twice in a group). A target
# asks for it with orvane_unity_target; orvane_unity_groups sets the groups at the end. The
# sources in ORVANE_UNITY_APART (those the fuzz targets compile in) stay apart.
function(orvane_unity_target target)
  set_property(GLOBAL APPEND PROPERTY ORVANE_UNITY_TARGETS ${target})
endfunction()

function(orvane_unity_groups)
  if(NOT ORVANE_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(targets GLOBAL PROPERTY ORVANE_UNITY_TARGETS)
  get_property(apart GLOBAL PROPERTY ORVANE_UNITY_APART)
  set(listing "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      if(NOT source IN_LIST apart)
        string(APPEND listing "${target}\t${source}\n")
      endif()
    endforeach()
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/unity-sources.txt)
  file(WRITE ${list_file} "${listing}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/unity-groups.py ${list_file} 8
    OUTPUT_VARIABLE groups RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/unity-groups.py failed")
  endif()
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(line IN LISTS groups)
    if(line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 source)
    list(GET fields 2 group)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  foreach(target IN LISTS targets)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes a grouped source for a header and warns of each class in it whose base
    # lies in an anonymous namespace (test fixtures).
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
