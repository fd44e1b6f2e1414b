# list_sources.cmake: writes the library's sources, one a line, to OUTPUT:
#   cmake -DOUTPUT=FILE -P fuzz/list_sources.cmake
get_filename_component(polyprim_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include(${polyprim_root}/cmake/library_sources.cmake)
list(JOIN polyprim_sources "\n" lines)
file(WRITE ${OUTPUT} "${lines}\n")
