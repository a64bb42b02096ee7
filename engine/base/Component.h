// A named piece of behaviour attached to a node; told when it is attached, detached and updated.
#pragma once

#include <string>

#include "base/Macros.h"
#include "base/Ref.h"

namespace reef {

class Node;

class Component : public Ref {
public:
    REEF_CREATE_FUNC(Component)

    ~Component() override;

    virtual bool init();
    // Called when the component is attached to a node, and when it is detached.
    virtual void onEnter();
    virtual void onExit();
    // Called from the owner's per-frame update, whether the component is enabled or not.
    virtual void update(float delta);
    virtual bool serialize(void* data);
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Component();

    Node* _owner = nullptr;  // not retained
    std::string _name;
    bool _enabled = true;
};

}  // namespace reef
