# Writes the dynamic list of the symbols the application exports: every symbol the libraries it
# loads on first use (LIBRARIES, ;-separated) name, those they need from the program and those they
# define themselves (an inline function's static, a template's instance), so that a library and
# the program share one copy of each as before. The rest of the program's symbols stay inside it.
# Names that a library of EXCLUDE_LIBRARIES (;-separated, may be empty) defines are left out: the
# program keeps its own copy of such a library's code, and the loaded libraries keep to the library.
#   cmake -DNM=nm -DLIBRARIES="a.so;b.so" [-DEXCLUDE_LIBRARIES="c.so"] -DOUTPUT=exports.list -P ExportList.cmake
# The names in the dynamic symbol tables of the libraries given after the nm options. They are taken
# from each listing at once: appending them one by one rebuilt the whole list each time, and took
# half a minute for a sanitized build's libraries.
function(symbol_names out nm_options)
  set(found "")
  foreach(library ${ARGN})
    execute_process(COMMAND ${NM} -D ${nm_options} ${library} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot list the symbols of ${library}")
    endif()
    # "name[@version] type [value size]", one a line.
    string(REGEX MATCHALL "\n[^ @\n]+" names "\n${listing}")
    list(APPEND found ${names})
  endforeach()
  list(TRANSFORM found STRIP)
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

symbol_names(names "--format=posix" ${LIBRARIES})
if(EXCLUDE_LIBRARIES)
  symbol_names(excluded "--format=posix;--defined-only" ${EXCLUDE_LIBRARIES})
  list(REMOVE_ITEM names ${excluded})
endif()
list(SORT names)
set(text "{\n")
foreach(name ${names})
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
# Written only when it changes, so the program is linked again only then.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
