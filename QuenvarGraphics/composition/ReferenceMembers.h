#pragma once

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarGraphics/scene/Viewport.h>

namespace qvGraphics
{
    // Declaration members that refer to other objects by name: written only when set, read from a string
    // through the owning manager's createOrRetrieve (so an unknown name makes an empty object of that name).
    namespace declaration
    {
        inline qvMemory::StringView nameOf(const Resource* object) { return object->getResourceName(); }
        inline qvMemory::StringView nameOf(const Camera* camera) { return camera->getName(); }
        inline qvMemory::StringView nameOf(const RenderQueue* queue) { return queue->getName(); }
        inline qvMemory::StringView nameOf(const Viewport* viewport) { return viewport->getName(); }

        template <class T>
        void writeReference(qvExport::Node* tree, const char* key, const T* object)
        {
            if (object != nullptr)
                tree->addMember(key)->setAsString(nameOf(object));
        }

        // Leaves the field as it is when the member is missing or not a string.
        template <class Manager, class T>
        void readReference(qvExport::Node* tree, const char* key, T*& field)
        {
            if (qvExport::Node* name = stringMember(tree, key))
                field = Manager::getInstance()->createOrRetrieve(name->getValueAsString());
        }

        // Clears the field when it points at the object going away.
        template <class T>
        void forget(T*& field, const void* object)
        {
            if (field == object)
                field = nullptr;
        }
    }
}
