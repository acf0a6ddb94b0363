# tarvion_link: what Kalvesta links against to import the board driver by name, with no
# driver binary. Windows: an import library made by dlltool from the driver's definition.
# Linux: a stub shared object whose only job is the DT_NEEDED entry libtarvion.so.
if(WIN32)
  set(_implib ${CMAKE_BINARY_DIR}/link-stub/libtarvion_import.a)
  add_custom_command(
    OUTPUT ${_implib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/link-stub
    COMMAND ${CMAKE_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/drivers/tarvion/tarvion.def
            --dllname Tarvion.dll --output-lib ${_implib}
    DEPENDS ${CMAKE_SOURCE_DIR}/drivers/tarvion/tarvion.def
    COMMENT "Import library for Tarvion.dll")
  add_custom_target(tarvion_import DEPENDS ${_implib})
  add_library(tarvion_link STATIC IMPORTED GLOBAL)
  set_target_properties(tarvion_link PROPERTIES IMPORTED_LOCATION ${_implib})
  add_dependencies(tarvion_link tarvion_import)
else()
  add_library(tarvion_link SHARED ${CMAKE_SOURCE_DIR}/drivers/tarvion/link_stub.cpp)
  target_include_directories(tarvion_link PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/drivers)
  set_target_properties(tarvion_link PROPERTIES OUTPUT_NAME tarvion
                                                LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-stub)
  # The dev package ships it, for linking hosts: like any shared object it names the C
  # library it is built on, though it calls nothing of it.
  target_link_options(tarvion_link PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(tarvion_link PRIVATE c)
endif()
