# sigplug_visible_folders(TARGET FOLDER...): TARGET's sources find the
# project's headers only through a folder of the build tree that holds a
# link to each FOLDER (a path from the top of the sources), so that an
# include of any other folder fails to compile. The folders that the seen
# headers include must be among them.
function(sigplug_visible_folders target)
  set(root ${CMAKE_BINARY_DIR}/visible/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS ARGN)
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()
