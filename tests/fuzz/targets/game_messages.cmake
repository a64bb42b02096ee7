# The fish game's messages of main 200: size rules and the dispatcher's guards.
add_executable(fuzz_game_messages
  GameMessagesFuzz.cpp
  ${REEF_ROOT}/Classes/game/FishGameGlobals.cpp
  ${REEF_ROOT}/Classes/game/GameMessageDispatcher.cpp
  ${REEF_ROOT}/Classes/game/GameMessages.cpp
  ${REEF_ROOT}/engine/base/Log.cpp)
target_include_directories(fuzz_game_messages PRIVATE ${REEF_ROOT}/engine ${REEF_ROOT}/Classes)
target_compile_options(fuzz_game_messages PRIVATE -Wall -Wextra ${FUZZ_FLAGS})
target_link_options(fuzz_game_messages PRIVATE ${FUZZ_FLAGS})
