#pragma once

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarMemory/NamedRegistry.h>
#include <QuenvarMemory/String.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace qvCalverin
{
    // The registry behind the material and effect managers: owned objects by name, made from a table of
    // kinds, with the clash, unknown-kind and rename rules the managers share. T has getType(), setName() and a
    // virtual destructor; TYPE is its kind enumeration.
    template <class T, class TYPE>
    class TypedRegistry
    {
    public:
        // Makes an object of one kind, already named.
        struct Kind
        {
            TYPE type;
            T* (*create)(const qvMemory::StringView& name);
        };

        // noun ("material", "effect") goes into the messages, logged under the source.
        template <size_t N>
        TypedRegistry(const Kind (&kinds)[N], const char* noun, const char* logSource,
                      qvMemory::StringView (*typeName)(TYPE))
        : TypedRegistry(kinds, N, noun, logSource, typeName)
        {
        }
        // A table that may still be empty: every type is then an unknown one.
        TypedRegistry(const Kind* kinds, size_t kindCount, const char* noun, const char* logSource,
                      qvMemory::StringView (*typeName)(TYPE))
        : _kinds(kinds)
        , _kindCount(kindCount)
        , _noun(noun)
        , _logSource(logSource)
        , _typeName(typeName)
        {
        }
        TypedRegistry(const TypedRegistry&) = delete;
        TypedRegistry& operator=(const TypedRegistry&) = delete;
        ~TypedRegistry() { clear(); }

        // The object of that name when it is of that kind; a new one when the name is free and the kind in the
        // table. Null, after a log line, otherwise.
        T* createOrRetrieve(const qvMemory::StringView& name, TYPE type)
        {
            if (T* existing = get(name))
            {
                if (existing->getType() == type)
                    return existing;
                _log(qvMemory::String("Requesting ") + _noun + " '" + name + "' as " + _typeName(type) +
                     " but it already exists as " + _typeName(existing->getType()) +
                     ". Preventing override and returning nullptr.");
                return nullptr;
            }
            for (size_t index = 0; index < _kindCount; ++index)
                if (_kinds[index].type == type)
                {
                    T* object = _kinds[index].create(name);
                    _objects.emplace(key(name), object);
                    return object;
                }
            _log(qvMemory::String("Requested an unknown type of ") + _noun +
                 ", allocation cannot happen. Returning nullptr.");
            return nullptr;
        }

        T* get(const qvMemory::StringView& name) const
        {
            auto found = _objects.find(key(name));
            return found != _objects.end() ? found->second : nullptr;
        }

        // In the map's order, stable while nothing is added, erased or renamed.
        T* getByIndex(unsigned int index) const
        {
            for (const auto& entry : _objects)
                if (index-- == 0)
                    return entry.second;
            return nullptr;
        }

        unsigned int getCount() const { return static_cast<unsigned int>(_objects.size()); }

        // A name another object holds is refused with a log line: both keep their names.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            // Copied first: oldName may view the object's own name.
            const std::string from = key(oldName);
            const std::string to = key(newName);
            auto found = _objects.find(from);
            if (found == _objects.end() || from == to)
                return;
            if (_objects.count(to) != 0)
            {
                _log(qvMemory::String("Could not rename ") + _noun + " '" + from.c_str() + "' to '" + to.c_str() +
                     "': another " + _noun + " has that name. Both " + _noun + "s keep their names.");
                return;
            }
            T* object = found->second;
            _objects.erase(found);
            object->setName(qvMemory::StringView(to.data(), to.size()));
            _objects.emplace(to, object);
        }

        void erase(const qvMemory::StringView& name)
        {
            auto found = _objects.find(key(name));
            if (found == _objects.end())
                return;
            T* object = found->second;
            _objects.erase(found);
            delete object;
        }

        // Deletes every object from a map moved out first: a destructor that calls back into its manager
        // meets a consistent registry, and nothing is deleted twice.
        void clear()
        {
            std::unordered_map<std::string, T*, qvCommon::NameHash> objects;
            objects.swap(_objects);
            for (auto& entry : objects)
                delete entry.second;
        }

    private:
        static std::string key(const qvMemory::StringView& name) { return std::string(name.getData(), name.getSize()); }

        void _log(const qvMemory::String& message) const { logMessage(message, _logSource); }

        const Kind* _kinds;
        size_t _kindCount;
        const char* _noun;
        const char* _logSource;
        qvMemory::StringView (*_typeName)(TYPE);
        std::unordered_map<std::string, T*, qvCommon::NameHash> _objects;
    };
}
