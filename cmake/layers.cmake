# The library's floors. Each module is an object library that sees, through
# a folder of links in the build tree, its own folder and the folders of the
# modules it stands on, and nothing else: every source names its includes by
# their path from the top of the tree ("host/file.h"), so an include of a
# folder above fails to compile. With SIGPLUG_HEADER_CHECKS every header is
# also compiled alone as its module sees it, so that a header no source of
# its module includes is held to its floor too.

option(SIGPLUG_HEADER_CHECKS "Compile every header of the library alone, as its module sees it" ${SIGPLUG_TESTS})

# sigplug_view(TARGET FOLDER...): TARGET's includes are found in these
# folders of the tree alone (a folder may be a subfolder, filter/designer).
function(sigplug_view target)
  set(view ${PROJECT_BINARY_DIR}/views/${target})
  # A folder inside another one listed is seen through that one's link.
  set(folders ${ARGN})
  foreach(folder IN LISTS ARGN)
    foreach(outer IN LISTS ARGN)
      if(folder MATCHES "^${outer}/")
        list(REMOVE_ITEM folders ${folder})
      endif()
    endforeach()
  endforeach()
  # Links a folder no longer seen are removed; the folders they name stay.
  file(GLOB_RECURSE present LIST_DIRECTORIES true ${view}/*)
  foreach(entry IN LISTS present)
    file(RELATIVE_PATH folder ${view} ${entry})
    if(IS_SYMLINK ${entry} AND NOT folder IN_LIST folders)
      file(REMOVE ${entry})
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    if(NOT IS_SYMLINK ${view}/${folder})
      get_filename_component(parent ${view}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# What every part of the plug-in is compiled with. Nothing in it throws, and
# it is built so: the Windows DLL then links no exception run time or
# unwinder from the static C++ run time, whose emergency pool and semaphores
# would stay behind at every unload. For the same reason it has no
# function-local statics with dynamic initialisers: their thread-safe guards
# bring that run time back. Only what host/host_interface.h and
# host/testing_hooks.h mark SIGPLUG_EXPORT is seen from outside.
function(sigplug_plugin_part target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
  target_compile_definitions(${target} PRIVATE SIGPLUG_BUILDING_PLUGIN)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The files of FOLDER with the ending given (".cpp", ".h"), below it too but
# not in the folder of another module (filter/designer in filter), as paths
# from the top of the tree.
function(sigplug_module_files out folder ending)
  file(GLOB_RECURSE files RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*${ending})
  get_property(modules GLOBAL PROPERTY SIGPLUG_MODULES)
  foreach(other IN LISTS modules)
    get_target_property(other_folders ${other} SIGPLUG_FOLDERS)
    list(GET other_folders 0 other_folder)
    if(NOT other_folder STREQUAL folder AND other_folder MATCHES "^${folder}/")
      list(FILTER files EXCLUDE REGEX "^${other_folder}/")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# sigplug_module(NAME FOLDER [EXCEPT FILE...] [ON MODULE...]): the module
# NAME of every source in FOLDER (relative to the tree) but those named
# after EXCEPT, which its CMakeLists adds where they apply; it stands on the
# modules listed after ON, and sees them with everything they see.
function(sigplug_module name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCEPT;ON")
  sigplug_module_files(sources ${folder} .cpp)
  foreach(file IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM sources ${folder}/${file})
  endforeach()
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${name} OBJECT ${sources})
  sigplug_plugin_part(${name})
  set(seen ${folder})
  foreach(below IN LISTS arg_ON)
    get_target_property(folders ${below} SIGPLUG_FOLDERS)
    list(APPEND seen ${folders})
    target_link_libraries(${name} PUBLIC ${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_target_properties(${name} PROPERTIES SIGPLUG_FOLDERS "${seen}")
  sigplug_view(${name} ${seen})
  set_property(GLOBAL APPEND PROPERTY SIGPLUG_MODULES ${name})

  if(SIGPLUG_HEADER_CHECKS)
    sigplug_module_files(headers ${folder} .h)
    set(checks)
    foreach(header IN LISTS headers)
      string(MAKE_C_IDENTIFIER ${header} check)
      set(check ${PROJECT_BINARY_DIR}/header_checks/${check}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
      list(APPEND checks ${check})
    endforeach()
    add_library(${name}_headers OBJECT ${checks})
    sigplug_plugin_part(${name}_headers)
    target_link_libraries(${name}_headers PRIVATE ${arg_ON})
    target_include_directories(${name}_headers PRIVATE ${PROJECT_BINARY_DIR}/views/${name})
  endif()
endfunction()
