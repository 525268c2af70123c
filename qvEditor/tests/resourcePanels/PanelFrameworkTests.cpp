/*
 * Exercises the templates that resource panels are built from, using a made-up kind whose engine
 * is a static map of names. A request posts a message that runs on the engine side against that
 * map, and its reply goes to the UI side, where it updates the tracker. The tracker owns the
 * descriptions, files them by name, and keeps its listeners and the kind's chooser list in step.
 * Further tests cover the order in which a component tree is erased, the layout of the creation
 * window, the delete confirmation, and the way from the creation window's fields to a request. The
 * tracker and the map outlive a single test, so the fixture clears the map before each test and
 * kills the tracker after it.
 */
#include <qvEditor/tests/EditorTestSupport.h>

#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/CreationWindow.h>
#include <qvEditor/panels/ComponentTree.h>
#include <qvEditor/panels/DeleteConfirmation.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/resourcePanels/KindMessages.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <array>
#include <map>
#include <memory>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // A kind as every resource kind declares itself: its description, its chooser and what its messages
    // do on the engine side (here: a set of names standing for the engine's objects).
    struct GadgetUiData
    {
        // The key under which the tracker files the description. A rename has to change this text
        // and the filing together, or find() and the chooser would disagree.
        qvMemory::String name;
        // Stays 0 for descriptions the tests add by hand; createOnEngine sets 7. A 7 in the
        // tracker therefore shows that the description came from the engine side.
        int value = 0;
    };

    struct GadgetKind
    {
        using Description = GadgetUiData;
        // Names of the list boxes the tracker fills with this kind's items. The fixture creates
        // the list box under the same name.
        static constexpr std::array<const char*, 1> CHOOSERS{"GADGET_POP_UP_LIST"};
        static constexpr const char* LABEL = "Gadget";
        // Ends with an open quote on purpose: the popup text adds the name and the closing quote,
        // as in "Deleting Gadget 'doomed'."
        static constexpr const char* DELETE_PREFIX = "Deleting Gadget '";
        // Added to the creation window's name prefixes, so "EDITOR_VALIDATION_" becomes
        // "EDITOR_VALIDATION_GADGET_CREATION" and kinds do not share components.
        static constexpr const char* CREATION_SUFFIX = "GADGET_CREATION";
        static constexpr const char* CREATION_TITLE = "Gadget Creation";
        static constexpr const char* EXPLORER_NAME = "EDITOR_GADGET_EXPLO";
        static constexpr const char* FILTER_LABEL = "Gadget declarations";
        static constexpr const char* FILTER_EXTENSIONS = "*.qvga";
        static constexpr bool EXPLORER_IN_CREATION_WINDOW = false;
        using CreateMessage = qvEditor::CreateKindMessage<GadgetKind>;
        using LoadMessage = qvEditor::LoadKindDeclMessage<GadgetKind>;
        using EraseMessage = qvEditor::EraseKindMessage<GadgetKind>;

        // A function-local static keeps its contents from one test to the next, which is why SetUp
        // clears it.
        static std::map<std::string, int>& engineObjects()
        {
            static std::map<std::string, int> objects;
            return objects;
        }

        // Stores 7 under the name whether or not it is already held. The report that a gadget
        // exists is made outside this function.
        static std::unique_ptr<GadgetUiData> createOnEngine(const qvMemory::StringView& name)
        {
            engineObjects()[text(name)] = 7;
            auto description = std::make_unique<GadgetUiData>();
            description->name = name;
            description->value = 7;
            return description;
        }
        // A declaration file makes two gadgets named after it.
        static std::vector<std::unique_ptr<GadgetUiData>> loadOnEngine(const qvMemory::StringView& path)
        {
            std::vector<std::unique_ptr<GadgetUiData>> made;
            // The path "decl/set.qvga" gives "decl/set.qvga_1" and "decl/set.qvga_2". The joined
            // string is a temporary that lasts to the end of the statement, so createOnEngine has
            // to be done with it by the time it returns.
            for (const char* suffix : {"_1", "_2"})
                made.push_back(createOnEngine((text(path) + suffix).c_str()));
            return made;
        }
        // The map's erase gives the number of entries removed, 0 or 1, so an unknown name returns
        // false.
        static bool eraseOnEngine(const qvMemory::StringView& name) { return engineObjects().erase(text(name)) == 1; }
        static bool renameOnEngine(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            auto found = engineObjects().find(text(oldName));
            if (found == engineObjects().end())
                return false;
            // Copied out before the erase, which makes the iterator invalid. The same order also
            // keeps the value when both names are equal.
            const int value = found->second;
            engineObjects().erase(found);
            engineObjects()[text(newName)] = value;
            return true;
        }
    };

    using GadgetUiDataTracker = qvEditor::UiDataTracker<GadgetKind>;
    using GadgetUiListener = qvEditor::UiListener<GadgetKind>;

    // Keeps a line of text for each call and, for calls that carry a description, whether the
    // tracker could find it at that moment. Tests can then check both the order of calls and when
    // the filing happens.
    class RecordingGadgetListener : public GadgetUiListener
    {
    public:
        void onAdded(GadgetUiData* d) override { record("added " + text(d->name), d); }
        void onErased(GadgetUiData* d) override { record("erased " + text(d->name), d); }
        // The description already carries the new name when this is called, so the old one can
        // only come from the parameter: renaming b to c records "renamed b c".
        void onRenamed(const qvMemory::StringView& oldName, GadgetUiData* d) override
        {
            record("renamed " + text(oldName) + " " + text(d->name), d);
        }
        void onUpdated(GadgetUiData* d) override { record("updated " + text(d->name), d); }
        // There is no description to look up, so filed gets no entry. After a clear it is one
        // shorter than calls.
        void onCleared() override { calls.push_back("cleared"); }

        void record(const std::string& call, GadgetUiData* d)
        {
            calls.push_back(call);
            // What the tracker holds under the name at the time of the call.
            filed.push_back(GadgetUiDataTracker::getInstance()->find(d->name) == d);
        }

        // Shares its indexes with filed up to the first "cleared" entry.
        std::vector<std::string> calls;
        std::vector<bool> filed;
    };

    // A panel as the kinds build them: the base first, then the listener of its tracker.
    class GadgetInterface : public qvEditor::Interface, public GadgetUiListener
    {
    public:
        // The tracker holds plain pointers, so a panel has to take itself off before it is gone.
        // One call removes one registration.
        ~GadgetInterface() override { GadgetUiDataTracker::getInstance()->removeListener(this); }
        qvMemory::StringView getTitle() override { return "Gadgets"; }
        void onAdded(GadgetUiData*) override {}
        void onErased(GadgetUiData*) override {}
        void onRenamed(const qvMemory::StringView&, GadgetUiData*) override {}
        void onUpdated(GadgetUiData*) override {}
        void onCleared() override {}
    };

    class PanelFramework : public qvEditorTests::EditorUiTest
    {
    protected:
        void SetUp() override
        {
            EditorUiTest::SetUp();
            // The map is static, so names left by an earlier test would still be held.
            GadgetKind::engineObjects().clear();
            // Made before any test touches the tracker, and under the name given in CHOOSERS, so
            // the tracker has its list to fill from the first add.
            chooser = static_cast<qvWinUi::ListBox*>(components()->createOrRetrieve("GADGET_POP_UP_LIST",
                                                                                     qvWinUi::LIST_BOX));
        }

        void TearDown() override
        {
            // The tracker goes while the user interface still stands, since it works on a chooser
            // that belongs to it.
            GadgetUiDataTracker::kill();
            EditorUiTest::TearDown();
        }

        GadgetUiDataTracker* tracker() { return GadgetUiDataTracker::getInstance(); }

        // Files a description in the tracker alone; the engine map is not touched. A failed
        // assertion here leaves only this helper, and the calling test goes on.
        void add(const char* name)
        {
            auto description = std::make_unique<GadgetUiData>();
            description->name = name;
            ASSERT_TRUE(tracker()->add(std::move(description)));
        }

        // The labels of the chooser, in its order.
        std::vector<std::string> chooserLabels() { return labels(chooser); }

        qvWinUi::ListBox* chooser = nullptr;
    };

    TEST_F(PanelFramework, ANewListenerHearsEveryStoredDescriptionBeforeRegistrationReturns)
    {
        // With nothing stored, registering must bring no calls at all.
        RecordingGadgetListener empty;
        tracker()->addListener(&empty);
        EXPECT_TRUE(empty.calls.empty());
        tracker()->removeListener(&empty);

        add("a");
        add("b");
        add("c");
        RecordingGadgetListener listener;
        tracker()->addListener(&listener);
        // Sorted because the order in which stored descriptions are replayed is not part of what
        // is checked. The chooser's order is, below.
        std::sort(listener.calls.begin(), listener.calls.end());
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"added a", "added b", "added c"}));
        EXPECT_EQ(chooserLabels(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(chooser->getItemFromLabel("b")->getAttachedData(), tracker()->find("b"));
        // The listener is a local object, so it must be off the tracker before it goes out of
        // scope.
        tracker()->removeListener(&listener);
    }

    TEST_F(PanelFramework, AddEraseRenameUpdateAndClearReachTheListenersInTheirOrder)
    {
        RecordingGadgetListener listener;
        tracker()->addListener(&listener);
        add("a");
        add("b");
        tracker()->notifyUpdated("b");
        // Unknown names are passed to each operation that takes one; they must leave no trace
        // among the listener's calls.
        tracker()->notifyUpdated("unknown");
        tracker()->erase("a");
        tracker()->erase("unknown");
        GadgetUiData* b = tracker()->find("b");
        ASSERT_TRUE(tracker()->rename("b", "c"));
        EXPECT_FALSE(tracker()->rename("unknown", "d"));
        tracker()->clear();

        // Nine operations give six entries: the update, the erase and the rename of an unknown
        // name are the three missing ones.
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"added a", "added b", "updated b", "erased a",
                                                            "renamed b c", "cleared"}));
        // Added before being filed; erased while still filed; renamed once filed under the new name.
        EXPECT_EQ(listener.filed, (std::vector<bool>{false, false, true, true, true}));
        EXPECT_EQ(tracker()->getCount(), 0u);
        EXPECT_TRUE(chooserLabels().empty());
        // Clearing drops the descriptions but not the listeners, so a panel goes on hearing about
        // later additions.
        EXPECT_EQ(tracker()->getListenerCount(), 1u);
        (void)b;
        tracker()->removeListener(&listener);
    }

    TEST_F(PanelFramework, ErasingAndRenamingKeepFindAndTheChooserInStep)
    {
        add("a");
        add("x");
        // Kept to show that a rename files the same object under the new name and does not replace
        // it. Chooser items and panels hold this pointer.
        GadgetUiData* a = tracker()->find("a");
        ASSERT_TRUE(tracker()->rename("a", "b"));
        EXPECT_EQ(tracker()->find("a"), nullptr);
        EXPECT_EQ(tracker()->find("b"), a);
        EXPECT_EQ(text(a->name), "b");
        EXPECT_EQ(chooserLabels(), (std::vector<std::string>{"b", "x"}));
        // The item's attached pointer is how a choice leads back to its description, so it has to
        // survive the relabelling.
        EXPECT_EQ(chooser->getItemFromLabel("b")->getAttachedData(), a);

        tracker()->erase("x");
        EXPECT_EQ(tracker()->find("x"), nullptr);
        EXPECT_EQ(chooserLabels(), std::vector<std::string>{"b"});

        // A second description under a held name is refused: the first stays filed and listed.
        auto duplicate = std::make_unique<GadgetUiData>();
        duplicate->name = "b";
        // add() reports the refusal through its result, so a caller has to check it before
        // counting on the description being filed.
        EXPECT_FALSE(tracker()->add(std::move(duplicate)));
        EXPECT_EQ(tracker()->find("b"), a);
        EXPECT_EQ(chooser->getItemFromLabel("b")->getAttachedData(), a);
    }

    // Replacing the description stored under the new name would leave the chooser item and the panels
    // pointing at a deleted one: the rename is refused and changes nothing.
    TEST_F(PanelFramework, ARenameOntoAHeldNameIsRefusedAndItsReplyLogsIt)
    {
        add("a");
        add("b");
        GadgetUiData* a = tracker()->find("a");
        GadgetUiData* b = tracker()->find("b");
        RecordingGadgetListener listener;
        tracker()->addListener(&listener);
        // Registering has just replayed "added a" and "added b". They are dropped so that an empty
        // list means the rename made no calls.
        listener.calls.clear();

        EXPECT_FALSE(tracker()->rename("a", "b"));
        EXPECT_EQ(tracker()->find("a"), a);
        EXPECT_EQ(tracker()->find("b"), b);
        // The name must be left alone when the rename is refused; a description reading "b" but
        // filed under "a" could not be erased by its own name.
        EXPECT_EQ(text(a->name), "a");
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_EQ(chooser->getItemFromLabel("a")->getAttachedData(), a);
        EXPECT_EQ(chooser->getItemFromLabel("b")->getAttachedData(), b);

        // The reply of a rename request that the engine side made meets the same refusal and reports it.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::RenameKindMessage<GadgetKind>("a", "b"));
        // Only the UI side runs. The message was posted there directly, so its engine step is
        // skipped and the map, which holds neither name, plays no part.
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        // One line in all: the direct call to rename() above was refused silently, so the report
        // comes from the reply and not from the tracker.
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Cannot rename Gadget 'a' to 'b': the panel already "
                                                      "lists that name or not the old one."});
        EXPECT_EQ(tracker()->find("a"), a);
        tracker()->removeListener(&listener);
    }

    TEST_F(PanelFramework, RequestsRunOnTheEngineSideAndTheirRepliesUpdateTheTracker)
    {
        using namespace qvEditor;
        // A request only queues work. The tracker is still empty on the next line, and the gadget
        // appears once both sides have run.
        CreateKindMessage<GadgetKind>::request(std::make_unique<CreateKindMessage<GadgetKind>>("g"));
        EXPECT_EQ(tracker()->find("g"), nullptr);
        runBothSides();
        ASSERT_NE(tracker()->find("g"), nullptr);
        // The 7 set by createOnEngine has travelled to the tracker inside the reply.
        EXPECT_EQ(tracker()->find("g")->value, 7);
        EXPECT_EQ(GadgetKind::engineObjects().count("g"), 1u);

        // A second create of the same name is reported and adds nothing.
        CreateKindMessage<GadgetKind>::request(std::make_unique<CreateKindMessage<GadgetKind>>("g"));
        runBothSides();
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Gadget 'g' already exists."});
        EXPECT_EQ(tracker()->getCount(), 1u);

        RenameKindMessage<GadgetKind>::request(std::make_unique<RenameKindMessage<GadgetKind>>("g", "h"));
        runBothSides();
        EXPECT_EQ(tracker()->find("g"), nullptr);
        EXPECT_NE(tracker()->find("h"), nullptr);

        EraseKindMessage<GadgetKind>::request(std::make_unique<EraseKindMessage<GadgetKind>>("h"));
        runBothSides();
        EXPECT_EQ(tracker()->find("h"), nullptr);
        EXPECT_TRUE(GadgetKind::engineObjects().empty());

        // A request the engine side refuses sends no reply.
        EraseKindMessage<GadgetKind>::request(std::make_unique<EraseKindMessage<GadgetKind>>("none"));
        // The engine side alone is run, as there is no reply to wait for.
        MessageOrchestrator::getInstance()->executeEngineMessages();
        // Five requests were made in this test and the count stands at four: the refused erase is
        // the one that woke nobody.
        EXPECT_EQ(wakeUps, 4);
    }

    TEST_F(PanelFramework, APanelRegisteredTwiceAndDestroyedRemovesOneRegistration)
    {
        auto panel = std::make_unique<GadgetInterface>();
        // Converted while the panel is alive. The listener is its second base, so its address can
        // differ from the panel's own, and the tracker knows the panel by this one.
        GadgetUiListener* registered = panel.get();
        RecordingGadgetListener other;
        tracker()->addListener(registered);
        tracker()->addListener(&other);
        // Now three registrations: panel, other, panel. The destructor takes away one, which
        // leaves the two counted below.
        tracker()->addListener(registered);
        panel.reset();
        EXPECT_EQ(tracker()->getListenerCount(), 2u);
        // The first entry went: removing the panel's pointer once more empties its second registration,
        // and the other listener is still there to hear.
        tracker()->removeListener(registered);
        EXPECT_EQ(tracker()->getListenerCount(), 1u);
        // Adding makes the tracker call each listener it still has. An entry left for the
        // destroyed panel would be called here too.
        add("a");
        EXPECT_EQ(other.calls, std::vector<std::string>{"added a"});
        tracker()->removeListener(&other);
    }

    // Windows that record their deletion, so that the order of an erase shows.
    class DeletionRecordingWindow : public qvTestSupport::RecordedWindow
    {
    public:
        using RecordedWindow::RecordedWindow;
        // Runs before the base destructors, so the window still has the name that goes into the
        // journal.
        ~DeletionRecordingWindow() override
        {
            qvTestSupport::UiJournal::instance().record("deleted " + qvTestSupport::nameOf(this));
        }
    };

    // Changes which class is made for windows and leaves the other components to the base, so only
    // the deletion of windows is recorded.
    class DeletionRecordingAllocator : public qvTestSupport::RecordingDataAllocator
    {
    public:
        explicit DeletionRecordingAllocator(qvWinUi::MainSystem* system)
            : RecordingDataAllocator(system), m_system(system)
        {
        }
        qvWinUi::Window* createWindow() override { return new DeletionRecordingWindow(m_system); }

    private:
        // Kept here because createWindow has to hand the system to each window it makes.
        qvWinUi::MainSystem* m_system;
    };

    class DeletionRecordingBackEnd : public qvTestSupport::RecordingWindowingSystem
    {
    public:
        explicit DeletionRecordingBackEnd(qvWinUi::MainSystem* system) : RecordingWindowingSystem(system)
        {
            // The base constructor has already set an allocator. It is deleted before the pointer
            // is overwritten, and this happens in the constructor so that no window can come from
            // the old one.
            delete _dataAllocator;
            _dataAllocator = new DeletionRecordingAllocator(system);
        }
        // A plain static function, so that its address can serve as the back-end factory.
        static qvWinUi::WindowingSystem* create(qvWinUi::MainSystem* system) { return new DeletionRecordingBackEnd(system); }
    };

    class ComponentTrees : public PanelFramework
    {
    protected:
        // Swaps the back end for this fixture alone; tests on PanelFramework keep the usual one.
        qvWinUi::MainSystem::BackEndFactory backEnd() override { return &DeletionRecordingBackEnd::create; }
    };

    TEST_F(ComponentTrees, ErasingATreeGoesParentFirstAndLastChildFirst)
    {
        // The tree is root with children A and B, and A1 under A. All are windows, because only
        // those record their deletion.
        qvWinUi::Component* root = components()->createOrRetrieve("root", qvWinUi::WINDOW);
        qvWinUi::Component* a = components()->createOrRetrieve("A", qvWinUi::WINDOW);
        qvWinUi::Component* b = components()->createOrRetrieve("B", qvWinUi::WINDOW);
        qvWinUi::Component* a1 = components()->createOrRetrieve("A1", qvWinUi::WINDOW);
        a->setParentComponent(root, false);
        b->setParentComponent(root, false);
        a1->setParentComponent(a, false);
        components()->createOrRetrieve("unrelated", qvWinUi::WINDOW);
        // Drops what building the tree recorded, so the journal starts with the erase.
        qvTestSupport::UiJournal::instance().calls.clear();

        qvEditor::eraseComponentTree(root);
        std::vector<std::string> deleted;
        // The journal holds other calls as well. "deleted " is 8 characters long, so substr(8)
        // leaves the window's name.
        for (const std::string& call : qvTestSupport::UiJournal::instance().calls)
            if (call.compare(0, 8, "deleted ") == 0)
                deleted.push_back(call.substr(8));
        // A parent goes before its children, and the later child B before A. A1 comes last because
        // it follows its own parent, A.
        EXPECT_EQ(deleted, (std::vector<std::string>{"root", "B", "A", "A1"}));
        for (const char* name : {"root", "A", "B", "A1"})
            EXPECT_EQ(component(name), nullptr) << name;
        EXPECT_NE(component("unrelated"), nullptr);
        // A null root is accepted and does nothing.
        qvEditor::eraseComponentTree(nullptr);
    }

    TEST_F(PanelFramework, TheCreationWindowIsBuiltAsTabled)
    {
        qvWinUi::Component* window = qvEditor::CommonWindowInit::createValidationWindow("GADGET_CREATION",
                                                                                        "Gadget Creation");
        ASSERT_EQ(window, component("EDITOR_VALIDATION_GADGET_CREATION"));
        EXPECT_FALSE(window->getVisibleOnLoad());
        EXPECT_EQ(window->getWidth(), 250.f);
        EXPECT_EQ(window->getHeight(), 180.f);
        EXPECT_EQ(text(window->getLabel()), "Gadget Creation");

        // Position and size count cells of the parent's grid. The load row has 20 columns: the
        // path takes 0 to 11, the search button 12 to 14 and the Load button 16 to 19, which
        // leaves column 15 as a gap.
        const struct
        {
            const char* prefix;
            qvWinUi::COMPONENT_TYPE type;
            const char* parent;
            float x, y, width, height;
            const char* label;
            const char* placeholder;
        } parts[] = {
            {"EDITOR_VALIDATION_LOAD_GROUP_", qvWinUi::GROUP_BOX, "EDITOR_VALIDATION_", 0, 0, 10, 6, "Load", ""},
            {"EDITOR_VALIDATION_LOAD_EDIT_", qvWinUi::EDIT_BOX, "EDITOR_VALIDATION_LOAD_GROUP_", 0, 0, 12, 1, "", "Path"},
            {"EDITOR_VALIDATION_LOAD_SEARCH_", qvWinUi::BUTTON, "EDITOR_VALIDATION_LOAD_GROUP_", 12, 0, 3, 1, "...", ""},
            {"EDITOR_VALIDATION_LOAD_", qvWinUi::BUTTON, "EDITOR_VALIDATION_LOAD_GROUP_", 16, 0, 4, 1, "Load", ""},
            {"EDITOR_VALIDATION_CREATE_GROUP_", qvWinUi::GROUP_BOX, "EDITOR_VALIDATION_", 0, 6, 10, 6, "Create", ""},
            {"EDITOR_VALIDATION_NAME_EDIT_", qvWinUi::EDIT_BOX, "EDITOR_VALIDATION_CREATE_GROUP_", 0, 0, 6, 1, "", "Name"},
            {"EDITOR_VALIDATION_CREATE_", qvWinUi::BUTTON, "EDITOR_VALIDATION_CREATE_GROUP_", 7, 0, 3, 1, "Create", ""},
        };
        const std::string suffix = "GADGET_CREATION";
        for (const auto& part : parts)
        {
            // Prefix and kind suffix make the full name, such as
            // "EDITOR_VALIDATION_LOAD_EDIT_GADGET_CREATION".
            qvWinUi::Component* c = component(part.prefix + suffix);
            ASSERT_NE(c, nullptr) << part.prefix;
            EXPECT_EQ(c->getComponentType(), part.type) << part.prefix;
            qvWinUi::Component* parent = component(part.parent + suffix);
            ASSERT_EQ(c->getParentComponent(), parent) << part.prefix;
            // The cells belong to the parent's layout, not to the component, so the placement is
            // asked from there.
            auto* grid = static_cast<qvWinUi::GridLayout*>(parent->getLayout());
            const qvMaths::Rectangle cells = grid->getComponentCellCoverage(c);
            EXPECT_EQ(cells.x, part.x) << part.prefix;
            EXPECT_EQ(cells.y, part.y) << part.prefix;
            EXPECT_EQ(cells.width, part.width) << part.prefix;
            EXPECT_EQ(cells.height, part.height) << part.prefix;
            EXPECT_EQ(grid->getPlacement(c)->resizeHandles[0], nullptr) << part.prefix;
            // An edit box is checked by its placeholder, since its label is the text the user
            // types. The table's label for such a row is not compared.
            if (part.type == qvWinUi::EDIT_BOX)
            {
                EXPECT_EQ(text(static_cast<qvWinUi::EditBox*>(c)->getPlaceHolder()), part.placeholder);
            }
            else
            {
                EXPECT_EQ(text(c->getLabel()), part.label) << part.prefix;
            }
        }

        // A negative border means that it is not checked: the loop compares borders only from 0
        // upwards, so the -1 of the create group skips that step.
        const struct
        {
            const char* name;
            uint32_t columns, rows;
            float border;
        } grids[] = {
            {"EDITOR_VALIDATION_", 10, 12, 2.f},
            {"EDITOR_VALIDATION_LOAD_GROUP_", 20, 1, 2.f},
            {"EDITOR_VALIDATION_CREATE_GROUP_", 10, 1, -1.f},
        };
        for (const auto& entry : grids)
        {
            auto* grid = static_cast<qvWinUi::GridLayout*>(component(entry.name + suffix)->getLayout());
            ASSERT_NE(grid, nullptr) << entry.name;
            EXPECT_EQ(grid->getGridWidth(), entry.columns) << entry.name;
            EXPECT_EQ(grid->getGridHeight(), entry.rows) << entry.name;
            if (entry.border >= 0.f)
            {
                EXPECT_EQ(grid->getInternalBorder().x, entry.border) << entry.name;
                EXPECT_EQ(grid->getInternalBorder().y, entry.border) << entry.name;
            }
        }
    }

    TEST_F(PanelFramework, TheDeleteButtonAsksFirstAndAYesPostsTheKindsEraseRequest)
    {
        std::vector<std::pair<qvWinUi::NotificationPositionDescriptor, qvWinUi::PopupYesNoDescriptor>> shown;
        bool answerYes = false;
        // Stands in for the popup and answers at once when answerYes is set. It refers to locals
        // of this test, so it may be called only while the test body runs.
        qvEditor::EditorPopups::setHandlers(
            [&](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupYesNoDescriptor& popup) {
                shown.emplace_back(position, popup);
                if (answerYes && popup.onYes)
                    popup.onYes();
            },
            {});
        auto* list = static_cast<qvWinUi::ListBox*>(components()->createOrRetrieve("EDITOR_GADGET_0_LIST",
                                                                                    qvWinUi::LIST_BOX));
        qvWinUi::Component* button = components()->createOrRetrieve("EDITOR_GADGET_0_DEL", qvWinUi::BUTTON);
        // The gadget must exist on both sides. Without the engine's object the erase would be
        // refused and no reply would take it off the tracker.
        GadgetKind::createOnEngine("doomed");
        add("doomed");
        // No panel is open here to fill the list from the tracker, so the item is put in by hand.
        list->insertItem("doomed", nullptr);

        // Nothing is selected yet, so there is nothing to ask about and no popup may show.
        qvEditor::DeleteConfirmation<GadgetKind>::onDeleteClicked(button, "EDITOR_GADGET_0_LIST");
        EXPECT_TRUE(shown.empty());

        list->setSelected("doomed");
        qvEditor::DeleteConfirmation<GadgetKind>::onDeleteClicked(button, "EDITOR_GADGET_0_LIST");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(text(shown[0].second.text), "Deleting Gadget 'doomed'.\nAre you sure ?");
        EXPECT_TRUE(shown[0].second.flag);
        // Refusing needs no action of its own, so no callback is given for it.
        EXPECT_FALSE(shown[0].second.onNo);
        EXPECT_EQ(shown[0].first.relativeTo, button);
        // The popup's bottom left corner is set on the button's top left corner with no offset,
        // which places it directly above the button.
        EXPECT_EQ(shown[0].first.popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(shown[0].first.targetAnchor, qvWinUi::TOP_LEFT);
        EXPECT_EQ(shown[0].first.offset.x, 0.f);
        EXPECT_EQ(shown[0].first.offset.y, 0.f);
        // No answer yet: nothing was posted.
        runBothSides();
        EXPECT_NE(tracker()->find("doomed"), nullptr);

        // The earlier popup was left unanswered. A new click asks again, and this time the handler
        // calls onYes before onDeleteClicked returns.
        answerYes = true;
        qvEditor::DeleteConfirmation<GadgetKind>::onDeleteClicked(button, "EDITOR_GADGET_0_LIST");
        runBothSides();
        EXPECT_EQ(tracker()->find("doomed"), nullptr);
        EXPECT_TRUE(GadgetKind::engineObjects().empty());
    }
}

