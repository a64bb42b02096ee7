/*
 * Scene entry for CEnjoy, whose init is exactly RoomLayer's.
 */
#include "ui/Enjoy.h"

#include "ui/SceneFactory.h"

reef::Scene* CEnjoy::scene() { return SceneFactory::holding<CEnjoy>(kSceneName); }

bool CEnjoy::init() { return RoomLayer::init(); }
