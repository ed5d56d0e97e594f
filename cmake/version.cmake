# The program's version is written once, in the project() line of the top-level
# CMakeLists.txt. The projects of their own (the web reader, the fuzz targets) include this
# file to read it from there, so that every build shows the same version.
#
#   include(<root>/cmake/version.cmake)   sets QM_VERSION (e.g. 1.0.0)
get_filename_component(qm_version_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(STRINGS "${qm_version_root}/CMakeLists.txt" qm_version_line
     REGEX "^project\\(Quillmoor VERSION [0-9]+\\.[0-9]+\\.[0-9]+")
if(NOT qm_version_line MATCHES "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "No \"project(Quillmoor VERSION X.Y.Z\" line in ${qm_version_root}/CMakeLists.txt")
endif()
set(QM_VERSION "${CMAKE_MATCH_1}")

# `cmake -P cmake/version.cmake` prints it (scripts/package.sh names its files with it).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${QM_VERSION}")
endif()
