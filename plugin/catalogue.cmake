# The catalogue: the catalogue.json beside each module's code declares its
# functions' registration rows (name, parameter text, argument and result
# kinds, help text byte for byte, registration position and header), what
# the Python docstrings say of each parameter, result and example, and the
# sample calls that the checks run. Here the roof gathers them, in
# registration order, into
# - the registry's rows, function_table.cpp in the build folder, each row
#   checked at compile time against the records its function takes; and
# - sigplug_catalogue.json beside the plug-in, which the Python package
#   carries and the floating-point environment check and the Windows leg
#   read: every function's registration, its documentation with the shared
#   texts put in, and its samples, each a sheet of lines.

# sigplug_literal(OUT TEXT): TEXT as a double-quoted literal with \ " CR LF
# and TAB escaped, which C++ and JSON read alike.
function(sigplug_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# sigplug_indices(OUT COUNT): 0 .. COUNT - 1, none for a COUNT of 0.
function(sigplug_indices out count)
  set(indices)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(k RANGE ${last})
      list(APPEND indices ${k})
    endforeach()
  endif()
  set(${out} ${indices} PARENT_SCOPE)
endfunction()

# sigplug_joined(OUT JSON SEPARATOR KEY...): the string at KEY..., or the
# strings of the array there joined by SEPARATOR.
function(sigplug_joined out json separator)
  string(JSON type TYPE "${json}" ${ARGN})
  if(type STREQUAL "STRING")
    string(JSON text GET "${json}" ${ARGN})
  else()
    string(JSON count LENGTH "${json}" ${ARGN})
    set(text "")
    sigplug_indices(indices ${count})
    foreach(k IN LISTS indices)
      string(JSON piece GET "${json}" ${ARGN} ${k})
      if(k GREATER 0)
        string(APPEND text "${separator}")
      endif()
      string(APPEND text "${piece}")
    endforeach()
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# sigplug_description(OUT JSON KEY...): a text of the documentation, its
# lines joined; "@NAME" is the module's shared text NAME.
function(sigplug_description out json)
  sigplug_joined(text "${json}" "\n" ${ARGN})
  if(text MATCHES "^@([A-Za-z0-9_]+)$")
    sigplug_joined(text "${json}" "\n" texts ${CMAKE_MATCH_1})
  endif()
  sigplug_literal(text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# sigplug_gather_catalogue(TABLE CATALOGUE FOLDER...): the rows of the
# catalogues of the folders into the source TABLE, the catalogue into the
# file CATALOGUE.
function(sigplug_gather_catalogue table catalogue)
  set(count 0)
  set(headers)
  foreach(folder IN LISTS ARGN)
    set(file ${PROJECT_SOURCE_DIR}/${folder}/catalogue.json)
    if(NOT EXISTS ${file})
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    set_property(GLOBAL APPEND PROPERTY SIGPLUG_CATALOGUES ${folder}/catalogue.json)
    file(READ ${file} json)
    string(JSON functions LENGTH "${json}" functions)
    sigplug_indices(in_file ${functions})
    foreach(i IN LISTS in_file)
      string(JSON name GET "${json}" functions ${i} name)
      string(JSON position GET "${json}" functions ${i} position)
      string(JSON header GET "${json}" functions ${i} header)
      string(JSON result GET "${json}" functions ${i} result)
      string(JSON parameters GET "${json}" functions ${i} parameters)
      sigplug_joined(help "${json}" "" functions ${i} help)
      if(NOT position MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "${file}: ${name} has position ${position}, not a whole number from 1")
      endif()
      if(DEFINED row_${position})
        message(FATAL_ERROR "${file}: ${name} has position ${position}, as ${name_${position}} has")
      endif()
      set(name_${position} ${name})

      # The registration row, its kinds checked against the function's records.
      set(kinds ${result})
      set(kinds_json)
      string(JSON arguments LENGTH "${json}" functions ${i} arguments)
      sigplug_indices(indices ${arguments})
      foreach(at IN LISTS indices)
        string(JSON kind GET "${json}" functions ${i} arguments ${at})
        list(APPEND kinds ${kind})
        list(APPEND kinds_json "\"${kind}\"")
      endforeach()
      foreach(kind IN LISTS kinds)
        if(NOT kind MATCHES "^(Scalar|Array|FileName)$")
          message(FATAL_ERROR "${file}: ${name} has the kind ${kind}; the kinds are Scalar, Array and FileName")
        endif()
      endforeach()
      list(JOIN kinds ", " kinds)
      list(JOIN kinds_json ", " kinds_json)
      sigplug_literal(name_text "${name}")
      sigplug_literal(parameters_text "${parameters}")
      sigplug_literal(help_text "${help}")
      set(row_${position} "    functionRow<&${name}, ${kinds}>(${name_text}, ${parameters_text},\n                     ${help_text}),\n")
      list(APPEND headers ${header})

      # What the catalogue file says of it.
      set(python "")
      string(JSON described LENGTH "${json}" functions ${i} python parameters)
      sigplug_indices(indices ${described})
      foreach(at IN LISTS indices)
        string(JSON parameter GET "${json}" functions ${i} python parameters ${at} name)
        sigplug_description(text "${json}" functions ${i} python parameters ${at} text)
        if(at GREATER 0)
          string(APPEND python ",\n")
        endif()
        string(APPEND python "        {\"name\": \"${parameter}\", \"text\": ${text}}")
      endforeach()
      string(JSON returns ERROR_VARIABLE none GET "${json}" functions ${i} python returns)
      if(none STREQUAL "NOTFOUND")
        sigplug_description(returns "${json}" functions ${i} python returns)
        set(returns "\n      \"returns\": ${returns},")
      else()
        set(returns "")
      endif()
      sigplug_joined(example "${json}" "\n" functions ${i} python example)
      sigplug_literal(example "${example}")
      set(samples "")
      string(JSON sample_count LENGTH "${json}" functions ${i} samples)
      sigplug_indices(indices ${sample_count})
      foreach(at IN LISTS indices)
        sigplug_joined(sample "${json}" "\n" functions ${i} samples ${at})
        sigplug_literal(sample "${sample}")
        if(at GREATER 0)
          string(APPEND samples ",\n")
        endif()
        string(APPEND samples "      ${sample}")
      endforeach()
      set(entry_${position} "    {\n      \"name\": ${name_text},\n      \"parameters\": ${parameters_text},\n")
      string(APPEND entry_${position} "      \"result\": \"${result}\",\n      \"arguments\": [${kinds_json}],\n")
      string(APPEND entry_${position} "      \"help\": ${help_text},\n      \"python\": {\"parameters\": [\n${python}\n      ],")
      string(APPEND entry_${position} "${returns}\n      \"example\": ${example}},\n")
      string(APPEND entry_${position} "      \"samples\": [\n${samples}\n      ]\n    }")
      math(EXPR count "${count} + 1")
    endforeach()
  endforeach()

  set(rows "")
  set(entries "")
  sigplug_indices(indices ${count})
  foreach(at IN LISTS indices)
    math(EXPR position "${at} + 1")
    if(NOT DEFINED row_${position})
      message(FATAL_ERROR "the catalogues hold ${count} functions, but none at position ${position}")
    endif()
    string(APPEND rows "${row_${position}}")
    if(position GREATER 1)
      string(APPEND entries ",\n")
    endif()
    string(APPEND entries "${entry_${position}}")
  endforeach()
  list(REMOVE_DUPLICATES headers)
  list(SORT headers)
  list(TRANSFORM headers PREPEND "#include \"")
  list(TRANSFORM headers APPEND "\"")
  list(JOIN headers "\n" includes)

  # Written where they are only when they change, so that nothing is built again for nothing.
  get_filename_component(name ${table} NAME)
  set(draft ${CMAKE_CURRENT_BINARY_DIR}/${name}.draft)
  file(WRITE ${draft} "// The registration rows of every module's catalogue.json, in registration
// order: made by plugin/catalogue.cmake. Change the catalogues, not this.
#include \"plugin/function_table.h\"

#include \"host/user_entry.h\"
${includes}

namespace {

const FunctionInfo table[] = {
${rows}};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
")
  configure_file(${draft} ${table} COPYONLY)
  get_filename_component(name ${catalogue} NAME)
  set(draft ${CMAKE_CURRENT_BINARY_DIR}/${name}.draft)
  file(WRITE ${draft} "{\n  \"functions\": [\n${entries}\n  ]\n}\n")
  configure_file(${draft} ${catalogue} COPYONLY)
endfunction()
