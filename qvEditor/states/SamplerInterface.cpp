/*
 * Connects the sampler panel's controls to the sampler messages and shows a SamplerUiData in them.
 * Three tables hold the wiring for combo boxes, text boxes and buttons, keyed by the suffix that
 * follows the panel's root name. A choice in a combo box or a click on "Ok" reads the controls and
 * posts a field message through Callbacks; refresh goes the other way and writes the description
 * into the controls. The suffixes must match the component names in the panel's template. Filling,
 * binding and refreshing use the same combo table, so a new row there reaches all three.
 */
#include <qvEditor/states/SamplerInterface.h>

#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarGraphics/resources/StructToString.h>

#include <cstdio>

namespace qvEditor
{
    namespace
    {
        using D = SamplerUiData;
        using Names = qvGraphics::StructToString;
        using Callbacks = ResourcePanelCallbacks<SamplerPanel>;

        // Shared by the U, V and W rows of COMBOS: the first function turns an index into a mode,
        // the second turns a mode into its label.
        constexpr EnumListing ADDRESS_MODES = listingOf<qvGraphics::TEXTURE_ADDRESS_MODE, &Names::getAddressModeFromIndex,
                                                        &Names::getAddressModeString>();

        constexpr unsigned int ANISOTROPY_LEVELS = 16;
        // Marks an index past the last entry: anisotropyFromIndex gives 16 for index 15 and this
        // value for index 16.
        constexpr unsigned int END_OF_LISTING = 0xffffffffu;

        // 1 to 16, labelled "01" to "16".
        unsigned int anisotropyFromIndex(unsigned int index) { return index < ANISOTROPY_LEVELS ? index + 1 : END_OF_LISTING; }

        // Gives the two-digit label of a level, or an empty view above 16, which covers
        // END_OF_LISTING too.
        qvMemory::StringView anisotropyName(unsigned int value)
        {
            // Static because the returned view points into these characters after the call ends.
            // Each value has its own row, so asking for "16" leaves an earlier view of "04"
            // intact; the extra row lets the value serve as the index directly.
            static char labels[ANISOTROPY_LEVELS + 1][4] = {};
            if (value > ANISOTROPY_LEVELS)
                return qvMemory::StringView();
            // Two digits and the terminator take three of the four characters. A repeated call
            // writes the same text again.
            std::snprintf(labels[value], sizeof(labels[value]), "%02u", value);
            return qvMemory::StringView(labels[value]);
        }

        // The enum names travel as the combo box labels them; the messages turn them into values.
        void postNamed(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo, bool filter)
        {
            // Both messages take a name of the same type, so the filter flag alone decides which
            // field the label is sent to.
            const qvMemory::String label(combo->getCurrentSelection()->getLabel());
            if (filter)
                Callbacks::postForSelection<SamplerFilteringMessage>(rootName, label, NoAddress{});
            else
                Callbacks::postForSelection<SamplerComparisonMessage>(rootName, label, NoAddress{});
        }

        // The axis is a template argument so that each row of COMBOS can point to a function with
        // the common two-parameter signature. postAddress<1> sends {1}, which AddressMode resolves
        // to V.
        template <int Axis>
        void postAddress(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo)
        {
            Callbacks::postForSelection<SamplerAddressMessage>(rootName, qvMemory::String(combo->getCurrentSelection()->getLabel()),
                                                               SamplerFields::AxisAddress{Axis});
        }

        // The label read as atoi reads it.
        void postAnisotropy(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo)
        {
            // The number comes from the label's text and not from the entry's index, which is one
            // lower: "08" sits at index 7.
            Callbacks::postForSelection<SamplerAnisotropyMessage>(
                rootName, uint32_t(readInt32(combo->getCurrentSelection()->getLabel())), NoAddress{});
        }

        // Both levels or nothing; they are not compared with each other.
        void postLodLevels(const qvMemory::StringView& rootName)
        {
            // Both boxes are read before anything is posted, because one message carries the pair.
            // A minimum of "0" beside an empty maximum therefore sends nothing.
            const qvMemory::String minText = panelText(rootName, "_LOD_LEVELS_MIN_EDIT");
            const qvMemory::String maxText = panelText(rootName, "_LOD_LEVELS_MAX_EDIT");
            if (minText.empty() || maxText.empty())
                return;
            // LodRange is filled by position, so the minimum has to come first.
            Callbacks::postForSelection<SamplerLodLevelsMessage>(
                rootName, SamplerFields::LodRange{readFloat(minText), readFloat(maxText)}, NoAddress{});
        }

        void postBias(const qvMemory::StringView& rootName)
        {
            Callbacks::postForSelection<SamplerBiasMessage>(rootName, readFloat(panelText(rootName, "_LOD_BIAS_EDIT")),
                                                            NoAddress{});
        }

        void postBorder(const qvMemory::StringView& rootName)
        {
            // The order r, g, b, a is the one BorderColor unpacks by index. A change to one
            // component still sends all four, since the field is the whole colour.
            const std::array<float, 4> color = {
                readFloat(panelText(rootName, "_BORDER_EDIT_R")), readFloat(panelText(rootName, "_BORDER_EDIT_G")),
                readFloat(panelText(rootName, "_BORDER_EDIT_B")), readFloat(panelText(rootName, "_BORDER_EDIT_A"))};
            Callbacks::postForSelection<SamplerBorderColorMessage>(rootName, color, NoAddress{});
        }

