# The embedded web files. Unless QUORVANT_WEB_DIST names a finished web build, web/ is built with
# npm as part of this build; then quorvant_asset_table_gen packs the build folder into one
# generated source, which becomes the quorvant_asset_table library.

set(quorvant_asset_table_source ${CMAKE_BINARY_DIR}/generated/asset_table.cpp)
set(quorvant_web_root ${QUORVANT_WEB_ROOT})
# Ninja makes the folders of a rule's outputs; Make does not, and the web build's stamp goes here.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

if(QUORVANT_WEB_DIST)
  get_filename_component(quorvant_web_dist "${QUORVANT_WEB_DIST}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
  if(NOT EXISTS ${quorvant_web_dist}/index.html)
    message(FATAL_ERROR "QUORVANT_WEB_DIST: ${quorvant_web_dist} holds no index.html")
  endif()
  file(GLOB_RECURSE quorvant_web_dist_files CONFIGURE_DEPENDS ${quorvant_web_dist}/*)
  set(quorvant_asset_inputs ${quorvant_web_dist_files})
elseif(EXISTS ${quorvant_web_root}/index.html)
  find_program(QUORVANT_NPM npm REQUIRED)
  set(quorvant_web_dist ${quorvant_web_root}/dist)
  file(GLOB quorvant_web_top CONFIGURE_DEPENDS
       ${quorvant_web_root}/*.html ${quorvant_web_root}/*.json
       ${quorvant_web_root}/*.js ${quorvant_web_root}/*.mjs ${quorvant_web_root}/*.cjs
       ${quorvant_web_root}/*.ts ${quorvant_web_root}/*.mts)
  file(GLOB_RECURSE quorvant_web_tree CONFIGURE_DEPENDS
       ${quorvant_web_root}/src/* ${quorvant_web_root}/public/*
       ${quorvant_web_root}/vite-plugins/* ${quorvant_web_root}/scripts/*)
  # The page's tests do not go into the build.
  list(FILTER quorvant_web_tree EXCLUDE REGEX "\\.test\\.[cm]?[jt]sx?$")
  set(quorvant_web_stamp ${CMAKE_BINARY_DIR}/generated/web-dist.stamp)
  add_custom_command(
    OUTPUT ${quorvant_web_stamp}
    COMMAND ${CMAKE_COMMAND} -DNPM=${QUORVANT_NPM} -DWEB_ROOT=${quorvant_web_root}
            -P ${CMAKE_CURRENT_LIST_DIR}/web_build.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${quorvant_web_stamp}
    DEPENDS ${quorvant_web_top} ${quorvant_web_tree} ${CMAKE_CURRENT_LIST_DIR}/web_build.cmake
    WORKING_DIRECTORY ${quorvant_web_root}
    COMMENT "Building the web interface (npm run build)"
    USES_TERMINAL VERBATIM)
  set(quorvant_asset_inputs ${quorvant_web_stamp})
elseif(QUORVANT_EMPTY_WEB)
  # A host without a page answers 500 to every page request: only on request.
  message(WARNING "QUORVANT_EMPTY_WEB: the embedded asset table is built empty")
  set(quorvant_web_dist ${CMAKE_BINARY_DIR}/generated/empty-web-dist)
  file(MAKE_DIRECTORY ${quorvant_web_dist})
  set(quorvant_asset_inputs "")
else()
  message(FATAL_ERROR "No web interface to embed: ${quorvant_web_root}/index.html is missing. Set "
                      "QUORVANT_WEB_DIST to a finished web build, or QUORVANT_EMPTY_WEB=ON to build "
                      "the host with an empty asset table.")
endif()

add_custom_command(
  OUTPUT ${quorvant_asset_table_source}
  COMMAND quorvant_asset_table_gen ${quorvant_web_dist} ${quorvant_asset_table_source}
  DEPENDS quorvant_asset_table_gen ${quorvant_asset_inputs}
  COMMENT "Packing ${quorvant_web_dist} into the asset table"
  VERBATIM)

add_library(quorvant_asset_table STATIC ${quorvant_asset_table_source})
target_include_directories(quorvant_asset_table PRIVATE ${PROJECT_SOURCE_DIR}/src)

