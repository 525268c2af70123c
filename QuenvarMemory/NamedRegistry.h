#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace qvCommon
{
    // 64-bit FNV-1a over the bytes of a name: names are short, a byte loop is all it needs.
    struct NameHash
    {
        size_t operator()(const std::string& name) const
        {
            uint64_t hash = 14695981039346656037ull;
            for (unsigned char byte : name)
            {
                hash ^= byte;
                hash *= 1099511628211ull;
            }
            return static_cast<size_t>(hash);
        }
    };

    enum class RENAME_RESULT
    {
        DONE,
        UNKNOWN_NAME,
        NAME_TAKEN
    };

    // The name map behind the named managers: owned objects by exact, case-sensitive name, in a map of
    // 8 buckets to start and a load factor of 1. Iteration follows the hash map, not the creation order.
    // No lock: the managers that need one hold it around the registry.
    template <class T>
    class NamedRegistry
    {
    public:
        NamedRegistry()
        : m_objects(8)
        {
            m_objects.max_load_factor(1.0f);
        }
        NamedRegistry(const NamedRegistry&) = delete;
        NamedRegistry& operator=(const NamedRegistry&) = delete;
        ~NamedRegistry() { clear(); }

        T* get(const qvMemory::StringView& name) const
        {
            const auto found = m_objects.find(key(name));
            return found != m_objects.end() ? found->second : nullptr;
        }

        // Walks the map from its first entry; skip(T*) tells which objects are not counted.
        template <class Skip>
        T* getByIndex(unsigned int index, Skip skip) const
        {
            for (const auto& entry : m_objects)
            {
                if (skip(entry.second))
                    continue;
                if (index == 0)
                    return entry.second;
                --index;
            }
            return nullptr;
        }

        T* getByIndex(unsigned int index) const
        {
            return getByIndex(index, [](T*) { return false; });
        }

        size_t getCount() const { return m_objects.size(); }

        // Takes ownership; the name must not be registered yet.
        void add(const qvMemory::StringView& name, T* object) { m_objects[key(name)] = object; }

        // Re-files the object; the caller renames the object itself on DONE. Renaming onto a registered name
        // would drop the other object from the map: it is refused.
        RENAME_RESULT rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            const auto found = m_objects.find(key(oldName));
            if (found == m_objects.end())
                return RENAME_RESULT::UNKNOWN_NAME;
            if (oldName == newName)
                return RENAME_RESULT::DONE;
            if (m_objects.count(key(newName)) != 0)
                return RENAME_RESULT::NAME_TAKEN;
            T* object = found->second;
            m_objects.erase(found);
            m_objects[key(newName)] = object;
            return RENAME_RESULT::DONE;
        }

        void erase(const qvMemory::StringView& name)
        {
            const auto found = m_objects.find(key(name));
            if (found == m_objects.end())
                return;
            T* object = found->second;
            m_objects.erase(found);
            delete object;
        }

        // Deletes every object in iteration order, then empties the map.
        void clear()
        {
            for (auto& entry : m_objects)
                delete entry.second;
            m_objects.clear();
        }

    private:
        static std::string key(const qvMemory::StringView& name) { return std::string(name.getData(), name.getSize()); }

        std::unordered_map<std::string, T*, NameHash> m_objects;
    };
}
