#pragma once

namespace qvGraphics
{
    class Texture;
}

namespace qvEditor
{
    // What a graphics-side observer (an engine window's record) hears of the editor's texture edits. Every
    // call comes on the graphics thread, inside the handler of one message.
    class TextureEngineListener
    {
    public:
        virtual ~TextureEngineListener() = default;
        // The texture is already destroyed: the pointer is a key only.
        virtual void onErased(qvGraphics::Texture* texture) = 0;
        // Its settings or contents changed and it has been reloaded.
        virtual void onUpdated(qvGraphics::Texture* texture) = 0;
        // Every texture is about to go (a new project).
        virtual void onCleared() = 0;

    protected:
        TextureEngineListener() = default;
        TextureEngineListener(const TextureEngineListener&) = default;
        TextureEngineListener& operator=(const TextureEngineListener&) = default;
    };
}
