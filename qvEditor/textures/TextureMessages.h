#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/textures/TextureKind.h>

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // The texture panel's settings, each one class for both directions: the request (executeForEngine)
    // changes the named texture and reloads it; its reply, a message of the same class on the UI queue,
    // writes the change into the held description and tells the listeners. A name no longer known on
    // either side (erased meanwhile) changes nothing. A reload that fails puts the previous settings back,
    // reloads them and sends no reply, so the panels never show what the texture does not hold.

    class ChangeTextureFormatMessage : public Message
    {
    public:
        ChangeTextureFormatMessage(const qvMemory::StringView& name, qvGraphics::FORMAT format)
            : m_name(name), m_format(format)
        {
        }

        void executeForUi() override;
        // A failed load is reverted without a word.
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        qvGraphics::FORMAT getFormat() const { return m_format; }

    private:
        qvMemory::String m_name;
        qvGraphics::FORMAT m_format;
    };

    class AlterTextureMipsMessage : public Message
    {
    public:
        static constexpr int GENERATE_FULL_CHAIN = 0;

        AlterTextureMipsMessage(const qvMemory::StringView& name, int mode, int mipCount = 0)
            : m_name(name), m_mode(mode), m_mipCount(mipCount)
        {
        }

        void executeForUi() override;
        // Only the full chain is known: other modes change nothing.
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        int getMode() const { return m_mode; }
        int getMipCount() const { return m_mipCount; }

    private:
        qvMemory::String m_name;
        int m_mode;
        int m_mipCount;
    };

    class ChangeTexBooleanParamMessage : public Message
    {
    public:
        enum PARAMETER
        {
            GAMMA_CORRECTION = 0,
            FOLLOWS_BACK_BUFFER_SIZE = 1
        };

        ChangeTexBooleanParamMessage(const qvMemory::StringView& name, int parameter, bool value)
            : m_name(name), m_parameter(parameter), m_value(value)
        {
        }

        void executeForUi() override;
        // Gamma correction on a format without an sRGB form is refused with a line and a reply that
        // unchecks the panel's box. Following the back buffer gives a texture without an entry one.
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        int getParameter() const { return m_parameter; }
        bool getValue() const { return m_value; }

    private:
        qvMemory::String m_name;
        int m_parameter;
        bool m_value;
    };

    // A size set by hand: the texture stops following the back buffer.
    class ChangeTextureSizeMessage : public Message
    {
    public:
        ChangeTextureSizeMessage(const qvMemory::StringView& name, uint32_t width, uint32_t height, uint32_t depth)
            : m_name(name), m_width(width), m_height(height), m_depth(depth)
        {
        }

        void executeForUi() override;
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        uint32_t getWidth() const { return m_width; }
        uint32_t getHeight() const { return m_height; }
        uint32_t getDepth() const { return m_depth; }

    private:
        qvMemory::String m_name;
        uint32_t m_width;
        uint32_t m_height;
        uint32_t m_depth;
    };

    // An image file becomes the texture's source. Engine side only: the fresh description comes back in an
    // UpdateTextureMessage. A file that does not load is reported and the texture reloads its previous
    // source, keeping its content.
    class LoadTextureSourceMessage : public Message
    {
    public:
        LoadTextureSourceMessage(const qvMemory::StringView& name, const qvMemory::StringView& path)
            : m_name(name), m_path(path)
        {
        }

        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        qvMemory::StringView getPath() const { return m_path; }

    private:
        qvMemory::String m_name;
        qvMemory::String m_path;
    };

    // A render flag the format cannot serve gives the texture a default format that can. The reply carries
    // the texture's description after the change, or none when the change was reverted.
    class AlterTexRenderFlagMessage : public Message
    {
    public:
        AlterTexRenderFlagMessage(const qvMemory::StringView& name, qvGraphics::TEX_RENDER_FLAG flag)
            : m_name(name), m_flag(flag)
        {
        }
        explicit AlterTexRenderFlagMessage(std::unique_ptr<TextureUiData> data)
            : m_data(std::move(data)), m_flag(qvGraphics::TEX_RENDER_FLAG(0))
        {
        }

        void executeForUi() override;
        void executeForEngine() override;

        qvMemory::StringView getName() const { return m_name; }
        qvGraphics::TEX_RENDER_FLAG getFlag() const { return m_flag; }
        const TextureUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<TextureUiData> m_data;
        qvMemory::String m_name;
        qvGraphics::TEX_RENDER_FLAG m_flag;
    };
}
