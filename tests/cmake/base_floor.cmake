# The engine's ground floor stands on nothing above it: engine/base (objects, reference counting,
# values, the scheduler, the events' types, strings, data, logs) includes only itself, the math types
# and system headers. The frame loop lives in engine/director, above the scene graph and the renderer.
add_test(NAME base_floor_includes
         COMMAND bash -c "! grep -rnE '#include \"(platform|renderer|2d|director|ui|extension|network|audio|armature)/' --include=*.h --include=*.cpp engine/base"
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
