/*
 * Fixtures for tests of textures and of texture panels on a null back-end. The data fixture posts
 * requests to the engine, runs both sides and then gives access to the UI record and the engine's
 * texture of a given name. The panel fixture builds on it, opens one panel numbered 0 and works
 * the controls as a user would. A check on a result belongs after post() or settle(), because a
 * request does nothing while it is queued.
 */
#pragma once

#include <qvEditor/tests/TargetChooserTestSupport.h>

#include <qvEditor/startup/EditorStartup.h>

#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/textures/TextureMessages.h>

#include <QuenvarGraphics/resources/TextureManager.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // What the engine tracker's listeners heard, one line per call.
    class RecordingTextureEngineListener : public qvEditor::TextureEngineListener
    {
    public:
        // Records the event alone, without the name that onUpdated() adds.
        void onErased(qvGraphics::Texture*) override { heard.push_back("erased"); }
        void onUpdated(qvGraphics::Texture* texture) override { heard.push_back("updated " + text(texture->getResourceName())); }
        void onCleared() override { heard.push_back("cleared"); }

        // In the order of the calls. Nothing here empties it, so a test interested in later events
        // clears it first.
        std::vector<std::string> heard;
    };

    // Textures on the null back-end with the start-up's choosers; requests posted as the panels post them,
    // both sides run.
    class TextureDataTest : public TargetChooserPanelTest
    {
    protected:
        // Fills in the base fixture's hook, so that what the UI and engine trackers hold does not
        // reach the next test.
        void killKindSingletons() override
        {
            qvEditor::TextureUiDataTracker::kill();
            qvEditor::TextureEngineDataTracker::kill();
        }

        // Expects a request made with new and hands it over; callers neither keep nor delete it.
        void post(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(request);
            settle();
        }

        // Both sides, then the preview requests the panels' refreshes posted (they send no reply).
        void settle()
        {
            runBothSides();
            // A refresh on the UI side can queue engine requests after the engine has had its
            // turn. This extra turn clears them, so that a later pendingRequests() counts new
            // presses alone.
            qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
        }

        void createTexture(const std::string& name) { post(new qvEditor::CreateTextureMessage(view(name))); }

        static qvMemory::StringView view(const std::string& name) { return qvMemory::StringView(name.data(), name.size()); }
        static qvEditor::TextureUiDataTracker* tracker() { return qvEditor::TextureUiDataTracker::getInstance(); }
        static qvEditor::TextureUiData* record(const std::string& name) { return tracker()->find(view(name)); }
        static qvTestSupport::NullTexture* texture(const std::string& name)
        {
            // The cast holds because the null back-end makes the textures in these tests. An
            // unknown or erased name gives null.
            return static_cast<qvTestSupport::NullTexture*>(qvGraphics::TextureManager::getInstance()->get(view(name)));
        }
        std::vector<std::string> chooser(const std::string& name) const { return labels(component(name + "LISTBOX")); }
        static bool lists(const std::vector<std::string>& items, const std::string& label)
        {
            return std::find(items.begin(), items.end(), label) != items.end();
        }

        // A width x height 24-bit BMP, each texel (x * 40, y * 40, 200) as red, green, blue.
        static std::string bmpFile(uint32_t width, uint32_t height)
        {
            // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is
            // rounded up to 16, while a width of 8 takes 24 and needs no padding.
            const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
            const uint32_t pixelBytes = rowBytes * height;
            std::string file;
            // Writes the low byte first, the byte order of BMP fields.
            const auto put = [&file](uint32_t value, int bytes) {
                for (int i = 0; i < bytes; ++i)
                    file.push_back(char((value >> (8 * i)) & 0xff));
            };
            file += "BM";
            // The whole file's size: 14 bytes of file header, 40 of info header and the pixels. An
            // 8 by 4 image has 24 * 4 = 96 pixel bytes, so 150 is written.
            put(54 + pixelBytes, 4);
            put(0, 4);
            put(54, 4);
            put(40, 4);
            put(width, 4);
            put(height, 4);
            put(1, 2);
            put(24, 2);
            put(0, 4);
            put(pixelBytes, 4);
            put(2835, 4);
            put(2835, 4);
            put(0, 4);
            put(0, 4);
            for (uint32_t row = 0; row < height; ++row)
            {
                // A positive height means rows are stored from the bottom up. With a height of 4,
                // the first row written is y = 3.
                const uint32_t y = height - 1 - row;
                for (uint32_t x = 0; x < width; ++x)
                {
                    // Texels are stored as blue, green, red. Each value is cut to its low byte: at
                    // x = 7 the red of 280 becomes 24.
                    file.push_back(char(200));
                    file.push_back(char(y * 40));
                    file.push_back(char(x * 40));
                }
                file.append(rowBytes - width * 3, '\0');
            }
            return file;
        }
    };
}

#include <qvEditor/textures/TextureInterface.h>

namespace qvEditorTests
{
    // Texture panels over the texture data fixture, numbered from 0 in each test, with one panel open.
    class TexturePanelTest : public TextureDataTest
    {
    protected:
        void SetUp() override
        {
            TextureDataTest::SetUp();
            // Must come before open(): part() looks for panel 0 by default, and a counter left
            // over from another test would give the panel a different number.
            qvEditor::TextureInterfaceCreator::resetInstanceCounter();
            qvEditor::TextureInterface::registerCreator();
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE), nullptr);
        }

        // "EDITOR_TEX_<panel><suffix>"
        qvWinUi::Component* part(const std::string& suffix, int panel = 0) const
        {
            return component("EDITOR_TEX_" + std::to_string(panel) + suffix);
        }
        std::string shownText(const std::string& suffix, int panel = 0) const { return text(part(suffix, panel)->getLabel()); }

        // Through the creation window, as a user creates it, with both sides run.
        void createThroughPanel(const std::string& name)
        {
            // The creation window is shared, so no panel number is involved, and the new texture
            // is left unselected.
            component("EDITOR_VALIDATION_NAME_EDIT_TEXTURE_CREATION")->setLabel(view(name));
            click(component("EDITOR_VALIDATION_CREATE_TEXTURE_CREATION"));
            settle();
        }

        void createAndSelect(const std::string& name, int panel = 0)
        {
            createThroughPanel(name);
            // The list has the new entry once createThroughPanel() has run both sides; selecting
            // it earlier would find nothing. The second settle() lets the panel show the
            // selection.
            select(part("_LIST", panel), name);
            settle();
        }

        // The entry's attached value; -1 without the entry.
        static long long entryValue(qvWinUi::Component* combo, const std::string& label)
        {
            qvWinUi::ComboBox::Entry* entry = static_cast<qvWinUi::ComboBox*>(combo)->getEntryPerLabel(view(label));
            // The number is stored in the pointer itself, so it is converted and never
            // dereferenced.
            return entry != nullptr ? (long long)(uintptr_t(entry->getAttachedData())) : -1;
        }
        static uint32_t entryCount(qvWinUi::Component* combo) { return static_cast<qvWinUi::ComboBox*>(combo)->getEntryCount(); }
    };
}
