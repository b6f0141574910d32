# Every third-party library comes from the system (Debian packages, see scripts/setup).
find_package(Bullet REQUIRED MODULE)   # Debian's Bullet config file is broken: module mode only
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(TBB REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(bullet INTERFACE)
target_include_directories(bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bullet INTERFACE ${BULLET_LIBRARIES})

if(BUSGAME_WINDOW)
  find_package(SDL2 REQUIRED)
  find_package(OpenAL REQUIRED)
  pkg_check_modules(epoxy REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(imgui REQUIRED IMPORTED_TARGET imgui)
endif()

# Components register themselves from static initialisers, so every object file of the project's
# libraries must reach the program: they are object libraries, and each program links the ones it
# uses directly (object files do not pass on through other libraries).
function(busgame_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
