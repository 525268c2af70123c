/*
 * Tells the UI what a shader uses and gives renderer pass slots a new kind. postUsedResourcesToUi
 * walks the shader's program, textures, samplers and, for compute, UAV buffers, and posts one
 * creation message for each one a panel may show. Pass-slot kinds are split in two: those that
 * read a camera are found in one table of setters, the others in a switch.
 * ShaderPassSlotValues.cpp uses both lookups, and its UI-side starting values must match the ones
 * set here.
 */
#include <qvEditor/shaders/ShaderMessageInternals.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>
#include <qvEditor/textures/TextureKind.h>

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

namespace qvEditor
{
    namespace
    {
        using Slot = qvGraphics::ShaderPassMemorySlot;

        void announce(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }

        void announceBuffer(qvGraphics::Buffer* buffer)
        {
            announce(new CreateBufferMessage(KindMessageSupport::describe<BufferKind>(buffer)));
        }

        // A texture slot can hold a buffer or an acceleration structure as well as a texture, so
        // the resource's own type picks the cast and the message. An acceleration structure is
        // announced as a buffer; other types are passed over.
        void announceTextureSlotResource(qvGraphics::ShaderResource* resource)
        {
            switch (resource->getResourceTypeName())
            {
            case qvGraphics::BUFFER:
            case qvGraphics::ACCELERATION_STRUCTURE:
                announceBuffer(static_cast<qvGraphics::Buffer*>(resource));
                break;
            case qvGraphics::TEXTURE:
            {
                auto* texture = static_cast<qvGraphics::Texture*>(resource);
                // The window's own target: no panel edits it.
                if (!texture->isBackBufferTex())
                    announce(new CreateTextureMessage(TextureMessageSupport::describe(texture)));
                break;
            }
            default:
                break;
            }
        }

        // Pairs a camera-reading kind with the slot method that sets it, so that changing the kind
        // and changing the camera share one list.
        struct CameraKindRow
        {
            unsigned int kind;
            ShaderMessageInternals::CameraSetter set;
        };
        constexpr CameraKindRow CAMERA_KINDS[] = {
            {Slot::CAM_CORNERS_WORLD, &Slot::setAsCamCornersWorld},
            {Slot::CAM_CORNERS_VIEW, &Slot::setAsCamCornersView},
            {Slot::PROJECTION_PARAMETERS, &Slot::setAsProjectionParameters},
            {Slot::VIEW_MATRIX, &Slot::setAsViewMatrix},
            {Slot::VIEW_MATRIX_INV, &Slot::setAsViewMatrixInv},
            {Slot::PROJECTION_MATRIX, &Slot::setAsProjectionMatrix},
            {Slot::PROJECTION_MATRIX_INV, &Slot::setAsProjectionMatrixInv},
            {Slot::CAMERA_POSITION, &Slot::setAsCameraPosition},
            {Slot::CAMERA_DIRECTION_WORLD, &Slot::setAsCameraDirectionWorld},
        };
    }

    namespace ShaderMessageInternals
    {
        // Each loop ends at the first index for which the shader returns no binding. A binding
        // without a resource is only skipped, so the bindings after it are still announced.
        void postUsedResourcesToUi(qvGraphics::Shader* shader)
        {
            if (qvGraphics::Program* program = shader->getProgram())
                announce(CreateShaderProgramMessage::loaded(program));
            for (unsigned int index = 0; const auto* binding = shader->getTexturePerIndex(index); ++index)
                if (binding->_resource != nullptr)
                    announceTextureSlotResource(binding->_resource);
            // Hidden samplers are left out, so they never reach the sampler panels by this path.
            for (unsigned int index = 0; const auto* binding = shader->getSamplerPerIndex(index); ++index)
                if (binding->_resource != nullptr && !binding->_resource->getHidden())
                    announce(new CreateSamplerMessage(KindMessageSupport::describe<SamplerKind>(binding->_resource)));
            if (!shader->isUsableCompute())
                return;
            for (unsigned int index = 0; const auto* binding = shader->getUavBufferPerIndex(index); ++index)
                if (binding->_resource != nullptr)
                    announceBuffer(binding->_resource);
        }

        // The camera table is asked first, so the switch needs no case for those kinds. For
        // VIEW_MATRIX the setter is found and called with null, which means the rendering camera.
        bool setPassSlotType(Slot* slot, unsigned int kind)
        {
            // A new camera slot has none of its own.
            if (const CameraSetter set = cameraSetterOf(kind))
            {
                (slot->*set)(nullptr);
                return true;
            }
            switch (kind)
            {
            case Slot::VECTOR:
                slot->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 1.f));
                return true;
            case Slot::MATRIX:
                slot->setFromMatrix(qvMaths::Matrix());
                return true;
            case Slot::TARGET_SIZE:
                slot->setAsTargetSize();
                return true;
            case Slot::TEXTURE_SIZE:
                // The texture size is held by an editor hook in a custom slot, which lets
                // ShaderPassSlotTexture::apply change the texture later.
                slot->setAsCustom(new EditorTextureSizeSlot(EditorTextureSizeSlot::defaultTexture()));
                return true;
            case Slot::TIME:
                // The period is in milliseconds; ShaderPassSlotKind::write shows the same 1000 in
                // the description.
                slot->setAsTime(1000);
                return true;
            default:
                return false;
            }
        }

        CameraSetter cameraSetterOf(unsigned int kind)
        {
            for (const CameraKindRow& row : CAMERA_KINDS)
                if (row.kind == kind)
                    return row.set;
            // Null also tells ShaderPassSlotCamera::apply that the slot has no camera to change.
            return nullptr;
        }
    }
}
