# The system's sources: the same files in the emulated PC's build and in the
# DOS build.
file(GLOB QUARRYTONE_SYSTEM_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/driver/*.cpp ${CMAKE_SOURCE_DIR}/src/module/*.cpp
     ${CMAKE_SOURCE_DIR}/src/card/*.cpp ${CMAKE_SOURCE_DIR}/src/player/*.cpp
     ${CMAKE_SOURCE_DIR}/src/show/*.cpp)
