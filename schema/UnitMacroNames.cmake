# Writes the table of macro names that the headers of a generated unit
# define: cmake -DCOMPILER=... -DSOURCE_DIR=... -DHEADERS=a.h;b.h
# -DMODES=c++20;gnu++20 -DOUTPUT=file.cpp -DDEPFILE=file.d -P this file.
set(probe ${OUTPUT}.probe.cpp)
set(text "")
foreach(header IN LISTS HEADERS)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE ${probe} "${text}")

set(names)
foreach(mode IN LISTS MODES)
  execute_process(
    COMMAND ${COMPILER} -std=${mode} -dM -E -I${SOURCE_DIR} -MD -MF ${DEPFILE} -MT ${OUTPUT} ${probe}
    OUTPUT_VARIABLE macros
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${COMPILER} -std=${mode} could not list the macros of ${HEADERS}")
  endif()
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" defines "${macros}")
  foreach(define IN LISTS defines)
    string(SUBSTRING "${define}" 8 -1 name)
    list(APPEND names ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

set(text "// The macros that the headers of a generated unit define, in every mode\n")
string(APPEND text "// a unit may be compiled in, sorted. Written by the build: see\n")
string(APPEND text "// schema/UnitMacroNames.cmake.\n#include \"schema/UnitMacroNames.h\"\n\n")
string(APPEND text "const std::string_view UnitMacroNameTable[] = {\n")
foreach(name IN LISTS names)
  string(APPEND text "    \"${name}\",\n")
endforeach()
string(APPEND text "};\n\nconst std::span<const std::string_view> UnitMacroNames = UnitMacroNameTable;\n")
# Unchanged text leaves the file alone, and what is built from it.
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
