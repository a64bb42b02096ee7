/*
 * Holds one lazily created manager that owns the installed script engine and forwards node
 * lifecycle events to it; with no engine, every send answers 0 or false. The two guarded sends
 * differ only in whether a set called-from-script mark survives the call.
 */
#include "base/ScriptSupport.h"

namespace reef {

namespace {
ScriptEngineManager* s_instance = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (!s_instance) {
        s_instance = new ScriptEngineManager();
    }
    return s_instance;
}

void ScriptEngineManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    delete _engine;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine)
{
    if (engine != _engine) {
        delete _engine;
        _engine = engine;
    }
}

int ScriptEngineManager::sendNodeEvent(void* node, int action)
{
    if (!_engine) {
        return 0;
    }
    // The event holds the address of the local action, so the engine may read it only during
    // sendEvent.
    BasicScriptData data{node, &action};
    ScriptEvent event{0, &data};
    return _engine->sendEvent(&event);
}

bool ScriptEngineManager::sendNodeEventUnlessFromScript(void* node, int action)
{
    if (!_engine || _engine->isCalledFromScript()) {
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventConsumingScriptMark(void* node, int action)
{
    if (!_engine) {
        return false;
    }
    if (_engine->isCalledFromScript()) {
        _engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

}  // namespace reef
