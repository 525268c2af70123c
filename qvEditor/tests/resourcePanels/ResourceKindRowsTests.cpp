// What the buffer, camera and render-queue kinds share with every kind of the table, run over the three:
// the list and the choosers follow create, rename, erase and a new project, and delete asks its question.
#include "KindPanelTestSupport.h"

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // A list box outside the panel that offers the kind's objects, by its full component name.
    // prefix is what the chooser puts before the object's name: "B. " turns n1 into "B. n1".
    struct KindChooser
    {
        const char* listBox;
        const char* prefix;
    };

    // What differs between the kinds; the tests hold no branch on the kind, so another one is
    // covered by adding an entry to the table below.
    struct SharedKindCase
    {
        const char* kind;
        qvEditor::INTERFACE_CONTAINER_TYPE type;
        // The panel root's name, to which the tests append part suffixes such as "_LIST" or
        // "_NAME_EDIT".
        const char* root;
        const char* creationSuffix;
        const char* renameSuffix;
        // The question must match to the letter, line break included, and it names n1 because that
        // is the object the test deletes.
        const char* question;
        const char* createdLine;
        std::vector<KindChooser> choosers;
        // What the choosers hold from start-up, which no tracker touches.
        std::vector<std::pair<const char*, std::vector<std::string>>> fixedEntries;
        // Plain function pointers and void* let trackers of unrelated types share one table. The
        // tests never dereference the result; they compare it with null, an earlier result or an
        // item's attached data.
        void* (*find)(const std::string& name);
        void (*clear)();
    };

    // Each instantiation has the same signature whatever the tracker, so its address fits the find
    // field.
    template <class Tracker>
    void* findIn(const std::string& name)
    {
        return Tracker::getInstance()->find(qvMemory::StringView(name.data(), name.size()));
    }

    template <class Tracker>
    void clearOf()
    {
        Tracker::getInstance()->clear();
    }

    // A buffer is listed in two choosers, with a prefix in the second only. The camera and
    // render-queue choosers already hold one start-up entry each, which has to be named in
    // fixedEntries or the exact comparisons would fail.
    const SharedKindCase SHARED_KIND_CASES[] = {
        {"buffer",
         qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER,
         "EDITOR_BUFFERS_0",
         "BUFFER_CREATION",
         "_NAME_OK",
         "Deleting Buffer 'n1'.\nAre you sure ?",
         "[Editor] Buffer created : n1.",
         {{"UAV_POP_UP_LISTLISTBOX", ""}, {"TEXTURE_BUFFER_POP_UP_LISTLISTBOX", "B. "}},
         {},
         &findIn<qvEditor::BufferUiDataTracker>,
         &clearOf<qvEditor::BufferUiDataTracker>},
        {"camera",
         qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA,
         "EDITOR_CAMERA_0",
         "CAMERA_CREATION",
         "_NAME_BUTTON",
         "Deleting Camera 'n1'.\nAre you sure ?",
         "[Editor] Camera created : n1.",
         {{"CAMERA_POP_UP_LISTLISTBOX", ""}},
         {{"CAMERA_POP_UP_LISTLISTBOX", {"0. ENGINE_CONTEXT_CAM"}}},
         &findIn<qvEditor::CameraUiDataTracker>,
         &clearOf<qvEditor::CameraUiDataTracker>},
        {"render queue",
         qvEditor::INTERFACE_CONTAINER_TYPE_RENDER_QUEUE,
         "EDITOR_RQ_0",
         "RENDER_QUEUE_CREATION",
         "_NAME_CHANGE",
         "Deleting render queue 'n1'.\nAre you sure ?",
         "[Editor] Render queue created : n1.",
         {{"RENDER_QUEUE_POP_UP_LISTLISTBOX", ""}},
         {{"RENDER_QUEUE_POP_UP_LISTLISTBOX", {"QUENVAR_DEFAULT_RENDER_QUEUE"}}},
         &findIn<qvEditor::RenderQueueUiDataTracker>,
         &clearOf<qvEditor::RenderQueueUiDataTracker>},
    };

    class SharedKindRows : public qvEditorTests::KindPanelTest
    {
    protected:
        // The chooser's items besides its start-up entries.
        std::vector<std::string> trackedItems(const SharedKindCase& kind, const char* listBox) const
        {
            // Works on a copy of the labels, so the chooser itself keeps its entries. A camera
            // chooser showing "0. ENGINE_CONTEXT_CAM" and "n1" yields just "n1"; a buffer chooser
            // has no fixed entries and comes back whole.
            std::vector<std::string> items = labels(component(listBox));
            for (const auto& fixed : kind.fixedEntries)
                if (std::string(fixed.first) == listBox)
                    for (const std::string& entry : fixed.second)
                        items.erase(std::remove(items.begin(), items.end(), entry), items.end());
            return items;
        }
    };

    // Takes one object through its whole life for each kind in turn, in a single fixture. Each
    // round leaves n2 behind in its own tracker, which does not disturb the next kind because that
    // one has its own list and choosers.
    TEST_F(SharedKindRows, TheListAndTheChoosersFollowCreateRenameAndErase)
    {
        for (const SharedKindCase& kind : SHARED_KIND_CASES)
        {
            SCOPED_TRACE(kind.kind);
            ASSERT_NE(open(kind.type), nullptr);
            const std::string root = kind.root;
            createThrough(kind.creationSuffix, "n1");
            EXPECT_EQ(history().back(), kind.createdLine);
            // The address is kept to show below that the choosers point at the tracker's own data
            // and that a rename keeps the same object.
            void* described = kind.find("n1");
            ASSERT_NE(described, nullptr);
            EXPECT_EQ(labels(partOf(root, "_LIST")), std::vector<std::string>{"n1"});
            for (const KindChooser& chooser : kind.choosers)
            {
                const std::string item = std::string(chooser.prefix) + "n1";
                EXPECT_EQ(trackedItems(kind, chooser.listBox), std::vector<std::string>{item}) << chooser.listBox;
                // Asserted first because the next statement dereferences the item.
                ASSERT_NE(listBox(chooser.listBox)->getItemFromLabel(qvMemory::StringView(item.c_str())), nullptr);
                EXPECT_EQ(
                    listBox(chooser.listBox)->getItemFromLabel(qvMemory::StringView(item.c_str()))->getAttachedData(),
                    described);
            }

            // The rename works on the selected object, so the selection comes first; the name
            // field showing n1 proves that the callback ran.
            select(partOf(root, "_LIST"), "n1");
            EXPECT_EQ(labelOf(partOf(root, "_NAME_EDIT")), "n1");
            partOf(root, "_NAME_EDIT")->setLabel("n2");
            click(partOf(root, kind.renameSuffix));
            runBothSides();
            EXPECT_EQ(kind.find("n1"), nullptr);
            // Same address under the new name: the data was renamed in place, not erased and made
            // again, so pointers attached to chooser items stay usable.
            EXPECT_EQ(kind.find("n2"), described);
            EXPECT_EQ(labels(partOf(root, "_LIST")), std::vector<std::string>{"n2"});
            for (const KindChooser& chooser : kind.choosers)
                EXPECT_EQ(trackedItems(kind, chooser.listBox),
                          std::vector<std::string>{std::string(chooser.prefix) + "n2"})
                    << chooser.listBox;

            // A rename onto a listed name is refused before it is sent.
            createThrough(kind.creationSuffix, "n1");
            partOf(root, "_NAME_EDIT")->setLabel("n1");
            click(partOf(root, kind.renameSuffix));
            // Read without running both sides first, so a request sent by the click would still be
            // counted here.
            EXPECT_EQ(pendingRequests(), 0u);

            // Emptied so that the only question recorded afterwards is the one this delete asks.
            // The fixture's handler answers yes by default, which lets the deletion go on.
            questions.clear();
            select(partOf(root, "_LIST"), "n1");
            click(partOf(root, "_DEL"));
            runBothSides();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], kind.question);
            EXPECT_EQ(kind.find("n1"), nullptr);
            EXPECT_EQ(labels(partOf(root, "_LIST")), std::vector<std::string>{"n2"});
            // The deleted object was the selected one, so its name must not linger in the field.
            EXPECT_EQ(labelOf(partOf(root, "_NAME_EDIT")), "");
            for (const KindChooser& chooser : kind.choosers)
                EXPECT_EQ(trackedItems(kind, chooser.listBox),
                          std::vector<std::string>{std::string(chooser.prefix) + "n2"})
                    << chooser.listBox;
        }
    }

    // Fills each tracker and then clears it directly. The checks follow without running both
    // sides, so the panel and choosers have to be updated within the clear call.
    TEST_F(SharedKindRows, ANewProjectEmptiesTheListsAndTheTrackersChooserItemsOnly)
    {
        for (const SharedKindCase& kind : SHARED_KIND_CASES)
        {
            SCOPED_TRACE(kind.kind);
            ASSERT_NE(open(kind.type), nullptr);
            createThrough(kind.creationSuffix, "n1");
            createThrough(kind.creationSuffix, "n2");
            // Selecting n2 first gives the name field something to lose; otherwise the check that
            // it is empty would prove little.
            select(partOf(kind.root, "_LIST"), "n2");
            kind.clear();
            EXPECT_TRUE(labels(partOf(kind.root, "_LIST")).empty());
            EXPECT_EQ(labelOf(partOf(kind.root, "_NAME_EDIT")), "");
            for (const KindChooser& chooser : kind.choosers)
                EXPECT_TRUE(trackedItems(kind, chooser.listBox).empty()) << chooser.listBox;
            // Compares the full labels, not the filtered ones, so a start-up entry that was lost,
            // doubled or reordered fails here. For buffers the loop has nothing to check.
            for (const auto& fixed : kind.fixedEntries)
                EXPECT_EQ(labels(component(fixed.first)), fixed.second);
        }
    }
}