        // Each row gives the suffix, the listing that fills the box, the handler for a choice and
        // the getter that picks the current value from a description. The getters return unsigned
        // because the listings work with unsigned values, whatever the enum.
        const ComboControl<D> COMBOS[] = {
            {"_FILTER_COMBO", listingOf<qvGraphics::FILTER, &Names::getFilteringFromIndex, &Names::getFilteringString>(),
             [](const qvMemory::StringView& root, qvWinUi::ComboBox* combo) { postNamed(root, combo, true); },
             [](const D& d) { return unsigned(d.filtering); }, nullptr},
            {"_ADDRESS_COMBO_U", ADDRESS_MODES, &postAddress<0>, [](const D& d) { return unsigned(d.addressU); }, nullptr},
            {"_ADDRESS_COMBO_V", ADDRESS_MODES, &postAddress<1>, [](const D& d) { return unsigned(d.addressV); }, nullptr},
            {"_ADDRESS_COMBO_W", ADDRESS_MODES, &postAddress<2>, [](const D& d) { return unsigned(d.addressW); }, nullptr},
            {"_LOD_ANI_COMBO", {&anisotropyFromIndex, &anisotropyName}, &postAnisotropy,
             [](const D& d) { return unsigned(d.maxAnisotropy); }, nullptr},
            {"_COMP_COMBO",
             listingOf<qvGraphics::COMPARISON_FUNC, &Names::getComparisonFuncFromIndex, &Names::getComparisonFuncString>(),
             [](const qvMemory::StringView& root, qvWinUi::ComboBox* combo) { postNamed(root, combo, false); },
             [](const D& d) { return unsigned(d.comparisonFunc); }, nullptr},
        };

        // These rows only show values. Typing in a box posts nothing by itself; the matching "Ok"
        // handler in BUTTONS reads the text when clicked.
        const TextControl<D> TEXTS[] = {
            {"_LOD_BIAS_EDIT", [](const D& d) { return writeFloatShort(d.mipBias); }, nullptr},
            {"_LOD_LEVELS_MIN_EDIT", [](const D& d) { return writeFloatShort(d.minLodLevel); }, nullptr},
            {"_LOD_LEVELS_MAX_EDIT", [](const D& d) { return writeFloatShort(d.maxLodLevel); }, nullptr},
            {"_BORDER_EDIT_R", [](const D& d) { return writeFloatShort(d.borderColor[0]); }, nullptr},
            {"_BORDER_EDIT_G", [](const D& d) { return writeFloatShort(d.borderColor[1]); }, nullptr},
            {"_BORDER_EDIT_B", [](const D& d) { return writeFloatShort(d.borderColor[2]); }, nullptr},
            {"_BORDER_EDIT_A", [](const D& d) { return writeFloatShort(d.borderColor[3]); }, nullptr},
        };

        // One button may serve several boxes: "_LOD_LEVELS_OK" reads two and "_BORDER_OK" reads
        // four.
        const ButtonControl<D> BUTTONS[] = {
            {"_LOD_LEVELS_OK", &postLodLevels, nullptr},
            {"_LOD_BIAS_OK", &postBias, nullptr},
            {"_BORDER_OK", &postBorder, nullptr},
        };
    }

    qvWinUi::Component* SamplerPanel::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(SamplerInterfaceCreator::TEMPLATE, rootName, Kind::ROW, SPACED_SAVE_GROUP);
    }

    // The qualification is needed: inside this member the plain name would find
    // SamplerPanel::fillCombos, which takes one argument and hides the free function.
    void SamplerPanel::fillCombos(const qvMemory::StringView& rootName) { qvEditor::fillCombos(rootName, COMBOS); }

    // TEXTS is left out on purpose of the binding, since its rows have getters but no handler.
    void SamplerPanel::bindFields(const qvMemory::String& rootName)
    {
        bindCombos(rootName, COMBOS);
        bindButtons(rootName, BUTTONS);
    }

    // The description parameter stays unnamed because the message needs only the sampler's name
    // and the target path.
    Message* SamplerPanel::saveRequest(const qvMemory::StringView& name, SamplerUiData*, const qvMemory::StringView& path)
    {
        // The extension is settled first so that the log line and the message carry the same path,
        // for example "wood.qvsa" for "wood".
        const qvMemory::String declaration = withExtensionAtEnd(path, ".qvsa");
        EditorLogger::getInstance()->log(qvMemory::String("Saving Sampler file : ") + declaration, "Save");
        return new SaveSamplerDeclMessage(name, declaration);
    }

    // Writes the name, the combo choices and the texts from one description. BUTTONS takes no
    // part, as its rows have no value to show.
    void SamplerInterfaceCallbacks::refresh(SamplerUiData* shown, const qvMemory::StringView& rootName)
    {
        showName(shown, rootName);
        showCombos<D>(shown, rootName, COMBOS);
        showTexts<D>(shown, rootName, TEXTS);
    }
}
