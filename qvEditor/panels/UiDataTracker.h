#pragma once

#include <qvEditor/panels/KindHooks.h>
#include <qvEditor/panels/ListenerList.h>
#include <qvEditor/panels/NameHash.h>
#include <qvEditor/panels/UiListener.h>

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qvEditor
{
    // The UI-side registry of one resource kind: owns the description of every resource of the kind by
    // name, tells the kind's listeners (the open panels) of every change, and keeps the kind's pop-up
    // chooser lists in step with its names. UI thread only; made on first use, kept to the end.
    //
    // The kind supplies:
    //   using Description = ...;   a record whose field `name` (qvMemory::String) is the key
    //   static constexpr std::array<const char*, N> CHOOSERS{...};   the list boxes kept in step
    template <class Kind>
    class UiDataTracker : public qvCommon::SingletonClass<UiDataTracker<Kind>>
    {
        friend class qvCommon::SingletonClass<UiDataTracker<Kind>>;

    public:
        using Description = typename Kind::Description;
        using Listener = UiListener<Kind>;

        static constexpr size_t INITIAL_BUCKETS = 8;

        ~UiDataTracker() override = default;

        Description* find(const qvMemory::StringView& name) const
        {
            auto found = m_descriptions.find(qvMemory::String(name));
            return found != m_descriptions.end() ? found->second.get() : nullptr;
        }

        // A name already held is refused (the description is dropped): callers check with find first and
        // report it.
        bool add(std::unique_ptr<Description> description)
        {
            if (description == nullptr || find(description->name) != nullptr)
                return false;
            Description* added = description.get();
            for (Listener* listener : listeners())
                listener->onAdded(added);
            m_descriptions.emplace(added->name, std::move(description));
            for (qvWinUi::ListBox* chooser : choosers())
                chooser->insertItem(added->name, chooserItemsCarryData<Kind>() ? added : nullptr);
            return true;
        }

        void erase(const qvMemory::StringView& name)
        {
            auto found = m_descriptions.find(qvMemory::String(name));
            if (found == m_descriptions.end())
                return;
            for (Listener* listener : listeners())
                listener->onErased(found->second.get());
            // The chooser item's label is the stored name: keep a copy past the erase.
            const qvMemory::String erased(found->first);
            m_descriptions.erase(found);
            for (qvWinUi::ListBox* chooser : choosers())
                chooser->deleteItem(erased);
        }

        // Refused, changing nothing, when the new name is already held: replacing that description would
        // leave the panels and choosers pointing at a deleted one.
        bool rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            auto found = m_descriptions.find(qvMemory::String(oldName));
            if (found == m_descriptions.end() || find(newName) != nullptr)
                return false;
            std::unique_ptr<Description> description = std::move(found->second);
            const qvMemory::String previous(found->first);
            m_descriptions.erase(found);
            description->name = newName;
            Description* renamed = description.get();
            m_descriptions.emplace(renamed->name, std::move(description));
            for (Listener* listener : listeners())
                listener->onRenamed(previous, renamed);
            for (qvWinUi::ListBox* chooser : choosers())
                chooser->changeItemLabel(previous, newName);
            return true;
        }

        void notifyUpdated(const qvMemory::StringView& name)
        {
            Description* description = find(name);
            if (description == nullptr)
                return;
            for (Listener* listener : listeners())
                listener->onUpdated(description);
        }

        // Listeners stay registered.
        void clear()
        {
            for (Listener* listener : listeners())
                listener->onCleared();
            for (const auto& entry : m_descriptions)
                for (qvWinUi::ListBox* chooser : choosers())
                    chooser->deleteItem(entry.first);
            m_descriptions.clear();
        }

        // The new listener starts with every stored description.
        void addListener(Listener* listener)
        {
            m_listeners.add(listener);
            for (const auto& entry : m_descriptions)
                listener->onAdded(entry.second.get());
        }

        // The first matching registration only; the order of the others stays.
        void removeListener(Listener* listener) { m_listeners.remove(listener); }

        size_t getCount() const { return m_descriptions.size(); }
        size_t getListenerCount() const { return m_listeners.getCount(); }

    private:
        UiDataTracker() : m_descriptions(INITIAL_BUCKETS) { m_descriptions.max_load_factor(1.f); }

        std::vector<Listener*> listeners() const { return m_listeners.snapshot(); }

        // The kind's choosers that exist now; they are made with the pop-up windows.
        static std::vector<qvWinUi::ListBox*> choosers()
        {
            std::vector<qvWinUi::ListBox*> found;
            qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
            if (system == nullptr || system->getComponentManager() == nullptr)
                return found;
            for (const char* name : Kind::CHOOSERS)
            {
                qvWinUi::Component* component = system->getComponentManager()->get(name);
                if (component != nullptr && component->getComponentType() == qvWinUi::LIST_BOX)
                    found.push_back(static_cast<qvWinUi::ListBox*>(component));
            }
            return found;
        }

        std::unordered_map<qvMemory::String, std::unique_ptr<Description>, NameHash> m_descriptions;
        ListenerList<Listener> m_listeners;
    };
}
