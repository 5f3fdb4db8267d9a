# Programs of elements: an executable from a container unit and the main
# block, and zelmo_add_program(TARGET SCHEMA FILE), which generates the unit
# from a schema file at build time.

set(ZELMO_PROGRAM_MAIN ${CMAKE_CURRENT_LIST_DIR}/../app/ProgramMain.cpp.in)

# zelmo_program_executable(TARGET UNIT_DIR PROGRAM_NAME [SOURCES...]): the
# program whose container unit ze<PROGRAM_NAME>.h is in UNIT_DIR.
function(zelmo_program_executable target unit_dir name)
  set(ZELMO_UNIT ze${name})
  set(ZELMO_CONTAINER Class${name})
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
  configure_file(${ZELMO_PROGRAM_MAIN} ${main} @ONLY)
  add_executable(${target} ${main} ${ARGN})
  target_include_directories(${target} PRIVATE ${unit_dir})
  target_link_libraries(${target} PRIVATE zelmo_app zelmo_resources)
endfunction()

# The program's name, as its schema's [program] table gives it: the unit's
# file names depend on it, and the build must know them before it runs.
function(zelmo_schema_program_name schema out)
  file(STRINGS ${schema} lines)
  set(in_program FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\\[([^]]*)\\]")
      string(STRIP "${CMAKE_MATCH_1}" table)
      set(in_program FALSE)
      if(table STREQUAL "program")
        set(in_program TRUE)
      endif()
    elseif(in_program AND line MATCHES "^[ \t]*name[ \t]*=[ \t]*[\"']([A-Za-z_][A-Za-z0-9_]*)[\"']")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${schema}: no [program] table with a name = \"...\" line")
endfunction()

# zelmo_add_program(TARGET SCHEMA FILE): generates the container unit from
# the schema whenever the schema (or an icon it names) changes, and builds a
# program from it with the main block.
function(zelmo_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCHEMA" "")
  if(NOT arg_SCHEMA OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "usage: zelmo_add_program(TARGET SCHEMA FILE)")
  endif()
  get_filename_component(schema ${arg_SCHEMA} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${schema})
  zelmo_schema_program_name(${schema} name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit)
  add_custom_command(
    OUTPUT ${dir}/ze${name}.h ${dir}/ze${name}.cpp
    COMMAND zelmo-schema generate ${schema} -o ${dir} --depfile ${dir}/ze${name}.d
    DEPENDS zelmo-schema ${schema}
    DEPFILE ${dir}/ze${name}.d
    COMMENT "Generating the container unit of ${target} from ${arg_SCHEMA}"
    VERBATIM)
  zelmo_program_executable(${target} ${dir} ${name} ${dir}/ze${name}.cpp)
endfunction()
