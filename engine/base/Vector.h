// An ordered array of reference-counted objects that holds one reference on each element.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace reef {

// Holds exactly one reference per slot. Every insert retains and every removal releases, and an
// object stored twice holds two references.
template <class T>
class Vector {
    static_assert(std::is_convertible<T, Ref*>::value, "reef::Vector holds pointers to Ref-derived objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Only reserves room; the size stays 0.
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        for (T object : list) {
            pushBack(object);
        }
    }
    ~Vector() { clear(); }

    // Copies the pointers and then retains each one, so both arrays own their own references.
    Vector(const Vector& other) : _data(other._data) { addRefForAllObjects(); }
    // The references move with the storage, so the counts stay unchanged.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // Retain first so that elements shared by both survive the clear.
            for (T object : other._data) {
                object->retain();
            }
            clear();
            _data = other._data;
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            // Drops this array's own references before taking over the other's storage.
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
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    // A negative n becomes a huge size_t through the cast.
    void reserve(ssize_t n) { _data.reserve(static_cast<size_t>(n)); }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    ssize_t max_size() const { return static_cast<ssize_t>(_data.max_size()); }

    // Index of the first occurrence, -1 when absent.
    ssize_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    // The index must be in [0, size()): there is no bounds check, and no reference is added to the
    // result.
    T at(ssize_t index) const { return _data[static_cast<size_t>(index)]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    // Returns nullptr when empty; otherwise it picks using the process-wide std::rand sequence.
    T getRandomObject() const
    {
        if (_data.empty()) {
            return nullptr;
        }
        return _data[static_cast<size_t>(std::rand()) % _data.size()];
    }

    // Compares the stored pointers in order, not the objects they point to.
    bool equals(const Vector& other) const { return _data == other._data; }

    // Appends and retains.
    void pushBack(T object)
    {
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other)
    {
        for (T object : other._data) {
            pushBack(object);
        }
    }
    // The index must be in [0, size()]; an index equal to size() appends.
    void insert(ssize_t index, T object)
    {
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack()
    {
        // The array must not be empty. The last element is released after removal, so it may be
        // destroyed right after this call.
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence, or every occurrence when asked.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            // Each removed slot releases once: for example, three copies of one object give three
            // releases.
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }
    // The element is released before its slot is erased; the return is the iterator to the element
    // after it.
    iterator erase(iterator position)
    {
        (*position)->release();
        return _data.erase(position);
    }
    iterator erase(iterator first, iterator last)
    {
        for (auto it = first; it != last; ++it) {
            (*it)->release();
        }
        return _data.erase(first, last);
    }
    iterator erase(ssize_t index) { return erase(_data.begin() + index); }

    // Releases every element in order, then empties the array.
    void clear()
    {
        for (T object : _data) {
            object->release();
        }
        _data.clear();
    }

    // Swaps the first occurrences of the two objects, and does nothing if either is absent; counts
    // are not touched.
    void swap(T object1, T object2)
    {
        ssize_t i1 = getIndex(object1);
        ssize_t i2 = getIndex(object2);
        if (i1 >= 0 && i2 >= 0) {
            std::swap(_data[static_cast<size_t>(i1)], _data[static_cast<size_t>(i2)]);
        }
    }
    void swap(ssize_t index1, ssize_t index2)
    {
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }
    void replace(ssize_t index, T object)
    {
        // Retaining first keeps the object alive when a slot is replaced with the object already
        // in it.
        object->retain();
        _data[static_cast<size_t>(index)]->release();
        _data[static_cast<size_t>(index)] = object;
    }
    // Only reorders the pointers, so reference counts are unchanged.
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Gives the raw pointers without retaining; they stay valid only while this array holds them.
    const std::vector<T>& data() const { return _data; }

private:
    // Used by the copy constructor after copying the pointers, so that each copied slot holds its
    // own reference.
    void addRefForAllObjects()
    {
        for (T object : _data) {
            object->retain();
        }
    }

    std::vector<T> _data;
};

}  // namespace reef
