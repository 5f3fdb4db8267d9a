# Programs of elements: an executable from a container unit and the main
# block, and zelmo_add_program(TARGET SCHEMA FILE), which generates the unit
# from a schema file at build time.

set(ZELMO_PROGRAM_MAIN ${CMAKE_CURRENT_LIST_DIR}/../app/ProgramMain.cpp.in)

# The main block for the container variable CONTAINER declared by UNIT.h.
function(zelmo_program_main_executable target unit_dir unit container)
  set(ZELMO_UNIT ${unit})
  set(ZELMO_CONTAINER ${container})
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
  configure_file(${ZELMO_PROGRAM_MAIN} ${main} @ONLY)
  add_executable(${target} ${main} ${ARGN})
  target_include_directories(${target} PRIVATE ${unit_dir})
  target_link_libraries(${target} PRIVATE zelmo_app zelmo_resources)
endfunction()

# zelmo_program_executable(TARGET UNIT_DIR PROGRAM_NAME [SOURCES...]): the
# program whose container unit ze<PROGRAM_NAME>.h is in UNIT_DIR.
function(zelmo_program_executable target unit_dir name)
  zelmo_program_main_executable(${target} ${unit_dir} ze${name} Class${name} ${ARGN})
endfunction()

# zelmo_add_program(TARGET SCHEMA FILE): generates the container unit from
# the schema whenever the schema (or an icon it names) changes, and builds a
# program from it with the main block. The unit's files have the same names
# whatever the program is called (unit.h, unit.cpp, and unit_main.h with the
# container's names for the main block, in TARGET_unit/ of the current
# binary directory), so the build never reads the schema itself: only the
# schema reader does.
function(zelmo_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCHEMA" "")
  if(NOT arg_SCHEMA OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "usage: zelmo_add_program(TARGET SCHEMA FILE)")
  endif()
  get_filename_component(schema ${arg_SCHEMA} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit)
  add_custom_command(
    OUTPUT ${dir}/unit.h ${dir}/unit.cpp ${dir}/unit_main.h
    COMMAND zelmo-schema generate ${schema} -o ${dir} --unit-name unit --depfile ${dir}/unit.d
    DEPENDS zelmo-schema ${schema}
    DEPFILE ${dir}/unit.d
    COMMENT "Generating the container unit of ${target} from ${arg_SCHEMA}"
    VERBATIM)
  zelmo_program_main_executable(${target} ${dir} unit_main ProgramContainer ${dir}/unit.cpp)
endfunction()
