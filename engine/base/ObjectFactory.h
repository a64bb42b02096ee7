// The process-wide registry from a class name to a function that creates an instance, so that widgets
// can be made from a name held in data. The widget classes are registered by one explicit call at
// start-up (static registrars would be dropped from a static library by the linker).
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace reef {

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    // One registration: a class name and how to make it.
    struct TInfo {
        TInfo();
        // Copies the name, stores the function and registers a copy of itself with the factory.
        TInfo(const std::string& type, Instance ins);
        TInfo(const std::string& type, const InstanceFunc& ins);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        ~TInfo();

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // Made on first use; lives to the end of the process. Null only when it could not be allocated.
    static ObjectFactory* getInstance();
    static void destroyInstance();

    virtual ~ObjectFactory();

    // The first registration of a name wins; later ones are ignored.
    void registerType(const TInfo& t);
    // A new autoreleased object of the named class, or null (and a log line) for an unknown name.
    Ref* createObject(const std::string& name);
    bool isRegistered(const std::string& name) const { return _typeMap.count(name) != 0; }
    size_t typeCount() const { return _typeMap.size(); }

private:
    ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    std::unordered_map<std::string, TInfo> _typeMap;
};

}  // namespace reef
