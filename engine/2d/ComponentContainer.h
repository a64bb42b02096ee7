// The components of one node, keyed by name; owned by the node and created on its first addComponent.
#pragma once

#include <string>

#include "base/Map.h"

namespace reef {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    virtual ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The component stored under the name, or null.
    virtual Component* get(const std::string& name) const;
    // Attaches the component under its name; false when that name is taken.
    virtual bool add(Component* component);
    // Detaches the component stored under the name; false when there is none.
    virtual bool remove(const std::string& name);
    // Detaches the component; false when it is not attached here.
    virtual bool remove(Component* component);
    // Detaches every component and ends the owner's per-frame update.
    virtual void removeAll();
    // Hands the delta to every component.
    virtual void visit(float delta);

    bool isEmpty() const;

private:
    void detach(const std::string& key, Component* component);

    Map<std::string, Component*>* _components = nullptr;
    Node* _owner;  // not retained
};

}  // namespace reef
