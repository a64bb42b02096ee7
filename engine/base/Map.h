// A hash map from keys to reference-counted objects that holds one reference on each value.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace reef {

template <class K, class V>
class Map {
    // V must be a pointer convertible to Ref*, since every stored value is retained and released
    // through it.
    static_assert(std::is_convertible<V, Ref*>::value, "reef::Map holds pointers to Ref-derived objects");

public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;
    explicit Map(ssize_t capacity) { _data.reserve(static_cast<size_t>(capacity)); }
    ~Map() { clear(); }

    // The copy shares the objects, so each one gets one more reference for the new map's hold.
    Map(const Map& other) : _data(other._data) { addRefForAllObjects(); }
    // The references move with the entries, so nothing is retained or released here.
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}
    Map& operator=(const Map& other)
    {
        if (this != &other) {
            // Retaining the incoming objects before clear() keeps any object held by both maps
            // from being freed in between.
            for (auto& entry : other._data) {
                entry.second->retain();
            }
            clear();
            _data = other._data;
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(ssize_t capacity) { _data.reserve(static_cast<size_t>(capacity)); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (auto& entry : _data) {
            result.push_back(entry.first);
        }
        return result;
    }
    // Collects every key whose value is this exact pointer; an object stored under several keys
    // yields all of them, in the map's iteration order.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (auto& entry : _data) {
            if (entry.second == object) {
                result.push_back(entry.first);
            }
        }
        return result;
    }

    // The object under the key, null when absent.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    // Replaces (releasing) an existing entry of the key, stores the pair, then retains the object.
    void insert(const K& key, V object)
    {
        // emplace leaves an existing key untouched, so the old entry must go first for the new
        // object to be stored.
        erase(key);
        _data.emplace(key, object);
        object->retain();
    }

    // Releases the stored object and removes the entry; 1 when removed, else 0.
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return 0;
        }
        // Released only after the entry is erased, so the object is no longer in the map if the
        // release destroys it.
        V object = it->second;
        _data.erase(it);
        object->release();
        return 1;
    }
    iterator erase(const_iterator position)
    {
        position->second->release();
        return _data.erase(position);
    }
    void erase(const std::vector<K>& keys)
    {
        for (const K& key : keys) {
            erase(key);
        }
    }

    void clear()
    {
        // Each entry gives up its reference before the table is emptied; the destructor relies on
        // this as well.
        for (auto& entry : _data) {
            entry.second->release();
        }
        _data.clear();
    }

    V getRandomObject() const
    {
        if (_data.empty()) {
            return nullptr;
        }
        auto it = _data.begin();
        // Steps a forward iterator, so the cost grows with the index: with 5 entries and rand()
        // giving 13, 13 % 5 = 3 picks the fourth entry in iteration order.
        std::advance(it, static_cast<long>(static_cast<size_t>(std::rand()) % _data.size()));
        return it->second;
    }

private:
    void addRefForAllObjects()
    {
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }

    RefMap _data;
};

}  // namespace reef
