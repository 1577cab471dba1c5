# Each source folder gives two libraries: <name>_core from its plain sources (no Qt), and,
# when the windows are built, <name>_gui from the sources in its gui/ subfolder. Sources are
# listed by name; of a pair ending in _win.cpp and _posix.cpp only the target's is built.
function(rewrite_platform_sources out_var)
  set(found ${ARGN})
  if(WIN32)
    list(FILTER found EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER found EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# The settings of every target that uses Qt's widgets: moc runs for it, and no text becomes
# a QString without saying how (the client's text crosses through the GBK bridge).
function(rewrite_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
endfunction()

function(rewrite_folder_libraries name)
  cmake_parse_arguments(ARG "" "" "CORE_SOURCES;GUI_SOURCES;CORE_DEPS;GUI_DEPS" ${ARGN})
  rewrite_platform_sources(core_sources ${ARG_CORE_SOURCES})
  if(core_sources)
    add_library(${name}_core STATIC ${core_sources})
  else()
    add_library(${name}_core INTERFACE)
  endif()
  get_target_property(kind ${name}_core TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${name}_core ${scope} ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name}_core ${scope} project_flags ${ARG_CORE_DEPS})

  if(REWRITE_BUILD_GUI AND ARG_GUI_SOURCES)
    rewrite_platform_sources(gui_sources ${ARG_GUI_SOURCES})
    add_library(${name}_gui STATIC ${gui_sources})
    target_link_libraries(${name}_gui PUBLIC ${name}_core Qt6::Widgets ${ARG_GUI_DEPS})
    rewrite_qt_target(${name}_gui)
  endif()
endfunction()
