#pragma once
// A two-level map: T1 -> (T2 -> T3). Indexing by a new first key creates its inner map.
#include "ormek/data/OrderedMap.h"

namespace ormek {

template <class T1, class T2, class T3>
class MultiKeyDictionary : public OrderedMap<T1, OrderedMap<T2, T3>> {
public:
    using OrderedMap<T1, OrderedMap<T2, T3>>::OrderedMap;

    bool ContainsKey(const T1& key) const { return this->contains(key); }
    // True when the inner map of key1 exists and holds key2.
    bool ContainsKey(const T1& key1, const T2& key2) const {
        auto it = this->find(key1);
        return it != this->end() && it->second.contains(key2);
    }
};

} // namespace ormek
