# library_sources.cmake: the sources of the polyprim library, for the build
# and for fuzz/build.sh (through fuzz/list_sources.cmake), so both link the
# same files. Set polyprim_root to the project root before including it.
# Only these rooms make the library; other folders under src/ hold programs
# of their own, and the driver's main.cpp is the entry point.
set(polyprim_library_rooms model reader algebra output driver)
# A script (cmake -P) cannot ask for a new glob at build time.
if(CMAKE_SCRIPT_MODE_FILE)
  set(polyprim_glob_mode)
else()
  set(polyprim_glob_mode CONFIGURE_DEPENDS)
endif()
set(polyprim_sources)
foreach(room IN LISTS polyprim_library_rooms)
  file(GLOB room_sources ${polyprim_glob_mode} ${polyprim_root}/src/${room}/*.cpp)
  list(APPEND polyprim_sources ${room_sources})
endforeach()
list(FILTER polyprim_sources EXCLUDE REGEX "/src/driver/main\\.cpp$")
list(SORT polyprim_sources)
