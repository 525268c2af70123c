/*
 * Builds the texture panel, fills its combos and connects its controls to
 * TextureInterfaceCallbacks. A panel's parts are found by its root name plus a suffix, and most
 * handlers get that root name back, so they know which panel was used. The irradiance, resize and
 * format windows and the file explorer have fixed names instead and are made once for all panels.
 */
#include <qvEditor/textures/TextureInterface.h>

#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/resourcePanels/PreviewWindowRelease.h>

#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvEditor
{
    namespace
    {
        using Callbacks = TextureInterfaceCallbacks;

        // An entry's text and the number stored with it. The number, not the place in the list,
        // carries the meaning: "TEX_CUBEMAP" comes first but holds 2.
        struct LabelledValue
        {
            const char* label;
            unsigned int value;
        };

        // The type combo only shows the type; the render flag combo sets it.
        constexpr LabelledValue TYPE_ENTRIES[] = {{"TEX_CUBEMAP", 2}, {"TEX_2D", 0}, {"TEX_3D", 1}};
        constexpr LabelledValue RENDER_FLAG_ENTRIES[] = {{"NO_RENDER", 0}, {"RENDER_FLAG", 1}, {"DEPTH_RENDER_FLAG", 2}};

        // The table's length is deduced, so a new row needs no other change here.
        template <size_t N>
        void fillLabelled(qvWinUi::ComboBox* combo, const LabelledValue (&entries)[N])
        {
            if (combo != nullptr)
                for (const LabelledValue& entry : entries)
                    combo->insertEntry(entry.label, enumData(entry.value));
        }

        // Unlike findPanelPart, this makes the combo when none has that name yet.
        qvWinUi::ComboBox* comboOf(const qvMemory::StringView& rootName, const char* suffix)
        {
            qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
            return static_cast<qvWinUi::ComboBox*>(
                components->createOrRetrieve(qvMemory::String(rootName) + suffix, qvWinUi::COMBO_BOX));
        }

        // Loads a window from its template and hides it, so it stays out of sight until a button
        // opens it. Gives null when the template fails to load.
        qvWinUi::Component* buildShared(const char* text)
        {
            qvWinUi::Component* window = loadPanelTemplate(text);
            if (window != nullptr)
                window->setVisibility(false);
            return window;
        }

        template <class Action>
        void onPressed(const qvMemory::String& rootName, const char* suffix, Action action)
        {
            // A panel without this button is simply left without the handler. The lambda keeps its
            // own copy of the root name, as it outlives this call.
            if (qvWinUi::Component* button = findPanelPart(rootName, suffix))
                button->setClickCallback([rootName, action](qvWinUi::Component* pressed, const qvWinUi::ClickEventData& click) {
                    // Acts on the press only. The tool buttons hide their window when pressed
                    // again, so reacting to the release as well would open and hide it in one
                    // click.
                    if (click.pressed)
                        action(pressed, rootName);
                });
        }
    }

    TextureInterface::~TextureInterface()
    {
        // The root can be null, in which case there is no name to search by and null is passed on.
        qvWinUi::Component* root = getRoot();
        releasePreviewWindow(root != nullptr ? findPanelPart<qvWinUi::Window>(root->getComponentName(), "_PREV_WIN") : nullptr);
    }

    void TextureInterface::registerCreator() { TextureInterfaceCreator::registerPanel<TextureInterface>(); }

    qvWinUi::Component* TexturePanel::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(TextureInterfaceCreator::TEMPLATE, rootName, Kind::ROW);
    }

    void TexturePanel::fillCombos(const qvMemory::StringView& rootName)
    {
        fillLabelled(comboOf(rootName, "_TYPE_COMBO"), TYPE_ENTRIES);
        fillLabelled(comboOf(rootName, "_RENDER_FLAG_COMBO"), RENDER_FLAG_ENTRIES);
    }

    void TexturePanel::bindFields(const qvMemory::String& rootName)
    {
        // Each part is looked up and bound only when found, so a template that lacks one still
        // works.
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_PREV_MIP_COMBO"))
            combo->setSelectionCallback(
                [rootName](qvWinUi::ComboBox* changed) { Callbacks::onPreviewMipSelection(changed, rootName); });
        // Bound directly, without a root name: this handler gets only the window.
        if (auto* window = findPanelPart<qvWinUi::Window>(rootName, "_PREV_WIN"))
            window->setResizeCallback(&Callbacks::onPreviewResize);
        if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, "_RENDER_FLAG_COMBO"))
            combo->setSelectionCallback(
                [rootName](qvWinUi::ComboBox* changed) { Callbacks::onRenderFlagSelection(changed, rootName); });
        bindCheck(findPanelPart<qvWinUi::CheckBox>(rootName, "_GAMMA_CHECK"),
                  [rootName](qvWinUi::CheckBox* changed) { Callbacks::onGammaCheck(changed, rootName); });
        bindClick(findPanelPart(rootName, "_MIPS_BUTTON"), [rootName] { Callbacks::onMipsButton(rootName); });
        onPressed(rootName, "_IRR_BUTTON", &Callbacks::onIrradianceButton);
        onPressed(rootName, "_SIZE_BUTTON", &Callbacks::onResizeButton);
        onPressed(rootName, "_FORMAT_BUTTON", &Callbacks::onFormatButton);
        // Its modal dialog opens on the completed click: opened from the press, while the button holds the
        // mouse capture, the capture outlives the dialog and the next click anywhere reaches this button.
        if (auto* file = findPanelPart<qvWinUi::Button>(rootName, "_FILE_BUTTON"))
            file->setButtonClickCallback([rootName](qvWinUi::Button* pressed) { Callbacks::onFileButton(pressed, rootName); });
    }

    void TexturePanel::refresh(TextureUiData* shown, const qvMemory::StringView& rootName)
    {
        Callbacks::refreshInterface(shown, rootName);
    }

    void TexturePanel::createCommonExtras()
    {
        // The windows come before the format combo is fetched by name below; in the other order,
        // that call would make a combo of its own.
        buildShared(TextureInterfaceCreator::IRRADIANCE_WINDOW_TEMPLATE);
        buildShared(TextureInterfaceCreator::RESIZE_WINDOW_TEMPLATE);
        buildShared(TextureInterfaceCreator::FORMAT_WINDOW_TEMPLATE);
        qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
        TextureInterfaceCreatorInternals::fillFormatCombo(static_cast<qvWinUi::ComboBox*>(
            components->createOrRetrieve("EDITOR_TEXTURE_FORMAT_COMBO", qvWinUi::COMBO_BOX)));
        auto* explorer = static_cast<qvWinUi::FileExplorer*>(
            components->createOrRetrieve(Callbacks::FROM_FILE_EXPLORER, qvWinUi::FILE_EXPLORER));
        // One filter entry with the extensions separated by semicolons.
        explorer->addFilter("Texture", "bmp;dds;hdr;jpg");
        explorer->setFollowSelfDir(true);
        // Asks only for an existing manager, so opening a panel never creates one. Without it, the
        // explorer's directory is left as it was.
        if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
            explorer->setCurrentDir(resources->getWorkingPathAbsolute());
    }

    void TextureInterfaceCreatorInternals::fillFormatCombo(qvWinUi::ComboBox* combo)
    {
        // A combo that already has entries is left alone, so a second call adds no duplicates.
        if (combo == nullptr || combo->getEntryCount() != 0)
            return;
        // The loop has no upper bound of its own: it ends when the index runs past the last format
        // and -1 comes back.
        for (unsigned int index = 0;; ++index)
        {
            const qvGraphics::FORMAT format = qvGraphics::StructToString::getFormatFromIndex(index);
            if (int(format) == -1)
                return;
            // Format 0 is skipped without ending the loop, so the formats after it are still
            // added. Each entry carries the format's number, so the skipped one doesn't shift what
            // a selection means.
            if (format != qvGraphics::FORMAT(0))
                combo->insertEntry(qvGraphics::StructToString::getFormatString(format), enumData(unsigned(format)));
        }
    }
}
