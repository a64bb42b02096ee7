// The holder of an optional script engine. Nothing installs one, so every hook stays inert.
#pragma once

namespace reef {

class Ref;

struct BasicScriptData {
    void* nativeObject;
    void* value;
};

struct ScriptEvent {
    int type;  // 0 node event, 11 director restart, other kinds from layers, menus, components
    void* data;
};

enum ScriptNodeAction { kNodeOnEnter = 0, kNodeOnExit, kNodeOnEnterTransitionDidFinish, kNodeOnExitTransitionDidStart, kNodeOnCleanup };

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual int getScriptType() = 0;
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual void setCalledFromScript(bool called) = 0;
    virtual bool isCalledFromScript() = 0;
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return _engine; }
    // Takes ownership of the engine; replaces (and deletes) an earlier one.
    void setScriptEngine(ScriptEngineProtocol* engine);

    // Sends a node lifecycle event to the engine; 0 with no engine.
    int sendNodeEvent(void* node, int action);
    // False while the engine's called-from-script mark is set; else sends and reports a non-zero result.
    bool sendNodeEventUnlessFromScript(void* node, int action);
    // Clears a set called-from-script mark and answers false; else sends and reports a non-zero result.
    bool sendNodeEventConsumingScriptMark(void* node, int action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _engine = nullptr;
};

}  // namespace reef
