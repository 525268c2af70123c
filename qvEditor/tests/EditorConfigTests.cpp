/*
 * Drives EditorConfig through a real JSON file in a temporary folder and checks what reaches the
 * tabs, grids, theme, main window and working folder. A test writes JSON text, loads it into a UI
 * that already holds the main window and the tab window, then reads the widgets and the editor's
 * log history back. Saving goes the other way and is checked on the text, on the parsed tree and
 * by loading into a rebuilt UI. The UI and the log are shared by the loads of one test, so tabs
 * and lines add up until something resets them.
 */
#include "EditorLayoutTestSupport.h"

#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/window/EditorConfig.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ThemeManager.h>

#include <testSupport/TemporaryWorkingFolder.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using qvEditor::CommonWindowInit;
using qvEditor::EditorConfig;
using qvEditor::InterfaceContainerManipulator;
using qvEditorTests::history;
using qvEditorTests::ModeWindow;
using qvEditorTests::text;
using qvEditorTests::UNKNOWN_KIND;
using qvTestSupport::UiJournal;

namespace
{
    // Fixture with one settings file and one UI per test. Nothing is loaded during set-up, so a
    // test can still change the window or the tabs before its first load or save.
    class EditorConfigFile : public qvEditorTests::EditorLayoutTest
    {
    protected:
        // The base set-up has to come first, because makeMainWindow asks it for components.
        void SetUp() override
        {
            EditorLayoutTest::SetUp();
            folder = qvTestSupport::processTemporaryFolder("qvEditorConfig");
            std::filesystem::create_directories(folder);
            path = (folder / "qvEditor_cfg.json").string();
            makeMainWindow();
        }

        void TearDown() override
        {
            // With an error code remove_all reports failure without throwing, so a leftover file
            // cannot stop the rest of the tear-down.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            // The resource manager is a process-wide instance; dropping it keeps a working path
            // set here out of the next test.
            qvResources::ResourceManager::kill();
            EditorLayoutTest::TearDown();
        }

        // As the start-up makes them before it reads the file: the main window at the area it was created
        // with, the tab window inside it.
        void makeMainWindow()
        {
            // The cast holds only while the test UI builds a ModeWindow for the WINDOW kind. Load
            // and save receive just a file path, so the windows are not handed to them and have to
            // exist, under these names, beforehand.
            main = static_cast<ModeWindow*>(components()->createOrRetrieve("QV_EDITOR_MAIN_WIN", qvWinUi::WINDOW));
            main->setAreaInParent(qvMaths::Rectangle(100.f, 50.f, 640.f, 480.f));
            main->load();
            tabs = static_cast<qvWinUi::TabWindow*>(components()->createOrRetrieve("QV_EDITOR_TABS", qvWinUi::TAB_WIN));
            tabs->setParentComponent(main, true);
            tabs->load();
            // Forgets the calls made while building the windows, so that later counts cover the
            // load alone.
            UiJournal::instance().calls.clear();
        }

        // The editor's next start: a new UI with nothing of the last one.
        void restartUi()
        {
            // Calls the base versions, not this class's own TearDown, which would delete the
            // settings file that the next start has to read. The resource manager survives as
            // well. Pointers to tabs, grids or containers taken before this call must not be used
            // afterwards; main and tabs are set anew.
            EditorLayoutTest::TearDown();
            EditorLayoutTest::SetUp();
            makeMainWindow();
        }

        // The temporary stream closes at the end of the statement, so the contents are on file
        // before a load opens it. Binary mode keeps line ends as given, which the byte comparison
        // with the backup needs.
        void write(const std::string& contents) const { std::ofstream(path, std::ios::binary) << contents; }

        // A file that cannot be opened gives an empty string, so the failure shows up in the
        // caller's expectations.
        static std::string read(const std::string& file)
        {
            std::ifstream in(file, std::ios::binary);
            std::stringstream contents;
            contents << in.rdbuf();
            return contents.str();
        }

        // Replaces the file but not the UI: tabs from an earlier load stay, and new ones are added
        // behind them.
        void load(const std::string& contents)
        {
            write(contents);
            EditorConfig::load(qvMemory::StringView(path.data(), path.size()));
        }

