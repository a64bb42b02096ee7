/*
 * Keeps a lazily created singleton mapping class names to creation records; a TInfo built with a
 * name and a creator registers a copy of itself, and createObject looks the name up and calls the
 * stored std::function first, then the plain function pointer.
 */
#include "base/ObjectFactory.h"

#include <new>

#include "base/Log.h"

namespace reef {

namespace {

ObjectFactory* s_factory = nullptr;
constexpr float kMaxLoadFactor = 1.0f;

}  // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins)
{
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const std::string& type, const InstanceFunc& ins) : _class(type), _func(ins)
{
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const TInfo& other) = default;

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) = default;

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory::ObjectFactory() { _typeMap.max_load_factor(kMaxLoadFactor); }

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

ObjectFactory* ObjectFactory::getInstance()
{
    // A failed nothrow allocation leaves the pointer null, so the next call tries again.
    if (s_factory == nullptr) {
        s_factory = new (std::nothrow) ObjectFactory();
    }
    return s_factory;
}

void ObjectFactory::destroyInstance()
{
    delete s_factory;
    s_factory = nullptr;
}

void ObjectFactory::registerType(const TInfo& t)
{
    // emplace does nothing when the name is already present, which is what makes the first
    // registration win.
    _typeMap.emplace(t._class, t);
}

Ref* ObjectFactory::createObject(const std::string& name)
{
    const auto found = _typeMap.find(name);
    if (found == _typeMap.end()) {
        log("ObjectFactory: no class registered under the name \"%s\"", name.c_str());
        return nullptr;
    }
    const TInfo& info = found->second;
    // When a record holds both creators, the std::function is the one used.
    if (info._func) {
        return info._func();
    }
    if (info._fun != nullptr) {
        return info._fun();
    }
    log("ObjectFactory: the class \"%s\" has no creator", name.c_str());
    return nullptr;
}

}  // namespace reef
