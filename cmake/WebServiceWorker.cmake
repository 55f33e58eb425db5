# Writes PAGE/sw.js from TEMPLATE: @FILES@ becomes the list of kept files (FILES, separated
# by commas) and @VERSION@ their combined digest.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(list "")
foreach(f ${FILES})
  file(SHA256 ${PAGE}/${f} d)
  string(APPEND digests "${f}:${d}\n")
  string(APPEND list "  \"./${f}\",\n")
endforeach()
string(SHA256 VERSION "${digests}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
string(REGEX REPLACE ",\n$" "" FILES "${list}")
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