        void save() { EditorConfig::save(qvMemory::StringView(path.data(), path.size())); }

        // Includes the "+" tab when there is one, since it is an ordinary entry of the tab window.
        std::vector<std::string> labels() const
        {
            std::vector<std::string> found;
            for (uint32_t i = 0; i < tabs->getTabCount(); ++i)
                found.push_back(text(tabs->getTabByIndex(i)->getLabel()));
            return found;
        }

        // The index must be below getTabCount(), as the tab is used without a check.
        qvWinUi::GridLayout* gridOfTab(uint32_t index) const
        {
            return gridOf(tabs->getTabByIndex(index)->getAssociatedWin());
        }

        // "kind x y w h" of each container of the tab, in child order; the kind as a number.
        std::vector<std::string> containersOf(uint32_t index) const
        {
            std::vector<std::string> found;
            qvWinUi::Window* window = tabs->getTabByIndex(index)->getAssociatedWin();
            // The null child past the last one ends the loop. Children are taken to be containers:
            // the manipulator found for a child is used without a check.
            for (unsigned int c = 0; qvWinUi::Component* child = window->getChild(c); ++c)
            {
                const qvMaths::Rectangle cells = gridOf(window)->getComponentCellCoverage(child);
                // A container of kind 7 in the top left cell, one cell large, gives "7 0 0 1 1".
                found.push_back(std::to_string(int(InterfaceContainerManipulator::of(child)->getType())) + " " +
                                areaText(cells));
            }
            return found;
        }

        // True while no load has switched the theme. Despite its name, "EDITOR_DARK" is the entry
        // under which the light theme is found after a switch, so its absence is the sign that
        // dark is still active; 12 is the red of the dark background, against 248 for the light
        // one.
        bool darkThemeKept() const
        {
            qvWinUi::Theme* active = system->getThemeManager()->getActiveTheme();
            return active != nullptr && active->getColors().background.getR255() == 12 &&
                   system->getThemeManager()->get("EDITOR_DARK") == nullptr;
        }

        std::filesystem::path folder;
        std::string path;
        // Both belong to the UI and are replaced by makeMainWindow, so a copy kept across
        // restartUi would dangle.
        ModeWindow* main = nullptr;
        qvWinUi::TabWindow* tabs = nullptr;
    };

    TEST_F(EditorConfigFile, AResourceFolderAloneSetsTheWorkingFolderAndNothingElse)
    {
        load(R"({"resourceFolder": "projects/first"})");
        // The working path comes back with a closing slash that the file did not have.
        EXPECT_EQ(text(qvResources::ResourceManager::getInstance()->getWorkingPath()), "projects/first/");
        EXPECT_EQ(areaText(main->getAreaInParent()), "100 50 640 480");
        // A file with other settings but no "window" member leaves the mode alone, unlike an empty
        // file or an empty "window" object, which maximise the window.
        EXPECT_EQ(UiJournal::instance().count("setMaximized"), 0u);
        // The window is brought to the front even when the file says nothing about it.
        EXPECT_EQ(UiJournal::instance().count("bringToForeground QV_EDITOR_MAIN_WIN"), 1u);
        EXPECT_TRUE(darkThemeKept());
        EXPECT_EQ(tabs->getTabCount(), 0u);
        EXPECT_TRUE(history().empty());
    }

