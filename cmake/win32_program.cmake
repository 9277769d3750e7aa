# How the program's parts are built for Windows. Included by the top-level CMakeLists.txt.

# veldrane_small_win32(TARGET [PUBLIC] [RTTI] [LTO])
# The one home of the MinGW size flags, each measured on the program (GCC 12):
#   -Oz                  code chosen for its size even where it runs a little slower (constants
#                        pushed and popped, not moved): 1 KiB below the build type's -Os
#   -fno-exceptions, -fno-rtti, -fno-asynchronous-unwind-tables
#                        nothing throws and nothing asks for run-time types (RTTI keeps them), no
#                        unwind tables
#   -ffunction-sections, -fdata-sections
#                        every function and object in a section of its own, the unused dropped
#   -fno-inline-functions-called-once
#                        a function called once not inlined into its caller for that alone: 0.5 KiB
#   -fomit-frame-pointer, -mpreferred-stack-boundary=2
#                        the stack as 32-bit Windows has it: no frame pointer, aligned to 4 bytes,
#                        not kept at 16 for SSE code the program does not have: 1 KiB together,
#                        either alone at most half of it
#   -malign-data=abi     data aligned as the ABI asks, not arrays and large objects to 32 bytes for
#                        vector code: 0.3 KiB
# The options of each object's compilation hold at its link-time optimisation too. An exe or a DLL
# is linked self-contained (no C++ runtime DLLs beside it), stripped, with the unused sections
# dropped. PUBLIC gives the code flags to what links TARGET as well: the framework's inline code is
# compiled into its users the same way. LTO: optimised at link time with the rest of the program,
# every part of which says so (the custom action's DLL needs it too, since it links the backup
# library's link-time objects). Other compilers keep their defaults.
function(veldrane_small_win32 target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PUBLIC;RTTI;LTO" "" "")
  if(NOT MINGW)
    return()
  endif()
  set(scope PRIVATE)
  if(arg_PUBLIC)
    set(scope PUBLIC)
  endif()
  set(flags -Oz -fno-exceptions -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
            -fno-inline-functions-called-once -fomit-frame-pointer -mpreferred-stack-boundary=2
            -malign-data=abi)
  if(NOT arg_RTTI)
    list(INSERT flags 1 -fno-rtti)
  endif()
  target_compile_options(${target} ${scope} ${flags})
  if(arg_LTO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_link_options(${target} PRIVATE -static -s -Wl,--gc-sections)
  endif()
endfunction()

# veldrane_program(TARGET VERSION GENERATED_DIR)
# The program, VeldraneBackup.exe, of that version: the entry point, the form and its libraries,
# and the resources, with the version resource and the manifest made from VERSION in
# GENERATED_DIR. The build's program takes the project's version; a test may build it again as
# another version.
function(veldrane_program target version generated)
  string(REPLACE "." ";" parts ${version})
  list(GET parts 0 PROJECT_VERSION_MAJOR)
  list(GET parts 1 PROJECT_VERSION_MINOR)
  list(GET parts 2 PROJECT_VERSION_PATCH)
  set(PROJECT_VERSION ${version})
  configure_file(${PROJECT_SOURCE_DIR}/res/veldrane_version.h.in ${generated}/veldrane_version.h @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/res/app.manifest.in ${generated}/app.manifest.xml @ONLY)
  # The manifest and the form description as the exe carries them: compacted (compact_text.cmake).
  add_custom_command(OUTPUT ${generated}/app.manifest
    COMMAND ${CMAKE_COMMAND} -DKIND=manifest -DIN=${generated}/app.manifest.xml -DOUT=${generated}/app.manifest
            -P ${PROJECT_SOURCE_DIR}/cmake/compact_text.cmake
    DEPENDS ${generated}/app.manifest.xml ${PROJECT_SOURCE_DIR}/cmake/compact_text.cmake VERBATIM)
  add_custom_command(OUTPUT ${generated}/Unit1.dfm
    COMMAND ${CMAKE_COMMAND} -DKIND=form -DIN=${PROJECT_SOURCE_DIR}/ui/Unit1.dfm -DOUT=${generated}/Unit1.dfm
            -P ${PROJECT_SOURCE_DIR}/cmake/compact_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/ui/Unit1.dfm ${PROJECT_SOURCE_DIR}/cmake/compact_text.cmake VERBATIM)

  set(rc ${PROJECT_SOURCE_DIR}/res/app.rc)
  add_executable(${target} WIN32 ${PROJECT_SOURCE_DIR}/app/Project1.cpp ${rc})
  target_link_libraries(${target} PRIVATE ui runtime)
  # The resource script names the icon, the manifest and the form description by these folders,
  # the generated ones first.
  target_include_directories(${target} PRIVATE ${generated} ${PROJECT_SOURCE_DIR}/res ${PROJECT_SOURCE_DIR}
                             ${PROJECT_BINARY_DIR}/messages)
  # The event log's message table, compiled from res/messages.mc (top-level CMakeLists.txt).
  add_dependencies(${target} veldrane_messages)
  # Neither generator learns windres's includes: a change to any of them must rebuild the resources.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${generated}/veldrane_version.h;${generated}/app.manifest;${PROJECT_SOURCE_DIR}/res/app.ico;${generated}/Unit1.dfm;${PROJECT_BINARY_DIR}/messages/messages.rc")
  veldrane_small_win32(${target} LTO)
  if(MINGW)
    # One link-time partition: GCC 12 for MinGW can stop with an internal error
    # (binds_to_current_def_p) when it splits the program's link-time code into several.
    target_link_options(${target} PRIVATE -flto-partition=one)
    # The program's own entry (runtime/startup_win.cpp) instead of the toolchain's start-up
    # objects; without their relocation of imported data, no data may be imported unseen. And
    # the 64-bit divisions around libgcc's one (runtime/division_win.cpp).
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:runtime_startup> $<TARGET_OBJECTS:runtime_division>)
    target_link_options(${target} PRIVATE -nostartfiles -Wl,--disable-auto-import)
    # The toolchain objects' unwind tables left out (cmake/program_sections.ld: why).
    set(sections ${PROJECT_SOURCE_DIR}/cmake/program_sections.ld)
    target_link_options(${target} PRIVATE -Wl,-T,${sections})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sections})
  endif()
endfunction()
