#pragma once
// Queue-like and copy operations on lists and maps.
#include <any>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ormek/data/DataType.h"

namespace ormek {

class CollectionExtend {
public:
    // A new untyped list of the collection's items.
    template <class C> static std::vector<std::any> ToArrayList(const C& keys) {
        return std::vector<std::any>(std::begin(keys), std::end(keys));
    }
    // A new list of the collection's items.
    template <class T, class C> static std::vector<T> ToListCopy(const C& keys) {
        return std::vector<T>(std::begin(keys), std::end(keys));
    }

    template <class T> static void Enqueue(std::vector<T>& list, T t) {
        list.push_back(std::move(t));
    }
    // Removes and returns the first item; an empty list throws std::out_of_range.
    template <class T> static T Dequeue(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Dequeue from an empty list");
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
    // The first item; an empty list throws std::out_of_range.
    template <class T> static T& Peek(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Peek at an empty list");
        return list.front();
    }

    // Sets the value under key, replacing an existing one; returns the same map.
    template <class Map, class K, class V>
    static Map& ForceAddValue(Map& dict, K&& key, V&& value) {
        dict.insert_or_assign(std::forward<K>(key), std::forward<V>(value));
        return dict;
    }

    // A deep copy holding the published members of a record (members that a record does not
    // publish get their constructed values, as a serialiser round trip would give them);
    // other types are copied whole.
    template <class T> static T Clone(const T& obj) {
        if constexpr (Record<T>) {
            T copy{};
            for (const MemberInfo& member : MembersOf<T>())
                member.set(&copy, member.get(&obj));
            return copy;
        } else {
            return obj;
        }
    }
    // Nothing gives nothing.
    template <class T> static std::shared_ptr<T> Clone(const std::shared_ptr<T>& obj) {
        if (!obj) return nullptr;
        return std::make_shared<T>(Clone(*obj));
    }
};

} // namespace ormek
