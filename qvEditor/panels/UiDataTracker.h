#pragma once

#include <qvEditor/panels/KindHooks.h>
#include <qvEditor/panels/ListenerList.h>
#include <qvEditor/panels/NameHash.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/project/UnsavedChanges.h>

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
    // One chooser list box a tracker keeps in step: an item prefix + name per description, carrying it. With
    // shownWhen, the item exists only while the description passes it, checked again on every update notice.
    template <class Description>
    struct ChooserItems
    {
        const char* listBox;
        const char* prefix = "";
        bool (*shownWhen)(const Description&) = nullptr;
    };

    // The UI-side registry of one resource kind: owns the description of every resource of the kind by
    // name, tells the kind's listeners (the open panels) of every change, and keeps the kind's pop-up
    // chooser lists in step with its names. UI thread only; made on first use, kept to the end.
    //
    // The kind supplies:
    //   using Description = ...;   a record whose field `name` (qvMemory::String) is the key
    //   static constexpr std::array<..., N> CHOOSERS{...};   the list boxes kept in step: their names, items
    //   labelled with the name, or ChooserItems rows where the kind's items depart from that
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
            UnsavedChanges::markChanged();
            for (Listener* listener : listeners())
                listener->onAdded(added);
            m_descriptions.emplace(added->name, std::move(description));
            for (const Chooser& chooser : choosers())
                if (chooser.row.shownWhen == nullptr || chooser.row.shownWhen(*added))
                    chooser.list->insertItem(chooser.label(added->name), chooserItemsCarryData<Kind>() ? added : nullptr);
            return true;
        }

        void erase(const qvMemory::StringView& name)
        {
            auto found = m_descriptions.find(qvMemory::String(name));
            if (found == m_descriptions.end())
                return;
            UnsavedChanges::markChanged();
            for (Listener* listener : listeners())
                listener->onErased(found->second.get());
            // The chooser item's label is the stored name: keep a copy past the erase.
            const qvMemory::String erased(found->first);
            m_descriptions.erase(found);
            // Whatever the description held: deleting a label that is not there changes nothing.
            for (const Chooser& chooser : choosers())
                chooser.list->deleteItem(chooser.label(erased));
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
            UnsavedChanges::markChanged();
            m_descriptions.emplace(renamed->name, std::move(description));
            for (Listener* listener : listeners())
                listener->onRenamed(previous, renamed);
            for (const Chooser& chooser : choosers())
                chooser.list->changeItemLabel(chooser.label(previous), chooser.label(newName));
            return true;
        }

        void notifyUpdated(const qvMemory::StringView& name)
        {
            Description* description = find(name);
            if (description == nullptr)
                return;
            UnsavedChanges::markChanged();
            for (Listener* listener : listeners())
                listener->onUpdated(description);
            for (const Chooser& chooser : choosers())
            {
                if (chooser.row.shownWhen == nullptr)
                    continue;
                const qvMemory::String label = chooser.label(description->name);
                const bool present = chooser.list->getItemFromLabel(label) != nullptr;
                if (chooser.row.shownWhen(*description))
                {
                    if (present)
                        chooser.list->changeItemData(label, description);
                    else
                        chooser.list->insertItem(label, description);
                }
                else if (present)
                    chooser.list->deleteItem(label);
            }
        }

        // Listeners stay registered.
        void clear()
        {
            for (Listener* listener : listeners())
                listener->onCleared();
            for (const auto& entry : m_descriptions)
                for (const Chooser& chooser : choosers())
                    chooser.list->deleteItem(chooser.label(entry.first));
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

        using Row = ChooserItems<Description>;

        struct Chooser
        {
            qvWinUi::ListBox* list;
            Row row;
            qvMemory::String label(const qvMemory::StringView& name) const { return qvMemory::String(row.prefix) + name; }
        };

        static Row chooserRow(const char* listBox) { return Row{listBox}; }
        static Row chooserRow(const Row& row) { return row; }

        // The kind's choosers that exist now; they are made with the pop-up windows.
        static std::vector<Chooser> choosers()
        {
            std::vector<Chooser> found;
            qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
            if (system == nullptr || system->getComponentManager() == nullptr)
                return found;
            for (const auto& entry : Kind::CHOOSERS)
            {
                const Row row = chooserRow(entry);
                qvWinUi::Component* component = system->getComponentManager()->get(row.listBox);
                if (component != nullptr && component->getComponentType() == qvWinUi::LIST_BOX)
                    found.push_back(Chooser{static_cast<qvWinUi::ListBox*>(component), row});
            }
            return found;
        }

        std::unordered_map<qvMemory::String, std::unique_ptr<Description>, NameHash> m_descriptions;
        ListenerList<Listener> m_listeners;
    };
}
