/*
 * Drives the buffers panel through its edits, buttons and list, and compares the three places
 * where a buffer can be seen: the engine's BufferManager, the UI side's BufferUiDataTracker and
 * the panel's labels. A click on Update or a posted message just queues a request; runBothSides
 * lets the engine answer and the UI take the reply, so a check made before it still sees the old
 * state. The buffers come from the null graphics layer, whose journal gives the order of loads and
 * unloads and whose buffers can be told to fail.
 */
#include <qvEditor/tests/resourcePanels/KindPanelTestSupport.h>
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/BufferManager.h>

#include <testSupport/nullGraphics/NullBuffer.h>
#include <testSupport/nullGraphics/NullGraphicsJournal.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // The tests work on one open panel, numbered 0, which is why component names can be built from
    // a fixed root.
    class BuffersPanel : public qvEditorTests::KindPanelTest
    {
    protected:
        void SetUp() override
        {
            KindPanelTest::SetUp();
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
            // read parts of a panel that did not open.
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER), nullptr);
        }

        // The suffix is appended to the root's name, so "_LIST" gives EDITOR_BUFFERS_0_LIST; an
        // empty suffix gives the root itself.
        qvWinUi::Component* part(const std::string& suffix) const { return partOf("EDITOR_BUFFERS_0", suffix); }
        static qvGraphics::Buffer* buffer(const char* name)
        {
            // A lookup that creates nothing: the tests rely on null for a name the engine does not
            // hold.
            return qvGraphics::BufferManager::getInstance()->get(name);
        }
        static qvEditor::BufferUiDataTracker* buffers() { return qvEditor::BufferUiDataTracker::getInstance(); }

        // The creation has gone through both sides by the time createThrough returns, so the name
        // is in the list and can be selected. Update and the two edits work on that selection.
        void createAndSelect(const std::string& name)
        {
            createThrough("BUFFER_CREATION", name);
            select(part("_LIST"), name);
        }

        // Takes text rather than numbers so that a test can enter an empty, negative or
        // half-numeric value. The click leaves at most a queued request: the caller runs both
        // sides to see its effect.
        void update(const char* size, const char* count)
        {
            part("_SIZE_EDIT")->setLabel(size);
            part("_COUNT_EDIT")->setLabel(count);
            click(part("_UPDATE"));
        }

        // The journal's loads and unloads of the named buffer, in order.
        static std::vector<std::string> loadsOf(const std::string& name)
        {
            // A call matches when it starts with "load " or "unload " and ends with a space and
            // the name; the space keeps "b1" from matching a buffer called "sub1". For "unload b1"
            // the tail starts at 9 - 2 - 1 = 6 and the word kept is "unload". The size test comes
            // first because the subtraction is unsigned and would wrap on a call shorter than the
            // name.
            std::vector<std::string> found;
            for (const std::string& call : qvTestSupport::NullGraphicsJournal::instance().calls)
                if ((call.rfind("load ", 0) == 0 || call.rfind("unload ", 0) == 0) && call.size() > name.size() &&
                    call.compare(call.size() - name.size() - 1, name.size() + 1, " " + name) == 0)
                    found.push_back(call.substr(0, call.find(' ')));
            return found;
        }
    };

    // A row gives suffix, type, label and parent, then column, row, column span and row span:
    // "_SETTINGS_GROUP" sits at column 1, row 1 and covers two columns. A grid gives its column
    // and row counts, and its last two lists pair an index with a size, columns first.
    TEST_F(BuffersPanel, TheTemplateIsExpandedAsDescribed)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        EXPECT_EQ(text(panels[0]->getTitle()), "Buffers");
        EXPECT_EQ(part("_LIST")->getData(), part(""));
        qvEditorTests::checkTemplateComponents(
            "EDITOR_BUFFERS_0",
            std::vector<Row>{
                {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
                {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
                {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
                {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
                {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 1, 1},
                {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
                {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
                {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 2, 0, 1, 1},
                {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
                {"_SETTINGS_GROUP", qvWinUi::GROUP_BOX, "Settings", "", 1, 1, 2, 1},
                {"_SIZE_LABEL", qvWinUi::STATIC, "Element byte size :", "_SETTINGS_GROUP", 0, 0, 1, 1},
                {"_SIZE_EDIT", qvWinUi::EDIT_BOX, "Size", "_SETTINGS_GROUP", 1, 0, 1, 1},
                {"_COUNT_LABEL", qvWinUi::STATIC, "Element count :", "_SETTINGS_GROUP", 0, 1, 1, 1},
                {"_COUNT_EDIT", qvWinUi::EDIT_BOX, "Count", "_SETTINGS_GROUP", 1, 1, 1, 1},
                {"_UPDATE", qvWinUi::BUTTON, "Update", "_SETTINGS_GROUP", 0, 2, 1, 1},
            });
        qvEditorTests::checkTemplateGrids("EDITOR_BUFFERS_0",
                                          {
                                              {"", 3, 3, 2.f, 2.f, {{0, 200.f}, {2, 100.f}}, {{0, 65.f}, {1, 150.f}}},
                                              {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                                              {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                                              {"_SAVE_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                              {"_SETTINGS_GROUP", 2, 3, 2.f, 2.f, {{0, 100.f}}, {}},
                                          });
        // The digits-only flag has no place in the rows above, so it is checked apart.
        for (const char* edit : {"_SIZE_EDIT", "_COUNT_EDIT"})
            EXPECT_TRUE(as<qvWinUi::EditBox>(std::string("EDITOR_BUFFERS_0") + edit)->getOnlyNumbers()) << edit;
        auto* explorer = as<qvWinUi::FileExplorer>("EDITOR_BUFFER_EXPLO");
        ASSERT_NE(explorer, nullptr);
        EXPECT_EQ(text(explorer->getFilter(0).label), "Buffer Declaration Files");
        EXPECT_EQ(text(explorer->getFilter(0).extension), "qvbu");
    }

    // Creation registers the buffer with a shape of 0 by 0 and leaves the journal empty; the first
    // load comes with an update.
    TEST_F(BuffersPanel, ACreatedBufferIsPreparedForBothUsesListedEmptyAndNotLoaded)
    {
        createAndSelect("b1");
        qvGraphics::Buffer* made = buffer("b1");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->getShaderUse());
        EXPECT_TRUE(made->getComputeUse());
        EXPECT_TRUE(loadsOf("b1").empty());
        EXPECT_EQ(labelOf(part("_SIZE_EDIT")), "0");
        EXPECT_EQ(labelOf(part("_COUNT_EDIT")), "0");
    }

    TEST_F(BuffersPanel, UpdateUnloadsReshapesLoadsAndShowsTheReply)
    {
        createAndSelect("b1");
        update("16", "1024");
        EXPECT_EQ(pendingRequests(), 1u);
        // The edits show the request until the reply comes: the tracker is not touched here.
        EXPECT_EQ(buffers()->find("b1")->elementCount, 0u);
        runBothSides();
        // The unload is expected although this buffer was never loaded. The order matters: the old
        // resource goes before the new shape is loaded.
        EXPECT_EQ(loadsOf("b1"), (std::vector<std::string>{"unload", "load"}));
        EXPECT_EQ(buffer("b1")->getElementByteSize(), 16u);
        EXPECT_EQ(buffer("b1")->getElementCount(), 1024u);
        EXPECT_EQ(buffers()->find("b1")->elementByteSize, 16u);
        EXPECT_EQ(buffers()->find("b1")->elementCount, 1024u);
        // Blanking the edit first proves that the 16 read below was written by the selection and
        // was not left over from the reply.
        part("_SIZE_EDIT")->setLabel("");
        select(part("_LIST"), "b1");
        EXPECT_EQ(labelOf(part("_SIZE_EDIT")), "16");
        EXPECT_EQ(labelOf(part("_COUNT_EDIT")), "1024");

        // Empty text counts as zero and is not refused: the request goes out as 0 by 0 and the
        // reply writes "0" into both edits.
        update("", "");
        runBothSides();
        EXPECT_EQ(buffer("b1")->getElementByteSize(), 0u);
        EXPECT_EQ(buffer("b1")->getElementCount(), 0u);
        EXPECT_EQ(labelOf(part("_SIZE_EDIT")), "0");
        EXPECT_EQ(labelOf(part("_COUNT_EDIT")), "0");
    }

    TEST_F(BuffersPanel, ANegativeSizeOrCountIsRefusedBeforeItIsSent)
    {
        createAndSelect("b1");
        // One negative value of the two is enough for a refusal. The last pair shows how text is
        // read: leading blanks are skipped and reading stops at the first non-digit, so "  -7x" is
        // -7.
        for (const auto& edits : {std::pair<const char*, const char*>{"-1", "4"}, {"4", "-1"}, {"  -7x", "0"}})
        {
            SCOPED_TRACE(edits.first + std::string(" ") + edits.second);
            update(edits.first, edits.second);
            // The refusal happens on the UI side, so the queue stays empty and no run of the two
            // sides is needed before reading the log.
            EXPECT_EQ(pendingRequests(), 0u);
            EXPECT_EQ(history().back(),
                      "[Editor] Could not update buffer 'b1': its element byte size and count cannot be negative.");
        }
        // Past the signed range a value is clamped, not wrapped.
        update("99999999999", "3");
        runBothSides();
        // This is the largest signed 32-bit value. Cut to 32 bits instead, 99999999999 would
        // become 1215752191, a positive number that the sign check could not tell from a real
        // request.
        EXPECT_EQ(buffer("b1")->getElementByteSize(), 2147483647u);
    }

    TEST_F(BuffersPanel, AFailedReloadIsLoggedAndThePanelShowsTheBuffersOwnShape)
    {
        createAndSelect("b1");
        auto* null = dynamic_cast<qvTestSupport::NullBuffer*>(buffer("b1"));
        ASSERT_NE(null, nullptr);
        // Has to be set before the update runs, since the engine side loads the buffer while it
        // handles that message.
        null->failLoad = true;
        update("16", "1024");
        runBothSides();
        const std::vector<std::string> lines = history();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "[Editor] Could not load buffer 'b1' with its new size."),
                  lines.end());
        // The expected text is read from the buffer rather than written as 16 and 1024: after a
        // failure the reply carries the shape the buffer really has, whatever was asked for.
        EXPECT_EQ(labelOf(part("_SIZE_EDIT")), std::to_string(null->getElementByteSize()));
        EXPECT_EQ(labelOf(part("_COUNT_EDIT")), std::to_string(null->getElementCount()));

        // An update for a buffer erased meanwhile makes none and gets no reply.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::UpdateBufferMessage(1, 2, "gone"));
        // Posted directly because the list has no entry of that name to select.
        runBothSides();
        EXPECT_EQ(buffer("gone"), nullptr);
    }

    TEST_F(BuffersPanel, LoadingMergesAListedBufferAndAddsANewOne)
    {
        createThrough("BUFFER_CREATION", "listed");
        // Kept to show below that loading fills this same description and does not replace it, so
        // pointers to it stay valid.
        qvEditor::BufferUiData* stored = buffers()->find("listed");
        const std::string path = fixture("twoBuffers.qvbu");
        component("EDITOR_VALIDATION_LOAD_EDIT_BUFFER_CREATION")
            ->setLabel(qvMemory::StringView(path.data(), path.size()));
        click(component("EDITOR_VALIDATION_LOAD_BUFFER_CREATION"));
        runBothSides();
        const std::vector<std::string> lines = history();
        // Guards the index below: with fewer than two lines the unsigned size() - 2 would wrap.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "[Editor] Buffer loaded : listed.");
        EXPECT_EQ(lines.back(), "[Editor] Buffer loaded : fresh.");
        EXPECT_EQ(buffers()->find("listed"), stored);
        EXPECT_EQ(stored->elementByteSize, 16u);
        EXPECT_EQ(stored->elementCount, 1024u);
        ASSERT_NE(buffers()->find("fresh"), nullptr);
        EXPECT_EQ(buffers()->find("fresh")->elementCount, 8u);
        // The pop-up is in alphabetical order, not in order of arrival: "listed" was there first.
        EXPECT_EQ(labels(component("UAV_POP_UP_LISTLISTBOX")), (std::vector<std::string>{"fresh", "listed"}));
        EXPECT_EQ(labels(component("TEXTURE_BUFFER_POP_UP_LISTLISTBOX")),
                  (std::vector<std::string>{"B. fresh", "B. listed"}));
    }

    TEST_F(BuffersPanel, AMalformedFileLogsTheLoadersLinesAndChangesNothing)
    {
        createThrough("BUFFER_CREATION", "b1");
        // Marks where the load's own lines begin, so the creation's line stays out of the
        // comparison.
        const size_t before = history().size();
        const std::string path = fixture("notAnObject.qvbu");
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::LoadBufferDeclMessage(qvMemory::StringView(path.data(), path.size())));
        runBothSides();
        // Asking the loader directly gives the expected wording, so this test need not change when
        // the loader's messages do.
        const auto expected = qvGraphics::ContentLoader::loadBufferDeclaration("notAnObject.qvbu", true);
        ASSERT_TRUE(expected._objects.empty());
        // Without this check an empty error list would match a load that logged nothing.
        ASSERT_FALSE(expected._errors.empty());
        std::vector<std::string> wanted;
        for (const qvMemory::String& error : expected._errors)
            wanted.push_back("[Editor] " + text(error));
        const std::vector<std::string> lines = history();
        // The whole tail is compared, so a success line next to the errors would fail too.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), wanted);
        EXPECT_EQ(buffers()->getCount(), 1u);
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"b1"});
        EXPECT_EQ(labels(component("UAV_POP_UP_LISTLISTBOX")), std::vector<std::string>{"b1"});
        EXPECT_EQ(buffers()->find("b1")->elementCount, 0u);
    }
}