    // Covers how mode, position and size combine. "maximized" and "fullscreen" win over a position
    // or size, which is then ignored; without a recognised mode, the presence of either one
    // selects a windowed area, and with neither the window is maximised.
    TEST_F(EditorConfigFile, TheWindowMemberSetsTheMainWindowsModeAndArea)
    {
        const struct
        {
            const char* file;
            bool maximized;
            bool fullscreen;
            // Missing or non-numeric coordinates count as 0 and sides are raised to at least 64. A
            // 10 by 10 size without a position therefore gives "0 0 64 64", and x as the string
            // "1" with y as 2 gives "0 2 64 64".
            const char* area;
        } cases[] = {
            {"", true, false, "100 50 640 480"},
            {R"({"window": {}})", true, false, "100 50 640 480"},
            {R"({"window": {"mode": "maximized", "size": {"width": 900, "height": 700}}})", true, false, "100 50 640 480"},
            {R"({"window": {"mode": "fullscreen", "position": {"x": 5, "y": 6}}})", true, true, "100 50 640 480"},
            {R"({"window": {"mode": "windowed", "size": {"width": 10, "height": 10}}})", false, false, "0 0 64 64"},
            {R"({"window": {"position": {"x": 30, "y": 40}, "size": {"width": 800, "height": 600}}})", false, false,
             "30 40 800 600"},
            // Present in any JSON type, a position or a size means a windowed area.
            {R"({"window": {"mode": 3, "position": 7}})", false, false, "0 0 64 64"},
            {R"({"window": {"mode": "Windowed", "position": {"x": "1", "y": 2}}})", false, false, "0 2 64 64"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.file);
            // The rows share one window, so its modes and area go back to known values; otherwise
            // a load that changed nothing could pass on the previous row's result.
            main->maximized = main->fullscreen = false;
            main->setAreaInParent(qvMaths::Rectangle(100.f, 50.f, 640.f, 480.f));
            load(c.file);
            EXPECT_EQ(main->maximized, c.maximized);
            EXPECT_EQ(main->fullscreen, c.fullscreen);
            EXPECT_EQ(areaText(main->getAreaInParent()), c.area);
        }
        // No file at all.
        main->maximized = false;
        // A missing file must act like the empty one in the first row: maximised, not fullscreen.
        std::filesystem::remove(path);
        EditorConfig::load(qvMemory::StringView(path.data(), path.size()));
        EXPECT_TRUE(main->maximized);
        EXPECT_FALSE(main->fullscreen);
        // Covers the whole table too: wrong JSON types in "window" and a missing file are passed
        // over without a log line.
        EXPECT_TRUE(history().empty());
    }

    TEST_F(EditorConfigFile, OnlyTheExactLightNameSwitchesTheTheme)
    {
        load(R"({"theme": "light"})");
        // The lower-case name is ignored, which also proves that the switch below comes from the
        // second load.
        EXPECT_TRUE(darkThemeKept());
        load(R"({"theme": "LIGHT"})");
        qvWinUi::Theme* active = system->getThemeManager()->getActiveTheme();
        // The lookup found nothing before the switch; now it must give the active theme itself,
        // with the light background.
        ASSERT_EQ(active, system->getThemeManager()->get("EDITOR_DARK"));
        EXPECT_EQ(active->getColors().background.getR255(), 248u);
    }

