/*
 * Maps names to values in a hash table whose keys are copies of the names, so a caller's view need
 * not outlive the call.
 */
#pragma once

#include <QuenvarMemory/NamedRegistry.h>
#include <QuenvarMemory/StringView.h>

#include <string>
#include <unordered_map>

namespace qvScripts
{
    using qvCommon::NameHash;

    // Registries of the scripting layer: names compared bytewise, 8 buckets to start, load factor 1.
    template <class T>
    class NameMap
    {
    public:
        using Map = std::unordered_map<std::string, T, NameHash>;

        NameMap()
        : _map(8)
        {
            _map.max_load_factor(1.0f);
        }

        static std::string key(const qvMemory::StringView& name) { return std::string(name.getData(), name.getSize()); }

        // The entry of that name, null when there is none.
        T* find(const qvMemory::StringView& name)
        {
            // The returned pointer survives later insertions, since unordered_map does not move
            // its elements when it rehashes; erasing this entry or clearing the map ends it.
            auto found = _map.find(key(name));
            return found != _map.end() ? &found->second : nullptr;
        }

        bool contains(const qvMemory::StringView& name) const { return _map.count(key(name)) != 0; }

        // A name already present has its value overwritten. Where T is a raw pointer, the object
        // it pointed to before is not deleted.
        T& insert(const qvMemory::StringView& name, T value) { return _map[key(name)] = std::move(value); }

        bool erase(const qvMemory::StringView& name) { return _map.erase(key(name)) != 0; }

        size_t size() const { return _map.size(); }
        void clear() { _map.clear(); }
        typename Map::iterator begin() { return _map.begin(); }
        typename Map::iterator end() { return _map.end(); }

    private:
        Map _map;
    };
}
