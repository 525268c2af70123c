#pragma once

#include <QuenvarMemory/StringView.h>

#include <string>
#include <unordered_map>

namespace qvWinUi
{
    enum class RENAME_RESULT
    {
        DONE,
        UNKNOWN_NAME,
        NAME_TAKEN
    };

    // The name map behind every named manager of the toolkit: owned objects by exact, case-sensitive name.
    // Iteration follows the hash map, not the creation order. No lock: the toolkit runs on one thread.
    template <class T>
    class NamedRegistry
    {
    public:
        NamedRegistry() = default;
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

        // Re-files the object; the caller renames the object itself on DONE.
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

        std::unordered_map<std::string, T*> m_objects;
    };
}
