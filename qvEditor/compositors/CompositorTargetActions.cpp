/*
 * Turns the names carried by target requests into changes of the renderer's target operations. The
 * bool results steer SetValueRow: true sends the reply that updates the description, false ends
 * the request there, which keeps both sides in step.
 */
#include <qvEditor/compositors/CompositorTargetActions.h>

#include <qvEditor/compositors/CompositorUiData.h>

#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

namespace qvEditor
{
    namespace
    {
        constexpr const char* BACK_BUFFER_TARGET = "QUENVAR_BACK_BUFFER";
        constexpr const char* CHAIN_DEPTH_BUFFER = "QUENVAR_DEPTH_BUFFER";

        bool isColorTargetOf(const qvGraphics::TargetOperations& operations, const qvMemory::String& name)
        {
            for (unsigned int position = 0; qvGraphics::Texture* target = operations.getColorTarget(position);
                 ++position)
                if (name == target->getResourceName())
                    return true;
            return false;
        }
    }

    bool addColorTargetNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name)
    {
        // Runs before any change, so a refused duplicate leaves the targets as they were.
        if (isColorTargetOf(operations, name))
            return false;
        if (name == BACK_BUFFER_TARGET)
        {
            // The count is the first free position: with targets at 0 and 1, the back buffer goes
            // to 2.
            operations.setToBackBuffer(true, operations.getColorTargetCount());
            return true;
        }
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(name);
        if (texture == nullptr)
            return false;
        operations.addColorTarget(qvGraphics::TargetDescriptor(texture));
        return true;
    }

    bool setDepthTargetNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name)
    {
        // Compared before the texture lookup, so a texture with this same name cannot be bound
        // here.
        if (name == CHAIN_DEPTH_BUFFER)
        {
            operations.setToChainDepthBuffer(true);
            return true;
        }
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(name);
        if (texture == nullptr)
            return false;
        operations.setDepthTarget(texture);
        return true;
    }

    bool setViewportNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name)
    {
        // Nothing is refused here, so the reply follows for any name.
        operations.setOverloadedViewport(qvGraphics::ViewportManager::getInstance()->createOrRetrieve(name));
        return true;
    }

    void appendColorTargetName(TargetOperationsUiData& operations, const qvMemory::String& name)
    {
        // Needs no duplicate test: the reply that leads here is posted only after
        // addColorTargetNamed returned true.
        operations.colorTargets.push_back(name);
    }
}
