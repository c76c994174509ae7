# Writes the program's list of registrations: every function a source file defines with
# TVAPP_INTERFACE_REGISTRATIONS (platform/ui/Nib.h), called one after another by
# registerInterfaceFiles() (program/InterfaceFiles.h), and those of the files that add screens the
# shell opens by name, called by registerOpenableScreens(). The program installs the first (its
# help, which lists those screens and shows none, the second), and the interface-file registry runs
# it the first time a screen is asked for, so no screen registers from a static initialiser and the
# program needs no object linked only for its side effects.
#
# It also lists the screens the application's own openers reach, for the help, which names the
# screens the shell opens by name that nothing else opens: a screen made by another file
# (`std::make_shared<X>`, `screenFromInterfaceFile<X>`) or asked for by its interface file's name
# (`ui::Nib::instantiateController(...)`, `screenNamed(...)`, given as a literal, as `X::kInterfaceFile`
# or as a constant holding the name). A screen's own file making itself (the shell's builder) is
# not an opener. A name chosen at run time (the menu's entries) is not known here.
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
# The screens the openers reach, from every source and header of the folders.
set(scanned "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND scanned ${found})
endforeach()
list(SORT scanned)
set(made "")
set(asked "")
foreach(file ${scanned})
  file(READ ${file} content)
  get_filename_component(stem ${file} NAME_WE)
  # Constants that hold a name: `kLogin = "LoginController"`.
  string(REGEX MATCHALL "k[A-Za-z0-9_]+ = \"[A-Za-z0-9_]+\"" constants "${content}")
  foreach(constant ${constants})
    string(REGEX REPLACE "^(k[A-Za-z0-9_]+) = \"([A-Za-z0-9_]+)\"$" "\\1" key "${constant}")
    string(REGEX REPLACE "^(k[A-Za-z0-9_]+) = \"([A-Za-z0-9_]+)\"$" "\\2" value "${constant}")
    # A class's own name constants are read by their qualified form below.
    if(NOT key MATCHES "^(kInterfaceFile|kName)$")
      list(APPEND constant_${key} ${value})
    endif()
  endforeach()
  string(REGEX MATCHALL "(make_shared|screenFromInterfaceFile)<[A-Za-z0-9_]+>" makes "${content}")
  foreach(make ${makes})
    string(REGEX REPLACE "^.*<([A-Za-z0-9_]+)>$" "\\1" name "${make}")
    if(NOT name STREQUAL stem)
      list(APPEND made ${name})
    endif()
  endforeach()
  string(REGEX MATCHALL "(instantiateController|screenNamed)\\([^()]+\\)" asks "${content}")
  foreach(ask ${asks})
    string(REGEX REPLACE "^[A-Za-z]+\\(([^()]+)\\)$" "\\1" argument "${ask}")
    string(STRIP "${argument}" argument)
    if(argument MATCHES "^\"([A-Za-z0-9_]+)\"$")
      list(APPEND made ${CMAKE_MATCH_1})
    elseif(argument MATCHES "^([A-Za-z0-9_]+)::(kInterfaceFile|kName)$")
      if(NOT CMAKE_MATCH_1 STREQUAL "T")
        list(APPEND made ${CMAKE_MATCH_1})
      endif()
    elseif(argument MATCHES "(^|::)(k[A-Za-z0-9_]+)$")
      # Resolved once every constant is known.
      list(APPEND asked ${CMAKE_MATCH_2})
    endif()
  endforeach()
endforeach()
foreach(key ${asked})
  if(DEFINED constant_${key})
    list(APPEND made ${constant_${key}})
  endif()
endforeach()
list(REMOVE_DUPLICATES made)
list(SORT made)
set(opened_names "")
foreach(name ${made})
  string(APPEND opened_names "    \"${name}\",\n")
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

#include <algorithm>
#include <iterator>

${declarations}
void registerInterfaceFiles() {
${calls}}

void registerOpenableScreens() {
${openable_calls}}

bool applicationOpensScreen(std::string_view name) {
  static constexpr std::string_view kOpened[] = {
${opened_names}  };
  return std::binary_search(std::begin(kOpened), std::end(kOpened), name);
}
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
