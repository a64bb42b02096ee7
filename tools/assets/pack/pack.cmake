# The placeholder asset pack, made into the build tree (never into the source tree) by
# make_pack.py from names.txt, with reef-assets scrambling the ".start" pictures and writing the
# sounds. It is remade only when the list, the generator or the tool changes.
#
# REEF_ASSET_PACK_DIR/Resources   the resource folder: point REEF_RESOURCE_DIR at it, or use
#                                 reef_use_asset_pack(target), which links "Resources" beside the
#                                 target's executable (where the client looks by default)
# REEF_ASSET_PACK_DIR/world-http  the root folder to give the local world's HTTP host (--root)
# REEF_ASSET_PACK_DIR/index.tsv   the list of what was made, read by the pack's test
set(REEF_ASSET_PACK_DIR ${CMAKE_BINARY_DIR}/asset-pack CACHE INTERNAL "Folder of the generated asset pack")
set(REEF_ASSET_DOWNLOAD_HOST "http://127.0.0.1:8081" CACHE STRING
    "Base URL of the local world's HTTP host that the pack's hot-update manifest points at")

set(_pack_source ${CMAKE_CURRENT_LIST_DIR})
set(_pack_stamp ${CMAKE_BINARY_DIR}/asset-pack.stamp)
add_custom_command(
  OUTPUT ${_pack_stamp}
  COMMAND /usr/bin/python3 ${_pack_source}/make_pack.py
          --list ${_pack_source}/names.txt
          --out ${REEF_ASSET_PACK_DIR}
          --tool $<TARGET_FILE:reef-assets>
          --download-host ${REEF_ASSET_DOWNLOAD_HOST}
          --stamp ${_pack_stamp}
  DEPENDS ${_pack_source}/make_pack.py ${_pack_source}/art.py ${_pack_source}/music.py
          ${_pack_source}/names.txt reef-assets
  COMMENT "Making the placeholder asset pack"
  VERBATIM)
add_custom_target(asset_pack ALL DEPENDS ${_pack_stamp})

# A contact sheet of the pack, on request: cmake --build <dir> --target asset_contact_sheet
add_custom_target(asset_contact_sheet
  COMMAND /usr/bin/python3 ${_pack_source}/make_pack.py
          --list ${_pack_source}/names.txt
          --out ${CMAKE_BINARY_DIR}/asset-pack-contact
          --tool $<TARGET_FILE:reef-assets>
          --download-host ${REEF_ASSET_DOWNLOAD_HOST}
          --contact-sheet ${CMAKE_BINARY_DIR}/asset-pack-contact.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/asset-pack-contact
  DEPENDS reef-assets
  COMMENT "Writing ${CMAKE_BINARY_DIR}/asset-pack-contact.png"
  VERBATIM)

# Makes a target's executable find the pack: builds the pack first and links "Resources" beside
# the executable to the pack's resource folder.
function(reef_use_asset_pack target)
  add_dependencies(${target} asset_pack)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${REEF_ASSET_PACK_DIR}/Resources
            $<TARGET_FILE_DIR:${target}>/Resources
    VERBATIM)
endfunction()

# Gives a test target the built pack: builds it first, and compiles in tests/support/AssetPack.cpp
# (reef::test::useAssetPack and friends) with the pack's folder.
function(reef_test_uses_asset_pack target)
  add_dependencies(${target} asset_pack)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/AssetPack.cpp)
  target_compile_definitions(${target} PRIVATE REEF_ASSET_PACK_DIR="${REEF_ASSET_PACK_DIR}")
endfunction()
