#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

#include <vector>

namespace qvEditor
{
    // File, "New": the engine side destroys every object a project can hold and puts every view back on the
    // basic compositor, then posts a new instance whose UI side empties every panel's tracker. The editor's
    // own hidden objects, the basic compositor and the gizmo survive.
    class NewProjectMessage : public Message
    {
    public:
        void executeForEngine() override;
        void executeForUi() override;
    };

    namespace ProjectNewInternals
    {
        template <class T>
        auto listedNameOf(T* object, int) -> decltype(qvMemory::String(object->getResourceName()))
        {
            return qvMemory::String(object->getResourceName());
        }

        template <class T>
        auto listedNameOf(T* object, long) -> decltype(qvMemory::String(object->getName()))
        {
            return qvMemory::String(object->getName());
        }

        // Every object the manager lists (hidden ones are never listed), erased by name from a list taken
        // first: an erase the manager refuses leaves its object listed, and asking for index 0 again would
        // never end.
        template <class Manager>
        void eraseListed(Manager* manager)
        {
            std::vector<qvMemory::String> names;
            for (unsigned int i = 0; auto* object = manager->getByIndex(i); ++i)
                names.push_back(listedNameOf(object, 0));
            for (const qvMemory::String& name : names)
                manager->erase(name);
        }

        // Graphics thread: every view shows the basic compositor, then every compositor the editor tracks
        // but that one is erased, and the tracker's listeners hear of it before it is emptied.
        void resetCompositors();
    }
}
