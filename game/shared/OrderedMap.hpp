#pragma once
// A small map that keeps its keys in the order they were first added. The stores' saved records list
// their entries in that order (upgrades, skins per unit kind, achievements), so it must survive a
// save and a load unchanged. Lookups are linear: these maps hold a few dozen entries at most.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    template <class Q>
    iterator find(const Q& key) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    template <class Q>
    const_iterator find(const Q& key) const {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    template <class Q>
    bool contains(const Q& key) const {
        return find(key) != entries.end();
    }

    // The value of `key`, added at the end with V's default when absent.
    V& operator[](const K& key) {
        auto it = find(key);
        if (it != entries.end()) return it->second;
        entries.emplace_back(key, V{});
        return entries.back().second;
    }
    // Sets `key` in place when present, else appends it.
    void set(const K& key, V value) { (*this)[key] = std::move(value); }

    template <class Q>
    bool erase(const Q& key) {
        auto it = find(key);
        if (it == entries.end()) return false;
        entries.erase(it);
        return true;
    }

    void clear() { entries.clear(); }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<value_type> entries;
};
