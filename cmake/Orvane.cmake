# Shared build helpers: every target picks up the sources of its folders by glob,
# so adding a file to an area needs no edit here.

function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
