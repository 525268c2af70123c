#pragma once

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace qvGraphics
{
    // The address a notice of an erased object carries: that of the whole object, so that a holder that
    // keeps it through a base-class pointer recognises it too.
    template <class T>
    const void* objectAddress(const T* object)
    {
        if constexpr (std::is_polymorphic<T>::value)
            return dynamic_cast<const void*>(object);
        else
            return object;
    }

    // Every manager's erase calls this before it deletes the object, outside the manager's lock: whatever
    // keeps plain pointers to renderer objects of every kind (shader bindings and memory slots) lets go of it,
    // so that nothing keeps a freed pointer.
    QV_GRAPHICS_API void forgetErasedObject(const void* object);

    // The registry contract every renderer manager follows: objects owned by name, created on demand,
    // found by name or by position among the visible ones, renamed and erased, each operation under the
    // manager's own mutex. Derived is the singleton manager class, T the kind it holds; Derived supplies
    // _createObject (normally through the back-end factory). T gets its name through setNameOf and tells
    // whether it is hidden through isHiddenObject, both found by argument-dependent lookup.
    template <class Derived, class T>
    class NamedManager : public qvCommon::SingletonClass<Derived>
    {
    public:
        ~NamedManager() override
        {
            _deleteAll([](T*) {});
        }

        // The registered object, untouched, or a new unloaded one under that name; null when none could be
        // made.
        T* createOrRetrieve(const qvMemory::StringView& name)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            const std::string key = keyOf(name);
            auto found = _objects.find(key);
            if (found != _objects.end())
                return found->second;
            T* object = _createObject();
            if (object == nullptr)
                return nullptr;
            setNameOf(object, name);
            _objects.emplace(key, object);
            return object;
        }

        T* get(const qvMemory::StringView& name) const
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto found = _objects.find(keyOf(name));
            return found != _objects.end() ? found->second : nullptr;
        }

        // Position among the objects that are not hidden, in the registry's own order (stable while
        // nothing is added or removed); callers list a manager by asking 0, 1, 2 ... until null.
        T* getByIndex(unsigned int index) const
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (index >= _objects.size())
                return nullptr;
            unsigned int position = 0;
            for (const auto& entry : _objects)
            {
                if (isHiddenObject(entry.second))
                    continue;
                if (position++ == index)
                    return entry.second;
            }
            return nullptr;
        }

        // Onto a name another object holds, the rename is refused so that neither object is lost.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto found = _objects.find(keyOf(oldName));
            if (found == _objects.end())
                return;
            const std::string newKey = keyOf(newName);
            if (newKey == found->first)
                return;
            if (_objects.count(newKey) != 0)
            {
                LogManager::getInstanceRef().log(qvMemory::String("Could not rename '") + oldName + "' to '" + newName +
                                                     "' : that name is already taken. Both objects are kept as they were.",
                                                 _logSource);
                return;
            }
            T* object = found->second;
            _objects.erase(found);
            setNameOf(object, newName);
            _objects.emplace(newKey, object);
        }

        // Deletes the object; a later createOrRetrieve of the name makes a new one.
        void erase(const qvMemory::StringView& name)
        {
            T* object = get(name);
            if (object == nullptr)
                return;
            // Unlocked: the holders told may be objects of this very manager.
            forgetErasedObject(objectAddress(object));
            std::lock_guard<std::mutex> lock(_mutex);
            auto found = _objects.find(keyOf(name));
            if (found == _objects.end() || found->second != object)
                return;
            delete object;
            _objects.erase(found);
        }

    protected:
        explicit NamedManager(const char* logSource) : _logSource(logSource) {}

        virtual T* _createObject() = 0;

        // Runs action on every registered object, hidden ones included, under the lock: for managers that
        // tell all their objects of something (another object going away).
        template <class Action>
        void _forEachObject(Action action) const
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (const auto& entry : _objects)
                action(entry.second);
        }

        // Empties the registry, running release on each object before deleting it: a kind whose objects
        // are unloaded first calls it from its own destructor.
        template <class Release>
        void _deleteAll(Release release)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto& entry : _objects)
            {
                release(entry.second);
                delete entry.second;
            }
            _objects.clear();
        }

    private:
        static std::string keyOf(const qvMemory::StringView& name) { return std::string(name.getData(), name.getSize()); }

        std::unordered_map<std::string, T*> _objects;
        mutable std::mutex _mutex;
        const char* _logSource;
    };
}