    // Shows the defaults for missing or mistyped members. The number 5 is no object and makes no
    // tab, while the third element makes one although its members are unusable: the label 7 falls
    // back to "New Tab", the grid "no" to a single cell, and the containers object yields nothing.
    TEST_F(EditorConfigFile, ALayoutElementWithOnlyALabelMakesAnEmptyTab)
    {
        load(R"({"layout": [5, {"label": "Mine"}, {"label": 7, "grid": "no", "containers": {}}]})");
        EXPECT_EQ(labels(), (std::vector<std::string>{"Mine", "New Tab"}));
        // The first loaded tab becomes the active one, not the last one added.
        EXPECT_EQ(tabs->getActiveTab(), tabs->getTabByIndex(0));
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(gridOfTab(i)->getGridWidth(), 1u);
            EXPECT_EQ(gridOfTab(i)->getGridHeight(), 1u);
            EXPECT_TRUE(containersOf(i).empty());
        }
        // A tab that would pass for "+" keeps its first label.
        load(R"({"layout": [{"label": "+"}]})");
        // The second load adds to the two tabs already there. Its label "+" is refused because
        // that text marks the tab that opens new ones, and such a tab is left out when saving.
        EXPECT_EQ(labels(), (std::vector<std::string>{"Mine", "New Tab", "New Tab"}));
        EXPECT_EQ(history(), std::vector<std::string>{
                                 "[Editor] Configuration tab label \"+\" is the tab that opens new tabs: the tab keeps "
                                 "\"New Tab\"."});
    }

    // Six containers go in and four come out. The last two lack a numeric "h", one having none and
    // the other a string, and are dropped without a log line. An unknown type costs only the
    // panel: the container keeps its place with kind 0.
    TEST_F(EditorConfigFile, ContainerKindsAreReadByName)
    {
        load(R"({"layout": [{"grid": {"w": 4, "h": 1}, "containers": [
            {"type": "LOG_COMMAND_LINE", "x": 0, "y": 0, "w": 1, "h": 1},
            {"type": "", "x": 1, "y": 0, "w": 1, "h": 1},
            {"type": "log_command_line", "x": 2, "y": 0, "w": 1, "h": 1},
            {"type": "TEXTURE", "x": 3, "y": 0, "w": 1, "h": 1},
            {"type": "LOG_COMMAND_LINE", "x": 0, "y": 0, "w": 1},
            {"type": "LOG_COMMAND_LINE", "x": 0, "y": 0, "w": 1, "h": "1"}]}]})");
        EXPECT_EQ(containersOf(0), (std::vector<std::string>{"7 0 0 1 1", "0 1 0 1 1", "0 2 0 1 1", "0 3 0 1 1"}));
        // "" is a container saved without a panel; a name that is no kind and a kind without a panel
        // creator are reported.
        EXPECT_EQ(history(), (std::vector<std::string>{UNKNOWN_KIND, UNKNOWN_KIND}));
        // Containers without a panel must still be visible and have resize handles, or the user
        // could not get at their cells.
        qvWinUi::Window* window = tabs->getTabByIndex(0)->getAssociatedWin();
        for (unsigned int c = 0; c < 4; ++c)
        {
            EXPECT_TRUE(window->getChild(c)->getVisibility()) << c;
            EXPECT_NE(gridOfTab(0)->getPlacement(window->getChild(c))->resizeHandles[0], nullptr) << c;
        }
    }

    // A round trip through three stages: the text for member order, the parsed tree for value
    // types, and a rebuilt UI for the result. Values are chosen to differ from the defaults, so
    // that something not saved or not loaded shows.
    TEST_F(EditorConfigFile, SavingThenLoadingGivesBackTheLayoutThemeAndWindow)
    {
        qvTestSupport::TemporaryWorkingFolder working("qvEditorConfigWorking");
        qvResources::ResourceManager::getInstance()->setWorkingPath("projects");
        // The new tab arrives with a log container in cell 0 0, which is why the saved list has
        // two containers after one is added below.
        qvWinUi::TabWindow::Tab* scene = CommonWindowInit::createNewTab(tabs, true);
        scene->setLabel("Scene", true);
        qvWinUi::GridLayout* grid = gridOf(scene->getAssociatedWin());
        grid->setGridWidth(2);
        // The fraction is there to be lost: pixel sizes are saved as whole numbers, so 300.7 must
        // come back as 300.
        grid->setFixedSizeCol(0, 300.7f);
        grid->setWeightRow(0, 0.75f);
        // Made without a kind, so it is saved with the type "" and returns as kind 0.
        InterfaceContainerManipulator* empty = qvEditor::InterfaceContainerCreator::create();
        grid->addComponent(empty->getContainer(), 1, 0, 1, 1, true, true);
        CommonWindowInit::createNewTab(tabs, true)->setLabel("Second", true);
        // Must not reach the file; the search for a quoted plus sign below checks that.
        tabs->addTab("+");
        qvEditor::ProjectInterfaceCallbacks::onLightTheme();
        main->setAreaInParent(qvMaths::Rectangle(30.f, 40.f, 800.f, 600.f));
        save();

        const std::string saved = read(path);
        // The line break and four spaces before the name match a top-level member, not a nested
        // one of the same name.
        const size_t layout = saved.find("\n    \"layout\": [");
        const size_t theme = saved.find("\n    \"theme\": \"LIGHT\"");
        const size_t window = saved.find("\n    \"window\": {");
        const size_t folderAt = saved.find("\n    \"resourceFolder\": \"projects/\"");
        // A failed search gives npos, the largest size_t, which could satisfy the order checks
        // below by accident, so these stop the test first.
        ASSERT_NE(layout, std::string::npos) << saved;
        ASSERT_NE(theme, std::string::npos) << saved;
        ASSERT_NE(window, std::string::npos) << saved;
        ASSERT_NE(folderAt, std::string::npos) << saved;
        EXPECT_LT(layout, theme);
        EXPECT_LT(theme, window);
        EXPECT_LT(window, folderAt);
        EXPECT_EQ(saved.find("\"+\""), std::string::npos);
        EXPECT_EQ(saved.find("300.7"), std::string::npos);

        qvExport::ExporterLoadResult parsed =
            qvExport::JsonExporter::importIntoTree(qvMemory::StringView(saved.data(), saved.size()));
        ASSERT_TRUE(parsed.root);
        qvExport::Node* sceneGrid = parsed.root->getMemberValue("layout[0].grid");
        ASSERT_NE(sceneGrid, nullptr);
        // Tracks are saved as members named by their index, so "pixelSizeCols.0" is the fixed
        // width of the first column.
        qvExport::Node* fixed = sceneGrid->getMemberValue("pixelSizeCols.0");
        ASSERT_NE(fixed, nullptr);
        EXPECT_TRUE(fixed->isValueTypeNumber());
        // Relies on the order of the enumeration, where the whole number types come before the
        // floating-point one.
        EXPECT_LT(fixed->getNodeValueType(), qvExport::NODE_VALUE_TYPE_FLOAT);
        EXPECT_EQ(fixed->getValueAsLong(), 300);
        // Tracks without a set size or weight are left out: one row weight was given, so
        // "weightRows" has one member while "pixelSizeRows" and "weightCols" exist but are empty.
        EXPECT_EQ(sceneGrid->getMemberValue("pixelSizeRows")->getMemberCount(), 0u);
        EXPECT_EQ(sceneGrid->getMemberValue("weightRows")->getMemberCount(), 1u);
        EXPECT_EQ(sceneGrid->getMemberValue("weightCols")->getMemberCount(), 0u);
        EXPECT_EQ(text(parsed.root->getMemberValue("layout[0].containers[1].type")->getValueAsString()), "");
        EXPECT_EQ(text(parsed.root->getMemberValue("window.mode")->getValueAsString()), "windowed");
        // Moved out by the frame: 9 pixels at the side, 36 with the caption on top.
        EXPECT_EQ(parsed.root->getMemberValue("window.position.x")->getValueAsFloat(), 21.f);
        // The area set above started at 30 40, so 30 - 9 = 21 and 40 - 36 = 4 are written; width
        // and height are saved unchanged.
        EXPECT_EQ(parsed.root->getMemberValue("window.position.y")->getValueAsFloat(), 4.f);
        EXPECT_EQ(parsed.root->getMemberValue("window.size.width")->getValueAsFloat(), 800.f);

        // From here on scene, grid and empty refer to the old UI and must not be used.
        restartUi();
        // A different path first, so that finding "projects/" after the load proves it came from
        // the file.
        qvResources::ResourceManager::getInstance()->setWorkingPath("elsewhere");
        EditorConfig::load(qvMemory::StringView(path.data(), path.size()));
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "Second"}));
        EXPECT_EQ(gridOfTab(0)->getGridWidth(), 2u);
        EXPECT_EQ(gridOfTab(0)->getGridHeight(), 1u);
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(0), 300.f);
        // The second column has no entry in the file and reads as 0, meaning no fixed size.
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(1), 0.f);
        EXPECT_EQ(gridOfTab(0)->getWeightRow(0), 0.75f);
        EXPECT_EQ(containersOf(0), (std::vector<std::string>{"7 0 0 1 1", "0 1 0 1 1"}));
        EXPECT_EQ(containersOf(1), std::vector<std::string>{"7 0 0 1 1"});
        EXPECT_EQ(system->getThemeManager()->getActiveTheme(), system->getThemeManager()->get("EDITOR_DARK"));
        EXPECT_EQ(system->getThemeManager()->getActiveTheme()->getColors().background.getR255(), 248u);
        EXPECT_FALSE(main->maximized);
        // Loading applies the saved position as it stands and does not add the frame back.
        EXPECT_EQ(areaText(main->getAreaInParent()), "21 4 800 600");
        EXPECT_EQ(text(qvResources::ResourceManager::getInstance()->getWorkingPath()), "projects/");
        EXPECT_TRUE(history().empty());

        // A maximised window is saved by its mode alone.
        main->maximized = true;
        save();
        // Pointer and length come from two separate reads. They agree because nothing writes in
        // between, and both temporaries last until the import has returned.
        parsed = qvExport::JsonExporter::importIntoTree(qvMemory::StringView(read(path).data(), read(path).size()));
        ASSERT_TRUE(parsed.root);
        EXPECT_EQ(text(parsed.root->getMemberValue("window.mode")->getValueAsString()), "maximized");
        EXPECT_EQ(parsed.root->getMemberValue("window.position"), nullptr);
    }

    // The "layout" member is written even when no tab is left to save, as an empty array, and the
    // dark theme is named rather than left out.
    TEST_F(EditorConfigFile, WithOnlyThePlusTabTheLayoutIsEmpty)
    {
        tabs->addTab("+");
        save();
        const std::string saved = read(path);
        EXPECT_NE(saved.find("\n    \"layout\": [],\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\n    \"theme\": \"DARK\",\n"), std::string::npos) << saved;
    }

    // A refused number leaves its default in place and costs nothing else: a "w" of 0 beside an
    // "h" of 2 gives a grid of 1 by 2. A container with one bad number is dropped whole.
    TEST_F(EditorConfigFile, NumbersOutsideTheirRangesAreSkippedAndReported)
    {
        const struct
        {
            const char* grid;
            // Null leaves out the "containers" member altogether.
            const char* container;
            uint32_t width, height;
            // Null means that no container may appear. The row that does place one gives it no
            // "type", which yields kind 0 without a report, just like "".
            const char* placed;
            // Null means an empty log. Limits are tested from both sides: column 1 with a span of
            // 2 would end at 3 in a grid of 2, and 4294967297 would wrap to a valid 1 in 32 bits,
            // so it must be refused before it is narrowed. Likewise 1e39 is finite as a double but
            // too large for a float.
            const char* line;
        } cases[] = {
            {R"({"w": 0, "h": 2})", nullptr, 1, 2, nullptr, "Configuration grid \"w\" = 0 is not a size from 1 to 64: skipped."},
            {R"({"w": 100})", nullptr, 1, 1, nullptr, "Configuration grid \"w\" = 100 is not a size from 1 to 64: skipped."},
            {R"({"h": 1e300})", nullptr, 1, 1, nullptr, "Configuration grid \"h\" = 1e+300 is not a size from 1 to 64: skipped."},
            {R"({"w": 64, "h": 64})", nullptr, 64, 64, nullptr, nullptr},
            {R"({"pixelSizeRows": {"0": -5}})", nullptr, 1, 1, nullptr,
             "Configuration grid \"pixelSizeRows\" = -5 is not a finite size or weight of at least 0: skipped."},
            {R"({"weightCols": {"0": 1e39}})", nullptr, 1, 1, nullptr,
             "Configuration grid \"weightCols\" = 1e+39 is not a finite size or weight of at least 0: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": -1, "y": 0, "w": 1, "h": 1})", 2, 2, nullptr,
             "Configuration container \"x\" = -1 is not a track of a grid of 2: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": 1, "y": 0, "w": 2, "h": 1})", 2, 2, nullptr,
             "Configuration container \"w\" = 2 is not a span inside a grid of 2: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": 0, "y": 2, "w": 1, "h": 1})", 2, 2, nullptr,
             "Configuration container \"y\" = 2 is not a track of a grid of 2: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": 0, "y": 0, "w": 1, "h": 0})", 2, 2, nullptr,
             "Configuration container \"h\" = 0 is not a span inside a grid of 2: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": 0, "y": 0, "w": 4294967297, "h": 1})", 2, 2, nullptr,
             "Configuration container \"w\" = 4.29497e+09 is not a span inside a grid of 2: skipped."},
            {R"({"w": 2, "h": 2})", R"({"x": 1, "y": 1, "w": 1, "h": 1})", 2, 2, "0 1 1 1 1", nullptr},
        };
        // Every load adds one tab to the same window, so the row number is also the index of the
        // tab to inspect.
        uint32_t index = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.grid);
            const std::string containers = c.container != nullptr ? std::string(",\"containers\": [") + c.container + "]" : "";
            load(std::string(R"({"layout": [{"grid": )") + c.grid + containers + "}]}");
            // Stops here if no tab was made, because the lines below use the tab at this index
            // without a check.
            ASSERT_EQ(tabs->getTabCount(), index + 1);
            EXPECT_EQ(gridOfTab(index)->getGridWidth(), c.width);
            EXPECT_EQ(gridOfTab(index)->getGridHeight(), c.height);
            EXPECT_EQ(containersOf(index), c.placed != nullptr ? std::vector<std::string>{c.placed} : std::vector<std::string>{});
            EXPECT_EQ(history(), c.line != nullptr ? std::vector<std::string>{std::string("[Editor] ") + c.line}
                                                   : std::vector<std::string>{});
            // The refused -5 and 1e39 must not have been stored; rows without sizes or weights
            // have 0 here anyway.
            EXPECT_EQ(gridOfTab(index)->getFixedSizeRow(0), 0.f);
            EXPECT_EQ(gridOfTab(index)->getWeightCol(0), 0.f);
            // Empties the history, so that the next row can compare the complete log with its
            // single line.
            qvEditor::EditorLogger::kill();
            ++index;
        }
    }

    TEST_F(EditorConfigFile, TheFixtureFilesReadAsTheEditorWroteThem)
    {
        qvTestSupport::TemporaryWorkingFolder working("qvEditorConfigFixtures");
        // The fixture is copied into the temporary settings file and loaded from there, so the
        // file in the source tree is not the one the editor works on.
        load(read(QV_TEST_SOURCE_DIR "/data/twoTabs.qvEditor_cfg.json"));
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "Logs"}));
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(0), 300.f);
        EXPECT_EQ(containersOf(0), (std::vector<std::string>{"7 0 0 1 1", "0 1 0 1 1"}));
        EXPECT_EQ(gridOfTab(1)->getWeightRow(0), 0.25f);
        // Two rows high, so this also shows that spans above one cell are read.
        EXPECT_EQ(containersOf(1), std::vector<std::string>{"7 0 0 1 2"});
        EXPECT_EQ(areaText(main->getAreaInParent()), "21 4 800 600");
        EXPECT_EQ(text(qvResources::ResourceManager::getInstance()->getWorkingPath()), "projects/");
        EXPECT_TRUE(history().empty());

        // Nothing of a file of giant and negative numbers becomes a grid or a window nobody can show.
        load(read(QV_TEST_SOURCE_DIR "/data/outOfRange.qvEditor_cfg.json"));
        // The tabs of the first file are still there, so the new one is at index 2.
        EXPECT_EQ(labels(), (std::vector<std::string>{"Scene", "Logs", "Giant"}));
        EXPECT_EQ(gridOfTab(2)->getGridWidth(), 1u);
        EXPECT_EQ(gridOfTab(2)->getGridHeight(), 1u);
        EXPECT_EQ(containersOf(2), std::vector<std::string>{"7 0 0 1 1"});
        // The refused width is treated as missing and raised to 64.
        EXPECT_EQ(areaText(main->getAreaInParent()), "0 0 64 480");
        // The order follows the reading: window, then grid, then containers. The last line speaks
        // of a grid of 1 because both grid sizes were refused by then; containers are measured
        // against the grid that was really made, not the one the file asked for.
        EXPECT_EQ(history(),
                  (std::vector<std::string>{
                      "[Editor] Configuration window \"width\" = 1e+300 is not a finite number: skipped.",
                      "[Editor] Configuration grid \"w\" = 4e+09 is not a size from 1 to 64: skipped.",
                      "[Editor] Configuration grid \"h\" = -3 is not a size from 1 to 64: skipped.",
                      "[Editor] Configuration grid \"pixelSizeRows\" = -20 is not a finite size or weight of at least 0: "
                      "skipped.",
                      "[Editor] Configuration grid \"weightCols\" = 1e+40 is not a finite size or weight of at least 0: "
                      "skipped.",
                      "[Editor] Configuration container \"w\" = 2e+09 is not a span inside a grid of 1: skipped."}));

        // Without this the six lines above would still be in the history, and the count of four
        // would fail.
        qvEditor::EditorLogger::kill();
        load(read(QV_TEST_SOURCE_DIR "/data/unparsable.qvEditor_cfg.json"));
        ASSERT_EQ(history().size(), 4u);
        EXPECT_EQ(history()[0], "[Editor] Could not parse the editor configuration file " + path + " :");
        // A file that does not parse adds no tab and removes none.
        EXPECT_EQ(labels().size(), 3u);
    }

    // Names are read up to the first character that is no digit, after optional spaces and a sign.
    // " +1px" is therefore column 1 and "x", having no digits, is column 0. The string "60" is not
    // a number, so column 2 stays at 0, and "-1" names no row, so the weight of row 0 is
    // untouched.
    TEST_F(EditorConfigFile, TrackNamesAreReadAsTheirLeadingInteger)
    {
        load(R"({"layout": [{"grid": {"w": 3, "h": 1,
            "pixelSizeCols": {" +1px": 40, "x": 50, "2": "60"},
            "weightRows": {"-1": 0.5}}}]})");
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(0), 50.f);
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(1), 40.f);
        EXPECT_EQ(gridOfTab(0)->getFixedSizeCol(2), 0.f);
        EXPECT_EQ(gridOfTab(0)->getWeightRow(0), 0.f);
    }

    TEST_F(EditorConfigFile, AFileThatDoesNotParseIsReportedAndKept)
    {
        // The array and the objects are left open, so the parser fails after it has already seen a
        // label; that partial tab must not appear.
        const std::string broken = R"({"layout": [ {"label": "Lost" )";
        load(broken);
        // Parses the same text directly to get the parser's own message and report, so the
        // expected log does not repeat their wording.
        const qvExport::ExporterLoadResult parsed =
            qvExport::JsonExporter::importIntoTree(qvMemory::StringView(broken.data(), broken.size()));
        ASSERT_TRUE(parsed.failed);
        EXPECT_EQ(history(), (std::vector<std::string>{
                                 "[Editor] Could not parse the editor configuration file " + path + " :",
                                 "[Editor] " + text(parsed.message), "[Editor] " + text(parsed.report),
                                 "[Editor] It is kept as " + path + ".bak; the editor starts with its default layout."}));
        // The same outcome as without a file: maximised, no tabs, dark theme.
        EXPECT_TRUE(main->maximized);
        EXPECT_FALSE(main->fullscreen);
        EXPECT_EQ(tabs->getTabCount(), 0u);
        EXPECT_TRUE(darkThemeKept());

        // The close writes a new file; the hand-edited one stays beside it.
        save();
        // Checked after the save, since the backup has to outlast the moment the original path is
        // overwritten with new settings.
        EXPECT_EQ(read(path + ".bak"), broken);
        EXPECT_TRUE(qvExport::JsonExporter::importIntoTree(qvMemory::StringView(read(path).data(), read(path).size())).root);
    }
}

namespace
{
    // The failure has to surface as a log line, as the call returns nothing that the test could
    // check.
    TEST_F(EditorConfigFile, ASettingsFileThatCannotBeWrittenIsLogged)
    {
        // A folder where the file goes: nothing can be written there.
        std::filesystem::create_directories(std::filesystem::path(path));
        save();
        // Calling back() on an empty history would be undefined, so the test stops here when
        // nothing was logged.
        ASSERT_FALSE(history().empty());
        // Looks at the last line only, which leaves room for other messages before it.
        EXPECT_EQ(history().back(), "[Editor] Could not write the editor configuration file " + path +
                                        "; the layout of this session is not kept.");
    }
}
