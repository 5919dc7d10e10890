# The library's floors. Each module is an object library (a static one for
# the elementary functions, which the runner uses too) that sees, through a
# folder of links in the build tree (cmake/visible_folders.cmake), its own
# folder and the folders of the modules it stands on, and nothing else:
# every source names its includes by their path from the top of the tree
# ("host/file.h"), so an include of a folder above fails to compile. With
# SIGPLUG_HEADER_CHECKS every header is also compiled alone as its module
# sees it, so that a header no source of its module includes is held to its
# floor too.

option(SIGPLUG_HEADER_CHECKS "Compile every header of the library alone, as its module sees it" ${SIGPLUG_TESTS})

include(${CMAKE_CURRENT_LIST_DIR}/visible_folders.cmake)

# What every part of the plug-in is compiled with. Nothing in it throws, and
# it is built so: the Windows DLL then links no exception run time or
# unwinder from the static C++ run time, whose emergency pool and semaphores
# would stay behind at every unload. For the same reason it has no
# function-local statics with dynamic initialisers: their thread-safe guards
# bring that run time back. Only what host/host_interface.h and
# host/testing_hooks.h mark SIGPLUG_EXPORT is seen from outside, as the
# shared object's version script (plugin/exports.map) keeps the rest inside.
function(sigplug_plugin_part target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
  target_compile_definitions(${target} PRIVATE SIGPLUG_BUILDING_PLUGIN)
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

# sigplug_module(NAME FOLDER [STATIC] [EXCEPT FILE...] [ON MODULE...]): the
# module NAME of every source in FOLDER (relative to the tree) but those
# named after EXCEPT, which its CMakeLists adds where they apply; an object
# library, or a static one. It stands on the modules listed after ON, and
# sees them with everything they see.
function(sigplug_module name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "STATIC" "" "EXCEPT;ON")
  sigplug_module_files(sources ${folder} .cpp)
  foreach(file IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM sources ${folder}/${file})
  endforeach()
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  if(arg_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} OBJECT ${sources})
  endif()
  sigplug_plugin_part(${name})
  set(seen ${folder})
  foreach(below IN LISTS arg_ON)
    get_target_property(folders ${below} SIGPLUG_FOLDERS)
    list(APPEND seen ${folders})
    target_link_libraries(${name} PUBLIC ${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_target_properties(${name} PROPERTIES SIGPLUG_FOLDERS "${seen}")
  # A folder inside another one seen is seen through that one's link.
  set(linked ${seen})
  foreach(inner IN LISTS seen)
    foreach(outer IN LISTS seen)
      if(inner MATCHES "^${outer}/")
        list(REMOVE_ITEM linked ${inner})
      endif()
    endforeach()
  endforeach()
  sigplug_visible_folders(${name} ${linked})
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
    target_include_directories(${name}_headers PRIVATE ${PROJECT_BINARY_DIR}/visible/${name})
  endif()
endfunction()
