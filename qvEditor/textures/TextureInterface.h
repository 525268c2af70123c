#pragma once

#include <qvEditor/resourcePanels/ResourcePanel.h>
#include <qvEditor/textures/TextureKind.h>

#include <string>

namespace qvEditor
{
    // The texture kind's panel side: its template, combos, tool windows, preview and refresh.
    struct TexturePanel
    {
        using Kind = TextureKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(TextureUiData* shown, const qvMemory::StringView& rootName);
        // The irradiance, resize and format windows and the image file explorer, shared by every panel.
        static void createCommonExtras();
    };

    // The selected texture's type, render flag, gamma, size, format and mips, its tools, and one of its mips
    // in the preview window.
    class TextureInterface : public ResourcePanel<TexturePanel>
    {
    public:
        // Its preview window leaves with the render context the graphics thread made for it.
        ~TextureInterface() override;

        // Makes the texture panel the containers' TEXTURE kind.
        static void registerCreator();
    };

    class TextureInterfaceCreator : public ResourcePanelCreator<TexturePanel>
    {
    public:
        static const char* const TEMPLATE;
        static const char* const IRRADIANCE_WINDOW_TEMPLATE;
        static const char* const RESIZE_WINDOW_TEMPLATE;
        static const char* const FORMAT_WINDOW_TEMPLATE;

        static void createTextureCommonInterface() { _createCommonInterface(); }
    };

    class TextureInterfaceCreatorInternals
    {
    public:
        static void fillComboBoxes(const qvMemory::StringView& rootName) { TexturePanel::fillCombos(rootName); }
        static void bindCallbacks(const qvMemory::StringView& rootName)
        {
            TextureInterfaceCreator::bindCallbacks(qvMemory::String(rootName));
        }
        // The shared format window's combo: every format but the unknown one.
        static void fillFormatCombo(qvWinUi::ComboBox* combo);
    };

    class TextureInterfaceCallbacks : public ResourcePanelCallbacks<TexturePanel>
    {
    public:
        static constexpr const char* RESIZE_WINDOW = "EDITOR_TEXTURE_RESIZE_WINDOW";
        static constexpr const char* IRRADIANCE_WINDOW = "EDITOR_TEXTURE_IRRADIANCE_WINDOW";
        static constexpr const char* FORMAT_WINDOW = "EDITOR_TEXTURE_FORMAT_WINDOW";
        static constexpr const char* FROM_FILE_EXPLORER = "EDITOR_TEXTURE_FROM_FILE_EXPLO";
        // A tool window opens above its button by its height and this.
        static constexpr float ABOVE_BUTTON = 32.f;

        static void onPreviewMipSelection(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName);
        static void onPreviewResize(qvWinUi::Window* window);
        // Leaving the back buffer's size behind goes first when the texture no longer renders.
        static void onRenderFlagSelection(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName);
        static void onGammaCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName);
        static void onMipsButton(const qvMemory::StringView& rootName);
        static void onFileButton(qvWinUi::Component* button, const qvMemory::StringView& rootName);

        // Each opens (or, pressed again, hides) its shared window for this panel's selection.
        static void onIrradianceButton(qvWinUi::Component* button, const qvMemory::StringView& rootName);
        static void onResizeButton(qvWinUi::Component* button, const qvMemory::StringView& rootName);
        static void onFormatButton(qvWinUi::Component* button, const qvMemory::StringView& rootName);
        static void onResizeApplyButton(const qvMemory::StringView& rootName);
        // A format the render flag cannot use is refused: the window stays open on the current format.
        static void onFormatApplyButton(const qvMemory::StringView& rootName);
        static void onIrradianceGenerateButton(const qvMemory::StringView& rootName);

        // Shows the description (or none), then asks for its preview at mip 0.
        static void refreshInterface(TextureUiData* shown, const qvMemory::StringView& rootName);

        // The script that fills the destination with the source's irradiance, each name a Lua literal.
        static std::string irradianceChunk(const qvMemory::StringView& source, const qvMemory::StringView& destination);
        // Between single quotes, with backslashes, quotes and line breaks escaped: read back unchanged.
        static std::string quoteLuaString(const qvMemory::StringView& text);
    };
}
