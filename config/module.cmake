# The compiled-in front end: zsw-assetgen packs web/dist into a generated
# source (the table) and a blob the assembler pulls in.
pkg_check_modules(ASSETGEN REQUIRED IMPORTED_TARGET libbrotlienc libcrypto)
add_executable(zsw-assetgen ${CMAKE_SOURCE_DIR}/config/assetgen/main.cpp)
target_include_directories(zsw-assetgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zsw-assetgen PRIVATE PkgConfig::ASSETGEN)

set(ZSW_WEB_DIST ${CMAKE_SOURCE_DIR}/web/dist)
file(GLOB_RECURSE ZSW_WEB_DIST_FILES CONFIGURE_DEPENDS ${ZSW_WEB_DIST}/*)
if(NOT EXISTS ${ZSW_WEB_DIST}/index.html)
  message(WARNING "web/dist is not built (cd web && npm run build): the program will have no front end")
endif()
set(ZSW_ASSET_TABLE_CPP ${ZSW_GENERATED_DIR}/config/asset_table_data.cpp)
set(ZSW_ASSET_BLOB ${ZSW_GENERATED_DIR}/config/asset_blob.bin)
add_custom_command(
  OUTPUT ${ZSW_ASSET_TABLE_CPP} ${ZSW_ASSET_BLOB}
  COMMAND zsw-assetgen ${ZSW_WEB_DIST} ${ZSW_ASSET_TABLE_CPP} ${ZSW_ASSET_BLOB}
  DEPENDS zsw-assetgen ${ZSW_WEB_DIST_FILES}
  COMMENT "Packing the front end into the asset table"
  VERBATIM)
set_source_files_properties(${ZSW_ASSET_TABLE_CPP} PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${ZSW_ASSET_BLOB})
target_sources(zsw_host PRIVATE ${ZSW_ASSET_TABLE_CPP})
