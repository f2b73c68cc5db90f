#pragma once
// OrderedMap: a map that walks its entries in insertion order (replacing a value keeps the
// entry's place), with hashed lookup. The data tools produce and read maps in this order.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ormek {

template <class K, class V> class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>; // the key of an entry must not be changed in place
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items)
            insert_or_assign(item.first, item.second);
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() {
        items_.clear();
        index_.clear();
    }
    void reserve(std::size_t n) {
        items_.reserve(n);
        index_.reserve(n);
    }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    bool contains(const K& key) const { return index_.count(key) != 0; }
    std::size_t count(const K& key) const { return index_.count(key); }

    iterator find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? items_.end() : items_.begin() + std::ptrdiff_t(it->second);
    }
    const_iterator find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? items_.end() : items_.begin() + std::ptrdiff_t(it->second);
    }

    V& at(const K& key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("OrderedMap: key not found");
        return it->second;
    }
    const V& at(const K& key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("OrderedMap: key not found");
        return it->second;
    }

    // The value under key; a new key gets a default value at the end.
    V& operator[](const K& key) { return emplace(key, V{}).first->second; }

    // Adds the entry unless the key is present; the bool tells whether it was added.
    std::pair<iterator, bool> emplace(K key, V value) {
        auto it = index_.find(key);
        if (it != index_.end()) return {items_.begin() + std::ptrdiff_t(it->second), false};
        index_.emplace(key, items_.size());
        items_.emplace_back(std::move(key), std::move(value));
        return {items_.end() - 1, true};
    }
    std::pair<iterator, bool> insert(value_type item) {
        return emplace(std::move(item.first), std::move(item.second));
    }
    // Adds the entry, or replaces the value of a present key in its place.
    std::pair<iterator, bool> insert_or_assign(K key, V value) {
        auto [it, added] = emplace(std::move(key), V{});
        it->second = std::move(value);
        return {it, added};
    }

    std::size_t erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return 0;
        std::size_t position = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + std::ptrdiff_t(position));
        for (auto& [k, p] : index_) {
            if (p > position) --p;
        }
        return 1;
    }

    bool operator==(const OrderedMap& other) const { return items_ == other.items_; }

private:
    std::vector<value_type> items_;
    std::unordered_map<K, std::size_t> index_;
};

} // namespace ormek
