// The editor program run as a user runs it: started in a fresh folder, looked at on the screen, typed into
// with real input and closed with WM_CLOSE. Each test waits on what the editor shows, never for a set time.

#include <qvEditor/endToEnd/EditorSession.h>
#include <qvEditor/endToEnd/ScreenChecks.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using qvEditorEndToEnd::EditorSession;

namespace
{
    std::filesystem::path programFolder()
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        return std::filesystem::path(path).parent_path();
    }

    std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    class EditorEndToEnd : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = std::filesystem::absolute(std::filesystem::path(QV_EDITOR_RUNS_DIR) /
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            std::filesystem::create_directories(folder);
        }

        // Started with the API that has everything under Wine, its window and its tab strip shown.
        void startEditor(EditorSession& editor)
        {
            const std::string program = (programFolder() / "qvEditor.exe").string();
            ASSERT_TRUE(editor.start(program, folder.string(), "--api d3d11")) << program;
            ASSERT_NE(editor.waitForMainWindow(), nullptr) << "no \"Quenvar Editor\" window";
            if (!waitForTabStrip(editor))
            {
                // What it showed instead, to look at.
                EditorSession::saveBmp(picture, std::string(QV_ARTIFACTS_DIR) + "/editor-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                    "-failed.bmp");
                RECT area = {};
                GetWindowRect(editor.getMainWindow(), &area);
                FAIL() << reason << " (window " << area.left << " " << area.top << " " << area.right << " "
                       << area.bottom << ", picture " << picture.getWidth(0) << " x " << picture.getHeight(0) << ")";
            }
        }

        bool waitForTabStrip(EditorSession& editor)
        {
            const POINT client = editor.getClientOffset();
            return EditorSession::waitUntil([&] {
                picture = editor.captureImage();
                return qvEditorEndToEnd::showsTabStrip(picture, int(client.x), int(client.y), reason, &secondTabX,
                                                       &secondTabY);
            });
        }

        // The labels of the tabs the configuration file keeps.
        std::vector<std::string> savedTabs()
        {
            std::vector<std::string> labels;
            const std::string text = readFile(folder / "qvEditor_cfg.json");
            qvExport::ExporterLoadResult parsed =
                qvExport::JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
            if (parsed.root.get() == nullptr)
                return labels;
            for (const char* member : {"layout", "theme", "window", "resourceFolder"})
                EXPECT_NE(parsed.root->getMemberValue(member), nullptr) << member;
            qvExport::Node* layout = parsed.root->getMemberValue("layout");
            if (layout == nullptr)
                return labels;
            for (unsigned int i = 0; i < layout->getArraySize(); ++i)
                if (qvExport::Node* label = layout->getArrayElement(i)->getMemberValue("label"))
                {
                    const qvMemory::StringView value = label->getValueAsString();
                    labels.emplace_back(value.getData(), value.getSize());
                }
            return labels;
        }

        // The read-only rich edit is the log, the other one the command line.
        static HWND logOf(const EditorSession& editor)
        {
            for (HWND edit : editor.findChildren("RICHEDIT50W"))
                if (EditorSession::hasStyle(edit, ES_READONLY))
                    return edit;
            return nullptr;
        }

        static HWND commandLineOf(const EditorSession& editor)
        {
            for (HWND edit : editor.findChildren("RICHEDIT50W"))
                if (!EditorSession::hasStyle(edit, ES_READONLY) && !EditorSession::hasStyle(edit, ES_MULTILINE))
                    return edit;
            return nullptr;
        }

        // The rich edits with their styles and texts, for a failure's message.
        static std::string describeEdits(const EditorSession& editor)
        {
            std::string description;
            for (HWND edit : editor.findChildren("RICHEDIT50W"))
            {
                char style[32];
                std::snprintf(style, sizeof(style), "%08lx", static_cast<unsigned long>(GetWindowLongA(edit, GWL_STYLE)));
                description += std::string("\n[") + style + "] " + EditorSession::getText(edit);
            }
            return description;
        }

        static bool logShows(HWND log, const std::vector<std::string>& lines)
        {
            const std::string text = EditorSession::getText(log);
            for (const std::string& line : lines)
                if (text.find(line) == std::string::npos)
                    return false;
            return true;
        }


        // --- Resource panels, driven through their custom-drawn controls ---

        // The containers' "View" menu as it lists its entries; "-" is a separator.
        static const std::vector<std::string>& viewMenuEntries()
        {
            static const std::vector<std::string> entries = {
                "Engine View", "-", "Log View", "-", "Camera View", "-", "Compositor View", "Graph Interaction View",
                "-", "Render Queues View", "-", "Buffers View", "Meshes View", "Samplers View", "Textures View", "-",
                "Materials View", "Shader Programs View", "Shaders View", "-", "Blend States View",
                "Depth Stencil States View", "Raster States View", "-", "Scripts View"};
            return entries;
        }

        static RECT screenRect(HWND window)
        {
            RECT area = {};
            GetWindowRect(window, &area);
            return area;
        }

        // The container the panel goes into: the largest one without the log, whose tool bar's first item is
        // "View". Its left tool bar comes back in bar.
        HWND panelContainer(const EditorSession& editor, HWND log, HWND& bar) const
        {
            HWND best = nullptr;
            long bestArea = 0;
            bar = nullptr;
            // The tool bars' window class.
            for (HWND candidate : editor.findChildren("WinApiContextMenu"))
            {
                HWND parent = GetParent(candidate);
                if (parent == nullptr || parent == editor.getMainWindow() || IsChild(parent, log))
                    continue;
                const RECT area = screenRect(parent);
                const long size = long(area.right - area.left) * long(area.bottom - area.top);
                if (size > bestArea || (parent == best && screenRect(candidate).left < screenRect(bar).left))
                {
                    best = parent;
                    bestArea = size;
                    bar = candidate;
                }
            }
            return best;
        }

        // Opens the "View" menu of the container's tool bar and chooses the entry. Rows are the menu's text
        // height plus 12 pixels, separators 13 pixels: the text height follows from the menu's height.
        static bool chooseView(const EditorSession& editor, HWND bar, const std::string& entry)
        {
            RECT barArea = {};
            GetClientRect(bar, &barArea);
            EditorSession::clickAt(bar, 6, (barArea.bottom - barArea.top) / 2);
            HWND menu = nullptr;
            EditorSession::waitUntil([&] {
                for (HWND candidate : editor.findInProcess("QV_CONTEXT_MENU"))
                {
                    RECT area = {};
                    GetClientRect(candidate, &area);
                    if (area.bottom > 200)
                        menu = candidate;
                }
                return menu != nullptr;
            });
            if (menu == nullptr)
                return false;
            const std::vector<std::string>& entries = viewMenuEntries();
            const int separators = int(std::count(entries.begin(), entries.end(), std::string("-")));
            const int items = int(entries.size()) - separators;
            RECT area = {};
            GetClientRect(menu, &area);
            const int row = (area.bottom - separators * 13) / items;
            int top = 0;
            for (const std::string& label : entries)
            {
                if (label == entry)
                {
                    EditorSession::clickAt(menu, 40, top + row / 2);
                    return true;
                }
                top += label == "-" ? 13 : row;
            }
            return false;
        }

        // The visible windows in the container with their classes and texts, for a failure's message.
        static std::string describeWindows(const EditorSession& editor, HWND container)
        {
            std::string description;
            for (HWND window : within(editor.findChildren(""), container))
            {
                char name[64] = {};
                GetClassNameA(window, name, sizeof(name));
                description += std::string("\n") + name + " '" + EditorSession::getText(window) + "'";
            }
            return description;
        }

        // Group boxes show no text to other processes: the group is the top-left one holding the check box
        // of the label (when given) and that many combo boxes.
        static HWND groupWith(const EditorSession& editor, HWND container, const char* checkLabel, size_t combos)
        {
            HWND found = nullptr;
            for (HWND group : within(editor.findChildren("GroupBox"), container))
            {
                if (combosOf(editor, group).size() != combos)
                    continue;
                if (checkLabel != nullptr)
                {
                    bool holds = false;
                    for (HWND check : editor.findChildren("CheckBox", checkLabel))
                        holds = holds || GetParent(check) == group;
                    if (!holds)
                        continue;
                }
                const RECT area = screenRect(group);
                if (found == nullptr || area.top < screenRect(found).top ||
                    (area.top == screenRect(found).top && area.left < screenRect(found).left))
                    found = group;
            }
            return found;
        }

        static std::vector<HWND> within(const std::vector<HWND>& windows, HWND ancestor)
        {
            std::vector<HWND> inside;
            for (HWND window : windows)
                if (IsChild(ancestor, window))
                    inside.push_back(window);
            return inside;
        }

        // The combo box's list opens below it, ten rows of its text height plus 4 pixels; a longer list
        // scrolls by a row per click on the strip's lower arrow. Chooses the entry at the index of the
        // list's order (by label).
        static bool chooseComboEntry(const EditorSession& editor, HWND combo, int index, int entryCount)
        {
            constexpr int VISIBLE = 10;
            EditorSession::clickAt(combo, 10, 8);
            HWND list = nullptr;
            EditorSession::waitUntil([&] {
                for (HWND candidate : editor.findInProcess("Combo"))
                    if (GetParent(candidate) == nullptr && !EditorSession::hasStyle(candidate, WS_CHILD))
                        list = candidate;
                return list != nullptr;
            });
            if (list == nullptr)
                return false;
            const RECT area = screenRect(list);
            const int rows = std::min(entryCount, VISIBLE);
            const int row = (area.bottom - area.top - 2) / rows;
            int shownFirst = 0;
            if (index >= VISIBLE)
            {
                // To the end of the list, one row a notch; it stops at the last full page.
                SetCursorPos(area.left + 20, area.top + (area.bottom - area.top) / 2);
                for (int i = 0; i < entryCount; ++i)
                {
                    EditorSession::turnWheel(-1);
                    Sleep(20);
                }
                shownFirst = entryCount - VISIBLE;
            }
            POINT target = {area.left + 20, area.top + 2 + (index - shownFirst) * row + row / 2};
            ScreenToClient(combo, &target);
            EditorSession::clickAt(combo, target.x, target.y);
            return true;
        }

        // The panel's "+", the name typed into the creation window and Enter; true once the log holds the
        // kind's created line, and the panel's list then shows the object selected.
        bool createInPanel(EditorSession& editor, HWND container, HWND log, const std::string& title,
                           const std::string& name, const std::string& createdLine)
        {
            const std::vector<HWND> add = within(editor.findChildren("BUTTON", "+"), container);
            if (add.empty())
                return false;
            EditorSession::click(add.front());
            if (!EditorSession::waitUntil([&] { return !editor.findInProcess("", title).empty(); }))
                return false;
            EditorSession::typeText(name);
            EditorSession::pressKey(VK_RETURN);
            if (!EditorSession::waitUntil([&] { return logShows(log, {createdLine}); }))
                return false;
            const std::vector<HWND> lists = within(editor.findChildren("ListBox"), container);
            if (lists.empty())
                return false;
            EditorSession::clickAt(lists.front(), 20, 6);
            // Selected once the name edit shows it.
            return EditorSession::waitUntil([&] { return !within(editor.findChildren("RICHEDIT50W", name), container).empty(); });
        }

        // Saves the selected object through the panel's save button and the system's save dialog, and reads
        // the declaration the renderer's object wrote: its first entry.
        qvExport::ExporterLoadResult saveFromPanel(EditorSession& editor, HWND container, HWND log,
                                                   const std::string& button, const std::string& file,
                                                   const std::string& savedLine, qvExport::Node*& entry)
        {
            entry = nullptr;
            qvExport::ExporterLoadResult parsed;
            const std::vector<HWND> save = within(editor.findChildren("BUTTON", button), container);
            if (save.empty())
                return parsed;
            EditorSession::click(save.front());
            if (!EditorSession::waitUntil([&] { return !editor.findInProcess("#32770").empty(); }))
                return parsed;
            EditorSession::typeText((folder / file).string());
            EditorSession::pressKey(VK_RETURN);
            if (!EditorSession::waitUntil([&] { return logShows(log, {savedLine}); }))
                return parsed;
            const std::string text = readFile(folder / file);
            parsed = qvExport::JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
            entry = parsed.root.get();
            if (entry != nullptr && entry->getArraySize() > 0)
                entry = entry->getArrayElement(0);
            return parsed;
        }

        static std::string stringMember(qvExport::Node* node, const char* name)
        {
            qvExport::Node* member = node != nullptr ? node->getMemberValue(name) : nullptr;
            if (member == nullptr)
                return std::string();
            const qvMemory::StringView value = member->getValueAsString();
            return std::string(value.getData(), value.getSize());
        }

        // The combo boxes of a group, top to bottom.
        static std::vector<HWND> combosOf(const EditorSession& editor, HWND group)
        {
            std::vector<HWND> combos;
            for (HWND combo : editor.findChildren("Combo"))
                if (GetParent(combo) == group)
                    combos.push_back(combo);
            std::sort(combos.begin(), combos.end(), [](HWND a, HWND b) {
                const RECT ra = screenRect(a), rb = screenRect(b);
                return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
            });
            return combos;
        }

        void savePicture(EditorSession& editor, const std::string& name)
        {
            picture = editor.captureImage();
            EXPECT_TRUE(EditorSession::saveBmp(picture, std::string(QV_ARTIFACTS_DIR) + "/" + name));
        }

        std::filesystem::path folder;
        qvImages::Image picture;
        std::string reason;
        int secondTabX = 0;
        int secondTabY = 0;
    };

    TEST_F(EditorEndToEnd, AFirstStartShowsTheSceneTabAndTheCloseKeepsTheLayout)
    {
        {
            EditorSession editor;
            startEditor(editor);
            EXPECT_TRUE(EditorSession::saveBmp(picture, std::string(QV_ARTIFACTS_DIR) + "/editor-start.bmp"));
            EXPECT_TRUE(IsZoomed(editor.getMainWindow()));
            EXPECT_EQ(editor.close(), 0);
        }
        EXPECT_EQ(savedTabs(), std::vector<std::string>{"Scene"});
        // The tab's containers are kept, and a window maximised over a monitor without taskbar stays maximised.
        const std::string first = readFile(folder / "qvEditor_cfg.json");
        EXPECT_NE(first.find("\"type\": \"LOG_COMMAND_LINE\""), std::string::npos) << first;
        EXPECT_NE(first.find("\"mode\": \"maximized\""), std::string::npos) << first;

        // The next start restores the tab and adds no second "Scene".
        {
            EditorSession editor;
            startEditor(editor);
            EXPECT_EQ(editor.close(), 0);
        }
        EXPECT_EQ(savedTabs(), std::vector<std::string>{"Scene"});
        EXPECT_EQ(readFile(folder / "qvEditor_cfg.json"), first);
    }

    TEST_F(EditorEndToEnd, TheCommandLineRunsOnTheGraphicsThreadAndReportsErrors)
    {
        EditorSession editor;
        startEditor(editor);
        HWND log = logOf(editor);
        HWND command = commandLineOf(editor);
        ASSERT_NE(log, nullptr);
        ASSERT_NE(command, nullptr);

        EditorSession::click(command);
        EditorSession::typeText("print(1)");
        EditorSession::pressKey(VK_RETURN);
        EXPECT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] print(1)", "[GraphicsThread] 1"}); }))
            << describeEdits(editor);

        EditorSession::click(command);
        EditorSession::typeText("x(");
        EditorSession::pressKey(VK_RETURN);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            const std::string text = EditorSession::getText(log);
            size_t count = 0;
            for (size_t at = text.find("[CommandLineInterpreter]"); at != std::string::npos;
                 at = text.find("[CommandLineInterpreter]", at + 1))
                ++count;
            return count >= 2;
        })) << describeEdits(editor);
        EXPECT_EQ(editor.close(), 0);
    }

    // The new tab comes in front with a log view of its own; the scene tab's one is hidden.
    void openNewTab(EditorSession& editor, HWND sceneLog, int x, int y)
    {
        const POINT client = editor.getClientOffset();
        EditorSession::clickAt(editor.getMainWindow(), x - int(client.x), y - int(client.y));
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            HWND log = nullptr;
            for (HWND edit : editor.findChildren("RICHEDIT50W"))
                if (EditorSession::hasStyle(edit, ES_READONLY))
                    log = edit;
            return log != nullptr && log != sceneLog;
        }));
    }

    TEST_F(EditorEndToEnd, ThePlusTabOpensANewTabWithItsOwnLogView)
    {
        EditorSession editor;
        startEditor(editor);
        HWND sceneLog = logOf(editor);
        ASSERT_NE(sceneLog, nullptr);
        openNewTab(editor, sceneLog, secondTabX, secondTabY);
        EXPECT_FALSE(IsWindowVisible(sceneLog));
        EXPECT_EQ(editor.close(), 0);
    }

    TEST_F(EditorEndToEnd, ANewTabIsKeptInTheLayoutFileAndRestored)
    {
        {
            EditorSession editor;
            startEditor(editor);
            openNewTab(editor, logOf(editor), secondTabX, secondTabY);
            EXPECT_EQ(editor.close(), 0);
        }
        EXPECT_EQ(savedTabs(), (std::vector<std::string>{"Scene", "New Tab"}));
        {
            EditorSession editor;
            startEditor(editor);
            EXPECT_EQ(editor.close(), 0);
        }
        EXPECT_EQ(savedTabs(), (std::vector<std::string>{"Scene", "New Tab"}));
    }

    TEST_F(EditorEndToEnd, TheBlendStatePanelCreatesAStateAndSetsItsFirstTarget)
    {
        EditorSession editor;
        startEditor(editor);
        HWND log = logOf(editor);
        ASSERT_NE(log, nullptr);
        HWND bar = nullptr;
        HWND container = panelContainer(editor, log, bar);
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(chooseView(editor, bar, "Blend States View"));
        ASSERT_TRUE(EditorSession::waitUntil([&] { return !within(editor.findChildren("BUTTON", "+"), container).empty(); }));
        ASSERT_TRUE(createInPanel(editor, container, log, "Blend State Creation", "bs1", "[Editor] Blend state created : bs1."))
            << describeEdits(editor);

        // Target 0's group: the first of the eight.
        HWND group = groupWith(editor, container, "Enable", 7);
        ASSERT_NE(group, nullptr) << describeWindows(editor, container);
        const std::vector<HWND> enable = within(editor.findChildren("CheckBox", "Enable"), group);
        const std::vector<HWND> combos = combosOf(editor, group);
        ASSERT_EQ(enable.size(), 1u);
        ASSERT_EQ(combos.size(), 7u);
        HWND source = combos.front();
        // The fresh state blends on no target: its factors are not editable until the switch's reply.
        ASSERT_TRUE(EditorSession::waitUntil([&] { return !IsWindowEnabled(source) && IsWindowEnabled(enable.front()); }));
        EditorSession::clickAt(enable.front(), 8, 6);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowEnabled(source) != FALSE; }));

        // The factors as the list orders them, by name.
        std::vector<std::string> factors = {
            "BLEND_ZERO", "BLEND_ONE", "BLEND_SRC_COLOR", "BLEND_INV_SRC_COLOR", "BLEND_SRC_ALPHA", "BLEND_INV_SRC_ALPHA",
            "BLEND_DEST_ALPHA", "BLEND_INV_DEST_ALPHA", "BLEND_DEST_COLOR", "BLEND_INV_DEST_COLOR", "BLEND_SRC_ALPHA_SAT",
            "BLEND_BLEND_FACTOR", "BLEND_INV_BLEND_FACTOR", "BLEND_SRC1_COLOR", "BLEND_INV_SRC1_COLOR",
            "BLEND_SRC1_ALPHA", "BLEND_INV_SRC1_ALPHA"};
        std::sort(factors.begin(), factors.end());
        const int index = int(std::find(factors.begin(), factors.end(), "BLEND_SRC_ALPHA") - factors.begin());
        ASSERT_TRUE(chooseComboEntry(editor, source, index, int(factors.size())));

        // The renderer's object, as it writes its declaration: the save follows the field change on the
        // graphics thread's queue.
        qvExport::Node* saved = nullptr;
        const qvExport::ExporterLoadResult parsed =
            saveFromPanel(editor, container, log, "Save", "bs1.qvbs", "[Editor] Saved blend state 'bs1' to ", saved);
        qvExport::Node* target = saved != nullptr ? saved->getMemberValue("target0") : nullptr;
        ASSERT_NE(target, nullptr) << readFile(folder / "bs1.qvbs") << describeEdits(editor);
        ASSERT_NE(target->getMemberValue("blend"), nullptr);
        EXPECT_TRUE(target->getMemberValue("blend")->getValueAsBool());
        EXPECT_EQ(stringMember(target, "srcBlend"), "BLEND_SRC_ALPHA");
        // The panel showed the switch's reply (the factors became editable) and shows the factor chosen.
        EXPECT_TRUE(IsWindowEnabled(source));
        savePicture(editor, "editor-blend-state-panel.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // One row per kind: the view, the object created, the switch its combo box waits for (if any), the combo
    // box's group and place in it, the entry among the list's labels, and what the saved declaration holds.
    struct StatePanelEndToEndRow
    {
        const char* view;
        const char* creationTitle;
        const char* name;
        const char* createdLine;
        const char* enableCheck;
        // The group is found by its check box and its number of combo boxes.
        size_t combosInGroup;
        size_t comboInGroup;
        std::vector<std::string> entries;
        const char* entry;
        const char* saveButton;
        const char* file;
        const char* savedLine;
        const char* key;
    };

    TEST_F(EditorEndToEnd, TheStatePanelsCreateAnObjectAndSetOneFieldEach)
    {
        const std::vector<StatePanelEndToEndRow> rows = {
            {"Depth Stencil States View", "Depth Stencil State Creation", "ds1", "[Editor] Depth stencil state created : ds1.",
             "Enable Depth", 2, 1,
             {"COMPARISON_NEVER", "COMPARISON_LESS", "COMPARISON_EQUAL", "COMPARISON_LESS_EQUAL", "COMPARISON_GREATER",
              "COMPARISON_NOT_EQUAL", "COMPARISON_GREATER_EQUAL", "COMPARISON_ALWAYS"},
             "COMPARISON_GREATER", "Save", "ds1.qvds", "[Editor] Saved depth stencil state 'ds1' to ", "depthFunc"},
            {"Raster States View", "Raster State Creation", "rs1", "[Editor] Raster state created : rs1.", nullptr, 2, 1,
             {"CULL_NONE", "CULL_FRONT", "CULL_BACK"}, "CULL_FRONT", "Save", "rs1.qvrs",
             "[Editor] Saved raster state 'rs1' to ", "cullMode"},
            {"Samplers View", "Sampler Creation", "sa1", "[Editor] Sampler created : sa1.", nullptr, 3, 0,
             {"TEXTURE_ADDRESS_WRAP", "TEXTURE_ADDRESS_BORDER", "TEXTURE_ADDRESS_CLAMP", "TEXTURE_ADDRESS_MIRROR",
              "TEXTURE_ADDRESS_MIRROR_ONCE"},
             "TEXTURE_ADDRESS_CLAMP", "Save", "sa1.qvsa", "[Editor] Saved sampler 'sa1' to ", "addressU"},
        };
        // A start of its own per row: each begins from the first start's layout.
        for (const StatePanelEndToEndRow& row : rows)
        {
            SCOPED_TRACE(row.view);
            EditorSession editor;
            startEditor(editor);
            HWND log = logOf(editor);
            ASSERT_NE(log, nullptr);
            HWND bar = nullptr;
            HWND container = panelContainer(editor, log, bar);
            ASSERT_NE(container, nullptr);
            ASSERT_TRUE(chooseView(editor, bar, row.view));
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                return groupWith(editor, container, row.enableCheck, row.combosInGroup) != nullptr &&
                       !within(editor.findChildren("BUTTON", "+"), container).empty();
            }));
            ASSERT_TRUE(createInPanel(editor, container, log, row.creationTitle, row.name, row.createdLine))
                << describeEdits(editor);
            HWND group = groupWith(editor, container, row.enableCheck, row.combosInGroup);
            ASSERT_NE(group, nullptr) << describeWindows(editor, container);
            const std::vector<HWND> combos = combosOf(editor, group);
            ASSERT_GT(combos.size(), row.comboInGroup);
            HWND combo = combos[row.comboInGroup];
            if (row.enableCheck != nullptr)
            {
                const std::vector<HWND> enable = within(editor.findChildren("CheckBox", row.enableCheck), group);
                ASSERT_EQ(enable.size(), 1u);
                // Where the back-end's fresh object has the switch off, the combo box waits for its reply.
                if (!IsWindowEnabled(combo))
                    EditorSession::clickAt(enable.front(), 8, 6);
            }
            ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowEnabled(combo) != FALSE; }));
            std::vector<std::string> sorted = row.entries;
            std::sort(sorted.begin(), sorted.end());
            const int index = int(std::find(sorted.begin(), sorted.end(), row.entry) - sorted.begin());
            ASSERT_TRUE(chooseComboEntry(editor, combo, index, int(sorted.size())));

            qvExport::Node* saved = nullptr;
            const qvExport::ExporterLoadResult parsed =
                saveFromPanel(editor, container, log, row.saveButton, row.file, row.savedLine, saved);
            ASSERT_NE(saved, nullptr) << readFile(folder / row.file) << describeEdits(editor);
            EXPECT_EQ(stringMember(saved, row.key), row.entry);
            savePicture(editor, std::string("editor-") + row.name + "-panel.bmp");
            EXPECT_EQ(editor.close(), 0);
        }
    }

    TEST_F(EditorEndToEnd, TenStartsAndClosesInARowAllEndWithZero)
    {
        for (int run = 0; run < 10; ++run)
        {
            SCOPED_TRACE(run);
            EditorSession editor;
            startEditor(editor);
            ASSERT_EQ(editor.close(), 0);
        }
    }
}
