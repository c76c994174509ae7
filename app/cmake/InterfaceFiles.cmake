# Writes the program's list of registrations: every function a source file defines with
# TVAPP_INTERFACE_REGISTRATIONS (platform/ui/Nib.h), called one after another by
# registerInterfaceFiles() (program/InterfaceFiles.h), and those of the files that add screens the
# shell opens by name, called by registerOpenableScreens(). The program installs the first (its
# help, which lists those screens and shows none, the second), and the interface-file registry runs
# it the first time a screen is asked for, so no screen registers from a static initialiser and the
# program needs no object linked only for its side effects.
#   cmake -DSOURCE_DIR=app -DFOLDERS="view;program" -DOUTPUT=InterfaceFiles.cpp -P InterfaceFiles.cmake
set(sources "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
set(names "")
# Those of the files that add screens the shell opens by name (OpenableScreens): the help lists them
# without registering every other file.
set(openable_names "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^TVAPP_INTERFACE_REGISTRATIONS\\([A-Za-z0-9_]+\\)")
  file(STRINGS ${source} openable REGEX "OpenableScreens::add")
  foreach(line ${lines})
    string(REGEX REPLACE "^TVAPP_INTERFACE_REGISTRATIONS\\(([A-Za-z0-9_]+)\\).*$" "\\1" name "${line}")
    list(APPEND names ${name})
    if(openable)
      list(APPEND openable_names ${name})
    endif()
  endforeach()
endforeach()
set(declarations "")
set(calls "")
foreach(name ${names})
  string(APPEND declarations "TVAPP_INTERFACE_REGISTRATIONS(${name});\n")
  string(APPEND calls "  registerInterfaceFilesOf${name}();\n")
endforeach()
set(openable_calls "")
foreach(name ${openable_names})
  string(APPEND openable_calls "  registerInterfaceFilesOf${name}();\n")
endforeach()
# Written only when it changes: a screen's edit that leaves the list alone recompiles nothing more.
file(WRITE ${OUTPUT}.new "// Made by app/cmake/InterfaceFiles.cmake from the sources; do not edit.
#include \"program/InterfaceFiles.h\"

#include \"platform/ui/Nib.h\"

${declarations}
void registerInterfaceFiles() {
${calls}}

void registerOpenableScreens() {
${openable_calls}}
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