namespace
{
    using Creation = qvEditor::CreationWindow<GadgetKind>;

    // Works the window through the callbacks of its components. Creation::get takes a name prefix
    // and adds the kind's suffix, and the helpers use its result unchecked, so the window must
    // have been created first.
    class CreationWindows : public PanelFramework
    {
    protected:
        void click(const char* prefix)
        {
            qvWinUi::Component* button = Creation::get(prefix);
            qvWinUi::ClickEventData event;
            event.button = 1;
            event.pressed = true;
            button->getClickCallback()(button, event);
        }

        // Sends key code 13 to the field's own callback, the path that pressing Enter takes.
        void enter(const char* prefix)
        {
            qvWinUi::Component* edit = Creation::get(prefix);
            qvWinUi::KeyEventData event;
            event.keyCode = 13;
            event.pressed = true;
            edit->getKeyCallback()(edit, event);
        }

        std::string field(const char* prefix) { return text(Creation::get(prefix)->getLabel()); }
        bool shown() { return Creation::get("EDITOR_VALIDATION_")->getVisibility(); }
    };

    TEST_F(CreationWindows, TheAddButtonShowsTheWindowAboveItAndCreateAsksTheEngineSide)
    {
        qvWinUi::Component* add = components()->createOrRetrieve("EDITOR_GADGET_0_ADD", qvWinUi::BUTTON);
        add->setAreaInParent(qvMaths::Rectangle(300.f, 500.f, 40.f, 20.f));
        add->load();
        // Shown twice in a row to check that a second request leaves the window open and usable.
        Creation::show(add);
        Creation::show(add);
        EXPECT_EQ(components()->get("EDITOR_GADGET_EXPLO")->getComponentType(), qvWinUi::FILE_EXPLORER);
        qvWinUi::Component* window = Creation::get("EDITOR_VALIDATION_");
        EXPECT_TRUE(shown());
        EXPECT_EQ(window->getPositionInScreen().x, 300.f);
        // The button's top is at 500 and the window is 180 high; with 32 more kept above the
        // button, its top lands at 500 - 212 = 288.
        EXPECT_EQ(window->getPositionInScreen().y, 500.f - (180.f + 32.f));
        // Focus has to be the last recorded call, so that typing goes to the name field as soon as
        // the window is up.
        EXPECT_EQ(qvTestSupport::UiJournal::instance().calls.back(),
                  "setFocus EDITOR_VALIDATION_NAME_EDIT_GADGET_CREATION");

        // An empty name keeps the window open and asks nothing.
        click("EDITOR_VALIDATION_CREATE_");
        EXPECT_TRUE(shown());
        runBothSides();
        EXPECT_EQ(tracker()->getCount(), 0u);

        Creation::get("EDITOR_VALIDATION_NAME_EDIT_")->setLabel("made");
        // Text in the field that is not used must go as well, or it would still be there the next
        // time the window opens.
        Creation::get("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel("left over");
        // Closing the window and clearing both fields happen at once on the UI side; the gadget
        // itself arrives only after both sides have run.
        click("EDITOR_VALIDATION_CREATE_");
        EXPECT_FALSE(shown());
        EXPECT_EQ(field("EDITOR_VALIDATION_NAME_EDIT_"), "");
        EXPECT_EQ(field("EDITOR_VALIDATION_LOAD_EDIT_"), "");
        runBothSides();
        EXPECT_NE(tracker()->find("made"), nullptr);

        // Enter in the name field creates as the button does.
        Creation::show(add);
        Creation::get("EDITOR_VALIDATION_NAME_EDIT_")->setLabel("typed");
        enter("EDITOR_VALIDATION_NAME_EDIT_");
        runBothSides();
        EXPECT_NE(tracker()->find("typed"), nullptr);
        EXPECT_FALSE(shown());
    }

    TEST_F(CreationWindows, TheSearchButtonFillsThePathAndLoadAsksTheEngineSide)
    {
        // Builds the window without showing it, hence the explicit setVisibility before its
        // buttons are used.
        Creation::ensureCreated();
        qvWinUi::Component* window = Creation::get("EDITOR_VALIDATION_");
        window->setVisibility(true);

        // A cancelled dialog leaves the field as it was.
        Creation::get("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel("before");
        // No answer has been queued for the file dialog, and the recording back end then acts as
        // if the user had cancelled.
        click("EDITOR_VALIDATION_LOAD_SEARCH_");
        EXPECT_EQ(field("EDITOR_VALIDATION_LOAD_EDIT_"), "before");
        EXPECT_EQ(qvTestSupport::UiJournal::instance().count("open dialog EDITOR_GADGET_EXPLO"), 1u);

        // Queues one answer, which the next dialog to open will return.
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back("decl/set.qvga");
        click("EDITOR_VALIDATION_LOAD_SEARCH_");
        EXPECT_EQ(field("EDITOR_VALIDATION_LOAD_EDIT_"), "decl/set.qvga");
        // Choosing a file only fills the field. The window stays open until Enter or the Load
        // button asks for the load.
        EXPECT_TRUE(shown());
        enter("EDITOR_VALIDATION_LOAD_EDIT_");
        EXPECT_FALSE(shown());
        EXPECT_EQ(field("EDITOR_VALIDATION_LOAD_EDIT_"), "");
        runBothSides();
        EXPECT_NE(tracker()->find("decl/set.qvga_1"), nullptr);
        EXPECT_NE(tracker()->find("decl/set.qvga_2"), nullptr);

        // An empty path loads nothing and keeps the window open.
        window->setVisibility(true);
        // The load above cleared the path field, so this click finds it empty.
        click("EDITOR_VALIDATION_LOAD_");
        EXPECT_TRUE(shown());
        runBothSides();
        // Still the two gadgets of the first load.
        EXPECT_EQ(tracker()->getCount(), 2u);
    }
}
