# Writes the dynamic list of the symbols the application exports: every symbol the libraries it
# loads on first use (LIBRARIES, ;-separated) name, those they need from the program and those they
# define themselves (an inline function's static, a template's instance), so that a library and
# the program share one copy of each as before. The rest of the program's symbols stay inside it.
#   cmake -DNM=nm -DLIBRARIES="a.so;b.so" -DOUTPUT=exports.list -P ExportList.cmake
# The names are taken from each listing at once: appending them one by one rebuilt the whole list
# each time, and took half a minute for a sanitized build's libraries.
set(names "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -D --format=posix ${library} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot list the symbols of ${library}")
  endif()
  # "name[@version] type [value size]", one a line.
  string(REGEX MATCHALL "\n[^ @\n]+" found "\n${listing}")
  list(APPEND names ${found})
endforeach()
list(TRANSFORM names STRIP)
list(REMOVE_DUPLICATES names)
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
