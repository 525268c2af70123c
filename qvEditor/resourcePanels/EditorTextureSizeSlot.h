#pragma once

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

namespace qvGraphics
{
    class ShaderPassMemorySlot;
    class Texture;
}

namespace qvEditor
{
    // The editor's texture-size value of a constant buffer: {width, height, mip count, depth or array size}
    // of its texture, or, for a texture that follows the back buffer's size, of the copy the engine window
    // being drawn keeps of it, so that a shader sees the size it really samples. The renderer's own
    // texture-size slot knows no engine window.
    class EditorTextureSizeSlot : public qvGraphics::ShaderPassCustomSlot
    {
    public:
        static constexpr const char* TYPE_NAME = "EDITOR_TEXTURE_SIZE";
        static constexpr unsigned int BYTE_SIZE = 16;
        static constexpr const char* DEFAULT_TEXTURE = "QUENVAR_DEFAULT_TEXTURE";

        // Graphics thread: the renderer's default texture, a new hook's texture.
        static qvGraphics::Texture* defaultTexture();

        // Never null: the editor starts it on the default texture and only ever names existing ones.
        explicit EditorTextureSizeSlot(qvGraphics::Texture* texture);

        unsigned int getDataByteSize() override { return BYTE_SIZE; }
        void fillDataBuffer(void* destination) override;
        // An erased texture leaves the hook on the default one.
        void forgetObject(const void* object) override;

        qvGraphics::Texture* getTexture() const { return m_texture; }
        void setTexture(qvGraphics::Texture* texture) { m_texture = texture; }

        // The hook a pass slot holds, null when it holds another value (an imported placeholder of the same
        // type name included).
        static EditorTextureSizeSlot* of(const qvGraphics::ShaderPassMemorySlot* slot);

    private:
        qvGraphics::Texture* m_texture;
    };
}
