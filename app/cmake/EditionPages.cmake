# The pages every edition's bundle carries, written into the build's resources (beside the pictures
# tools/imagegen draws there) from one template each. What differs between editions is its name, the
# Info value CFBundleDisplayName, and its colour, which the edition table of the pictures gives
# (tools/imagegen/pictures.txt: `edition kAppType bundle colour "slogan"`).
set(TVAPP_EDITION_TABLE ${CMAKE_SOURCE_DIR}/tools/imagegen/pictures.txt)
set(TVAPP_EDITION_TEMPLATES ${TVAPP_RESOURCES_DIR}/templates)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TVAPP_EDITION_TABLE})

file(STRINGS ${TVAPP_EDITION_TABLE} edition_lines ENCODING UTF-8 REGEX "^edition ")
if(NOT edition_lines)
  message(FATAL_ERROR "${TVAPP_EDITION_TABLE} names no edition")
endif()
foreach(line IN LISTS edition_lines)
  if(NOT line MATCHES "^edition +([A-Za-z]+) +([a-z]+) +(#[0-9A-Fa-f]+)( |$)")
    message(FATAL_ERROR "${TVAPP_EDITION_TABLE}: not an edition line: ${line}")
  endif()
  set(edition_bundle ${CMAKE_MATCH_2})
  set(EDITION_COLOUR ${CMAKE_MATCH_3})
  set(edition_info ${TVAPP_RESOURCES_DIR}/editions/${CMAKE_MATCH_1}.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${edition_info})
  file(READ ${edition_info} edition_info_text)
  string(JSON EDITION_NAME ERROR_VARIABLE edition_error GET "${edition_info_text}" CFBundleDisplayName)
  if(edition_error)
    message(FATAL_ERROR "${edition_info}: ${edition_error}")
  endif()
  # The prize notice page the prize list shows over itself.
  configure_file(${TVAPP_EDITION_TEMPLATES}/mystore.html.in
                 ${TVAPP_GENERATED_RESOURCES_DIR}/${edition_bundle}.bundle/mystore.html @ONLY)
endforeach()
