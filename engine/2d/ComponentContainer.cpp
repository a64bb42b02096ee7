/*
 * Keeps a node's components in a name-keyed map that is created on the first add. add sets the
 * owner, stores the component and enters it. Both removals go through detach, which exits the
 * component and clears its owner, and visit runs each update once per call. Every method treats a
 * null map as empty.
 */
#include "2d/ComponentContainer.h"

#include <vector>

#include "2d/Node.h"
#include "base/Component.h"

namespace reef {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {}

// Deleting the map runs no onExit; removeAll is the path that exits components first.
ComponentContainer::~ComponentContainer() { delete _components; }

Component* ComponentContainer::get(const std::string& name) const
{
    if (_components == nullptr) {
        return nullptr;
    }
    return _components->at(name);
}

bool ComponentContainer::add(Component* component)
{
    if (component == nullptr) {
        return false;
    }
    if (_components == nullptr) {
        _components = new Map<std::string, Component*>();
    }
    // A name already in use is refused and the stored component is kept.
    if (_components->at(component->getName()) != nullptr) {
        return false;
    }
    // The owner is set before onEnter, so onEnter already sees its node.
    component->setOwner(_owner);
    _components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

void ComponentContainer::detach(const std::string& key, Component* component)
{
    // Held across onExit and the erase, which drops the map's reference.
    component->retain();
    component->onExit();
    component->setOwner(nullptr);
    // The key is checked again because onExit may have removed the component or stored another
    // under that name.
    if (_components != nullptr && _components->at(key) == component) {
        _components->erase(key);
    }
    component->release();
}

bool ComponentContainer::remove(const std::string& name)
{
    if (_components == nullptr) {
        return false;
    }
    Component* component = _components->at(name);
    if (component == nullptr) {
        return false;
    }
    detach(name, component);
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    if (_components == nullptr || component == nullptr) {
        return false;
    }
    for (const auto& entry : *_components) {
        if (entry.second == component) {
            // The key is copied and the loop is left at once, because the erase removes the entry
            // the loop stands on.
            const std::string key = entry.first;
            detach(key, component);
            return true;
        }
    }
    // Nothing was attached under this component: nothing was removed.
    return false;
}

void ComponentContainer::removeAll()
{
    if (_components == nullptr) {
        return;
    }
    // The map is taken away first: an onExit may reach the container again.
    Map<std::string, Component*>* components = _components;
    _components = nullptr;
    for (const auto& entry : *components) {
        entry.second->onExit();
        entry.second->setOwner(nullptr);
    }
    delete components;  // releases every component
    if (_owner != nullptr) {
        _owner->unscheduleUpdate();
    }
}

void ComponentContainer::visit(float delta)
{
    if (_components == nullptr) {
        return;
    }
    if (_owner != nullptr) {
        // The owner holds this container, so it is retained to keep the container alive if an
        // update drops the node.
        _owner->retain();
    }
    // A snapshot, held for the walk: an update may attach or detach components.
    std::vector<Component*> components;
    // A component removed during the walk still gets this pass's update; one added during it waits
    // for the next visit.
    components.reserve(static_cast<size_t>(_components->size()));
    for (const auto& entry : *_components) {
        entry.second->retain();
        components.push_back(entry.second);
    }
    for (Component* component : components) {
        component->update(delta);
    }
    for (Component* component : components) {
        component->release();
    }
    if (_owner != nullptr) {
        _owner->release();
    }
}

bool ComponentContainer::isEmpty() const { return _components == nullptr || _components->empty(); }

}  // namespace reef
