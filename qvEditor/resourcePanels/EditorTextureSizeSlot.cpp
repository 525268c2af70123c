/*
 * Writes a texture's dimensions into a shader constant buffer, choosing at each fill which texture
 * to measure. A texture that follows the back buffer is looked up in the copy map of the active
 * context's window; otherwise the slot's own texture is measured. The slot holds a plain pointer,
 * so it has to be told of erased objects through forgetObject before its next fill.
 */
#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>

#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarGraphics/core/NamedManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <cstdint>
#include <cstring>

namespace qvEditor
{
    namespace
    {
        // The texture drawn in place of this one in the active context's engine window, when there is one.
        qvGraphics::Texture* windowCopyOf(qvGraphics::Texture* texture)
        {
            TextureEngineDataTracker* textures = TextureEngineDataTracker::getInstanceIfExisting();
            qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting();
            EngineWindowEngineDataTracker* windows = EngineWindowEngineDataTracker::getInstanceIfExisting();
            // Without any one of the three singletons no copy can be looked up, so the texture
            // itself is measured.
            if (textures == nullptr || contexts == nullptr || windows == nullptr ||
                !textures->followsBackBufferSize(texture))
                return texture;
            const EngineWindowEngineData* window = windows->find(contexts->getActiveRenderContext());
            if (window == nullptr)
                return texture;
            // A null entry in the map counts as no copy, so the result is null only if the
            // argument was.
            auto copy = window->copyMap.find(texture);
            return copy != window->copyMap.end() && copy->second != nullptr ? copy->second : texture;
        }
    }

    EditorTextureSizeSlot::EditorTextureSizeSlot(qvGraphics::Texture* texture) : m_texture(texture)
    {
        _typeName = TYPE_NAME;
    }

    qvGraphics::Texture* EditorTextureSizeSlot::defaultTexture()
    {
        return qvGraphics::TextureManager::getInstance()->get(DEFAULT_TEXTURE);
    }

    void EditorTextureSizeSlot::fillDataBuffer(void* destination)
    {
        // Without a texture the shader receives four zeros, so the buffer never keeps stale
        // values.
        uint32_t size[4] = {0, 0, 0, 0};
        if (const qvGraphics::Texture* used = m_texture != nullptr ? windowCopyOf(m_texture) : nullptr)
        {
            size[0] = used->getWidth();
            size[1] = used->getHeight();
            size[2] = used->getMips();
            size[3] = used->getDepthOrArraySize();
        }
        // Copies four 32-bit values, the 16 bytes that getDataByteSize announces; the destination
        // must have room for them.
        std::memcpy(destination, size, sizeof size);
    }

    void EditorTextureSizeSlot::forgetObject(const void* object)
    {
        // Compared by address only, so other objects' erasures leave the slot alone.
        if (m_texture == nullptr || qvGraphics::objectAddress(m_texture) != object)
            return;
        qvGraphics::Texture* fallback = defaultTexture();
        // When the default texture itself is the one erased, the slot goes to null instead of
        // keeping a dangling pointer, and fillDataBuffer then writes zeros.
        m_texture = fallback != m_texture ? fallback : nullptr;
    }

    EditorTextureSizeSlot* EditorTextureSizeSlot::of(const qvGraphics::ShaderPassMemorySlot* slot)
    {
        // The type is checked before the cast, since only a CUSTOM slot's data is read as a custom
        // slot; the dynamic_cast then turns away other classes.
        if (slot == nullptr || slot->getType() != qvGraphics::ShaderPassMemorySlot::CUSTOM)
            return nullptr;
        return dynamic_cast<EditorTextureSizeSlot*>(static_cast<qvGraphics::ShaderPassCustomSlot*>(slot->getData()));
    }
}
