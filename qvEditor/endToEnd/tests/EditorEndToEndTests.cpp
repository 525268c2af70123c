// The editor program run as a user runs it: started in a fresh folder, looked at on the screen, typed into
// with real input and closed with WM_CLOSE. Each test waits on what the editor shows, never for a set time.

#include <qvEditor/endToEnd/EditorSession.h>
#include <qvEditor/endToEnd/EditorViews.h>
#include <qvEditor/endToEnd/FileDialogs.h>
#include <qvEditor/endToEnd/ScreenChecks.h>
#include <qvEditor/endToEnd/ViewOnScreen.h>
#include <qvEditor/endToEnd/ViewReadBack.h>
#include <testSupport/ScreenCapture.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <tuple>

using qvEditorEndToEnd::EditorSession;
using qvEditorEndToEnd::answerFileDialog;
using qvEditorEndToEnd::chooseView;
using qvEditorEndToEnd::clickMenuEntry;
using qvEditorEndToEnd::logOf;
using qvEditorEndToEnd::logViewOf;
using qvEditorEndToEnd::menuEntryMiddle;
using qvEditorEndToEnd::screenRectOf;
using qvEditorEndToEnd::viewMenuEntries;
using qvEditorEndToEnd::viewMenuRowHeight;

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

    // The UI's background colour, which a window shows where nothing is drawn.
    constexpr int UI_BACKGROUND[3] = {12, 12, 12};

    HWND engineViewWindow(const EditorSession& editor, POINT& inView);
    size_t shadesShownOver(HWND window);

    // The whole X screen saved under the artifacts, as the user sees it.
    void saveScreen(const std::string& name)
    {
        const qvImages::Image shown =
            qvTestSupport::captureScreen({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        EXPECT_TRUE(EditorSession::saveBmp(shown, std::string(QV_ARTIFACTS_DIR) + "/" + name));
    }
    HWND sceneTreeOf(const EditorSession& editor);

    // Clicks the first row of a list until what that selection shows is there, within the session's default
    // timeout: an entry added by a reply may not be listed yet at the first click. Clicks a second apart, more
    // than a double-click time, so none is a double click.
    bool selectFirstRowUntil(HWND list, const std::function<bool()>& shown)
    {
        return EditorSession::waitUntil([&] {
            EditorSession::clickAt(list, 20, 6);
            return EditorSession::waitUntil(shown, std::chrono::milliseconds(1000));
        });
    }

    // A shown pop-up of the class and the text (either empty for any): a window of the process without a
    // child's style, the last one Windows lists; null while none shows. A combo box's list is its class's
    // only such window.
    HWND shownPopup(const EditorSession& editor, const std::string& className, const std::string& title)
    {
        HWND popup = nullptr;
        for (HWND candidate : editor.findInProcess(className, title))
            if (!EditorSession::hasStyle(candidate, WS_CHILD))
                popup = candidate;
        return popup;
    }

    // The same once one shows, within the session's default timeout; null when none did.
    HWND waitForPopup(const EditorSession& editor, const std::string& className, const std::string& title)
    {
        HWND popup = nullptr;
        EditorSession::waitUntil([&] { return (popup = shownPopup(editor, className, title)) != nullptr; });
        return popup;
    }

    // The first window of the process with the text, child or not (the mesh import window has a child's
    // style); null when none shows.
    HWND windowTitled(const EditorSession& editor, const std::string& title)
    {
        const std::vector<HWND> shown = editor.findInProcess("", title);
        return shown.empty() ? nullptr : shown.front();
    }

    // The same, once one shows within the session's default timeout.
    HWND waitForWindowTitled(const EditorSession& editor, const std::string& title)
    {
        HWND found = nullptr;
        EditorSession::waitUntil([&] { return (found = windowTitled(editor, title)) != nullptr; });
        return found;
    }

    // How many times the part stands in the text.
    size_t occurrencesOf(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // Visible windows of the class in the ancestor, left to right (then top to bottom).
    std::vector<HWND> partsLeftToRight(const EditorSession& editor, const char* className, HWND ancestor,
                                       const char* label = "")
    {
        std::vector<HWND> parts;
        for (HWND part : editor.findChildren(className, label))
            if (IsChild(ancestor, part))
                parts.push_back(part);
        std::sort(parts.begin(), parts.end(), [](HWND a, HWND b) {
            const RECT ra = screenRectOf(a), rb = screenRectOf(b);
            return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
        });
        return parts;
    }

    // Top to bottom, then left to right, as the screen shows them.
    void sortTopToBottom(std::vector<HWND>& windows)
    {
        std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) {
            const RECT ra = screenRectOf(a), rb = screenRectOf(b);
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
    }

    // The windows of the class whose parent is the group, top to bottom, then left to right.
    std::vector<HWND> resourceGroupParts(const EditorSession& editor, const char* className, HWND group)
    {
        std::vector<HWND> parts;
        for (HWND part : editor.findChildren(className))
            if (GetParent(part) == group)
                parts.push_back(part);
        sortTopToBottom(parts);
        return parts;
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
        void startEditor(EditorSession& editor, const char* arguments = "--api d3d11")
        {
            const std::string program = (programFolder() / "qvEditor.exe").string();
            ASSERT_TRUE(editor.start(program, folder.string(), arguments)) << program;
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

        // Started, with the "Scene" tab's log, command line and engine view found (inView: a point in the view).
        void startWithEngineView(EditorSession& editor, HWND& log, HWND& command, HWND& view, POINT& inView)
        {
            ASSERT_NO_FATAL_FAILURE(startEditor(editor));
            log = logViewOf(editor);
            command = commandLineOf(editor);
            ASSERT_NE(log, nullptr) << describeEdits(editor);
            ASSERT_NE(command, nullptr);
            view = engineViewWindow(editor, inView);
            ASSERT_NE(view, nullptr);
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

        // The log panel's edit for commands, once shown: the panel shows its log and its edit one after the
        // other, and the tab strip may be drawn before either. Null when none shows within the default timeout.
        static HWND commandLineOf(const EditorSession& editor)
        {
            HWND found = nullptr;
            EditorSession::waitUntil([&] {
                // The first one Windows lists: a panel's name edits come after it.
                for (HWND edit : editor.findChildren("RICHEDIT50W"))
                    if (!EditorSession::hasStyle(edit, ES_READONLY) && !EditorSession::hasStyle(edit, ES_MULTILINE))
                    {
                        found = edit;
                        return true;
                    }
                return false;
            });
            return found;
        }

        // The rich edits with their styles and texts, for a failure's message.
        static std::string describeEdits(const EditorSession& editor)
        {
            std::string description;
            for (HWND edit : editor.findChildren("RICHEDIT50W"))
            {
                char style[32];
                std::snprintf(style, sizeof(style), "%08lx",
                              static_cast<unsigned long>(GetWindowLongA(edit, GWL_STYLE)));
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
                const RECT area = screenRectOf(parent);
                const long size = long(area.right - area.left) * long(area.bottom - area.top);
                if (size > bestArea || (parent == best && screenRectOf(candidate).left < screenRectOf(bar).left))
                {
                    best = parent;
                    bestArea = size;
                    bar = candidate;
                }
            }
            return best;
        }

        // Started, with the log view found (or made) and the container a panel goes into, with its tool bar.
        void startWithPanelContainer(EditorSession& editor, HWND& log, HWND& bar, HWND& container,
                                     const char* arguments = "--api d3d11")
        {
            ASSERT_NO_FATAL_FAILURE(startEditor(editor, arguments));
            log = logViewOf(editor);
            ASSERT_NE(log, nullptr);
            container = panelContainer(editor, log, bar);
            ASSERT_NE(container, nullptr);
        }

        // The test project's compositor's clear colour (0.2, 0.4, 0.1) as the view's sRGB back buffer holds it.
        static constexpr int TEST_PROJECT_CLEAR[3] = {124, 170, 89};

        // The test project's files copied into the folder.
        static void copyTestProject(const std::filesystem::path& into)
        {
            for (const auto& file : std::filesystem::directory_iterator(QV_EDITOR_PROJECT_FIXTURE_DIR))
                std::filesystem::copy_file(file.path(), into / file.path().filename());
        }

        // The test project copied into the row's folder and the editor started on it with the API; once its
        // compositor is created, the material panel chosen in the panel container, with its list shown.
        void startOnTheTestProjectWithTheMaterialPanel(EditorSession& editor, const char* api, HWND& log, HWND& bar,
                                                       HWND& container, std::vector<HWND>& lists)
        {
            copyTestProject(folder);
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(
                editor, log, bar, container, ("--api " + std::string(api) + " " + (folder / "fixture.qvs").string()).c_str()));
            ASSERT_TRUE(EditorSession::waitUntil(
                [&] { return logShows(log, {"[Editor] Compositor created : fixtureCompositor."}); }))
                << EditorSession::getText(log);
            ASSERT_TRUE(chooseView(editor, bar, "Materials View"));
            ASSERT_TRUE(EditorSession::waitUntil(
                [&] { return !(lists = within(editor.findChildren("ListBox"), container)).empty(); }))
                << describeWindows(editor, container);
        }

        // The view chosen in the container, once its "+" shows, and an object of the name made in it through
        // createInPanel.
        void createInView(EditorSession& editor, HWND bar, HWND container, HWND log, const std::string& view,
                          const std::string& title, const std::string& name, const std::string& createdLine)
        {
            ASSERT_TRUE(chooseView(editor, bar, view)) << view;
            const auto addShown = [&] { return !within(editor.findChildren("BUTTON", "+"), container).empty(); };
            ASSERT_TRUE(EditorSession::waitUntil(addShown))
                << describeWindows(editor, container) << EditorSession::getText(log);
            ASSERT_TRUE(createInPanel(editor, container, log, title, name, createdLine)) << describeEdits(editor);
        }

        // "Shaders View" in the container and a shader of the name made in it; resourceTabs: the panel's tabs
        // of bindings and buffers.
        // The shader panel's resource tabs: its only tab window, or null while it has none or two.
        static HWND resourceTabsIn(const EditorSession& editor, HWND container)
        {
            const std::vector<HWND> tabs = within(editor.findChildren("TabWindow"), container);
            return tabs.size() == 1 ? tabs.front() : nullptr;
        }

        void openShaderPanelWithShader(EditorSession& editor, HWND container, HWND log, HWND bar,
                                       const std::string& name, HWND& resourceTabs)
        {
            ASSERT_TRUE(chooseView(editor, bar, "Shaders View"));
            resourceTabs = nullptr;
            // The tabs may show before the shaders' own "+" beside them (one run in a few).
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                resourceTabs = resourceTabsIn(editor, container);
                return resourceTabs != nullptr &&
                       !outside(within(editor.findChildren("BUTTON", "+"), container), resourceTabs).empty();
            })) << describeWindows(editor, container);
            ASSERT_TRUE(createInPanel(editor, container, log, "Shader Creation", name,
                                      "[Editor] Shader created : " + name + ".", resourceTabs))
                << describeWindows(editor, container) << EditorSession::getText(log);
        }

        // The chooser window of the title, once shown: its first item clicked, then its "Ok" (after the picture
        // of the name when one is given), until the window hides.
        void chooseFirstOffered(EditorSession& editor, const std::string& title, const std::string& pictureName = "")
        {
            const HWND chooser = waitForPopup(editor, "", title);
            ASSERT_NE(chooser, nullptr) << title;
            const std::vector<HWND> offered = within(editor.findInProcess("ListBox"), chooser);
            const std::vector<HWND> ok = within(editor.findInProcess("BUTTON", "Ok"), chooser);
            ASSERT_EQ(offered.size(), 1u);
            ASSERT_EQ(ok.size(), 1u);
            // "Ok" without a selection keeps the window: a row clicked while the window was still being placed
            // selected nothing, and is clicked again (a second later, so not as a double click) while the window
            // stays.
            bool first = true;
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                if (IsWindowVisible(chooser))
                {
                    EditorSession::clickAt(offered.front(), 20, 6);
                    if (first && !pictureName.empty())
                        savePicture(editor, pictureName);
                    first = false;
                    EditorSession::click(ok.front());
                }
                return EditorSession::waitUntil([&] { return !IsWindowVisible(chooser); },
                                                std::chrono::milliseconds(1000));
            })) << "\""
                << title << "\" still shown after \"Ok\"";
        }

        // The shader panel's steps its rows share, defined beside them: the program through the chooser
        // "Shader Programs" until the panel's program name shows it; a tab of its resource tabs shown ("Textures",
        // "Samplers", "UAV", "Constant Buffers", "Instance Buffers"); on "Constant Buffers", a buffer and a pass
        // slot added and the vector typed and sent, its boxes (vector) showing the reply.
        void chooseShaderProgram(EditorSession& editor, HWND container, HWND& resourceTabs, HWND log,
                                 const std::string& program);
        void showShaderResourceTab(EditorSession& editor, HWND resourceTabs, size_t tab);
        void addConstantBufferVector(EditorSession& editor, HWND container, HWND resourceTabs,
                                     const std::vector<std::string>& typed, std::vector<HWND>& vector);
        // The texture-binding rows' common way, with or without the frame drawn with the shader.
        void shaderPanelBindsATextureAndABuffer(bool drawFrame);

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
                if (resourceGroupParts(editor, "Combo", group).size() != combos)
                    continue;
                if (checkLabel != nullptr)
                {
                    bool holds = false;
                    for (HWND check : editor.findChildren("CheckBox", checkLabel))
                        holds = holds || GetParent(check) == group;
                    if (!holds)
                        continue;
                }
                const RECT area = screenRectOf(group);
                if (found == nullptr || area.top < screenRectOf(found).top ||
                    (area.top == screenRectOf(found).top && area.left < screenRectOf(found).left))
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

        // The largest window of the toolkit's without a text in the container: the panel's preview.
        static HWND previewWindowIn(const EditorSession& editor, HWND container)
        {
            HWND best = nullptr;
            LONG bestArea = 0;
            for (HWND window : within(editor.findChildren("WinApiWindow_Parent", ""), container))
            {
                RECT area = {};
                if (!EditorSession::getText(window).empty() || !GetClientRect(window, &area))
                    continue;
                if (area.right * area.bottom > bestArea)
                {
                    best = window;
                    bestArea = area.right * area.bottom;
                }
            }
            return best;
        }

        // Empty when the container's preview shows its frames on the screen (more than the UI's background,
        // and what the check asks when given), else why not; what it showed is kept under artifacts/ with the
        // name.
        static std::string previewOnScreen(const EditorSession& editor, HWND container, const std::string& name,
                                           const std::function<bool(const qvImages::Image&, std::string&)>& check = nullptr)
        {
            HWND preview = nullptr;
            qvImages::Image shown;
            std::string why = "no preview window in the panel";
            const bool drawn = EditorSession::waitUntil([&] {
                preview = previewWindowIn(editor, container);
                if (preview == nullptr)
                    return false;
                shown = qvEditorEndToEnd::captureClientOnScreen(preview, why);
                return shown.getDataByteSize() > 0 &&
                       qvEditorEndToEnd::screenShowsMoreThan(shown, UI_BACKGROUND, 0.5, why) &&
                       (!check || check(shown, why));
            });
            if (shown.getDataByteSize() > 0)
                EditorSession::saveBmp(shown, std::string(QV_ARTIFACTS_DIR) + "/" + name + "-screen.bmp");
            return drawn ? std::string() : why;
        }

        static std::vector<HWND> outside(const std::vector<HWND>& windows, HWND ancestor)
        {
            std::vector<HWND> kept;
            for (HWND window : windows)
                if (ancestor == nullptr || !IsChild(ancestor, window))
                    kept.push_back(window);
            return kept;
        }

        // The combo box's list opens below it, ten rows of its text height plus 4 pixels; a longer list
        // scrolls by a row per click on the strip's lower arrow. Chooses the entry at the index of the
        // list's order (by label).
        static bool chooseComboEntry(const EditorSession& editor, HWND combo, int index, int entryCount)
        {
            constexpr int VISIBLE = 10;
            EditorSession::clickAt(combo, 10, 8);
            const HWND list = waitForPopup(editor, "Combo", "");
            if (list == nullptr)
                return false;
            const RECT area = screenRectOf(list);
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

        static bool creationWindowShown(const EditorSession& editor, const std::string& title)
        {
            return windowTitled(editor, title) != nullptr;
        }

        // The creation window of the title, once shown with the keyboard focus in it (in its name field).
        static bool waitForCreationWindow(const EditorSession& editor, const std::string& title)
        {
            return EditorSession::waitUntil([&] {
                for (HWND window : editor.findInProcess("", title))
                    if (EditorSession::hasFocus(window))
                        return true;
                return false;
            });
        }

        // The creation window of the title opened by the "+" given, clicked again while no such window shows;
        // true once it has the keyboard focus.
        static bool openCreationWindow(const EditorSession& editor, HWND add, const std::string& title)
        {
            return EditorSession::clickUntil(add, [&] { return creationWindowShown(editor, title); }) &&
                   waitForCreationWindow(editor, title);
        }

        // The panel's "+", the name typed into the creation window and Enter; true once the log holds the
        // kind's created line, and the panel's list then shows the object selected.
        // Windows inside apart (a panel's own tabs, say) are not the panel's "+" nor its list.
        bool createInPanel(EditorSession& editor, HWND container, HWND log, const std::string& title,
                           const std::string& name, const std::string& createdLine, HWND apart = nullptr)
        {
            const std::vector<HWND> add = outside(within(editor.findChildren("BUTTON", "+"), container), apart);
            if (add.empty())
                return false;
            if (!openCreationWindow(editor, add.front(), title))
                return false;
            EditorSession::typeText(name);
            EditorSession::pressKey(VK_RETURN);
            if (!EditorSession::waitUntil([&] { return logShows(log, {createdLine}); }))
                return false;
            const std::vector<HWND> lists = outside(within(editor.findChildren("ListBox"), container), apart);
            if (lists.empty())
                return false;
            EditorSession::clickAt(lists.front(), 20, 6);
            // Selected once the name edit shows it.
            return EditorSession::waitUntil(
                [&] { return !within(editor.findChildren("RICHEDIT50W", name), container).empty(); });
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
            // Accepted with the dialog's own button: an Enter's release reaching the panel's focused save
            // button after the dialog would open the dialog again.
            if (!answerFileDialog(editor, folder / file, "&Save"))
                return parsed;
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

        void savePicture(EditorSession& editor, const std::string& name)
        {
            picture = editor.captureImage();
            EXPECT_TRUE(EditorSession::saveBmp(picture, std::string(QV_ARTIFACTS_DIR) + "/" + name));
        }

        // The mesh panel's memory taken: the "Static" in the container whose text ends with " B".
        static std::string meshMemoryText(const EditorSession& editor, HWND container)
        {
            for (HWND candidate : within(editor.findChildren("Static"), container))
            {
                const std::string shown = EditorSession::getText(candidate);
                if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, " B") == 0)
                    return shown;
            }
            return std::string();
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
            // The tab's engine view, drawn by the graphics thread in the basic compositor's colour, as its
            // "Take screen" saves it (the screen does not show it under Wine). Taken again until then: a press
            // before the view's set-up gets no picture.
            qvImages::Image view;
            EXPECT_TRUE(EditorSession::waitUntil([&] {
                return qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), view, reason) &&
                       qvEditorEndToEnd::showsOnlyBasicClear(view, reason);
            })) << reason;
            EXPECT_TRUE(EditorSession::saveBmp(view, std::string(QV_ARTIFACTS_DIR) + "/editor-start-view.bmp"));
            EXPECT_TRUE(IsZoomed(editor.getMainWindow()));
            EXPECT_EQ(editor.close(), 0);
        }
        EXPECT_EQ(savedTabs(), std::vector<std::string>{"Scene"});
        // The tab's containers are kept, and a window maximised over a monitor without taskbar stays maximised.
        const std::string first = readFile(folder / "qvEditor_cfg.json");
        EXPECT_NE(first.find("\"type\": \"GRAPH_INTERACTION\""), std::string::npos) << first;
        EXPECT_NE(first.find("\"type\": \"ENGINE\""), std::string::npos) << first;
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
        HWND log = logViewOf(editor);
        HWND command = commandLineOf(editor);
        ASSERT_NE(log, nullptr);
        ASSERT_NE(command, nullptr);

        ASSERT_TRUE(EditorSession::clickToFocus(command));
        EditorSession::typeText("print(1)");
        EditorSession::pressKey(VK_RETURN);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] print(1)", "[GraphicsThread] 1"});
        })) << describeEdits(editor);

        ASSERT_TRUE(EditorSession::clickToFocus(command));
        EditorSession::typeText("x(");
        EditorSession::pressKey(VK_RETURN);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return occurrencesOf(EditorSession::getText(log), "[CommandLineInterpreter]") >= 2;
        })) << describeEdits(editor);
        EXPECT_EQ(editor.close(), 0);
    }

    // The new tab comes in front with a log view of its own; the scene tab's one is hidden.
    void openNewTab(EditorSession& editor, HWND sceneLog, int x, int y)
    {
        const POINT client = editor.getClientOffset();
        // Clicked again at the same point while no new tab shows: the new tab then stands there, in front of
        // the "+", so a late first click's tab is only chosen once more.
        EXPECT_TRUE(EditorSession::clickUntil(editor.getMainWindow(), x - int(client.x), y - int(client.y), [&] {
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
        HWND sceneLog = logViewOf(editor);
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

    // The "Scene" tab's engine view: the window under a point above its "Take screen" button's row, which
    // comes back in inView. Null without one such button.
    HWND engineViewWindow(const EditorSession& editor, POINT& inView)
    {
        return qvEditorEndToEnd::engineViewOf(editor, inView);
    }

    // What a command typed into the command line prints on the graphics thread after its tag, to the line's
    // end: the statements, then print('tag|'..values). Empty when no such line came. Commands have no spaces:
    // typed characters reach DirectInput as the keys of their code's number, and a space's is D, which Wine
    // may keep down.
    std::string printedByCommand(HWND command, HWND log, const std::string& statements, const std::string& tag,
                                 const std::string& values)
    {
        if (!EditorSession::clickToFocus(command))
            return std::string();
        EditorSession::typeText(statements + "print('" + tag + "|'.." + values + ")");
        EditorSession::pressKey(VK_RETURN);
        const std::string printed = "[GraphicsThread] " + tag + "|";
        std::string line;
        EditorSession::waitUntil([&] {
            const std::string text = EditorSession::getText(log);
            const size_t at = text.find(printed);
            if (at == std::string::npos)
                return false;
            line = text.substr(at + printed.size(), text.find_first_of("\r\n", at) - at - printed.size());
            return true;
        });
        return line;
    }

    // The "Scene" tab's engine view under real input: the right button held in it and W pressed, both through
    // SendInput with their scan codes, which the editor reads through DirectInput. Its render camera is read
    // through typed commands while no button is held (the text typed would reach DirectInput as keys too).
    TEST_F(EditorEndToEnd, TheRightButtonHeldInTheEngineViewAndWMoveItsCameraAlongItsOwnZ)
    {
        EditorSession editor;
        HWND log = nullptr, command = nullptr, view = nullptr;
        POINT inView = {};
        ASSERT_NO_FATAL_FAILURE(startWithEngineView(editor, log, command, view, inView));
        RECT viewArea = {};
        ASSERT_TRUE(GetClientRect(view, &viewArea));

        // Position x y z, then the direction through the view's middle pixel (the camera's own +z) x y z.
        int reads = 0;
        const auto readCamera = [&](float(&camera)[6]) {
            const std::string line = printedByCommand(
                command, log,
                "c=qvGraphics.CameraManager.createOrRetrieve('ENGINE_WINDOW_0_CAMERA')p=c:getPositionAbsolute()"
                "f=c:getDirectionAtPixelWorld(" +
                    std::to_string(viewArea.right / 2) + "," + std::to_string(viewArea.bottom / 2) + ")",
                "CAMERA_READ_" + std::to_string(++reads),
                "p._x..'|'..p._y..'|'..p._z..'|'..f._x..'|'..f._y..'|'..f._z");
            return std::sscanf(line.c_str(), "%f|%f|%f|%f|%f|%f", &camera[0], &camera[1], &camera[2], &camera[3],
                               &camera[4], &camera[5]) == 6;
        };
        // A first right click makes the camera's devices: DirectInput reports only keys pressed after that.
        // The command read after it runs once the graphics thread has handled the click.
        SetCursorPos(inView.x, inView.y);
        EditorSession::sendRightButton(true);
        EditorSession::sendRightButton(false);
        float before[6] = {};
        ASSERT_TRUE(readCamera(before)) << describeEdits(editor);

        constexpr WORD W_SCAN_CODE = 17;
        // The key is held two seconds; the camera moves 2 units a second.
        SetCursorPos(inView.x, inView.y);
        EditorSession::sendRightButton(true);
        EditorSession::sendKey(W_SCAN_CODE, true);
        Sleep(2000);
        EditorSession::sendKey(W_SCAN_CODE, false);
        EditorSession::sendRightButton(false);

        float after[6] = {};
        ASSERT_TRUE(readCamera(after)) << describeEdits(editor);
        const float moved[3] = {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
        const float length = std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
        // The press reaches the graphics thread a few of its turns late (under Wine's software rasteriser a
        // turn may take a few hundred milliseconds), the release reaches DirectInput at once: the camera
        // moves for less than the two seconds, at most the 4 units they allow.
        EXPECT_GT(length, 0.05f) << "the camera did not move" << describeEdits(editor);
        EXPECT_LT(length, 4.2f);
        std::printf("The view's camera moved %.3f %.3f %.3f with W held two seconds, its own +z %.3f %.3f %.3f\n",
                    moved[0], moved[1], moved[2], after[3], after[4], after[5]);
        // Along its own +z as the move ended (a first step may turn it by the pointer's placing before it moves).
        const float* forward = after + 3;
        const float forwardLength =
            std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
        if (length > 0.f && forwardLength > 0.f)
            EXPECT_GT((moved[0] * forward[0] + moved[1] * forward[1] + moved[2] * forward[2]) /
                          (length * forwardLength),
                      0.98f)
                << moved[0] << " " << moved[1] << " " << moved[2] << " against " << forward[0] << " " << forward[1]
                << " " << forward[2];
        EXPECT_EQ(editor.close(), 0);
    }

    // Another view chosen in the engine view's container tears the engine view down: its components and its
    // picking targets go, and the graphics thread reports nothing while it does.
    TEST_F(EditorEndToEnd, AnotherViewInItsContainerErasesTheEngineViewsComponentsAndTargets)
    {
        EditorSession editor;
        HWND log = nullptr, command = nullptr, view = nullptr;
        POINT inView = {};
        ASSERT_NO_FATAL_FAILURE(startWithEngineView(editor, log, command, view, inView));

        // Whether the view's pick target is gone, as the graphics thread sees it.
        const auto targetGone = [&](const std::string& tag) {
            return printedByCommand(command, log, "", tag,
                                    "tostring(qvGraphics.TextureManager.get('ENGINE_WINDOW_0_PICK_BUFFER')==nil)");
        };
        EXPECT_EQ(targetGone("PICK_TARGET_SHOWN"), "false") << describeEdits(editor);

        const size_t logSize = EditorSession::getText(log).size();
        HWND bar = nullptr;
        HWND container = panelContainer(editor, log, bar);
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(IsChild(container, view));
        ASSERT_TRUE(chooseView(editor, bar, "Buffers View"));
        EXPECT_TRUE(EditorSession::waitUntil([&] { return editor.findChildren("BUTTON", "Take screen").empty(); }));
        EXPECT_EQ(targetGone("PICK_TARGET_CLOSED"), "true") << describeEdits(editor);
        const std::string added = EditorSession::getText(log).substr(logSize);
        EXPECT_EQ(occurrencesOf(added, "[GraphicsThread]"), 1u) << added;
        EXPECT_EQ(editor.close(), 0);
    }

    // Replaces what the edit holds with the text as a user does: to its end, back over what it shows, then
    // the text typed.
    void replaceResourceEditText(HWND edit, const std::string& text)
    {
        const size_t shown = EditorSession::getText(edit).size();
        EditorSession::clickToFocus(edit);
        EditorSession::pressKey(VK_END);
        for (size_t i = 0; i < shown; ++i)
            EditorSession::pressKey(VK_BACK);
        EditorSession::typeText(text);
    }

    // What the edits show, joined with spaces, for comparing and for a failure's message.
    std::string resourceEditTexts(const std::vector<HWND>& edits)
    {
        std::string texts;
        for (HWND edit : edits)
            texts += (texts.empty() ? "" : " ") + EditorSession::getText(edit);
        return texts;
    }

    // The pixels of the window's part of the main window's picture, row after row, BGRA8; empty when the
    // window lies outside the picture.
    std::string resourcePanelPixelsOf(const EditorSession& editor, HWND window)
    {
        const qvImages::Image picture = editor.captureImage();
        RECT area = {};
        RECT part = {};
        if (!editor.getCaptureArea(area) || !GetWindowRect(window, &part))
            return std::string();
        const int width = int(picture.getWidth(0));
        const int height = int(picture.getHeight(0));
        const int left = part.left - area.left, top = part.top - area.top;
        const int right = part.right - area.left, bottom = part.bottom - area.top;
        if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom)
            return std::string();
        const unsigned char* data = picture.getDataPtr();
        std::string pixels;
        for (int y = top; y < bottom; ++y)
            pixels.append(reinterpret_cast<const char*>(data) + (size_t(y) * size_t(width) + size_t(left)) * 4,
                          size_t(right - left) * 4);
        return pixels;
    }

    // One row per kind: the view and the object created in it; each row then drives what its kind has.
    struct ResourcePanelEndToEndRow
    {
        const char* view;
        const char* creationTitle;
        const char* name;
        const char* createdLine;
    };

    TEST_F(EditorEndToEnd, TheBufferCameraAndRenderQueuePanelsCreateAndChangeTheirObjects)
    {
        const std::vector<ResourcePanelEndToEndRow> rows = {
            {"Buffers View", "Buffer Creation", "b1", "[Editor] Buffer created : b1."},
            {"Camera View", "Camera Creation", "cam1", "[Editor] Camera created : cam1."},
            {"Render Queues View", "Render Queue Creation", "rq1", "[Editor] Render queue created : rq1."},
        };
        for (const ResourcePanelEndToEndRow& row : rows)
        {
            SCOPED_TRACE(row.view);
            const std::string name = row.name;
            EditorSession editor;
            HWND log = nullptr, bar = nullptr, container = nullptr;
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
            ASSERT_NO_FATAL_FAILURE(
                createInView(editor, bar, container, log, row.view, row.creationTitle, row.name, row.createdLine));

            if (name == "b1")
            {
                // The settings group holds the size edit above the count edit, and "Update".
                const std::vector<HWND> update = within(editor.findChildren("BUTTON", "Update"), container);
                ASSERT_EQ(update.size(), 1u) << describeWindows(editor, container);
                const std::vector<HWND> edits = resourceGroupParts(editor, "RICHEDIT50W", GetParent(update.front()));
                ASSERT_EQ(edits.size(), 2u) << describeWindows(editor, container);
                // A fresh buffer has no elements.
                ASSERT_TRUE(EditorSession::waitUntil([&] { return resourceEditTexts(edits) == "0 0"; }))
                    << resourceEditTexts(edits);
                replaceResourceEditText(edits[0], "16");
                replaceResourceEditText(edits[1], "1024");
                EditorSession::click(update.front());
                // The edits paint what is typed; their window texts are what the panel shows from the reply.
                EXPECT_TRUE(EditorSession::waitUntil([&] { return resourceEditTexts(edits) == "16 1024"; }))
                    << resourceEditTexts(edits);

                // The renderer's buffer as it writes its declaration: the save follows the update on the
                // graphics thread's queue, and the update's reply reads the values back from the buffer.
                qvExport::Node* saved = nullptr;
                const qvExport::ExporterLoadResult parsed =
                    saveFromPanel(editor, container, log, "Save", "b1.qvbu", "[Editor] Saved buffer 'b1' to ", saved);
                ASSERT_NE(saved, nullptr) << readFile(folder / "b1.qvbu") << describeEdits(editor);
                ASSERT_NE(saved->getMemberValue("elementByteSize"), nullptr) << readFile(folder / "b1.qvbu");
                ASSERT_NE(saved->getMemberValue("elementCount"), nullptr) << readFile(folder / "b1.qvbu");
                EXPECT_EQ(saved->getMemberValue("elementByteSize")->getValueAsInt(), 16);
                EXPECT_EQ(saved->getMemberValue("elementCount")->getValueAsInt(), 1024);
                EXPECT_FALSE(logShows(log, {"Could not load buffer 'b1'"})) << EditorSession::getText(log);
            }
            else if (name == "cam1")
            {
                // The state group shows the camera's position, x, y and z from left to right; the new camera
                // stands at the origin.
                const std::vector<HWND> fromActive =
                    within(editor.findChildren("BUTTON", "From active Camera"), container);
                ASSERT_EQ(fromActive.size(), 1u) << describeWindows(editor, container);
                const std::vector<HWND> edits =
                    resourceGroupParts(editor, "RICHEDIT50W", GetParent(fromActive.front()));
                ASSERT_EQ(edits.size(), 3u) << describeWindows(editor, container);
                EXPECT_TRUE(EditorSession::waitUntil([&] {
                    return resourceEditTexts(edits) == "0.000000 0.000000 0.000000";
                })) << resourceEditTexts(edits);
                // The state edits only show: their buttons stay disabled.
                EXPECT_FALSE(IsWindowEnabled(fromActive.front()));
            }
            else
            {
                const std::vector<HWND> raytraced = within(editor.findChildren("CheckBox", "Raytraced"), container);
                ASSERT_EQ(raytraced.size(), 1u) << describeWindows(editor, container);
                // What the user sees first is the switch drawn ticked. Both pictures are taken with the pointer
                // away from the switch, once its hover look is gone.
                const RECT panel = screenRectOf(container);
                const auto settled = [&] {
                    SetCursorPos(panel.right - 4, panel.bottom - 4);
                    std::string last;
                    EditorSession::waitUntil([&] {
                        const std::string shown = resourcePanelPixelsOf(editor, raytraced.front());
                        const bool same = !shown.empty() && shown == last;
                        last = shown;
                        return same;
                    });
                    return last;
                };
                const std::string unticked = settled();
                ASSERT_FALSE(unticked.empty());
                EditorSession::clickAt(raytraced.front(), 8, 6);
                EXPECT_TRUE(EditorSession::waitUntil([&] {
                    const std::string ticked = settled();
                    return !ticked.empty() && ticked != unticked;
                }));

                // The raytraced queue is offered to the shaders' texture slots. A shader panel's texture binding
                // opens the chooser "Textures / Compute buffers", whose items go by label: "AS. rq1" comes before
                // every "B. " and "T. " item. Chosen, its text reaches the graphics thread, which finds the
                // renderer's queue there and, on Direct3D 11, no acceleration structure to bind: it says so.
                // (The replies come in the order of the requests: the tick's came before the shader's.)
                HWND resourceTabs = nullptr;
                ASSERT_NO_FATAL_FAILURE(openShaderPanelWithShader(editor, container, log, bar, "s1", resourceTabs));
                const std::vector<HWND> addTexture = within(editor.findChildren("BUTTON", "+"), resourceTabs);
                const std::vector<HWND> bindings = within(editor.findChildren("ListBox"), resourceTabs);
                const std::vector<HWND> source = within(editor.findChildren("BUTTON", "..."), resourceTabs);
                ASSERT_EQ(addTexture.size(), 1u) << describeWindows(editor, container);
                ASSERT_EQ(bindings.size(), 1u) << describeWindows(editor, container);
                ASSERT_EQ(source.size(), 1u) << describeWindows(editor, container);
                EditorSession::click(addTexture.front());
                // The binding is selected once its source shows the default texture the add bound; the list
                // has its item only after the reply, so the click is made again until then.
                ASSERT_TRUE(selectFirstRowUntil(bindings.front(), [&] {
                    return !within(editor.findChildren("Static", "QUENVAR_DEFAULT_TEXTURE"), resourceTabs).empty();
                })) << describeWindows(editor, container);
                EditorSession::click(source.front());
                ASSERT_NO_FATAL_FAILURE(
                    chooseFirstOffered(editor, "Textures / Compute buffers", "editor-rq1-texture-chooser.bmp"));
                EXPECT_TRUE(EditorSession::waitUntil([&] {
                    return logShows(log,
                                    {"No render queue with an acceleration structure named 'rq1' for shader 's1'."});
                })) << EditorSession::getText(log);
            }
            savePicture(editor, std::string("editor-") + row.name + "-panel.bmp");
            EXPECT_EQ(editor.close(), 0);
        }
    }

    TEST_F(EditorEndToEnd, TheBlendStatePanelCreatesAStateAndSetsItsFirstTarget)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Blend States View", "Blend State Creation",
                                             "bs1", "[Editor] Blend state created : bs1."));

        // Target 0's group: the first of the eight.
        HWND group = groupWith(editor, container, "Enable", 7);
        ASSERT_NE(group, nullptr) << describeWindows(editor, container);
        const std::vector<HWND> enable = within(editor.findChildren("CheckBox", "Enable"), group);
        const std::vector<HWND> combos = resourceGroupParts(editor, "Combo", group);
        ASSERT_EQ(enable.size(), 1u);
        ASSERT_EQ(combos.size(), 7u);
        HWND source = combos.front();
        // The fresh state blends on no target: its factors are not editable until the switch's reply.
        ASSERT_TRUE(
            EditorSession::waitUntil([&] { return !IsWindowEnabled(source) && IsWindowEnabled(enable.front()); }));
        EditorSession::clickAt(enable.front(), 8, 6);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowEnabled(source) != FALSE; }));

        // The factors as the list orders them, by name.
        std::vector<std::string> factors = {"BLEND_ZERO",
                                            "BLEND_ONE",
                                            "BLEND_SRC_COLOR",
                                            "BLEND_INV_SRC_COLOR",
                                            "BLEND_SRC_ALPHA",
                                            "BLEND_INV_SRC_ALPHA",
                                            "BLEND_DEST_ALPHA",
                                            "BLEND_INV_DEST_ALPHA",
                                            "BLEND_DEST_COLOR",
                                            "BLEND_INV_DEST_COLOR",
                                            "BLEND_SRC_ALPHA_SAT",
                                            "BLEND_BLEND_FACTOR",
                                            "BLEND_INV_BLEND_FACTOR",
                                            "BLEND_SRC1_COLOR",
                                            "BLEND_INV_SRC1_COLOR",
                                            "BLEND_SRC1_ALPHA",
                                            "BLEND_INV_SRC1_ALPHA"};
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
            {"Depth Stencil States View",
             "Depth Stencil State Creation",
             "ds1",
             "[Editor] Depth stencil state created : ds1.",
             "Enable Depth",
             2,
             1,
             {"COMPARISON_NEVER", "COMPARISON_LESS", "COMPARISON_EQUAL", "COMPARISON_LESS_EQUAL", "COMPARISON_GREATER",
              "COMPARISON_NOT_EQUAL", "COMPARISON_GREATER_EQUAL", "COMPARISON_ALWAYS"},
             "COMPARISON_GREATER",
             "Save",
             "ds1.qvds",
             "[Editor] Saved depth stencil state 'ds1' to ",
             "depthFunc"},
            {"Raster States View",
             "Raster State Creation",
             "rs1",
             "[Editor] Raster state created : rs1.",
             nullptr,
             2,
             1,
             {"CULL_NONE", "CULL_FRONT", "CULL_BACK"},
             "CULL_FRONT",
             "Save",
             "rs1.qvrs",
             "[Editor] Saved raster state 'rs1' to ",
             "cullMode"},
            {"Samplers View",
             "Sampler Creation",
             "sa1",
             "[Editor] Sampler created : sa1.",
             nullptr,
             3,
             0,
             {"TEXTURE_ADDRESS_WRAP", "TEXTURE_ADDRESS_BORDER", "TEXTURE_ADDRESS_CLAMP", "TEXTURE_ADDRESS_MIRROR",
              "TEXTURE_ADDRESS_MIRROR_ONCE"},
             "TEXTURE_ADDRESS_CLAMP",
             "Save",
             "sa1.qvsa",
             "[Editor] Saved sampler 'sa1' to ",
             "addressU"},
        };
        // A start of its own per row: each begins from the first start's layout.
        for (const StatePanelEndToEndRow& row : rows)
        {
            SCOPED_TRACE(row.view);
            EditorSession editor;
            HWND log = nullptr, bar = nullptr, container = nullptr;
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
            ASSERT_TRUE(chooseView(editor, bar, row.view));
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                return groupWith(editor, container, row.enableCheck, row.combosInGroup) != nullptr &&
                       !within(editor.findChildren("BUTTON", "+"), container).empty();
            }));
            ASSERT_TRUE(createInPanel(editor, container, log, row.creationTitle, row.name, row.createdLine))
                << describeEdits(editor);
            HWND group = groupWith(editor, container, row.enableCheck, row.combosInGroup);
            ASSERT_NE(group, nullptr) << describeWindows(editor, container);
            const std::vector<HWND> combos = resourceGroupParts(editor, "Combo", group);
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

    // The material panel: a material made in it shows the PBS defaults, and a colour typed into the albedo edit
    // comes back from the graphics thread's reply as the edit's text.
    // On OpenGL, where the material's programs compile under Wine (the Direct3D 11 row of the preview is below).
    TEST_F(EditorEndToEnd, TheMaterialPanelCreatesAMaterialAndSetsItsAlbedo)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container, "--api gles"));
        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Materials View", "Material Creation", "ma1",
                                             "[Editor] Material created : ma1."));

        // A new material's albedo and specular, as the panel writes a colour; the albedo's group is left of the
        // specular's. (A group box's window text is not its label.)
        const std::string grey = "0.500000, 0.500000, 0.500000";
        std::vector<HWND> edits;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            edits = partsLeftToRight(editor, "RICHEDIT50W", container, grey.c_str());
            return edits.size() == 2u;
        })) << describeWindows(editor, container);
        replaceResourceEditText(edits.front(), "0.2 0.4 0.6");
        EditorSession::pressKey(VK_RETURN);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return EditorSession::getText(edits.front()) == "0.200000, 0.400000, 0.600000";
        })) << EditorSession::getText(edits.front());
        EXPECT_EQ(EditorSession::getText(edits.back()), grey);
        savePicture(editor, "editor-material-panel.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // The compositor panel: a compositor made in it, two nodes added with the node list's "+", and the
    // compositor saved from the panel: the renderer's declaration holds both nodes (the graphics thread runs
    // the requests in posting order, so the save follows the two additions).
    TEST_F(EditorEndToEnd, TheCompositorPanelCreatesACompositorAddsTwoNodesAndSavesIt)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Compositor View", "Compositor Creation",
                                             "co1", "[Editor] Compositor created : co1."));

        // The panel's "+" buttons in its order: the compositors', then the nodes'.
        const std::vector<HWND> add = within(editor.findChildren("BUTTON", "+"), container);
        ASSERT_GE(add.size(), 2u) << describeWindows(editor, container);
        EditorSession::click(add[1]);
        // A second click within the double-click time would reach the button as a double click.
        Sleep(GetDoubleClickTime() + 200);
        EditorSession::click(add[1]);
        qvExport::Node* saved = nullptr;
        const qvExport::ExporterLoadResult parsed =
            saveFromPanel(editor, container, log, "Save", "co1.qvco", "[Editor] Saved compositor 'co1' to ", saved);
        ASSERT_NE(saved, nullptr) << readFile(folder / "co1.qvco") << EditorSession::getText(log);
        qvExport::Node* nodes = saved->getMemberValue("nodes");
        ASSERT_NE(nodes, nullptr) << readFile(folder / "co1.qvco");
        EXPECT_EQ(nodes->getArraySize(), 2u) << readFile(folder / "co1.qvco");
        savePicture(editor, "editor-compositor-panel.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // Empty when the shown chooser of the title lies beside the button that opened it (a few pixels off its
    // left or right edge, over its height), whole inside the work area, and is drawn on the screen; else what
    // is wrong.
    std::string besideItsOpener(const EditorSession& editor, const std::string& title, HWND opener)
    {
        const HWND popup = waitForPopup(editor, "", title);
        if (popup == nullptr)
            return "no \"" + title + "\" shown";
        SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RECT work = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const RECT placed = screenRectOf(popup), button = screenRectOf(opener);
        const std::string where = "\"" + title + "\" at " + std::to_string(placed.left) + " " +
                                  std::to_string(placed.top) + " " + std::to_string(placed.right) + " " +
                                  std::to_string(placed.bottom) + ", its button at " + std::to_string(button.left) +
                                  " " + std::to_string(button.top) + " " + std::to_string(button.right) + " " +
                                  std::to_string(button.bottom);
        const long gapRight = placed.left - button.right, gapLeft = button.left - placed.right;
        if (!(gapRight >= 0 && gapRight <= 12) && !(gapLeft >= 0 && gapLeft <= 12))
            return where + ": not beside its button";
        if (placed.top > button.top || placed.bottom < button.bottom)
            return where + ": not over the button's height";
        if (placed.left < work.left || placed.top < work.top || placed.right > work.right || placed.bottom > work.bottom)
            return where + ": not inside the work area";
        if (placed.right - placed.left < 200 || placed.bottom - placed.top < 400)
            return where + ": smaller than the chooser";
        if (!EditorSession::waitUntil([&] { return shadesShownOver(popup) > 2; }))
            return where + ": not drawn on the screen";
        return std::string();
    }

    // A top-level chooser of the title (a pop-up list with "Ok"): its first entry chosen. False when it did
    // not open or did not close on "Ok".
    bool chooseFirstInPopup(const EditorSession& editor, const std::string& title, std::string& reason)
    {
        const HWND popup = waitForPopup(editor, "", title);
        reason = "no \"" + title + "\" window";
        if (popup == nullptr)
            return false;
        std::vector<HWND> lists, oks;
        for (HWND list : editor.findInProcess("ListBox"))
            if (IsChild(popup, list))
                lists.push_back(list);
        for (HWND ok : editor.findInProcess("BUTTON", "Ok"))
            if (IsChild(popup, ok))
                oks.push_back(ok);
        // Shown without a window manager, it may open under the maximised main window: brought in front, as
        // a user's click on it would.
        SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(popup);
        const RECT area = screenRectOf(popup);
        reason = "window at " + std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                 std::to_string(area.right) + " " + std::to_string(area.bottom) + ", ";
        reason +=
            std::to_string(lists.size()) + " lists and " + std::to_string(oks.size()) + " \"Ok\" in \"" + title + "\"";
        if (lists.size() != 1 || oks.size() != 1)
            return false;
        reason += ", \"" + title + "\" still shown after \"Ok\"";
        // "Ok" without a selection keeps the window: a row clicked while the window was still being placed
        // selected nothing, and is clicked again.
        return selectFirstRowUntil(lists.front(), [&] {
            EditorSession::click(oks.front());
            return EditorSession::waitUntil([&] { return !IsWindowVisible(popup); }, std::chrono::milliseconds(300));
        });
    }

    // The compositor panel drives what the engine view shows. It sits in a tab of its own, the engine view
    // filling the "Scene" tab's other container: c1's node, operations on the back buffer and a clear pass to
    // red, chosen in the engine view's compositor box, give a red frame through the view's "Take screen" (Wine
    // shows no present into a child window on the screen). Then the pass, turned into a scene pass, takes the
    // blend state bs1, as its label and the renderer's saved declaration show.
    TEST_F(EditorEndToEnd, TheCompositorPanelsClearPassShowsRedInTheEngineViewAndItsScenePassTakesABlendState)
    {
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor));
        POINT inView = {};
        HWND view = engineViewWindow(editor, inView);
        ASSERT_NE(view, nullptr);
        // The "Scene" tab holds no log: its other container, left of the engine view's, shows one.
        HWND log = logViewOf(editor);
        ASSERT_NE(log, nullptr) << describeEdits(editor);
        const int newTabX = secondTabX, tabY = secondTabY;
        const POINT client = editor.getClientOffset();
        const auto showTab = [&](int x) {
            EditorSession::clickAt(editor.getMainWindow(), x - int(client.x), tabY - int(client.y));
        };
        openNewTab(editor, log, newTabX, tabY);
        // The new tab's only container; the "Scene" tab's log, hidden, still gets the editor's lines.
        HWND bar = nullptr;
        HWND container = panelContainer(editor, log, bar);
        ASSERT_NE(container, nullptr);
        ASSERT_FALSE(IsChild(container, view));

        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Blend States View", "Blend State Creation",
                                             "bs1", "[Editor] Blend state created : bs1."));

        ASSERT_TRUE(chooseView(editor, bar, "Compositor View"));
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return within(editor.findChildren("ListBox"), container).size() == 5u;
        })) << describeWindows(editor, container);
        ASSERT_TRUE(
            createInPanel(editor, container, log, "Compositor Creation", "c1", "[Editor] Compositor created : c1."))
            << describeEdits(editor);
        // The panel's lists and "+" buttons in its order: compositors, nodes, operations, colour targets, passes.
        const std::vector<HWND> lists = within(editor.findChildren("ListBox"), container);
        const std::vector<HWND> add = within(editor.findChildren("BUTTON", "+"), container);
        ASSERT_EQ(lists.size(), 5u) << describeWindows(editor, container);
        ASSERT_EQ(add.size(), 5u) << describeWindows(editor, container);
        const std::vector<HWND> active = within(editor.findChildren("CheckBox", "Active"), container);
        ASSERT_EQ(active.size(), 1u);

        EditorSession::click(add[1]);
        ASSERT_TRUE(selectFirstRowUntil(lists[1], [&] { return IsWindowEnabled(active.front()) != FALSE; }))
            << "the node was not selected" << describeWindows(editor, container);
        EditorSession::click(add[2]);
        // Operations selected: the colour targets' "+" opens its chooser.
        ASSERT_TRUE(selectFirstRowUntil(lists[2],
                                        [&] {
                                            EditorSession::click(add[3]);
                                            return shownPopup(editor, "", "Color targets") != nullptr;
                                        }))
            << "the operations were not selected" << describeWindows(editor, container);
        EXPECT_EQ(besideItsOpener(editor, "Color targets", add[3]), "");
        std::string reason;
        savePicture(editor, "editor-compositor-target-chooser.bmp");
        ASSERT_TRUE(chooseFirstInPopup(editor, "Color targets", reason)) << reason;
        Sleep(GetDoubleClickTime() + 200);
        EditorSession::click(add[4]);
        HWND clearGroup = nullptr;
        ASSERT_TRUE(selectFirstRowUntil(lists[4],
                                        [&] {
                                            clearGroup = groupWith(editor, container, "Clear color", 0);
                                            return clearGroup != nullptr;
                                        }))
            << "the clear pass was not shown" << describeWindows(editor, container);

        // R, G, B, A on one row, then the colour index.
        const std::vector<HWND> values = resourceGroupParts(editor, "RICHEDIT50W", clearGroup);
        const std::vector<HWND> oks = resourceGroupParts(editor, "BUTTON", clearGroup);
        ASSERT_GE(values.size(), 4u) << describeWindows(editor, container);
        ASSERT_FALSE(oks.empty());
        const char* colour[4] = {"1", "0", "0", "1"};
        for (int c = 0; c < 4; ++c)
            replaceResourceEditText(values[c], colour[c]);
        EditorSession::click(oks.front());
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return resourceEditTexts({values[0], values[1], values[2], values[3]}) ==
                   "1.000000 0.000000 0.000000 1.000000";
        })) << resourceEditTexts(values);
        savePicture(editor, "editor-compositor-clear-pass.bmp");

        // c1 shown by the "Scene" tab's engine view; its box lists "EDITOR_BASIC_COMPOSITOR" and c1, by label.
        showTab(newTabX - 20);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowVisible(view) != FALSE; }));
        const std::vector<HWND> takeScreen = editor.findChildren("BUTTON", "Take screen");
        ASSERT_EQ(takeScreen.size(), 1u);
        HWND chooser = nullptr;
        for (HWND combo : editor.findChildren("Combo"))
            if (GetParent(combo) == GetParent(takeScreen.front()))
                chooser = combo;
        ASSERT_NE(chooser, nullptr);
        // The box sits at the screen's bottom, where its open list has only its first row on the screen: the
        // wheel turned over the closed box steps its selection to the next entry instead.
        const RECT box = screenRectOf(chooser);
        SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        EditorSession::turnWheel(-1);
        savePicture(editor, "editor-compositor-engine-view-chooser.bmp");
        // The next frames are c1's: the picture is taken until its centre is red.
        qvImages::Image frame;
        int centre[3] = {};
        reason.clear();
        const bool red = EditorSession::waitUntil([&] {
            if (!qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), frame, reason))
                return false;
            const unsigned int width = frame.getWidth(0), height = frame.getHeight(0);
            const unsigned char* pixel = frame.getDataPtr() + (size_t(height / 2) * width + width / 2) * 3;
            for (int c = 0; c < 3; ++c)
                centre[c] = pixel[c];
            return std::abs(centre[0] - 255) <= 2 && centre[1] <= 2 && centre[2] <= 2;
        });
        std::string notCopied;
        EXPECT_TRUE(qvEditorEndToEnd::copyViewScreen(
            folder.string(), std::string(QV_ARTIFACTS_DIR) + "/editor-compositor-engine-view.jpg", notCopied))
            << notCopied;
        EXPECT_TRUE(red) << reason << " centre " << centre[0] << " " << centre[1] << " " << centre[2];
        EXPECT_EQ(EditorSession::getText(values[0]), "1.000000");

        // Back to the panel: the pass becomes a scene pass and takes bs1 through the blend chooser.
        showTab(newTabX + 5);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowVisible(values[0]) != FALSE; }));
        const std::vector<HWND> scene = within(editor.findChildren("CheckBox", "Scene"), container);
        ASSERT_EQ(scene.size(), 1u);
        // The scene pass window's choosers are the "..." buttons it adds, the blend state's the top one.
        const std::vector<HWND> before = within(editor.findChildren("BUTTON", "..."), container);
        EditorSession::clickAt(scene.front(), 8, 6);
        std::vector<HWND> added;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            added.clear();
            for (HWND button : within(editor.findChildren("BUTTON", "..."), container))
                if (std::find(before.begin(), before.end(), button) == before.end())
                    added.push_back(button);
            return !added.empty();
        })) << describeWindows(editor, container);
        sortTopToBottom(added);
        EditorSession::click(added.front());
        EXPECT_EQ(besideItsOpener(editor, "Blend States", added.front()), "");
        saveScreen("editor-chooser-beside-opener.bmp");
        ASSERT_TRUE(chooseFirstInPopup(editor, "Blend States", reason)) << reason;
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return !within(editor.findChildren("Static", "bs1"), container).empty();
        })) << describeWindows(editor, container);
        savePicture(editor, "editor-compositor-scene-pass.bmp");

        // The renderer's pass, as its declaration writes it.
        qvExport::Node* saved = nullptr;
        const qvExport::ExporterLoadResult parsed =
            saveFromPanel(editor, container, log, "Save", "c1.qvco", "[Editor] Saved compositor 'c1' to ", saved);
        const std::string declaration = readFile(folder / "c1.qvco");
        ASSERT_NE(saved, nullptr) << declaration << EditorSession::getText(log);
        const size_t blend = declaration.find("\"blendState\"");
        ASSERT_NE(blend, std::string::npos) << declaration;
        const size_t value = declaration.find_first_not_of(" ", declaration.find(':', blend) + 1);
        EXPECT_EQ(declaration.compare(value, 5, "\"bs1\""), 0) << declaration;
        EXPECT_EQ(editor.close(), 0);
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

namespace
{
    // The custom controls act on the item under the pointer, which they learn from a move: the pointer goes
    // there first, then the button is pressed.
    void pointThenClick(HWND window, int x, int y)
    {
        POINT point = {x, y};
        ClientToScreen(window, &point);
        SetCursorPos(point.x - 1, point.y);
        EditorSession::waitUntil(
            [&] {
                POINT now = {};
                GetCursorPos(&now);
                return now.x == point.x - 1;
            },
            std::chrono::milliseconds(1000));
        EditorSession::clickAt(window, x, y);
    }

    // Rich edits hand paragraphs back with CR; the texts compared here are written with LF.
    std::string withLineFeeds(const std::string& text)
    {
        std::string result;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\r')
            {
                result += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            }
            else
                result += text[i];
        }
        return result;
    }

    void setEditText(HWND edit, const std::string& text)
    {
        const std::wstring wide(text.begin(), text.end());
        SendMessageW(edit, WM_SETTEXT, 0, LPARAM(wide.c_str()));
    }

    // The line and column of the compiler's first "<source>:<line>:<col>: E" diagnostic; false without one.
    bool compilerPosition(const std::string& text, int& line, int& column)
    {
        for (size_t at = text.find(": E"); at != std::string::npos; at = text.find(": E", at + 1))
        {
            size_t end = at;
            size_t start = end;
            while (start > 0 && std::isdigit((unsigned char)text[start - 1]))
                --start;
            if (start == end || start == 0 || text[start - 1] != ':')
                continue;
            column = std::atoi(text.c_str() + start);
            end = start - 1;
            start = end;
            while (start > 0 && std::isdigit((unsigned char)text[start - 1]))
                --start;
            if (start == end)
                continue;
            line = std::atoi(text.c_str() + start);
            return true;
        }
        return false;
    }

    // The tabs of a tab window as the picture shows them: runs of tab colour on the strip's second row, each
    // two pixels apart, as x ranges in the tab window (the picture is taken afresh into picture).
    std::vector<std::pair<int, int>> tabRunsOf(const EditorSession& editor, HWND tabs, qvImages::Image& picture)
    {
        std::vector<std::pair<int, int>> tabRuns;
        const RECT tabsArea = screenRectOf(tabs);
        RECT captureArea = {};
        if (!editor.getCaptureArea(captureArea))
            return tabRuns;
        picture = editor.captureImage();
        const int stripY = tabsArea.top - captureArea.top + 1;
        const int stripLeft = tabsArea.left - captureArea.left;
        const int stripRight = tabsArea.right - captureArea.left - 1;
        if (stripY < 0 || stripLeft < 0 || stripY >= int(picture.getHeight(0)) || stripRight > int(picture.getWidth(0)))
            return tabRuns;
        const auto pixelAt = [&](int x) {
            const unsigned char* p = picture.getDataPtr() + (size_t(stripY) * picture.getWidth(0) + size_t(x)) * 4;
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        };
        const uint32_t background = pixelAt(stripRight - 1);
        for (int x = stripLeft; x < stripRight; ++x)
        {
            if (pixelAt(x) == background)
                continue;
            int end = x;
            while (end < stripRight && pixelAt(end) != background)
                ++end;
            if (end - x >= 6)
                tabRuns.emplace_back(x - stripLeft, end - stripLeft);
            x = end;
        }
        return tabRuns;
    }

    // The shader-program panel's "Recompile" pressed, its log emptied first, and what the log then shows. Each
    // press a few pixels beside the last: two presses on one spot in quick succession are a double click,
    // which a button does not report as a press.
    std::string recompileAndRead(HWND recompile, HWND compileLog, int& presses)
    {
        setEditText(compileLog, "");
        RECT button = {};
        GetClientRect(recompile, &button);
        EditorSession::clickAt(recompile, button.right / 2 + (presses++ % 3 - 1) * 12, button.bottom / 2);
        EditorSession::waitUntil([&] { return !EditorSession::getText(compileLog).empty(); });
        return withLineFeeds(EditorSession::getText(compileLog));
    }

    constexpr const char* PIPELINE_VERTEX_OPENING = "qvConstantBufferDecl(PassBuffer, 0)\n{\n\tqvFloat4x4 viewMat;";
    constexpr const char* PIPELINE_PIXEL_OPENING = "#if defined(QV_HLSL)\nfloat4 main () : SV_TARGET\n{\n\t// Opaque";
    // Straight-line code only: Wine's compiler refuses loops, user functions and most intrinsics.
    constexpr const char* STRAIGHT_PIXEL_TEXT =
        "float4 main () : SV_TARGET\n{\n\tfloat4 colour = float4(0.25, 0.5, 0.75, 1.0);\n\treturn colour;\n}";
    constexpr const char* PIXEL_TEXT_WITHOUT_SEMICOLON =
        "float4 main () : SV_TARGET\n{\n\tfloat4 colour = float4(0.25, 0.5, 0.75, 1.0)\n\treturn colour;\n}";
    // The compiler stops at the "return" after the missing ';', the text's fourth line.
    constexpr int RETURN_LINE_IN_TEXT = 4;

    TEST_F(EditorEndToEnd, TheShaderProgramPanelBuildsTheDefaultsAndShowsTheCompilersOwnErrors)
    {
        EditorSession editor;
        startEditor(editor);
        // The scene tab's log keeps receiving the editor's lines while the new tab is in front.
        HWND sceneLog = logViewOf(editor);
        ASSERT_NE(sceneLog, nullptr);
        openNewTab(editor, sceneLog, secondTabX, secondTabY);

        // The new tab's container: its left bar is the lowest-left tool bar below the editor's own.
        RECT mainClient = {};
        GetClientRect(editor.getMainWindow(), &mainClient);
        POINT clientTop = {0, 0};
        ClientToScreen(editor.getMainWindow(), &clientTop);
        HWND leftBar = nullptr;
        std::string bars;
        for (HWND bar : editor.findChildren("WinApiContextMenu"))
        {
            const RECT area = screenRectOf(bar);
            bars += " (" + std::to_string(area.left) + "," + std::to_string(area.top) + ")";
            if (area.top <= clientTop.y + qvEditorEndToEnd::TOOL_BAR_HEIGHT)
                continue;
            if (leftBar == nullptr || area.left < screenRectOf(leftBar).left ||
                (area.left == screenRectOf(leftBar).left && area.top > screenRectOf(leftBar).top))
                leftBar = bar;
        }
        ASSERT_NE(leftBar, nullptr) << "tool bars at" << bars;

        // "View", then "Shader Programs View".
        HWND menu = nullptr;
        for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt)
        {
            RECT bar = {};
            GetClientRect(leftBar, &bar);
            pointThenClick(leftBar, 10, bar.bottom / 2);
            EditorSession::waitUntil(
                [&] {
                    const std::vector<HWND> menus = editor.findInProcess("QV_CONTEXT_MENU");
                    menu = menus.empty() ? nullptr : menus.front();
                    return menu != nullptr;
                },
                std::chrono::milliseconds(3000));
        }
        ASSERT_NE(menu, nullptr) << "the container's view menu did not open";
        RECT menuArea = {};
        GetClientRect(menu, &menuArea);
        const int row = viewMenuRowHeight(menu);
        pointThenClick(menu, menuArea.right / 2, menuEntryMiddle(viewMenuEntries(), "Shader Programs View", row));

        HWND list = nullptr;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            const std::vector<HWND> lists = editor.findChildren("ListBox");
            list = lists.empty() ? nullptr : lists.front();
            return list != nullptr && !editor.findChildren("BUTTON", "Recompile").empty();
        })) << "no shader-program panel after choosing its view (menu row height "
            << row << ")";

        // "+", the name, Enter: the creation window's name field has the focus.
        EXPECT_TRUE(openCreationWindow(editor, editor.findChildren("BUTTON", "+").front(), "Shader porogram Creation"));
        EditorSession::typeText("prog");
        EditorSession::pressKey(VK_RETURN);
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return logShows(sceneLog, {"[Editor] Shader program created : prog."});
        })) << EditorSession::getText(sceneLog);

        // The three multi-line edits from top to bottom: macros, sources, log.
        std::vector<HWND> edits;
        for (HWND edit : editor.findChildren("RICHEDIT50W"))
            if (EditorSession::hasStyle(edit, ES_MULTILINE))
                edits.push_back(edit);
        ASSERT_EQ(edits.size(), 3u) << describeEdits(editor);
        std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) { return screenRectOf(a).top < screenRectOf(b).top; });
        HWND sources = edits[1];
        HWND compileLog = edits[2];
        const auto sourcesShow = [&](const char* opening) {
            return withLineFeeds(EditorSession::getText(sources)).rfind(opening, 0) == 0;
        };

        // Selecting the program shows its vertex default.
        pointThenClick(list, 20, 6);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return sourcesShow(PIPELINE_VERTEX_OPENING); }))
            << withLineFeeds(EditorSession::getText(sources));

        // Wine's compiler on the two pipeline defaults as the panel created them.
        HWND recompile = editor.findChildren("BUTTON", "Recompile").front();
        int presses = 0;
        const auto compileAndRead = [&]() { return recompileAndRead(recompile, compileLog, presses); };
        const std::string defaults = compileAndRead();
        EXPECT_EQ(defaults, "Compilation went fine.") << "the two pipeline defaults under Wine's compiler";

        // The Pixel tab: the fifth of the strip's tabs, found on the picture as runs of tab colour on the
        // strip's second row, each two pixels apart.
        HWND stages = nullptr;
        for (HWND tabs : editor.findChildren("TabWindow"))
            if (stages == nullptr || screenRectOf(tabs).top > screenRectOf(stages).top)
                stages = tabs;
        ASSERT_NE(stages, nullptr);
        const std::vector<std::pair<int, int>> tabRuns = tabRunsOf(editor, stages, picture);
        ASSERT_GE(tabRuns.size(), 5u) << "stage tabs on the picture";
        pointThenClick(stages, (tabRuns[4].first + tabRuns[4].second) / 2, 4);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return sourcesShow(PIPELINE_PIXEL_OPENING); }))
            << withLineFeeds(EditorSession::getText(sources));

        // A straight-line pixel text compiles with the vertex default.
        setEditText(sources, STRAIGHT_PIXEL_TEXT);
        EXPECT_EQ(compileAndRead(), "Compilation went fine.");

        // A missing ';': the prefix, then Wine's own message, its line counted with the prelude's lines.
        setEditText(sources, PIXEL_TEXT_WITHOUT_SEMICOLON);
        const size_t logSize = EditorSession::getText(sceneLog).size();
        const std::string failure = compileAndRead();
        const std::string prefix = "Shader compilation error at stage pixel : \n";
        EXPECT_EQ(failure.rfind(prefix, 0), 0u) << failure;
        int line = 0;
        int column = 0;
        EXPECT_TRUE(compilerPosition(failure, line, column)) << failure;
        EXPECT_GT(line, RETURN_LINE_IN_TEXT) << failure;
        EXPECT_GT(column, 0) << failure;
        std::printf("Wine's compiler on the missing ';': %s\n", failure.c_str());
        // The failure is the panel's report: the editor adds no line of its own to the log.
        const std::string added = EditorSession::getText(sceneLog).substr(logSize);
        EXPECT_EQ(added.find("[Editor]"), std::string::npos) << added;

        savePicture(editor, "editor-shader-programs.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    void EditorEndToEnd::chooseShaderProgram(EditorSession& editor, HWND container, HWND& resourceTabs, HWND log,
                                             const std::string& program)
    {
        // The Program group's "..." and name are the panel's only ones outside the resource tabs. The tabs are
        // looked for again: the panel may make them anew once the shader is made, and on a busy machine it did
        // so after the row had found them, whose window was then gone.
        std::vector<HWND> chooseProgram;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            resourceTabs = resourceTabsIn(editor, container);
            chooseProgram = outside(within(editor.findChildren("BUTTON", "..."), container), resourceTabs);
            return resourceTabs != nullptr && chooseProgram.size() == 1u;
        })) << chooseProgram.size()
            << describeWindows(editor, container);
        const std::vector<HWND> programNames =
            within(editor.findChildren("Static", "-"), GetParent(chooseProgram.front()));
        ASSERT_EQ(programNames.size(), 1u) << describeWindows(editor, container);
        HWND programName = programNames.front();
        EditorSession::click(chooseProgram.front());
        ASSERT_NO_FATAL_FAILURE(chooseFirstOffered(editor, "Shader Programs"));
        std::string chosen;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            chosen = EditorSession::getText(programName);
            return chosen == program;
        })) << chosen
            << EditorSession::getText(log);
    }

    void EditorEndToEnd::showShaderResourceTab(EditorSession& editor, HWND resourceTabs, size_t tab)
    {
        std::vector<std::pair<int, int>> tabRuns;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            tabRuns = tabRunsOf(editor, resourceTabs, picture);
            return tabRuns.size() >= 5u;
        })) << tabRuns.size()
            << " tabs on the picture";
        pointThenClick(resourceTabs, (tabRuns[tab].first + tabRuns[tab].second) / 2, 4);
    }

    void EditorEndToEnd::addConstantBufferVector(EditorSession& editor, HWND container, HWND resourceTabs,
                                                 const std::vector<std::string>& typed, std::vector<HWND>& vector)
    {
        ASSERT_NO_FATAL_FAILURE(showShaderResourceTab(editor, resourceTabs, 3));
        // The buffers' list group is left of the slots' group: the first "+" adds a buffer, the second a slot.
        std::vector<HWND> add, lists;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            add = partsLeftToRight(editor, "BUTTON", resourceTabs, "+");
            lists = partsLeftToRight(editor, "ListBox", resourceTabs);
            return add.size() == 2u && lists.size() == 2u &&
                   !within(editor.findChildren("BUTTON", "Update"), resourceTabs).empty();
        })) << describeWindows(editor, container);
        HWND update = within(editor.findChildren("BUTTON", "Update"), resourceTabs).front();
        const std::vector<HWND> bufferAddress = resourceGroupParts(editor, "RICHEDIT50W", GetParent(update));
        ASSERT_EQ(bufferAddress.size(), 2u) << describeWindows(editor, container);

        EditorSession::click(add[0]);
        // The buffer is selected once its space and slot boxes show its address; the list has its item only
        // after the reply, so the click is made again until then.
        ASSERT_TRUE(selectFirstRowUntil(lists[0], [&] { return resourceEditTexts(bufferAddress) == "0 0"; }))
            << resourceEditTexts(bufferAddress) << describeWindows(editor, container);

        // A new pass slot is a vector: selected, its "Vector Parameters" boxes and "Ok" show.
        Sleep(GetDoubleClickTime() + 200);
        EditorSession::click(add[1]);
        HWND ok = nullptr;
        ASSERT_TRUE(selectFirstRowUntil(lists[1], [&] {
            const std::vector<HWND> shown = within(editor.findChildren("BUTTON", "Ok"), container);
            ok = shown.size() == 1 ? shown.front() : nullptr;
            return ok != nullptr;
        })) << describeWindows(editor, container);
        vector = resourceGroupParts(editor, "RICHEDIT50W", GetParent(ok));
        ASSERT_EQ(vector.size(), typed.size()) << describeWindows(editor, container);
        std::string joined;
        for (size_t i = 0; i < typed.size(); ++i)
        {
            replaceResourceEditText(vector[i], typed[i]);
            joined += (i == 0 ? "" : " ") + typed[i];
        }
        EditorSession::click(ok);
        // The boxes' window texts are what the panel shows from the reply.
        EXPECT_TRUE(EditorSession::waitUntil([&] { return resourceEditTexts(vector) == joined; }))
            << resourceEditTexts(vector);
    }

    // The shader panel: a shader made in it gets a program through its chooser, then a constant buffer on its
    // "Constant Buffers" tab, a pass slot in the buffer and a vector typed into the slot's boxes and sent with
    // "Ok". The panel shows the replies, and the renderer's shader, as it writes its declaration through the
    // panel's "Save", holds the program and the buffer at b0, space 0, with the vector (the graphics thread
    // runs the requests in posting order).
    TEST_F(EditorEndToEnd, TheShaderPanelGivesAShaderItsProgramAndAConstantBufferVectorAndSavesThem)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
        // The program the shader gets: made in the shader-program panel with its pipeline defaults, which the
        // chooser then offers (the editor's own programs are not offered).
        ASSERT_TRUE(chooseView(editor, bar, "Shader Programs View"));
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return !within(editor.findChildren("BUTTON", "Recompile"), container).empty();
        })) << describeWindows(editor, container);
        ASSERT_TRUE(openCreationWindow(editor, within(editor.findChildren("BUTTON", "+"), container).front(),
                                       "Shader porogram Creation"));
        EditorSession::typeText("prog");
        EditorSession::pressKey(VK_RETURN);
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] Shader program created : prog."});
        })) << EditorSession::getText(log);
        HWND resourceTabs = nullptr;
        ASSERT_NO_FATAL_FAILURE(openShaderPanelWithShader(editor, container, log, bar, "S", resourceTabs));

        ASSERT_NO_FATAL_FAILURE(chooseShaderProgram(editor, container, resourceTabs, log, "prog"));
        std::vector<HWND> vector;
        ASSERT_NO_FATAL_FAILURE(
            addConstantBufferVector(editor, container, resourceTabs, {"0.25", "0.5", "0.75", "1"}, vector));

        qvExport::Node* saved = nullptr;
        const qvExport::ExporterLoadResult parsed =
            saveFromPanel(editor, container, log, "Save", "S.qvsh", "[Editor] Saved shader 'S' to ", saved);
        ASSERT_NE(saved, nullptr) << readFile(folder / "S.qvsh") << EditorSession::getText(log);
        EXPECT_EQ(stringMember(saved, "name"), "S");
        EXPECT_EQ(stringMember(saved->getMemberValue("shaderProgram"), "name"), "prog") << readFile(folder / "S.qvsh");
        qvExport::Node* buffers = saved->getMemberValue("constantBuffers");
        ASSERT_NE(buffers, nullptr) << readFile(folder / "S.qvsh");
        ASSERT_EQ(buffers->getArraySize(), 1u) << readFile(folder / "S.qvsh");
        qvExport::Node* buffer = buffers->getArrayElement(0);
        ASSERT_NE(buffer->getMemberValue("constantSlot"), nullptr) << readFile(folder / "S.qvsh");
        ASSERT_NE(buffer->getMemberValue("space"), nullptr) << readFile(folder / "S.qvsh");
        EXPECT_EQ(buffer->getMemberValue("constantSlot")->getValueAsInt(), 0);
        EXPECT_EQ(buffer->getMemberValue("space")->getValueAsInt(), 0);
        qvExport::Node* slots = buffer->getMemberValue("slots");
        ASSERT_NE(slots, nullptr) << readFile(folder / "S.qvsh");
        ASSERT_EQ(slots->getArraySize(), 1u) << readFile(folder / "S.qvsh");
        EXPECT_EQ(stringMember(slots->getArrayElement(0), "dataType"), "vector") << readFile(folder / "S.qvsh");
        EXPECT_EQ(stringMember(slots->getArrayElement(0), "values"), "0.25,0.5,0.75,1") << readFile(folder / "S.qvsh");
        savePicture(editor, "editor-shader-panel.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // Colour c of the eight whose channels are 0 or 255 (blue c & 4, green c & 2, red c & 1) written as BGRA.
    void writeFixtureColour(unsigned char* texel, unsigned colour)
    {
        texel[0] = (colour & 4) ? 255 : 0;
        texel[1] = (colour & 2) ? 255 : 0;
        texel[2] = (colour & 1) ? 255 : 0;
        texel[3] = 255;
    }

    // 64 x 32 texels as BGRA: red a wave of 32 texels along x, green a checker of 0 and 255, blue a ramp along y.
    // The checker makes mip 0 differ from mip 1 over every texel; the wave and the ramp, smooth enough for the JPEG
    // of a read-back, make each level differ from the next.
    qvImages::Image texturePanelFixture()
    {
        constexpr unsigned WIDTH = 64, HEIGHT = 32;
        qvMemory::Buffer pixels(WIDTH * HEIGHT * 4);
        for (unsigned y = 0; y < HEIGHT; ++y)
            for (unsigned x = 0; x < WIDTH; ++x)
            {
                unsigned char* texel = pixels.getData() + (y * WIDTH + x) * 4;
                texel[0] = static_cast<unsigned char>(y * 8);
                texel[1] = ((x + y) & 1) ? 255 : 0;
                texel[2] =
                    static_cast<unsigned char>(std::lround(128.0 + 120.0 * std::sin(6.283185307 * (x + 0.5) / 32.0)));
                texel[3] = 255;
            }
        return qvImages::Image(std::move(pixels), WIDTH, HEIGHT, 1, qvImages::BGRA8, 0, 0, 0);
    }

    // 32 x 16 texels in 8 x 8 blocks, the block at x, y of the colour x + 4 y: flat blocks that a JPEG keeps
    // close to their colours, as BGRA.
    qvImages::Image textureJpegFixture()
    {
        constexpr unsigned WIDTH = 32, HEIGHT = 16;
        qvMemory::Buffer pixels(WIDTH * HEIGHT * 4);
        for (unsigned y = 0; y < HEIGHT; ++y)
            for (unsigned x = 0; x < WIDTH; ++x)
                writeFixtureColour(pixels.getData() + (y * WIDTH + x) * 4, x / 8 + 4 * (y / 8));
        return qvImages::Image(std::move(pixels), WIDTH, HEIGHT, 1, qvImages::BGRA8, 0, 0, 0);
    }

    // Red, green, blue of the picture's pixel (BGRA8, RGBA8 or RGB8 rows).
    std::array<int, 3> rgbAt(const qvImages::Image& picture, unsigned x, unsigned y)
    {
        const qvImages::PIXEL_FORMAT format = picture.getFormat();
        const unsigned size = format == qvImages::RGB8 ? 3 : 4;
        const unsigned char* pixel = picture.getDataPtr() + size_t(y) * picture.getRowByteSize(0) + size_t(x) * size;
        if (format == qvImages::BGRA8)
            return {pixel[2], pixel[1], pixel[0]};
        return {pixel[0], pixel[1], pixel[2]};
    }

    // The read-back's JPEG rounding at the centre of a texel's block, and over a block's quarters.
    constexpr int PREVIEW_TOLERANCE = 6;

    // The preview's pixel at a point of a level of that many columns and rows, in texels (the preview spreads a
    // level evenly over the window).
    std::array<int, 3> previewAt(const qvImages::Image& preview, double x, double y, unsigned columns, unsigned rows)
    {
        return rgbAt(preview, unsigned(x * preview.getWidth(0) / columns), unsigned(y * preview.getHeight(0) / rows));
    }

    bool channelsWithin(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > tolerance)
                return false;
        return true;
    }

    std::string describeTexel(const char* what, unsigned x, unsigned y, const std::array<int, 3>& expected,
                              const std::array<int, 3>& shown)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "%s (%u, %u): %d %d %d expected, %d %d %d shown", what, x, y, expected[0],
                      expected[1], expected[2], shown[0], shown[1], shown[2]);
        return text;
    }

    // Whether the preview's picture shows each texel of the level at the centre of the texel's block, and, when
    // asked, the same colour over the block's four quarters (a finer level would differ there; the quarters of
    // small blocks lie too near their edges for the JPEG). The preview writes a texel as the texture stores it (a
    // fixture's texel of 1 shows as 1 on OpenGL here). The first texel that differs when not.
    bool previewShowsTexels(const qvImages::Image& preview, const qvImages::Image& level, bool flatBlocks,
                            std::string& reason)
    {
        const unsigned columns = level.getWidth(0), rows = level.getHeight(0);
        if (preview.getWidth(0) < 4 * columns || preview.getHeight(0) < 4 * rows)
        {
            reason = "a " + std::to_string(preview.getWidth(0)) + " x " + std::to_string(preview.getHeight(0)) +
                     " preview for " + std::to_string(columns) + " x " + std::to_string(rows) + " texels";
            return false;
        }
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = 0; x < columns; ++x)
            {
                const std::array<int, 3> centre = previewAt(preview, x + 0.5, y + 0.5, columns, rows);
                if (!channelsWithin(centre, rgbAt(level, x, y), PREVIEW_TOLERANCE))
                {
                    reason = describeTexel("texel", x, y, rgbAt(level, x, y), centre);
                    return false;
                }
                if (!flatBlocks)
                    continue;
                for (const double dx : {0.25, 0.75})
                    for (const double dy : {0.25, 0.75})
                    {
                        const std::array<int, 3> quarter = previewAt(preview, x + dx, y + dy, columns, rows);
                        if (!channelsWithin(quarter, centre, PREVIEW_TOLERANCE))
                        {
                            reason = describeTexel("a quarter of texel", x, y, centre, quarter);
                            return false;
                        }
                    }
            }
        return true;
    }

    // An image the graphics thread reads back (a Lua expression), saved through the command line as a JPEG in
    // the folder and decoded as RGB8: the preview as the renderer drew it, the active context's back buffer,
    // which OpenGL keeps after the swap.
    bool readBackThroughCommand(HWND command, HWND log, const std::filesystem::path& folder, const std::string& image,
                                const std::string& tag, qvImages::Image& picture)
    {
        const std::string file = tag + ".jpg";
        std::error_code ignored;
        std::filesystem::remove(folder / file, ignored);
        const std::string saved = printedByCommand(
            command, log,
            "i=" + image +
                "s=qvResources.ResourceManager.saveFileToDisk(qvResources.ResourceManager.getAbsoluteFromWorkingDir('" +
                file + "'),qvImages.JpgEncoder.encode(i))",
            tag, "tostring(s)");
        return saved == "true" &&
               EditorSession::waitUntil([&] { return qvEditorEndToEnd::readJpegPicture(folder / file, picture); });
    }

    constexpr const char* PREVIEW_BACK_BUFFER =
        "qvGraphics.RenderContextManager.getActiveRenderContext():getBackBuffer():convertToImage(0,0)";

    // On each back-end: a texture made in the panel, filled from a BMP through "Open File..." and the system's
    // dialog, then given its mips; the panel shows the file's size and the full chain. Its close's exit code also
    // guards the preview's swap chain: a swap chain left referenced kept the device, its worker thread and its hidden
    // window alive into the process's exit, which at times hung there.
    // On OpenGL the preview's picture is read back too: a baseline JPEG and the BMP show their decoded texels, mip
    // "01" the texture's mip 1 as the renderer reads it back, and a truncated BMP leaves the picture as it was. A
    // Direct3D 11 swap chain discards its buffer at the present (it reads back black then): the preview's pixels on
    // that back-end are checked in the editor's Wine tests, read before the present.
    TEST_F(EditorEndToEnd, TheTexturePanelFillsATextureFromAFileAndGivesItMips)
    {
        const qvImages::Image texels = texturePanelFixture();
        ASSERT_TRUE(EditorSession::saveBmp(texels, (folder / "picture.bmp").string()));
        const std::string bmp = readFile(folder / "picture.bmp");
        std::ofstream(folder / "truncated.bmp", std::ios::binary) << bmp.substr(0, bmp.size() / 2);
        qvImages::JpgCompressionSettings settings;
        settings.subsampling = 0;
        settings.quality = 0.95f;
        const qvMemory::Buffer jpeg = qvImages::JpgEncoder::encode(textureJpegFixture(), settings);
        std::ofstream(folder / "picture.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.getData()), std::streamsize(jpeg.getSize()));
        // What the texture holds of the JPEG: the image library's decode of the same file.
        const qvImages::Image jpegTexels =
            qvImages::JpgEncoder::decode(qvMemory::BufferView<unsigned char>(jpeg.getData(), jpeg.getSize()),
                                         {1, 1, qvImages::ALPHA_MODE_DROP, true, true});
        ASSERT_EQ(jpegTexels.getFormat(), qvImages::RGB8);
        for (const char* api : {"--api d3d11", "--api gles"})
        {
            SCOPED_TRACE(api);
            const bool readsPreview = std::string(api) == "--api gles";
            const std::string side = api + 6;
            EditorSession editor;
            HWND log = nullptr, bar = nullptr, container = nullptr;
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container, api));
            HWND command = commandLineOf(editor);
            ASSERT_NE(command, nullptr);
            ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Textures View", "Texture Creation",
                                                 "tex", "[Editor] Texture created : tex."));
            // The file opened through the panel's "Open File..." and the system's dialog.
            const auto openSource = [&](const std::filesystem::path& path) {
                const std::vector<HWND> open = within(editor.findChildren("BUTTON", "Open File..."), container);
                ASSERT_EQ(open.size(), 1u) << describeWindows(editor, container);
                EditorSession::click(open.front());
                // The dialog's own button: an Enter's release would reach the focused "Open File..." after it.
                // The dialog gone, the next click reaches the button under the pointer.
                ASSERT_TRUE(answerFileDialog(editor, path, "&Open"));
            };
            // The preview's mip combo, the one of the group holding one, opened and its entry of that index
            // clicked: its list holds the entries in label order, one row each.
            const auto chooseShownMip = [&](size_t index, size_t entries) {
                const std::vector<HWND> combos =
                    resourceGroupParts(editor, "Combo", groupWith(editor, container, nullptr, 1));
                ASSERT_EQ(combos.size(), 1u) << describeWindows(editor, container);
                HWND combo = combos.front();
                EditorSession::click(combo);
                const HWND list = waitForPopup(editor, "Combo", "");
                ASSERT_NE(list, nullptr);
                RECT area = {};
                GetClientRect(list, &area);
                const int row = (area.bottom - 2) / int(std::min<size_t>(entries, 10));
                EditorSession::clickAt(list, area.right / 3, 2 + int(row * (index + 0.5)));
            };
            // The preview's window: the read-back must be the size of its client area, the context drawn last.
            const auto previewWindowSize = [&] {
                for (HWND window : within(editor.findChildren("WinApiWindow_Parent", ""), container))
                {
                    RECT area = {};
                    if (EditorSession::getText(window).empty() && GetClientRect(window, &area))
                        return std::make_pair(unsigned(area.right), unsigned(area.bottom));
                }
                return std::make_pair(0u, 0u);
            };
            qvImages::Image preview;
            std::string mismatch;
            const auto showsTexels = [&](const qvImages::Image& level, bool flatBlocks = false) {
                const std::pair<unsigned, unsigned> size = previewWindowSize();
                if (preview.getWidth(0) != size.first || preview.getHeight(0) != size.second)
                {
                    mismatch = "a " + std::to_string(preview.getWidth(0)) + " x " +
                               std::to_string(preview.getHeight(0)) + " read-back for a " + std::to_string(size.first) +
                               " x " + std::to_string(size.second) + " preview window";
                    return false;
                }
                return previewShowsTexels(preview, level, flatBlocks, mismatch);
            };
            // The preview read back until it shows the level (a frame may still be on its way), its picture saved.
            const auto previewComesToShow = [&](const std::string& name, const qvImages::Image& level,
                                                bool flatBlocks) {
                int reads = 0;
                const bool shown = EditorSession::waitUntil([&] {
                    return readBackThroughCommand(command, log, folder, PREVIEW_BACK_BUFFER,
                                                  "PREVIEW_" + name + "_" + std::to_string(++reads), preview) &&
                           showsTexels(level, flatBlocks);
                });
                EditorSession::saveBmp(preview, std::string(QV_ARTIFACTS_DIR) + "/editor-texture-preview-" + name +
                                                    "-" + side + ".bmp");
                return shown;
            };

            if (readsPreview)
            {
                ASSERT_NO_FATAL_FAILURE(openSource(folder / "picture.jpg"));
                ASSERT_TRUE(EditorSession::waitUntil([&] {
                    return !within(editor.findChildren("Static", "32x16x1"), container).empty();
                })) << describeWindows(editor, container)
                    << EditorSession::getText(log);
                EXPECT_TRUE(previewComesToShow("jpeg", jpegTexels, false)) << mismatch;
            }

            ASSERT_NO_FATAL_FAILURE(openSource(folder / "picture.bmp"));
            ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Texture updated : tex."}); }))
                << EditorSession::getText(log);
            EXPECT_TRUE(EditorSession::waitUntil([&] {
                return !within(editor.findChildren("Static", "64x32x1"), container).empty();
            })) << describeWindows(editor, container);
            if (readsPreview)
            {
                EXPECT_TRUE(previewComesToShow("bmp", texels, false)) << mismatch;
            }

            const std::vector<HWND> generate = within(editor.findChildren("BUTTON", "Generate Mips"), container);
            ASSERT_EQ(generate.size(), 1u) << describeWindows(editor, container);
            EditorSession::click(generate.front());
            EXPECT_TRUE(EditorSession::waitUntil([&] {
                return !within(editor.findChildren("Static", "7 / 7"), container).empty();
            })) << describeWindows(editor, container);
            EXPECT_TRUE(editor.findInProcess("#32770").empty());
            if (readsPreview)
            {
                // Mip 1 as the renderer reads it back: 32 x 16 texels.
                qvImages::Image mip;
                ASSERT_TRUE(readBackThroughCommand(
                    command, log, folder, "qvGraphics.TextureManager.get('tex'):convertToImage(1,0)", "MIP_1", mip));
                ASSERT_EQ(mip.getWidth(0), 32u);
                ASSERT_EQ(mip.getHeight(0), 16u);
                ASSERT_NO_FATAL_FAILURE(chooseShownMip(1, 7));
                EXPECT_TRUE(previewComesToShow("mip1", mip, true)) << mismatch;

                // A truncated BMP is refused: the texture keeps its content and the preview its picture.
                ASSERT_NO_FATAL_FAILURE(openSource(folder / "truncated.bmp"));
                EXPECT_TRUE(EditorSession::waitUntil([&] {
                    return logShows(log,
                                    {"Could not open source '", "truncated.bmp' for texture named 'tex'. Aborting."});
                })) << EditorSession::getText(log);
                EXPECT_TRUE(readBackThroughCommand(command, log, folder, PREVIEW_BACK_BUFFER, "PREVIEW_KEPT", preview));
                EXPECT_TRUE(showsTexels(mip, true)) << mismatch;
                EXPECT_FALSE(within(editor.findChildren("Static", "64x32x1"), container).empty())
                    << describeWindows(editor, container);
            }
            savePicture(editor, std::string("editor-texture-") + side + ".bmp");
            if (!readsPreview)
                EXPECT_FALSE(logShows(log, {"Could not open source"})) << EditorSession::getText(log);
            // The preview draws on the graphics thread, which must hold the renderer's context (OpenGL's is
            // current on one thread at a time) to build the preview's program and to draw.
            EXPECT_FALSE(logShows(log, {"Editor program 'EDITOR_PREVIEW_PROGRAM' did not compile"}))
                << EditorSession::getText(log);
            EXPECT_FALSE(logShows(log, {"Error while making current the GL context"})) << EditorSession::getText(log);
            EXPECT_EQ(editor.close(), 0);
        }
    }

    bool openFileDialog(const EditorSession& editor, const std::string& entry);

    // The path set in the system's open dialog's file-name box (keys typed at once may come before the box
    // has the focus) and its "&Open" pressed, both again while the dialog stays. False when no dialog came or
    // it stayed open.
    bool openInDialog(const EditorSession& editor, const std::filesystem::path& path)
    {
        HWND dialog = nullptr;
        if (!EditorSession::waitUntil([&] {
                const std::vector<HWND> shown = editor.findInProcess("#32770");
                dialog = shown.empty() ? nullptr : shown.front();
                return dialog != nullptr;
            }))
            return false;
        return EditorSession::waitUntil([&] {
            for (HWND edit : editor.findInProcess("Edit"))
                if (IsChild(dialog, edit))
                    setEditText(edit, path.string());
            for (HWND open : editor.findInProcess("Button", "&Open"))
                if (IsChild(dialog, open))
                {
                    EditorSession::click(open);
                    break;
                }
            return EditorSession::waitUntil([&] { return editor.findInProcess("#32770").empty(); },
                                            std::chrono::milliseconds(2000));
        });
    }

    // The system dialogs' windows with their classes and texts, for a failure's message.
    std::string dialogParts(const EditorSession& editor)
    {
        std::string description;
        for (HWND dialog : editor.findInProcess("#32770"))
            for (HWND part : editor.findInProcess(""))
                if (part == dialog || IsChild(dialog, part))
                {
                    char name[64] = {};
                    GetClassNameA(part, name, sizeof(name));
                    description += std::string("\n") + name + " '" + EditorSession::getText(part) + "'" +
                                   (IsWindowVisible(part) ? "" : " (hidden)");
                }
        return description.empty() ? "no dialog" : description;
    }

    // What a frame drawn with the shader panel's "S" shows: a vertex stage that passes the fixture square's
    // corners on as they are, so that it covers the middle of the view whatever the camera (the fixture's node
    // puts the square's bounds in front of the view's camera, which culls), and a pixel stage that returns
    // the first vector of its constant buffer at b0. Straight-line code for Wine's compiler.
    constexpr const char* PASS_ON_VERTEX_TEXT = "float4 main (float3 position : POSITION) : SV_POSITION\n{\n\tfloat4 "
                                                "placed = float4(position, 1.0);\n\treturn placed;\n}";
    constexpr const char* BUFFER_VECTOR_PIXEL_TEXT =
        "cbuffer ShaderVector : register(b0)\n{\n\tfloat4 shaderVector;\n};\n"
        "float4 main () : SV_TARGET\n{\n\treturn shaderVector;\n}";

    // A linear channel as the view's sRGB back buffer holds it, 0 to 255.
    int srgbEncoded(double linear)
    {
        const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
        return int(std::lround(encoded * 255.0));
    }

    // The largest difference of a channel of the picture's pixel (RGB8) from the colour.
    int colourDistance(const qvImages::Image& shown, unsigned x, unsigned y, const int (&colour)[3])
    {
        const unsigned char* pixel = shown.getDataPtr() + (size_t(y) * shown.getWidth(0) + x) * 3;
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance = std::max(distance, std::abs(int(pixel[c]) - colour[c]));
        return distance;
    }

    // The whole way of a panel-made shader, in a tab of its own beside the "Scene" tab's engine view: a texture
    // "tex" made in the Textures View; a program "prog" whose stages are typed into the shader-program panel and
    // compiled; in the Shaders View "S" gets "prog", a texture binding whose source is "T. tex" picked in the
    // chooser, and a constant buffer with a pass-slot vector. With drawFrame, the fixture project, loaded
    // through File, "Load", puts a square drawn with "S" into the default render queue (an entity takes its
    // shader as it is when placed, so "S" is whole first), and the engine view's picture shows the vector in
    // the square's middle, the basic clear around it. Last, the declaration the renderer's "S" writes through
    // the panel's "Save" holds the program, the texture at slot 0, space 0 and the buffer at b0.
    void EditorEndToEnd::shaderPanelBindsATextureAndABuffer(bool drawFrame)
    {
        const std::filesystem::path fixture =
            std::filesystem::path(QV_EDITOR_PROJECT_FIXTURE_DIR).parent_path() / "shaderFrame";
        for (const auto& file : std::filesystem::directory_iterator(fixture))
            std::filesystem::copy_file(file.path(), folder / file.path().filename());
        const double vectorValues[4] = {0.25, 0.5, 0.75, 1.0};
        const int drawnColour[3] = {srgbEncoded(vectorValues[0]), srgbEncoded(vectorValues[1]),
                                    srgbEncoded(vectorValues[2])};
        // The basic compositor's clear as the back buffer holds it.
        constexpr int BASIC_CLEAR[3] = {4, 24, 53};
        constexpr int JPEG_TOLERANCE = 3;

        EditorSession editor;
        HWND log = nullptr, command = nullptr, view = nullptr, bar = nullptr, container = nullptr;
        POINT inView = {};
        int newTabX = 0, tabY = 0;
        if (drawFrame)
        {
            ASSERT_NO_FATAL_FAILURE(startWithEngineView(editor, log, command, view, inView));
            // The panels in a tab of their own: the "Scene" tab's engine view stays.
            newTabX = secondTabX;
            tabY = secondTabY;
            openNewTab(editor, log, newTabX, tabY);
            container = panelContainer(editor, log, bar);
            ASSERT_NE(container, nullptr);
            ASSERT_FALSE(IsChild(container, view));
        }
        else
        {
            // The panels in the engine view's place: under Wine, a pop-up shown while a view presents may
            // leave the editor's window thread waiting for good.
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
        }

        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Textures View", "Texture Creation", "tex",
                                             "[Editor] Texture created : tex."));

        // The program: each stage's text typed over its default and compiled.
        ASSERT_TRUE(chooseView(editor, bar, "Shader Programs View"));
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return !within(editor.findChildren("BUTTON", "Recompile"), container).empty();
        })) << describeWindows(editor, container);
        ASSERT_TRUE(createInPanel(editor, container, log, "Shader porogram Creation", "prog",
                                  "[Editor] Shader program created : prog."))
            << describeWindows(editor, container);
        // The three multi-line edits from top to bottom: macros, sources, log.
        std::vector<HWND> edits;
        for (HWND edit : within(editor.findChildren("RICHEDIT50W"), container))
            if (EditorSession::hasStyle(edit, ES_MULTILINE))
                edits.push_back(edit);
        ASSERT_EQ(edits.size(), 3u) << describeWindows(editor, container);
        sortTopToBottom(edits);
        HWND sources = edits[1];
        HWND compileLog = edits[2];
        const auto sourcesShow = [&](const char* opening) {
            return withLineFeeds(EditorSession::getText(sources)).rfind(opening, 0) == 0;
        };
        ASSERT_TRUE(EditorSession::waitUntil([&] { return sourcesShow(PIPELINE_VERTEX_OPENING); }))
            << withLineFeeds(EditorSession::getText(sources));
        HWND recompile = within(editor.findChildren("BUTTON", "Recompile"), container).front();
        int presses = 0;
        setEditText(sources, PASS_ON_VERTEX_TEXT);
        EXPECT_EQ(recompileAndRead(recompile, compileLog, presses), "Compilation went fine.");
        const std::vector<HWND> stageTabs = within(editor.findChildren("TabWindow"), container);
        ASSERT_EQ(stageTabs.size(), 1u) << describeWindows(editor, container);
        std::vector<std::pair<int, int>> stageRuns;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            stageRuns = tabRunsOf(editor, stageTabs.front(), picture);
            return stageRuns.size() >= 5u;
        })) << stageRuns.size()
            << " stage tabs on the picture";
        pointThenClick(stageTabs.front(), (stageRuns[4].first + stageRuns[4].second) / 2, 4);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return sourcesShow(PIPELINE_PIXEL_OPENING); }))
            << withLineFeeds(EditorSession::getText(sources));
        setEditText(sources, BUFFER_VECTOR_PIXEL_TEXT);
        EXPECT_EQ(recompileAndRead(recompile, compileLog, presses), "Compilation went fine.");

        HWND resourceTabs = nullptr;
        ASSERT_NO_FATAL_FAILURE(openShaderPanelWithShader(editor, container, log, bar, "S", resourceTabs));
        ASSERT_NO_FATAL_FAILURE(chooseShaderProgram(editor, container, resourceTabs, log, "prog"));

        // "Textures": "+" binds the default texture at the first free slot; the binding selected, its "..."
        // opens the chooser of textures and buffers, whose only item is "T. tex".
        ASSERT_NO_FATAL_FAILURE(showShaderResourceTab(editor, resourceTabs, 0));
        std::vector<HWND> addTexture, bindings, source;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            addTexture = within(editor.findChildren("BUTTON", "+"), resourceTabs);
            bindings = within(editor.findChildren("ListBox"), resourceTabs);
            source = within(editor.findChildren("BUTTON", "..."), resourceTabs);
            return addTexture.size() == 1u && bindings.size() == 1u && source.size() == 1u;
        })) << describeWindows(editor, container);
        EditorSession::click(addTexture.front());
        const auto sourceShown = [&](const char* name) {
            return !within(editor.findChildren("Static", name), resourceTabs).empty();
        };
        ASSERT_TRUE(selectFirstRowUntil(bindings.front(), [&] { return sourceShown("QUENVAR_DEFAULT_TEXTURE"); }))
            << describeWindows(editor, container);
        EditorSession::click(source.front());
        ASSERT_NO_FATAL_FAILURE(chooseFirstOffered(editor, "Textures / Compute buffers"));
        EXPECT_TRUE(EditorSession::waitUntil([&] { return sourceShown("tex"); }))
            << describeWindows(editor, container) << EditorSession::getText(log);
        // The binding's list shows "0_0_tex" (the list control's items cannot be read from another process).
        savePicture(editor, "editor-shader-panel-texture-binding.bmp");

        std::vector<std::string> typed;
        for (double value : vectorValues)
        {
            std::ostringstream text;
            text << value;
            typed.push_back(text.str());
        }
        std::vector<HWND> vector;
        ASSERT_NO_FATAL_FAILURE(addConstantBufferVector(editor, container, resourceTabs, typed, vector));

        if (drawFrame)
        {
            // The "Scene" tab's engine view, then the project that draws the square with "S".
            // A click that comes while the editor is still busy with the last request may be lost: clicked again
            // until the view shows.
            const POINT client = editor.getClientOffset();
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                EditorSession::clickAt(editor.getMainWindow(), newTabX - 20 - int(client.x), tabY - int(client.y));
                return EditorSession::waitUntil([&] { return IsWindowVisible(view) != FALSE; },
                                                std::chrono::milliseconds(1000));
            })) << (savePicture(editor, "editor-shader-frame-scene-tab-failed.bmp"), "the \"Scene\" tab did not show");
            ASSERT_TRUE(openFileDialog(editor, "Load"));
            ASSERT_TRUE(openInDialog(editor, folder / "shaderFrame.qvs"))
                << (savePicture(editor, "editor-shader-frame-load-failed.bmp"), dialogParts(editor));
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                return logShows(log, {"[Editor] Appending scene file : shaderFrame.qvs"});
            })) << EditorSession::getText(log);
            EXPECT_FALSE(logShows(log, {"Could not load project"})) << EditorSession::getText(log);

            // The frame after the load's replies: pictures until the square's middle shows the vector.
            qvImages::Image shown;
            std::string why;
            int middleDistance = -1;
            const bool drawn = EditorSession::waitUntil([&] {
                if (!qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), shown, why))
                    return false;
                middleDistance = colourDistance(shown, shown.getWidth(0) / 2, shown.getHeight(0) / 2, drawnColour);
                return middleDistance <= JPEG_TOLERANCE;
            });
            std::string copied;
            qvEditorEndToEnd::copyViewScreen(folder.string(),
                                             std::string(QV_ARTIFACTS_DIR) + "/editor-shader-frame.jpg", copied);
            ASSERT_TRUE(drawn) << why << " (middle " << middleDistance << " from " << drawnColour[0] << " "
                               << drawnColour[1] << " " << drawnColour[2] << ")" << EditorSession::getText(log);
            // The square's middle fifth all of the vector; the clear in the corners.
            const unsigned width = shown.getWidth(0), height = shown.getHeight(0);
            for (unsigned y = height * 2 / 5; y < height * 3 / 5; y += 4)
                for (unsigned x = width * 2 / 5; x < width * 3 / 5; x += 4)
                    ASSERT_LE(colourDistance(shown, x, y, drawnColour), JPEG_TOLERANCE) << x << ", " << y;
            EXPECT_TRUE(qvEditorEndToEnd::showsClearInCorners(shown, BASIC_CLEAR, why)) << why;

            // Back to the panels' tab: the declaration the renderer's "S" writes through the panel's "Save".
            ASSERT_TRUE(EditorSession::waitUntil([&] {
                EditorSession::clickAt(editor.getMainWindow(), newTabX - int(client.x), tabY - int(client.y));
                return EditorSession::waitUntil([&] { return IsWindowVisible(resourceTabs) != FALSE; },
                                                std::chrono::milliseconds(1000));
            })) << "the panels' tab did not show";
        }
        qvExport::Node* saved = nullptr;
        const qvExport::ExporterLoadResult parsed =
            saveFromPanel(editor, container, log, "Save", "S.qvsh", "[Editor] Saved shader 'S' to ", saved);
        ASSERT_NE(saved, nullptr) << readFile(folder / "S.qvsh") << EditorSession::getText(log);
        const std::string declaration = readFile(folder / "S.qvsh");
        EXPECT_EQ(stringMember(saved->getMemberValue("shaderProgram"), "name"), "prog") << declaration;
        // The binding and the buffer at slot 0, space 0.
        for (const auto& [member, slot, name] :
             {std::tuple<const char*, const char*, const char*>{"resources", "textureSlot", "tex"},
              {"constantBuffers", "constantSlot", nullptr}})
        {
            qvExport::Node* bound = saved->getMemberValue(member);
            ASSERT_NE(bound, nullptr) << member << " in " << declaration;
            ASSERT_EQ(bound->getArraySize(), 1u) << member << " in " << declaration;
            qvExport::Node* entry = bound->getArrayElement(0);
            ASSERT_NE(entry->getMemberValue(slot), nullptr) << declaration;
            ASSERT_NE(entry->getMemberValue("space"), nullptr) << declaration;
            EXPECT_EQ(entry->getMemberValue(slot)->getValueAsInt(), 0) << declaration;
            EXPECT_EQ(entry->getMemberValue("space")->getValueAsInt(), 0) << declaration;
            if (name != nullptr)
            {
                EXPECT_EQ(stringMember(entry, "name"), name) << declaration;
            }
        }
        savePicture(editor, "editor-shader-panel-texture.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    TEST_F(EditorEndToEnd, TheShaderPanelBindsATexturePickedInItsChooserAndSavesItWithItsBuffer)
    {
        shaderPanelBindsATextureAndABuffer(false);
    }

    TEST_F(EditorEndToEnd, TheShaderPanelsShaderDrawsItsConstantBufferVectorInTheEngineView)
    {
        shaderPanelBindsATextureAndABuffer(true);
    }

    // --- The scene-graph panel of the "Scene" tab, driven through its custom-drawn tree and menus ---

    // The tree's client area as the screen shows it.
    qvImages::Image treePicture(HWND tree)
    {
        RECT area = {};
        GetClientRect(tree, &area);
        POINT corner = {0, 0};
        ClientToScreen(tree, &corner);
        return qvTestSupport::captureScreen({corner.x, corner.y, corner.x + area.right, corner.y + area.bottom});
    }

    // Where the scene tree's menus are opened, in the tree's client coordinates: the rows are read, and
    // their shade probed, left of it, where a menu shown (or one just hidden and not yet painted over)
    // never lies. The labels of the first two levels end before the probe.
    constexpr int SCENE_MENU_X = 120;
    constexpr int TREE_SHADE_PROBE_X = 100;

    // The tree's rows as the control paints them left of the menus' column: bands of lines holding text
    // (light pixels; the hover and selection fills stay darker), top and bottom in the tree's client
    // coordinates. A band of two lines or less is the underscore of the row above.
    std::vector<std::pair<int, int>> paintedTreeRows(HWND tree)
    {
        const qvImages::Image shown = treePicture(tree);
        std::vector<std::pair<int, int>> rows;
        if (shown.getWidth(0) == 0)
            return rows;
        const uint8_t* pixels = shown.getDataPtr();
        const unsigned width = shown.getWidth(0);
        const auto light = [&](unsigned x, unsigned y) {
            const uint8_t* pixel = pixels + (size_t(y) * width + x) * 4;
            return pixel[0] > 150 && pixel[1] > 150 && pixel[2] > 150;
        };
        bool inBand = false;
        for (unsigned y = 0; y < shown.getHeight(0); ++y)
        {
            bool text = false;
            for (unsigned x = 0; x < unsigned(SCENE_MENU_X) && x < width && !text; ++x)
                text = light(x, y);
            if (text && !inBand)
                rows.emplace_back(int(y), int(y));
            if (text)
                rows.back().second = int(y);
            else if (inBand && rows.size() > 1 && rows.back().second - rows.back().first < 2)
            {
                const int bottom = rows.back().second;
                rows.pop_back();
                rows.back().second = bottom;
            }
            inBand = text;
        }
        return rows;
    }

    // The colour the screen shows at the window's client point, as BGRA. The tree fills a row whole when
    // it is hovered or selected, and the menus their entries, so a point beside the labels shows which.
    uint32_t shadeShownAt(HWND window, int x, int y)
    {
        POINT point = {x, y};
        ClientToScreen(window, &point);
        const qvImages::Image shown = qvTestSupport::captureScreen({point.x, point.y, point.x + 1, point.y + 1});
        if (shown.getWidth(0) == 0)
            return 0;
        const uint8_t* pixel = shown.getDataPtr();
        return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
    }

    // Where the pointer is, the window under it and the window holding the mouse in the program that owns
    // the window, for a failure's message.
    std::string pointerState(HWND window)
    {
        POINT cursor = {};
        GetCursorPos(&cursor);
        GUITHREADINFO thread = {};
        thread.cbSize = sizeof(thread);
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
        char under[64] = {};
        char capture[64] = "none";
        GetClassNameA(WindowFromPoint(cursor), under, sizeof(under));
        if (thread.hwndCapture != nullptr)
            GetClassNameA(thread.hwndCapture, capture, sizeof(capture));
        return "; pointer at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + " over a " + under +
               ", mouse held by " + capture;
    }

    // The pointer put on the window's client point, with a move event for the window under it.
    void pointAt(HWND window, int x, int y)
    {
        POINT point = {x, y};
        ClientToScreen(window, &point);
        SetCursorPos(point.x, point.y);
        INPUT move = {};
        move.type = INPUT_MOUSE;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &move, sizeof(INPUT));
    }

    // A right click on the tree's row at [y] (client coordinates), in the menus' column, that waits before
    // each step for what the step before made the tree show on that row: lit by the hover once the pointer
    // is on it (from [unlit], the shade of a row neither hovered nor selected), then lit otherwise once the
    // button is down, which is the row selected. The release then opens the menu. False, with what the row
    // showed, when a step never showed.
    ::testing::AssertionResult rightClickTreeRow(HWND tree, int y, uint32_t unlit)
    {
        const int x = SCENE_MENU_X;
        const int probe = TREE_SHADE_PROBE_X;
        pointAt(tree, x, y);
        uint32_t hovered = 0;
        if (!EditorSession::waitUntil([&] { return (hovered = shadeShownAt(tree, probe, y)) != unlit; },
                                      std::chrono::milliseconds(5000)))
            return ::testing::AssertionFailure()
                   << "the row at " << y << " never showed the hover" << pointerState(tree);
        EditorSession::sendRightButton(true);
        uint32_t selected = 0;
        const bool shown = EditorSession::waitUntil(
            [&] { return (selected = shadeShownAt(tree, probe, y)) != hovered && selected != unlit; },
            std::chrono::milliseconds(5000));
        EditorSession::sendRightButton(false);
        if (!shown)
            return ::testing::AssertionFailure()
                   << "the row at " << y << " never showed the selection (shade " << std::hex << selected << ", hover "
                   << hovered << ")" << pointerState(tree);
        return ::testing::AssertionSuccess();
    }

    // The scene menu shown with these entries, within the timeout, and the height of its rows; null when
    // none showed. The menu window is kept between openings: it is the one asked for once it is shown at
    // the height of these entries (rows of one height, separators of 13 pixels).
    HWND shownSceneMenu(const EditorSession& editor, const std::vector<std::string>& entries, int& row,
                        std::chrono::milliseconds timeout = EditorSession::DEFAULT_TIMEOUT)
    {
        const int separators = int(std::count(entries.begin(), entries.end(), std::string("-")));
        const int items = int(entries.size()) - separators;
        HWND menu = nullptr;
        EditorSession::waitUntil(
            [&] {
                for (HWND window : editor.findInProcess("QV_CONTEXT_MENU"))
                {
                    RECT area = {};
                    GetClientRect(window, &area);
                    const int rows = area.bottom - separators * 13;
                    if (IsWindowVisible(window) && rows >= items * 15 && rows % items == 0)
                    {
                        menu = window;
                        row = rows / items;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return menu;
    }

    bool chooseSceneMenuEntry(const EditorSession& editor, const std::vector<std::string>& entries,
                              const std::string& entry,
                              std::chrono::milliseconds timeout = EditorSession::DEFAULT_TIMEOUT)
    {
        int row = 0;
        HWND menu = shownSceneMenu(editor, entries, row, timeout);
        return menu != nullptr && clickMenuEntry(menu, entries, entry, row);
    }

    void sendLeftButton(bool down)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        SendInput(1, &input, sizeof(INPUT));
    }

    // Chooses the entry of the scene menu shown with these entries: the pointer on it, the button pressed,
    // and released once the entry shows pressed. The menu fills its hovered entry, strongly once pressed,
    // and chooses the hovered entry at the release: an entry that shows pressed is the one chosen. (The
    // hover alone shows too faintly to wait for, and the entry under the pointer when the menu opens may
    // be lit already.) False, with what the entry showed, when it never showed pressed.
    ::testing::AssertionResult chooseLitSceneMenuEntry(const EditorSession& editor,
                                                       const std::vector<std::string>& entries,
                                                       const std::string& entry)
    {
        int row = 0;
        HWND menu = shownSceneMenu(editor, entries, row);
        const int middle = menuEntryMiddle(entries, entry, row);
        if (menu == nullptr || middle < 0)
            return ::testing::AssertionFailure() << "no menu of " << entries.size() << " entries with " << entry;
        // Left of the labels, inside the entry's fill.
        const int probe = 10;
        pointAt(menu, 40, middle);
        const uint32_t before = shadeShownAt(menu, probe, middle);
        sendLeftButton(true);
        uint32_t pressed = before;
        const bool shown = EditorSession::waitUntil(
            [&] { return (pressed = shadeShownAt(menu, probe, middle)) != before; }, std::chrono::milliseconds(5000));
        sendLeftButton(false);
        if (!shown)
            return ::testing::AssertionFailure() << "the entry " << entry << " never showed pressed (shade " << std::hex
                                                 << pressed << ")" << pointerState(menu);
        return ::testing::AssertionSuccess();
    }

    // No context menu shown: one shown over the tree would be read as rows.
    bool noMenuShown(const EditorSession& editor) { return editor.findInProcess("QV_CONTEXT_MENU").empty(); }

    // A visible top-level window of the process of that outer size: the render-info pop-up is 900 x 400
    // inside a one-pixel frame.
    HWND popupOfSize(const EditorSession& editor, int width, int height)
    {
        for (HWND window : editor.findInProcess(""))
        {
            if (GetParent(window) != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
                continue;
            RECT area = {};
            GetWindowRect(window, &area);
            if (area.right - area.left == width && area.bottom - area.top == height)
                return window;
        }
        return nullptr;
    }

    std::string windowSizes(const EditorSession& editor)
    {
        std::string sizes;
        for (HWND window : editor.findInProcess(""))
        {
            if (GetParent(window) != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
                continue;
            RECT area = {};
            GetWindowRect(window, &area);
            char line[160];
            char name[64] = {};
            GetClassNameA(window, name, sizeof(name));
            std::snprintf(line, sizeof(line), "%s %ldx%ld at %ld,%ld visible %d\n", name, area.right - area.left,
                          area.bottom - area.top, area.left, area.top, int(IsWindowVisible(window)));
            sizes += line;
        }
        return sizes;
    }

    // The scene tree's menus in turn: a root node from the empty tree's menu, an entity from the node's
    // menu, then the entity's render info. A right click on a row makes it the row the menu acts on; each
    // step waits for what the one before made the tree or the menus show.
    TEST_F(EditorEndToEnd, TheSceneTreeMenuAddsANodeAnEntityAndOpensItsRenderInfo)
    {
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor));
        HWND tree = sceneTreeOf(editor);
        ASSERT_NE(tree, nullptr) << "the \"Scene\" tab's scene-graph panel: not exactly one tree";
        RECT area = {};
        GetClientRect(tree, &area);
        ASSERT_TRUE(paintedTreeRows(tree).empty());

        // Nothing selected: the menu holds "Add Node" alone.
        pointAt(tree, SCENE_MENU_X, area.bottom - 20);
        EditorSession::sendRightButton(true);
        EditorSession::sendRightButton(false);
        ASSERT_TRUE(chooseLitSceneMenuEntry(editor, {"Add Node"}, "Add Node"));
        std::vector<std::pair<int, int>> rows;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            rows = paintedTreeRows(tree);
            return noMenuShown(editor) && rows.size() == 1;
        })) << (savePicture(editor, "editor-scene-tree.bmp"), rows.size());
        // Below the rows the tree shows its ground, the shade of a row neither hovered nor selected.
        const uint32_t unlit = shadeShownAt(tree, TREE_SHADE_PROBE_X, area.bottom - 3);

        ASSERT_TRUE(rightClickTreeRow(tree, (rows[0].first + rows[0].second) / 2, unlit))
            << (savePicture(editor, "editor-scene-tree.bmp"), "");
        ASSERT_TRUE(chooseLitSceneMenuEntry(
            editor, {"Add child Node", "Add renderable", "-", "Delete", "-", "Properties"}, "Add renderable"))
            << (savePicture(editor, "editor-scene-tree.bmp"), windowSizes(editor));
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            rows = paintedTreeRows(tree);
            return noMenuShown(editor) && rows.size() == 2;
        })) << (savePicture(editor, "editor-scene-tree.bmp"), rows.size());

        ASSERT_TRUE(rightClickTreeRow(tree, (rows[1].first + rows[1].second) / 2, unlit))
            << (savePicture(editor, "editor-scene-tree.bmp"), "");
        ASSERT_TRUE(chooseLitSceneMenuEntry(
            editor, {"Edit render info", "-", "Select render queue", "-", "Delete", "-", "Deselect"},
            "Edit render info"))
            << (savePicture(editor, "editor-scene-tree.bmp"), windowSizes(editor));
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return popupOfSize(editor, 902, 402) != nullptr && !editor.findInProcess("CheckBox", "Advanced").empty();
        })) << (savePicture(editor, "editor-scene-tree.bmp"), windowSizes(editor));
        savePicture(editor, "editor-render-info-popup.bmp");
        // A press outside the modal pop-up closes it.
        EditorSession::clickAt(tree, 30, area.bottom - 20);
        EXPECT_TRUE(EditorSession::waitUntil([&] { return popupOfSize(editor, 902, 402) == nullptr; }));
        EXPECT_EQ(editor.close(), 0);
    }

    // A mesh made in the panel, filled from the renderer's OBJ fixture through "Load", the system's dialog
    // and the import window's "Ok", then given normals through "Generate Attribute": the stats follow each
    // reply, and a glb then imports through "GlTF".
    TEST_F(EditorEndToEnd, TheMeshPanelImportsAModelAndGeneratesItsNormals)
    {
        std::filesystem::copy_file(std::filesystem::path(QV_RENDERER_FIXTURES_DIR) / "quad.obj", folder / "quad.obj");
        std::filesystem::copy_file(std::filesystem::path(QV_RENDERER_FIXTURES_DIR) / "triangle.glb",
                                   folder / "triangle.glb");
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container));
        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Meshes View", "Mesh Creation", "m",
                                             "[Editor] Mesh created : m."));

        const auto importThrough = [&](const std::string& file, const std::string& detection, int formatIndex) {
            const std::vector<HWND> load = within(editor.findChildren("BUTTON", "Load"), container);
            ASSERT_EQ(load.size(), 1u) << describeWindows(editor, container);
            EditorSession::click(load.front());
            ASSERT_TRUE(answerFileDialog(editor, folder / file, "&Open"));
            // The import window below the button. (A static's text given before its window exists is drawn,
            // not its window text: the detection label is checked natively.)
            const HWND window = waitForWindowTitled(editor, "Mesh import");
            ASSERT_NE(window, nullptr) << EditorSession::getText(log);
            EXPECT_TRUE(logShows(log, {detection})) << EditorSession::getText(log);
            EXPECT_GE(screenRectOf(window).top, screenRectOf(load.front()).bottom);
            // The options of the format detected show with it: the OBJ group's check boxes for an OBJ only.
            const bool obj = file.size() > 4 && file.compare(file.size() - 4, 4, ".obj") == 0;
            const auto objOptionsShown = [&] {
                return !within(editor.findInProcess("CheckBox", "Invert Y"), window).empty();
            };
            if (obj)
                EXPECT_TRUE(EditorSession::waitUntil(objOptionsShown)) << describeWindows(editor, window);
            else
                EXPECT_FALSE(objOptionsShown()) << describeWindows(editor, window);
            EXPECT_TRUE(EditorSession::waitUntil([&] { return shadesShownOver(window) > 3; }));
            EXPECT_TRUE(EditorSession::saveBmp(qvTestSupport::captureScreen(screenRectOf(window)),
                                               std::string(QV_ARTIFACTS_DIR) + "/editor-mesh-import-" +
                                                   (obj ? "obj" : "gltf") + ".bmp"));
            if (formatIndex >= 0)
            {
                const std::vector<HWND> combos = within(editor.findInProcess("Combo"), window);
                ASSERT_EQ(combos.size(), 1u);
                ASSERT_TRUE(chooseComboEntry(editor, combos.front(), formatIndex, 2));
            }
            const std::vector<HWND> ok = editor.findInProcess("BUTTON", "Ok");
            ASSERT_EQ(ok.size(), 1u);
            EditorSession::click(ok.front());
        };

        importThrough("quad.obj", "Detected format : Obj.", -1);
        // The file's first mesh, its face split into two triangles of their own: six vertices of 32 bytes
        // (position, texture coordinates, normal), no index.
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return !within(editor.findChildren("Static", "6"), container).empty() &&
                   meshMemoryText(editor, container) == "192 B";
        })) << describeWindows(editor, container)
            << EditorSession::getText(log);
        // Normals into a new buffer of six 12-byte vertices.
        const std::vector<HWND> generate = within(editor.findChildren("BUTTON", "Generate Attribute"), container);
        ASSERT_EQ(generate.size(), 1u);
        EditorSession::click(generate.front());
        ASSERT_TRUE(EditorSession::waitUntil([&] { return editor.findInProcess("BUTTON", "Ok").size() == 1u; }));
        EditorSession::click(editor.findInProcess("BUTTON", "Ok").front());
        EXPECT_TRUE(EditorSession::waitUntil([&] { return meshMemoryText(editor, container) == "264 B"; }))
            << meshMemoryText(editor, container);
        savePicture(editor, "editor-mesh-panel.bmp");

        // "GlTF" is the first of the format combo's entries by label.
        importThrough("triangle.glb", "Detected format : GlTF.", 0);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return !within(editor.findChildren("Static", "3"), container).empty();
        })) << describeWindows(editor, container);
        EXPECT_FALSE(logShows(log, {"Mesh data parsing failed."})) << EditorSession::getText(log);
        EXPECT_EQ(editor.close(), 0);
    }

    // The editor's own tool bar (File, View, Scene): the one along the main window's top; null when none shows.
    HWND editorToolBar(const EditorSession& editor)
    {
        POINT clientTop = {0, 0};
        ClientToScreen(editor.getMainWindow(), &clientTop);
        HWND bar = nullptr;
        for (HWND candidate : editor.findChildren("WinApiContextMenu"))
            if (screenRectOf(candidate).top <= clientTop.y + qvEditorEndToEnd::TOOL_BAR_HEIGHT)
                bar = candidate;
        return bar;
    }

    // The File menu of the editor's tool bar: its first item.
    bool chooseFileMenuEntry(const EditorSession& editor, const std::string& entry)
    {
        HWND bar = editorToolBar(editor);
        if (bar == nullptr)
            return false;
        RECT area = {};
        GetClientRect(bar, &area);
        // A click that comes while the editor is still busy with the previous step may open nothing.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            pointThenClick(bar, 10, area.bottom / 2);
            if (chooseSceneMenuEntry(editor, {"New", "-", "Load", "Save", "-", "Leave"}, entry,
                                     std::chrono::milliseconds(8000)))
                return true;
        }
        return false;
    }

    // The process's visible top-level windows (class and screen rectangle): what was open when a step failed.
    std::string describeTopWindows(const EditorSession& editor)
    {
        std::string description;
        for (HWND window : editor.findInProcess(""))
        {
            if (GetParent(window) != nullptr && GetAncestor(window, GA_ROOT) != window)
                continue;
            char name[64] = {};
            GetClassNameA(window, name, sizeof(name));
            const RECT area = screenRectOf(window);
            description += std::string("\n") + name + " " + std::to_string(area.left) + " " + std::to_string(area.top) +
                           " " + std::to_string(area.right) + " " + std::to_string(area.bottom);
        }
        return description;
    }

    // The File menu's entry that opens the system's file dialog, chosen again when a click on the entry was
    // lost and no dialog came.
    bool openFileDialog(const EditorSession& editor, const std::string& entry)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (chooseFileMenuEntry(editor, entry) &&
                EditorSession::waitUntil([&] { return !editor.findInProcess("#32770").empty(); }))
                return true;
        return false;
    }

    // The program started with the fixture project, as scripts/editor.sh starts it with one: the project
    // arrives with its clear colour in the engine view; File, "Save" under a new name writes the project and
    // its editor data; "New" clears it back to the basic compositor; File, "Load" of the saved one brings the
    // project's compositor back into the view. On OpenGL, where the project's material compiles under Wine (the
    // Direct3D 11 row of the project is below).
    TEST_F(EditorEndToEnd, TheProgramStartedWithAProjectShowsItSavesItClearsItAndLoadsItBack)
    {
        copyTestProject(folder);

        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "fixture.qvs").string()).c_str()));
        // The "Scene" tab starts with the graph interaction beside the engine view: its container shows the
        // log instead (the bar of the container that does not hold the view).
        POINT inView = {};
        HWND view = engineViewWindow(editor, inView);
        ASSERT_NE(view, nullptr);
        HWND log = logViewOf(editor);
        ASSERT_NE(log, nullptr) << describeEdits(editor)
                                << (savePicture(editor, "editor-project-start-failed.bmp"), "");
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] Appending scene file : fixture.qvs"});
        })) << EditorSession::getText(log);

        // The view's picture until it shows the colour (the project's compositor reaches the view after the
        // load's replies), saved under artifacts/.
        const auto viewShows = [&](const std::function<bool(const qvImages::Image&, std::string&)>& check,
                                   const std::string& artifact) {
            qvImages::Image shown;
            std::string why;
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                if (!qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), shown, why))
                    continue;
                if (check(shown, why))
                {
                    std::string ignored;
                    qvEditorEndToEnd::copyViewScreen(folder.string(), std::string(QV_ARTIFACTS_DIR) + "/" + artifact,
                                                     ignored);
                    return std::string();
                }
            }
            return why;
        };
        // The last of the load's replies is the compositor's: a "Take screen" before it may leave its dialog
        // open on an editor that stops answering.
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] Compositor created : fixtureCompositor."});
        })) << EditorSession::getText(log);
        const auto projectClear = [&](const qvImages::Image& shown, std::string& why) {
            return qvEditorEndToEnd::showsClearInCorners(shown, TEST_PROJECT_CLEAR, why);
        };
        EXPECT_EQ(viewShows(projectClear, "editor-project-loaded.jpg"), "") << EditorSession::getText(log);
        EXPECT_FALSE(logShows(log, {"Could not load project"})) << EditorSession::getText(log);

        // Saved under a new name through the dialog: the editor data is written last.
        ASSERT_TRUE(openFileDialog(editor, "Save")) << describeTopWindows(editor) << EditorSession::getText(log);
        ASSERT_TRUE(answerFileDialog(editor, folder / "saved", "&Save"));
        ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Saving scene file : saved.qvs"}); }))
            << EditorSession::getText(log);
        qvExport::ExporterLoadResult specs;
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            const std::string text = readFile(folder / "saved_editorSpecs.qved");
            specs = qvExport::JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
            return specs.root.get() != nullptr;
        })) << readFile(folder / "saved_editorSpecs.qved");
        if (specs.root.get() != nullptr)
        {
            EXPECT_EQ(stringMember(specs.root->getMemberValue("compositors"), "ENGINE_WINDOW_0"), "fixtureCompositor")
                << readFile(folder / "saved_editorSpecs.qved");
            EXPECT_EQ(stringMember(specs.root.get(), "renderingScript"), "fixtureScript");
        }
        const std::string project = readFile(folder / "saved.qvs");
        qvExport::ExporterLoadResult parsed =
            qvExport::JsonExporter::importIntoTree(qvMemory::StringView(project.data(), project.size()));
        ASSERT_NE(parsed.root.get(), nullptr) << project;
        for (const char* kind : {"textures", "shaders", "compositors", "meshes", "scenes", "renderQueues"})
            EXPECT_NE(parsed.root->getMemberValue(kind), nullptr) << kind << " in " << project;
        // The fixture's programs all come from files: none has sources to export.
        EXPECT_FALSE(std::filesystem::exists(folder / "programs"));
        savePicture(editor, "editor-project-saved.bmp");

        // "New": the basic compositor is back in the view.
        ASSERT_TRUE(chooseFileMenuEntry(editor, "New"));
        EXPECT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Environment cleared."}); }))
            << EditorSession::getText(log);
        EXPECT_EQ(viewShows(qvEditorEndToEnd::showsOnlyBasicClear, "editor-project-cleared.jpg"), "");

        // The saved project loaded back through the dialog.
        ASSERT_TRUE(openFileDialog(editor, "Load")) << describeTopWindows(editor) << EditorSession::getText(log);
        ASSERT_TRUE(answerFileDialog(editor, folder / "saved.qvs", "&Open"));
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] Appending scene file : saved.qvs"});
        })) << EditorSession::getText(log);
        EXPECT_EQ(viewShows(projectClear, "editor-project-reloaded.jpg"), "") << EditorSession::getText(log);
        EXPECT_FALSE(logShows(log, {"Could not load project"})) << EditorSession::getText(log);
        EXPECT_EQ(editor.close(), 0);
    }

    // A project of 10,000 nodes, each with an entity, loaded through File, "Load" while the scene tree is shown:
    // 100 roots, each the top of a chain of 100 nodes. The rows of the first chain come first, each node followed
    // by its entity; a node ten levels down, the only one placed away from the origin, shows its transform in
    // the panel's fields once its row is clicked, and the row above it (the entity of its parent) the origin.
    TEST_F(EditorEndToEnd, AProjectOfTenThousandNodesLoadsWithTheTreeShownAndADeepNodeShowsItsTransform)
    {
        constexpr int ROOTS = 100;
        constexpr int CHAIN = 100;
        constexpr int DEEP = 9;
        std::filesystem::copy_file(std::filesystem::path(QV_EDITOR_PROJECT_FIXTURE_DIR) / "fixtureSquare.obj",
                                   folder / "fixtureSquare.obj");
        {
            std::ofstream project(folder / "large.qvs");
            project << R"({"meshes": ["large_meshes.json"], "scenes": ["large_nodes.json"],)"
                    << R"( "renderQueues": ["large_renderQueues.json"]})";
            std::ofstream meshes(folder / "large_meshes.json");
            meshes << R"([{"name": "square", "_resourcePath": "fixtureSquare.obj"}])";
            std::ofstream nodes(folder / "large_nodes.json");
            std::ofstream queues(folder / "large_renderQueues.json");
            nodes << "[";
            queues << R"([{"name": "largeQueue", "entities": [)";
            for (int root = 0; root < ROOTS; ++root)
            {
                for (int depth = 0; depth < CHAIN; ++depth)
                {
                    const std::string name = "n" + std::to_string(root) + "_" + std::to_string(depth);
                    const bool deep = root == 0 && depth == DEEP;
                    nodes << (depth == 0 ? (root == 0 ? "" : ",") : ", \"children\": [") << R"({"name": ")" << name
                          << R"(", "position": ")" << (deep ? "1.5 2.5 -3.5" : "0 0 0") << "\"";
                    queues
                        << (root + depth == 0 ? "" : ",") << R"({"node": ")" << name
                        << R"(", "renderInfo": {"slots": [{"lods": [{"mesh": "square", "shader": "QUENVAR_POSITION_SHADER"}]}]}})";
                }
                for (int depth = 0; depth < CHAIN; ++depth)
                    nodes << (depth == 0 ? "}" : "]}");
            }
            nodes << "]";
            queues << "]}]";
        }

        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, "--api gles"));
        HWND tree = sceneTreeOf(editor);
        ASSERT_NE(tree, nullptr) << "the \"Scene\" tab's scene-graph panel: not exactly one tree";
        ASSERT_TRUE(openFileDialog(editor, "Load")) << describeTopWindows(editor);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(answerFileDialog(editor, folder / "large.qvs", "&Open"));
        // The rows are read where the first levels' labels are: deeper ones start right of that column, so
        // the rows below are placed by the pitch of the first ones.
        std::vector<std::pair<int, int>> rows;
        // A bound for a broken load, not a speed check: the benchmarks measure the load.
        ASSERT_TRUE(EditorSession::waitUntil([&] { return (rows = paintedTreeRows(tree)).size() >= 3; },
                                             std::chrono::milliseconds(120000)))
            << (savePicture(editor, "editor-large-project.bmp"), rows.size());
        const int pitch = rows[1].first - rows[0].first;
        ASSERT_GT(pitch, 2);
        const auto rowMiddle = [&](int row) { return (rows[0].first + rows[0].second) / 2 + row * pitch; };

        // The panel's fields, top to bottom and left to right, hold the position in three in a row.
        const auto fieldsShow = [&](const std::vector<std::string>& position) {
            std::vector<HWND> edits = editor.findChildren("RICHEDIT50W");
            sortTopToBottom(edits);
            for (size_t i = 0; i + 2 < edits.size(); ++i)
                if (EditorSession::getText(edits[i]) == position[0] &&
                    EditorSession::getText(edits[i + 1]) == position[1] &&
                    EditorSession::getText(edits[i + 2]) == position[2])
                    return true;
            return false;
        };
        // Clicked again until the fields show it: the row may not be there yet while the load goes on.
        const auto clickUntilShown = [&](int row, const std::vector<std::string>& position) {
            return EditorSession::waitUntil(
                [&] {
                    EditorSession::clickAt(tree, SCENE_MENU_X, rowMiddle(row));
                    return EditorSession::waitUntil([&] { return fieldsShow(position); },
                                                    std::chrono::milliseconds(1000));
                },
                std::chrono::milliseconds(120000));
        };
        EXPECT_TRUE(clickUntilShown(2 * DEEP, {"1.5", "2.5", "-3.5"}))
            << describeEdits(editor) << (savePicture(editor, "editor-large-project.bmp"), "");
        std::printf("the deep node's transform shown %.1f s after the dialog's answer\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        EXPECT_TRUE(clickUntilShown(2 * DEEP - 1, {"0", "0", "0"})) << describeEdits(editor);
        savePicture(editor, "editor-large-project.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // The one scene tree of the "Scene" tab, once it is there; null when there is none or more than one.
    HWND sceneTreeOf(const EditorSession& editor)
    {
        std::vector<HWND> trees;
        EditorSession::waitUntil([&] {
            trees = editor.findChildren("WinApiTreeView_Parent");
            if (trees.empty())
                trees = editor.findChildren("WinApiTreeView_Child");
            return trees.size() == 1;
        });
        return trees.size() == 1 ? trees.front() : nullptr;
    }

    // The shades the screen shows over the window: one alone is a window drawn empty (or not at all).
    size_t shadesShownOver(HWND window)
    {
        const RECT area = screenRectOf(window);
        const qvImages::Image shown = qvTestSupport::captureScreen(area);
        std::vector<uint32_t> shades;
        const uint8_t* pixels = shown.getDataPtr();
        for (size_t i = 0; pixels != nullptr && i < size_t(shown.getWidth(0)) * shown.getHeight(0); ++i)
        {
            const uint8_t* pixel = pixels + i * 4;
            const uint32_t shade = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
            if (std::find(shades.begin(), shades.end(), shade) == shades.end())
                shades.push_back(shade);
        }
        return shades.size();
    }

    // A node added in the scene tree is work not saved: File, "Leave" asks first, on the screen, and
    // "Cancel" keeps the editor with its node; asked again, "Discard" ends it.
    TEST_F(EditorEndToEnd, LeaveWithUnsavedChangesAsksFirstAndCancelKeepsTheEditor)
    {
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, "--api gles"));
        HWND tree = sceneTreeOf(editor);
        ASSERT_NE(tree, nullptr) << "the \"Scene\" tab's scene-graph panel";
        // The node is added once the start-up's work on the graphics thread is over, which a picture of the
        // view coming back shows: the start-up settles its own changes once no request is pending, and a change
        // made before then is settled with them.
        qvImages::Image view;
        ASSERT_TRUE(EditorSession::waitUntil(
            [&] { return qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), view, reason); }))
            << reason;
        RECT area = {};
        GetClientRect(tree, &area);
        pointAt(tree, SCENE_MENU_X, area.bottom - 20);
        EditorSession::sendRightButton(true);
        EditorSession::sendRightButton(false);
        ASSERT_TRUE(chooseLitSceneMenuEntry(editor, {"Add Node"}, "Add Node"));
        ASSERT_TRUE(EditorSession::waitUntil([&] { return noMenuShown(editor) && paintedTreeRows(tree).size() == 1; }))
            << (savePicture(editor, "editor-unsaved-question.bmp"), "");

        const auto question = [&]() -> HWND {
            const std::vector<HWND> discard = editor.findInProcess("BUTTON", "Discard");
            return discard.empty() ? nullptr : GetAncestor(discard.front(), GA_ROOT);
        };
        // File, "Leave" chosen again when the entry's click was lost and no question came, as openFileDialog
        // does for its entries.
        const auto leaveAsks = [&] {
            for (int attempt = 0; attempt < 3; ++attempt)
                if (question() != nullptr ||
                    (chooseFileMenuEntry(editor, "Leave") &&
                     EditorSession::waitUntil([&] { return question() != nullptr; }, std::chrono::milliseconds(8000))))
                    return true;
            return question() != nullptr;
        };
        ASSERT_TRUE(leaveAsks()) << describeTopWindows(editor);
        HWND asked = question();
        const RECT shownAt = screenRectOf(asked);
        EXPECT_GE(shownAt.left, 0);
        EXPECT_GE(shownAt.top, 0);
        EXPECT_LE(shownAt.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(shownAt.bottom, GetSystemMetrics(SM_CYSCREEN));
        for (const char* label : {"Save", "Discard", "Cancel"})
        {
            const std::vector<HWND> buttons = editor.findInProcess("BUTTON", label);
            ASSERT_EQ(buttons.size(), 1u) << label;
            EXPECT_TRUE(EditorSession::waitUntil([&] { return shadesShownOver(buttons.front()) > 1; })) << label;
        }
        EXPECT_TRUE(EditorSession::waitUntil([&] { return shadesShownOver(asked) > 3; }));
        saveScreen("editor-unsaved-question.bmp");

        EditorSession::click(editor.findInProcess("BUTTON", "Cancel").front());
        ASSERT_TRUE(EditorSession::waitUntil([&] { return question() == nullptr; }));
        EXPECT_TRUE(editor.isRunning());
        EXPECT_EQ(paintedTreeRows(tree).size(), 1u);

        // Still running, so asked again: "Discard" ends it.
        ASSERT_TRUE(leaveAsks()) << describeTopWindows(editor);
        EditorSession::click(editor.findInProcess("BUTTON", "Discard").front());
        EXPECT_EQ(editor.waitForExit(std::chrono::milliseconds(20000)), 0);
    }

    // Two nodes apart, the second without entities, clicked in the scene tree with the mouse: the fields
    // show the node clicked; a position typed for the second and "Apply" move it, and the first keeps its own.
    TEST_F(EditorEndToEnd, TheSceneTreeShowsTheNodeClickedAndApplyMovesThatNode)
    {
        std::filesystem::copy_file(std::filesystem::path(QV_EDITOR_PROJECT_FIXTURE_DIR) / "fixtureSquare.obj",
                                   folder / "fixtureSquare.obj");
        {
            std::ofstream project(folder / "two.qvs");
            project << R"({"meshes": ["two_meshes.json"], "scenes": ["two_nodes.json"],)"
                    << R"( "renderQueues": ["two_renderQueues.json"]})";
            std::ofstream(folder / "two_meshes.json") << R"([{"name": "square", "_resourcePath": "fixtureSquare.obj"}])";
            std::ofstream(folder / "two_nodes.json")
                << R"([{"name": "dressed", "position": "1.5 0 0"}, {"name": "bare", "position": "-3 2 0"}])";
            std::ofstream(folder / "two_renderQueues.json")
                << R"([{"name": "twoQueue", "entities": [{"node": "dressed", "renderInfo": {"slots": [{"lods": )"
                << R"([{"mesh": "square", "shader": "QUENVAR_POSITION_SHADER"}]}]}}]}])";
        }
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "two.qvs").string()).c_str()));
        HWND tree = sceneTreeOf(editor);
        ASSERT_NE(tree, nullptr) << "the \"Scene\" tab's scene-graph panel";
        // The rows as the screen shows them: the first node, its entity, the second node.
        std::vector<std::pair<int, int>> rows;
        ASSERT_TRUE(EditorSession::waitUntil([&] { return (rows = paintedTreeRows(tree)).size() == 3; }))
            << (savePicture(editor, "editor-scene-tree-apply.bmp"), rows.size());
        const auto rowMiddle = [&](size_t row) { return (rows[row].first + rows[row].second) / 2; };

        std::vector<HWND> edits;
        const auto positionFields = [&]() {
            edits = editor.findChildren("RICHEDIT50W");
            sortTopToBottom(edits);
            return edits.size() >= 3;
        };
        const auto fieldsShow = [&](const std::vector<std::string>& position) {
            if (!positionFields())
                return false;
            for (size_t i = 0; i < 3; ++i)
                if (EditorSession::getText(edits[i]) != position[i])
                    return false;
            return true;
        };
        const auto clickUntilShown = [&](size_t row, const std::vector<std::string>& position) {
            return EditorSession::waitUntil([&] {
                EditorSession::clickAt(tree, SCENE_MENU_X, rowMiddle(row));
                return EditorSession::waitUntil([&] { return fieldsShow(position); }, std::chrono::milliseconds(1000));
            });
        };
        // The engine answers a node's click by selecting its first entity, and the tree then highlights the
        // entity's row: the next click waits for that answer, or it would come after the click and take it back.
        RECT treeArea = {};
        GetClientRect(tree, &treeArea);
        const uint32_t unlit = shadeShownAt(tree, TREE_SHADE_PROBE_X, treeArea.bottom - 3);
        const auto entityHighlighted = [&] {
            return EditorSession::waitUntil([&] { return shadeShownAt(tree, TREE_SHADE_PROBE_X, rowMiddle(1)) != unlit; });
        };
        ASSERT_TRUE(clickUntilShown(0, {"1.5", "0", "0"})) << describeEdits(editor);
        ASSERT_TRUE(entityHighlighted()) << (savePicture(editor, "editor-scene-tree-apply.bmp"), "");
        ASSERT_TRUE(clickUntilShown(2, {"-3", "2", "0"}))
            << describeEdits(editor) << (savePicture(editor, "editor-scene-tree-apply.bmp"), "");

        // The second node's x typed over with the keyboard, then "Apply".
        ASSERT_TRUE(positionFields());
        // The keys and the click go through the one input queue, in order.
        replaceResourceEditText(edits[0], "4");
        const std::vector<HWND> apply = editor.findChildren("BUTTON", "Apply");
        ASSERT_EQ(apply.size(), 1u);
        EditorSession::click(apply.front());
        // The reply shows what the node reads back.
        EXPECT_TRUE(EditorSession::waitUntil([&] { return fieldsShow({"4", "2", "0"}); }))
            << describeEdits(editor) << (savePicture(editor, "editor-scene-tree-apply.bmp"), "");

        EXPECT_TRUE(clickUntilShown(0, {"1.5", "0", "0"})) << describeEdits(editor);
        EXPECT_TRUE(entityHighlighted());
        EXPECT_TRUE(clickUntilShown(2, {"4", "2", "0"})) << describeEdits(editor);
        EXPECT_EQ(paintedTreeRows(tree).size(), 3u);
        savePicture(editor, "editor-scene-tree-apply.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // A project that cannot be loaded, given on the command line: the failure shows in the main window's
    // status line, on the "Scene" tab that holds no log view.
    TEST_F(EditorEndToEnd, AFailedLoadShowsItsErrorLineInTheStatusLine)
    {
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "missing.qvs").string()).c_str()));
        const std::string line = "[Editor] Could not load project 'missing.qvs': none of its files was found.";
        HWND status = nullptr;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            const std::vector<HWND> shown = editor.findChildren("Static", line);
            status = shown.empty() ? nullptr : shown.front();
            return status != nullptr;
        })) << describeTopWindows(editor);
        // Along the bottom of the main window, and drawn.
        RECT client = {};
        GetClientRect(editor.getMainWindow(), &client);
        POINT bottom = {0, client.bottom};
        ClientToScreen(editor.getMainWindow(), &bottom);
        EXPECT_LE(std::abs(screenRectOf(status).bottom - bottom.y), 8);
        EXPECT_TRUE(EditorSession::waitUntil([&] { return shadesShownOver(status) > 1; }));
        savePicture(editor, "editor-status-line.bmp");
        EXPECT_EQ(editor.close(), 0);
    }

    // The engine view's compositor list sits on the view's bottom bar, at the bottom of the screen: it
    // opens upwards, whole on the screen, and its last entry can be chosen; the view then shows it.
    TEST_F(EditorEndToEnd, TheEngineViewsCompositorListOpensOnTheScreenAndItsLastEntryIsChosen)
    {
        copyTestProject(folder);
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "fixture.qvs").string()).c_str()));
        POINT inView = {};
        ASSERT_NE(engineViewWindow(editor, inView), nullptr);
        HWND log = logViewOf(editor);
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            return logShows(log, {"[Editor] Compositor created : fixtureCompositor."});
        })) << EditorSession::getText(log);

        // The lowest list field of the main window: the engine view's bar.
        HWND combo = nullptr;
        for (HWND candidate : editor.findChildren("Combo"))
            if (combo == nullptr || screenRectOf(candidate).top > screenRectOf(combo).top)
                combo = candidate;
        ASSERT_NE(combo, nullptr);
        const auto viewShows = [&](const std::function<bool(const qvImages::Image&, std::string&)>& check,
                                   const std::string& artifact) {
            qvImages::Image shown;
            std::string why;
            for (int attempt = 0; attempt < 5; ++attempt)
                if (qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), shown, why) && check(shown, why))
                {
                    std::string ignored;
                    qvEditorEndToEnd::copyViewScreen(folder.string(), std::string(QV_ARTIFACTS_DIR) + "/" + artifact,
                                                     ignored);
                    return std::string();
                }
            return why;
        };

        // Opened, the list lies whole on the screen and is drawn.
        EditorSession::clickAt(combo, 10, 8);
        const HWND list = waitForPopup(editor, "Combo", "");
        ASSERT_NE(list, nullptr);
        const RECT area = screenRectOf(list);
        EXPECT_GE(area.top, 0);
        EXPECT_LE(area.bottom, GetSystemMetrics(SM_CYSCREEN));
        EXPECT_LT(area.bottom, screenRectOf(combo).bottom) << "the list opens upwards";
        EXPECT_TRUE(EditorSession::waitUntil([&] { return shadesShownOver(list) > 2; }));
        saveScreen("editor-compositor-list.bmp");
        // Closed again by a second press on the field.
        EditorSession::clickAt(combo, 10, 8);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return shownPopup(editor, "Combo", "") == nullptr; }));

        // The first entry, the basic compositor, then the last, the project's: each reaches the view.
        ASSERT_TRUE(chooseComboEntry(editor, combo, 0, 2));
        EXPECT_EQ(viewShows(qvEditorEndToEnd::showsOnlyBasicClear, "editor-compositor-list-first.jpg"), "");
        ASSERT_TRUE(chooseComboEntry(editor, combo, 1, 2));
        const auto projectClear = [&](const qvImages::Image& shown, std::string& why) {
            return qvEditorEndToEnd::showsClearInCorners(shown, TEST_PROJECT_CLEAR, why);
        };
        EXPECT_EQ(viewShows(projectClear, "editor-compositor-list-last.jpg"), "");
        EXPECT_EQ(editor.close(), 0);
    }
}

namespace
{
    // The fixture project with its square in the default render queue, which the views' picking draws, and its
    // compositor drawing that queue; its node 3 units along the view camera's axis, so that the square fills
    // the middle of the view.
    void copyProjectIntoDefaultQueue(const std::filesystem::path& folder)
    {
        for (const auto& file : std::filesystem::directory_iterator(QV_EDITOR_PROJECT_FIXTURE_DIR))
        {
            std::string text = readFile(file.path());
            for (size_t at = text.find("fixtureQueue"); at != std::string::npos; at = text.find("fixtureQueue", at))
                text.replace(at, std::string("fixtureQueue").size(), "QUENVAR_DEFAULT_RENDER_QUEUE");
            const size_t origin = text.find("\"position\": \"0 0 0\"");
            if (origin != std::string::npos)
                text.replace(origin, std::string("\"position\": \"0 0 0\"").size(), "\"position\": \"0 0 3\"");
            std::ofstream(folder / file.path().filename(), std::ios::binary) << text;
        }
    }

    // The view's picture through "Take screen", within a few tries.
    bool viewPicture(EditorSession& editor, const std::filesystem::path& folder, qvImages::Image& shown, std::string& why)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), shown, why))
                return true;
        return false;
    }

    // The graph panel's transform edits, top to bottom and left to right: position x y z, orientation,
    // scale.
    std::vector<HWND> transformEdits(const EditorSession& editor, HWND tree)
    {
        std::vector<HWND> edits;
        for (HWND edit : editor.findChildren("RICHEDIT50W"))
            if (GetParent(edit) != nullptr && IsChild(GetParent(GetParent(tree)), edit))
                edits.push_back(edit);
        std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
            const RECT ra = screenRectOf(a), rb = screenRectOf(b);
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
        return edits;
    }

    // The first column from the left of the picture's middle row that shows the square's grey, or -1.
    int squareLeftEdge(const qvImages::Image& picture, const std::array<int, 3>& grey)
    {
        const unsigned row = picture.getHeight(0) / 2;
        for (unsigned x = 0; x < picture.getWidth(0); ++x)
        {
            const std::array<int, 3> shown = rgbAt(picture, x, row);
            if (std::abs(shown[0] - grey[0]) <= 6 && std::abs(shown[1] - grey[1]) <= 6 && std::abs(shown[2] - grey[2]) <= 6)
                return int(x);
        }
        return -1;
    }

    // Whether the screen shows the selection's red tint at the window's client point: red well above green
    // and blue there.
    bool screenShowsRedTint(HWND window, int x, int y, std::string& shown)
    {
        const uint32_t bgra = shadeShownAt(window, x, y);
        const int red = int((bgra >> 16) & 0xFF), green = int((bgra >> 8) & 0xFF), blue = int(bgra & 0xFF);
        shown = std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue);
        return red > green + 40 && red > blue + 40;
    }

    // On OpenGL: a click on the project's square in the engine view selects it (its row in the scene tree, its
    // position in the transform edits, the red tint over it on the screen), and the gizmo's X handle, held
    // with the left button and moved right, drags its node along X: the position's x grows, the view's
    // picture shows the square further right and the screen shows the tint there.
    TEST_F(EditorEndToEnd, OnOpenGlAClickSelectsTheSquareAndItsGizmoHandleDragsItsNode)
    {
        copyProjectIntoDefaultQueue(folder);
        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "fixture.qvs").string()).c_str()));
        POINT inView = {};
        HWND view = engineViewWindow(editor, inView);
        ASSERT_NE(view, nullptr);
        HWND tree = sceneTreeOf(editor);
        ASSERT_NE(tree, nullptr);
        // The loaded node and its entity in the tree.
        std::vector<std::pair<int, int>> rows;
        ASSERT_TRUE(EditorSession::waitUntil([&] { return (rows = paintedTreeRows(tree)).size() == 2; }))
            << rows.size() << (savePicture(editor, "editor-picking-start.bmp"), "");
        RECT treeArea = {};
        GetClientRect(tree, &treeArea);
        const uint32_t unlit = shadeShownAt(tree, TREE_SHADE_PROBE_X, treeArea.bottom - 3);
        const int entityRow = (rows[1].first + rows[1].second) / 2;
        ASSERT_EQ(shadeShownAt(tree, TREE_SHADE_PROBE_X, entityRow), unlit);

        // The square in the middle of the view's picture, in the position program's grey.
        qvImages::Image before;
        std::string why;
        ASSERT_TRUE(viewPicture(editor, folder, before, why)) << why;
        std::string ignored;
        qvEditorEndToEnd::copyViewScreen(folder.string(), std::string(QV_ARTIFACTS_DIR) + "/editor-picking-before.jpg", ignored);
        RECT viewArea = {};
        GetClientRect(view, &viewArea);
        ASSERT_EQ(before.getWidth(0), unsigned(viewArea.right));
        const int middleX = viewArea.right / 2, middleY = viewArea.bottom / 2;
        const std::array<int, 3> grey = rgbAt(before, unsigned(middleX), unsigned(middleY));
        const int leftBefore = squareLeftEdge(before, grey);
        ASSERT_GT(leftBefore, 0);
        ASSERT_LT(leftBefore, middleX);

        // The click on the square.
        EditorSession::clickAt(view, middleX, middleY);
        EXPECT_TRUE(EditorSession::waitUntil([&] { return shadeShownAt(tree, TREE_SHADE_PROBE_X, entityRow) != unlit; }))
            << (savePicture(editor, "editor-picking-selected.bmp"), "the entity's row is not shown selected");
        const std::vector<HWND> edits = transformEdits(editor, tree);
        ASSERT_GE(edits.size(), 3u);
        // The node's position, 3 along z.
        const char* const placed[3] = {"0", "0", "3"};
        for (size_t axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(EditorSession::waitUntil([&] { return EditorSession::getText(edits[axis]) == placed[axis]; }))
                << axis << ": '" << EditorSession::getText(edits[axis]) << "'";
        std::string tint;
        // Left of the X handle, which starts in the middle and goes right.
        EXPECT_TRUE(EditorSession::waitUntil([&] { return screenShowsRedTint(view, middleX - 20, middleY + 20, tint); }))
            << "the screen shows " << tint << " on the selected square" << (savePicture(editor, "editor-picking-selected.bmp"), "");
        savePicture(editor, "editor-picking-selected.bmp");

        // The X handle held and moved right (the press is the move's start: DirectInput reads relative moves).
        POINT handle = {LONG(middleX) + 12, LONG(middleY)};
        ClientToScreen(view, &handle);
        SetCursorPos(handle.x, handle.y);
        EditorSession::sendMove(0, 0);
        EditorSession::sendLeftButton(true);
        for (int step = 0; step < 20; ++step)
        {
            EditorSession::sendMove(4, 0);
            Sleep(50);
        }
        EditorSession::sendLeftButton(false);
        std::string movedX;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            movedX = EditorSession::getText(edits[0]);
            return movedX != "0" && !movedX.empty();
        })) << "the position's x stayed 0";
        EXPECT_GT(std::atof(movedX.c_str()), 0.05) << movedX;
        EXPECT_EQ(EditorSession::getText(edits[1]), "0");
        EXPECT_EQ(EditorSession::getText(edits[2]), "3");

        // The view's picture shows the square further right, and the screen its tint there.
        qvImages::Image after;
        ASSERT_TRUE(viewPicture(editor, folder, after, why)) << why;
        qvEditorEndToEnd::copyViewScreen(folder.string(), std::string(QV_ARTIFACTS_DIR) + "/editor-picking-dragged.jpg", ignored);
        const int leftAfter = squareLeftEdge(after, grey);
        EXPECT_GT(leftAfter, leftBefore + 5) << "the square's left edge at " << leftAfter << ", before " << leftBefore;
        const int rightBefore = 2 * middleX - leftBefore;
        EXPECT_TRUE(EditorSession::waitUntil([&] { return screenShowsRedTint(view, rightBefore + 2, middleY + 20, tint); }))
            << "the screen shows " << tint << " right of where the square was" << (savePicture(editor, "editor-picking-dragged.bmp"), "");
        savePicture(editor, "editor-picking-dragged.bmp");
        std::printf("The square's node moved to x %s, its left edge from %d to %d\n", movedX.c_str(), leftBefore, leftAfter);
        EXPECT_EQ(editor.close(), 0);
    }
}

namespace
{
    // The log's compile failures, as the renderer reports them: each "In ... stage :" line, then the failure
    // itself. The failures whose line does not start with the name of the program's source (the program name
    // and its stage's suffix, then ':'), which would leave the program unnamed.
    std::vector<std::string> unnamedCompileFailures(const std::string& log, size_t& failures)
    {
        std::vector<std::string> lines;
        std::istringstream stream(log);
        for (std::string line; std::getline(stream, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        std::vector<std::string> unnamed;
        failures = 0;
        const std::string prefix = "[GraphicsThread] ";
        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            if (lines[i].rfind(prefix + "In ", 0) != 0 || lines[i].find(" stage :") == std::string::npos)
                continue;
            ++failures;
            const std::string& failure = lines[i + 1];
            const size_t colon = failure.find(':', prefix.size());
            bool named = failure.rfind(prefix, 0) == 0 && colon != std::string::npos && colon > prefix.size() + 3;
            for (size_t c = prefix.size(); named && c < colon; ++c)
                named = std::isalnum(static_cast<unsigned char>(failure[c])) != 0 || failure[c] == '_';
            if (named)
            {
                const std::string source = failure.substr(prefix.size(), colon - prefix.size());
                named = source.size() > 3 && source[source.size() - 3] == '_' && source.back() == 'S';
            }
            if (!named)
                unnamed.push_back(failure);
        }
        return unnamed;
    }

    // On Direct3D 11 under Wine, where the system's HLSL compiler ends its process on some programs: the test
    // project loaded and the material panel's preview opened on the project's material leave the editor
    // running, the preview's frames reach the screen, and every program it could not compile is named in the
    // log.
    TEST_F(EditorEndToEnd, OnDirect3D11TheTestProjectAndTheMaterialPreviewKeepTheEditorRunning)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        std::vector<HWND> lists;
        ASSERT_NO_FATAL_FAILURE(startOnTheTestProjectWithTheMaterialPanel(editor, "d3d11", log, bar, container, lists));
        // The project's environment texture builds its material's environment maps after the load's replies.
        ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"CALVERIN_SPHERICAL_FILTER_PBS"}); }))
            << EditorSession::getText(log);
        ASSERT_TRUE(editor.isRunning());

        // The project's material chosen in the material panel shows in its preview: its frames, drawn with what
        // they compile (or took from programs compiled before), reach the screen over the UI's background.
        ASSERT_TRUE(selectFirstRowUntil(lists.front(), [&] {
            return !within(editor.findChildren("RICHEDIT50W", "fixtureMaterial"), container).empty();
        })) << describeWindows(editor, container);
        EXPECT_EQ(previewOnScreen(editor, container, "editor-d3d11-material-preview"), "")
            << describeWindows(editor, container);
        savePicture(editor, "editor-d3d11-material-preview.bmp");
        ASSERT_TRUE(editor.isRunning());

        const std::string text = EditorSession::getText(log);
        size_t failures = 0;
        const std::vector<std::string> unnamed = unnamedCompileFailures(text, failures);
        EXPECT_GT(failures, 0u) << text;
        EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " unnamed, the first: " << (unnamed.empty() ? "" : unnamed.front());
        std::printf("%zu compile failures in the log, all named\n", failures);
        if (getenv("QV_DUMP_LOG"))
            std::printf("LOG>>>\n%s\n<<<\n", text.c_str());
        EXPECT_EQ(editor.close(), 0);
    }

    // On OpenGL under Wine: every one of the editor's own programs compiles and links, and the material panel's
    // preview of the test project's material draws without an error of the GL (which the back-end logs) while
    // it is shown and after the panel has gone.
    TEST_F(EditorEndToEnd, OnOpenGlTheEditorsProgramsCompileAndTheMaterialPreviewDrawsWithoutAGlError)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        std::vector<HWND> lists;
        ASSERT_NO_FATAL_FAILURE(startOnTheTestProjectWithTheMaterialPanel(editor, "gles", log, bar, container, lists));
        ASSERT_TRUE(selectFirstRowUntil(lists.front(), [&] {
            return !within(editor.findChildren("RICHEDIT50W", "fixtureMaterial"), container).empty();
        })) << describeWindows(editor, container);
        // The preview, once the screen shows its frames in its middle rather than the UI's background.
        const auto previewDrawn = [&] {
            HWND preview = previewWindowIn(editor, container);
            if (preview == nullptr)
                return false;
            RECT area = {};
            GetClientRect(preview, &area);
            const uint32_t middle = shadeShownAt(preview, area.right / 2, area.bottom / 2) & 0xFFFFFFu;
            return middle != (uint32_t(UI_BACKGROUND[2]) | uint32_t(UI_BACKGROUND[1]) << 8 | uint32_t(UI_BACKGROUND[0]) << 16);
        };
        EXPECT_TRUE(EditorSession::waitUntil(previewDrawn)) << (savePicture(editor, "editor-gles-material-preview.bmp"), "");
        savePicture(editor, "editor-gles-material-preview.bmp");
        // Another view in the container closes the panel and its preview.
        ASSERT_TRUE(chooseView(editor, bar, "Samplers View"));
        // A command's reply marks a point after the frames drawn so far.
        HWND command = commandLineOf(editor);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(printedByCommand(command, log, "", "AFTER_PREVIEW", "1"), "1") << EditorSession::getText(log);

        const std::string text = EditorSession::getText(log);
        for (const char* failure : {"did not compile", "Error while doing a GL operation", "Shader program failure"})
            EXPECT_EQ(text.find(failure), std::string::npos) << failure << " in\n" << text;
        EXPECT_EQ(editor.close(), 0);
    }
}

namespace
{
    // A small project of meshes drawn by a compositor of a clear and a scene pass seen from a camera of the
    // project, which the project gives the "Scene" tab's view: a square read from an OBJ file, left, and a
    // triangle read from a glTF file, right, both drawn by the built-in position shader; with a physically
    // based material, loaded beside them. Each view is checked on the X server's screen after the load,
    // after the main window is made smaller, after another tab was in front, and once the view was closed and
    // opened again.
    class EditorViewOnScreen : public EditorEndToEnd
    {
    protected:
        // Meshes drawn: the share of the view's pixels that must differ from the clear colour.
        static constexpr double DRAWN_SHARE = 0.01;

        // Takes the view's picture through "Take screen" until the check accepts it, then reads the view's
        // area of the screen until it shows that picture and more than the clear colour (the project's unless
        // given). Both pictures are
        // kept under artifacts/ with the name. Empty when it held, else why not.
        std::string screenShowsView(EditorSession& editor, HWND view, const std::string& name,
                                    const std::function<bool(const qvImages::Image&, std::string&)>& check,
                                    const int (&clear)[3] = TEST_PROJECT_CLEAR)
        {
            qvImages::Image drawn;
            std::string why = "no picture taken";
            const bool taken = EditorSession::waitUntil([&] {
                return qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), drawn, why) && check(drawn, why);
            });
            std::string ignored;
            qvEditorEndToEnd::copyViewScreen(folder.string(), std::string(QV_ARTIFACTS_DIR) + "/" + name + ".jpg",
                                             ignored);
            if (!taken)
                return "the view's own picture: " + why;
            qvImages::Image shown;
            const bool onScreen = EditorSession::waitUntil([&] {
                shown = qvEditorEndToEnd::captureClientOnScreen(view, why);
                return shown.getDataByteSize() > 0 && qvEditorEndToEnd::screenShowsPicture(shown, drawn, why) &&
                       qvEditorEndToEnd::screenShowsMoreThan(shown, clear, DRAWN_SHARE, why);
            });
            EditorSession::saveBmp(shown, std::string(QV_ARTIFACTS_DIR) + "/" + name + "-screen.bmp");
            return onScreen ? std::string() : "the screen: " + why;
        }

        static bool meshesDrawn(const qvImages::Image& drawn, std::string& why)
        {
            const size_t count = size_t(drawn.getWidth(0)) * drawn.getHeight(0);
            size_t other = 0;
            for (size_t i = 0; i < count; ++i)
            {
                const unsigned char* pixel = drawn.getDataPtr() + i * 3;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(pixel[c]) - TEST_PROJECT_CLEAR[c]) > 8)
                    {
                        ++other;
                        break;
                    }
            }
            if (count > 0 && double(other) >= DRAWN_SHARE * double(count))
                return true;
            why = "the view's picture shows " + std::to_string(other) + " of " + std::to_string(count) +
                  " pixels other than the clear colour";
            return false;
        }

        void projectShowsOnTheScreen(const std::string& api)
        {
            for (const auto& file : std::filesystem::directory_iterator(QV_EDITOR_SCREEN_PROJECT_DIR))
                std::filesystem::copy_file(file.path(), folder / file.path().filename());
            EditorSession editor;
            ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api " + api + " " + (folder / "screen.qvs").string()).c_str()));
            POINT inView = {};
            HWND view = engineViewWindow(editor, inView);
            ASSERT_NE(view, nullptr);
            HWND log = logViewOf(editor);
            ASSERT_NE(log, nullptr) << describeEdits(editor);
            // The last of the load's replies is the compositor's: a "Take screen" before it may leave its dialog
            // open on an editor that stops answering.
            ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Compositor created : screenCompositor."}); }))
                << EditorSession::getText(log);
            EXPECT_TRUE(logShows(log, {"[Editor] Material created : screenMaterial.", "[Editor] Mesh created : screenSquare.",
                                       "[Editor] Mesh created : screenTriangle."}))
                << EditorSession::getText(log);
            EXPECT_EQ(screenShowsView(editor, view, "editor-screen-project-" + api, &meshesDrawn), "")
                << EditorSession::getText(log);

            // Smaller: the view's buffers follow its window, and the screen the new frames.
            RECT before = {};
            GetWindowRect(editor.getMainWindow(), &before);
            SetWindowPos(editor.getMainWindow(), nullptr, 0, 0, (before.right - before.left) * 3 / 4,
                         (before.bottom - before.top) * 3 / 4, SWP_NOMOVE | SWP_NOZORDER);
            EXPECT_EQ(screenShowsView(editor, view, "editor-screen-project-resized-" + api,
                                      [&](const qvImages::Image& drawn, std::string& why) {
                                          RECT client = {};
                                          GetClientRect(view, &client);
                                          if (drawn.getWidth(0) != unsigned(client.right) ||
                                              drawn.getHeight(0) != unsigned(client.bottom))
                                          {
                                              why = "the view's picture is not of its window's new size";
                                              return false;
                                          }
                                          return meshesDrawn(drawn, why);
                                      }),
                      "");

            // Another tab in front, then the "Scene" tab again: the view shows its frames once more.
            ASSERT_TRUE(waitForTabStrip(editor)) << reason;
            const POINT client = editor.getClientOffset();
            openNewTab(editor, log, secondTabX, secondTabY);
            ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowVisible(view) == FALSE; }));
            EditorSession::clickAt(editor.getMainWindow(), secondTabX - 20 - int(client.x), secondTabY - int(client.y));
            ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowVisible(view) != FALSE; }));
            EXPECT_EQ(screenShowsView(editor, view, "editor-screen-project-tab-" + api, &meshesDrawn), "");

            // The view closed (another view chosen in its container) and an engine view opened there again: the
            // new view's frames show too, whatever its compositor draws (more than the UI's background).
            HWND bar = nullptr;
            HWND container = panelContainer(editor, log, bar);
            ASSERT_NE(container, nullptr);
            ASSERT_TRUE(chooseView(editor, bar, "Buffers View"));
            ASSERT_TRUE(EditorSession::waitUntil([&] { return editor.findChildren("BUTTON", "Take screen").empty(); }));
            ASSERT_TRUE(chooseView(editor, bar, "Engine View"));
            ASSERT_TRUE(EditorSession::waitUntil([&] { return editor.findChildren("BUTTON", "Take screen").size() == 1u; }));
            HWND reopened = engineViewWindow(editor, inView);
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(screenShowsView(editor, reopened, "editor-screen-project-reopened-" + api,
                                      [](const qvImages::Image& drawn, std::string& why) {
                                          if (drawn.getDataByteSize() > 0)
                                              return true;
                                          why = "an empty picture";
                                          return false;
                                      },
                                      UI_BACKGROUND),
                      "");
            EXPECT_EQ(editor.close(), 0);
        }
    };

    TEST_F(EditorViewOnScreen, AProjectsMeshesShowOnTheScreenAsInTheViewsPictureOnOpenGl)
    {
        projectShowsOnTheScreen("gles");
    }

    TEST_F(EditorViewOnScreen, AProjectsMeshesShowOnTheScreenAsInTheViewsPictureOnDirect3D11)
    {
        projectShowsOnTheScreen("d3d11");
    }
}

namespace
{
    // The texture, material and mesh panels' previews, each made with its object in the panel container, on
    // the X server's screen: the preview's window shows its own frames there (more than the UI's background in
    // most of its pixels), as the preview reads back through the renderer. The Direct3D 11 row leaves the
    // material preview to the row of the test project on Direct3D 11, which checks it on the screen beside the
    // programs that Wine's HLSL compiler refuses.
    class EditorPreviewsOnScreen : public EditorEndToEnd
    {
    protected:
        void previewsShowOnTheScreen(const std::string& api, bool withMaterial)
        {
            std::filesystem::copy_file(std::filesystem::path(QV_EDITOR_SCREEN_PROJECT_DIR) / "screenSquare.obj",
                                       folder / "screenSquare.obj");
            const qvImages::Image texels = texturePanelFixture();
            ASSERT_TRUE(EditorSession::saveBmp(texels, (folder / "picture.bmp").string()));
            EditorSession editor;
            HWND log = nullptr, bar = nullptr, container = nullptr;
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container, ("--api " + api).c_str()));

            ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Textures View", "Texture Creation",
                                                 "tex", "[Editor] Texture created : tex."));
            const std::vector<HWND> open = within(editor.findChildren("BUTTON", "Open File..."), container);
            ASSERT_EQ(open.size(), 1u) << describeWindows(editor, container);
            EditorSession::click(open.front());
            ASSERT_TRUE(answerFileDialog(editor, folder / "picture.bmp", "&Open"));
            // The texture's texels, each over its block of the preview.
            EXPECT_EQ(previewOnScreen(editor, container, "editor-preview-texture-" + api,
                                      [&](const qvImages::Image& shown, std::string& why) {
                                          return previewShowsTexels(shown, texels, false, why);
                                      }),
                      "")
                << describeWindows(editor, container);

            if (withMaterial)
            {
                ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Materials View",
                                                     "Material Creation", "ma", "[Editor] Material created : ma."));
                EXPECT_EQ(previewOnScreen(editor, container, "editor-preview-material-" + api), "")
                    << describeWindows(editor, container);
            }

            ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Meshes View", "Mesh Creation", "m",
                                                 "[Editor] Mesh created : m."));
            const std::vector<HWND> load = within(editor.findChildren("BUTTON", "Load"), container);
            ASSERT_EQ(load.size(), 1u) << describeWindows(editor, container);
            EditorSession::click(load.front());
            ASSERT_TRUE(answerFileDialog(editor, folder / "screenSquare.obj", "&Open"));
            ASSERT_NE(waitForWindowTitled(editor, "Mesh import"), nullptr) << EditorSession::getText(log);
            const std::vector<HWND> ok = editor.findInProcess("BUTTON", "Ok");
            ASSERT_EQ(ok.size(), 1u);
            EditorSession::click(ok.front());
            EXPECT_EQ(previewOnScreen(editor, container, "editor-preview-mesh-" + api), "")
                << describeWindows(editor, container);
            EXPECT_EQ(editor.close(), 0);
        }
    };

    TEST_F(EditorPreviewsOnScreen, TheTextureMaterialAndMeshPreviewsShowOnTheScreenOnOpenGl)
    {
        previewsShowOnTheScreen("gles", true);
    }

    TEST_F(EditorPreviewsOnScreen, TheTextureAndMeshPreviewsShowOnTheScreenOnDirect3D11)
    {
        previewsShowOnTheScreen("d3d11", false);
    }

    // A project saved into a folder that does not exist yet, the editor closed and started again from another
    // working folder with that project: the same scene in the view, the same values in the material panel.
    TEST_F(EditorEndToEnd, AProjectSavedIntoANewFolderLoadsWholeFromAnotherWorkingFolder)
    {
        std::filesystem::create_directories(folder / "source");
        copyTestProject(folder / "source");
        const std::filesystem::path chosen = folder / "chosen" / "new";
        ASSERT_FALSE(std::filesystem::exists(chosen));

        // The material panel's texts (edits and labels), top to bottom, once its first material is shown.
        const auto materialPanel = [&](EditorSession& editor, HWND bar, HWND container, HWND log) {
            std::vector<std::string> texts;
            EXPECT_TRUE(chooseView(editor, bar, "Materials View")) << EditorSession::getText(log);
            std::vector<HWND> lists;
            EXPECT_TRUE(EditorSession::waitUntil([&] {
                lists = within(editor.findChildren("ListBox"), container);
                return !lists.empty();
            })) << describeWindows(editor, container);
            if (lists.empty())
                return texts;
            EXPECT_TRUE(selectFirstRowUntil(lists.front(), [&] {
                for (HWND edit : within(editor.findChildren("RICHEDIT50W"), container))
                    if (EditorSession::getText(edit).find("0.500000") != std::string::npos)
                        return true;
                return false;
            })) << describeWindows(editor, container);
            for (const char* kind : {"RICHEDIT50W", "Static"})
                for (HWND part : partsLeftToRight(editor, kind, container))
                    texts.push_back(EditorSession::getText(part));
            return texts;
        };
        const auto viewShowsProject = [&](EditorSession& editor, const std::string& runFolder, const std::string& artifact) {
            qvImages::Image shown;
            std::string why;
            for (int attempt = 0; attempt < 5; ++attempt)
                if (qvEditorEndToEnd::takeScreenOfView(editor, runFolder, shown, why) &&
                    qvEditorEndToEnd::showsClearInCorners(shown, TEST_PROJECT_CLEAR, why))
                {
                    std::string ignored;
                    qvEditorEndToEnd::copyViewScreen(runFolder, std::string(QV_ARTIFACTS_DIR) + "/" + artifact, ignored);
                    return std::string();
                }
            return why;
        };

        std::vector<std::string> before;
        {
            EditorSession editor;
            HWND log = nullptr, bar = nullptr, container = nullptr;
            ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container,
                                                            ("--api gles " + (folder / "source" / "fixture.qvs").string()).c_str()));
            ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Compositor created : fixtureCompositor."}); }))
                << EditorSession::getText(log);
            EXPECT_EQ(viewShowsProject(editor, folder.string(), "editor-new-folder-first.jpg"), "") << EditorSession::getText(log);

            // Typed without its extension, into a folder that does not exist yet.
            ASSERT_TRUE(openFileDialog(editor, "Save")) << describeTopWindows(editor) << EditorSession::getText(log);
            ASSERT_TRUE(answerFileDialog(editor, chosen / "moved", "&Save")) << describeTopWindows(editor);
            EXPECT_TRUE(EditorSession::waitUntil([&] { return std::filesystem::exists(chosen / "moved_editorSpecs.qved"); }))
                << EditorSession::getText(log);
            EXPECT_FALSE(logShows(log, {"Could not save project"})) << EditorSession::getText(log);
            // The panel takes the view's container: read after the save, which writes the view's compositor.
            before = materialPanel(editor, bar, container, log);
            EXPECT_FALSE(before.empty());
            EXPECT_EQ(editor.close(), 0);
        }
        for (const char* file : {"moved.qvs", "moved_materials.qvm", "moved_scripts.qvscripts", "fixtureSquare.obj"})
            EXPECT_TRUE(std::filesystem::exists(chosen / file)) << file;
        EXPECT_NE(readFile(chosen / "moved_editorSpecs.qved").find("fixtureCompositor"), std::string::npos)
            << readFile(chosen / "moved_editorSpecs.qved");

        const std::filesystem::path elsewhere = folder / "elsewhere";
        std::filesystem::create_directories(elsewhere);
        EditorSession editor;
        const std::string program = (programFolder() / "qvEditor.exe").string();
        ASSERT_TRUE(editor.start(program, elsewhere.string(), "--api gles " + (chosen / "moved.qvs").string()));
        ASSERT_NE(editor.waitForMainWindow(), nullptr);
        ASSERT_TRUE(waitForTabStrip(editor)) << reason;
        HWND log = logViewOf(editor);
        ASSERT_NE(log, nullptr);
        HWND bar = nullptr;
        HWND container = panelContainer(editor, log, bar);
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return logShows(log, {"[Editor] Compositor created : fixtureCompositor."}); }))
            << EditorSession::getText(log);
        EXPECT_FALSE(logShows(log, {"did not load whole"})) << EditorSession::getText(log);
        EXPECT_FALSE(logShows(log, {"Could not load project"})) << EditorSession::getText(log);
        EXPECT_EQ(viewShowsProject(editor, elsewhere.string(), "editor-new-folder-reloaded.jpg"), "") << EditorSession::getText(log);
        EXPECT_EQ(materialPanel(editor, bar, container, log), before);
        savePicture(editor, "editor-new-folder-reloaded.bmp");
        EXPECT_EQ(editor.close(), 0);

        // The render command draws the saved project as the editor's "Take screen" showed it: the same
        // colours at the corners and the middle (the two pictures differ in size), within 2 per channel.
        const std::filesystem::path rendered = folder / "rendered.jpg";
        {
            EditorSession render;
            ASSERT_TRUE(render.start((programFolder() / "qvRender.exe").string(), folder.string(),
                                     "--api gles " + (chosen / "moved.qvs").string() + " " + rendered.string()));
            EXPECT_EQ(render.waitForExit(std::chrono::milliseconds(60000)), 0);
        }
        qvImages::Image drawn, shown;
        ASSERT_TRUE(qvEditorEndToEnd::readJpegPicture(rendered, drawn)) << rendered.string();
        ASSERT_TRUE(qvEditorEndToEnd::readJpegPicture(elsewhere / "qvEditorViewScreen.jpg", shown));
        const auto colourAt = [](const qvImages::Image& picture, double x, double y, int channel) {
            const unsigned int width = picture.getWidth(0);
            const unsigned int height = picture.getHeight(0);
            const size_t column = size_t(x * (width - 1));
            const size_t row = size_t(y * (height - 1));
            return int(picture.getData().getData()[(row * width + column) * 3 + size_t(channel)]);
        };
        for (const auto& place : std::vector<std::pair<double, double>>{{0.05, 0.05}, {0.95, 0.05}, {0.5, 0.5}, {0.05, 0.95}, {0.95, 0.95}})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(colourAt(drawn, place.first, place.second, channel), colourAt(shown, place.first, place.second, channel), 2)
                    << place.first << ", " << place.second << " channel " << channel;
    }

    // A project name typed without its extension gets ".qvs" before the dialog's overwrite check: over an
    // existing project the dialog asks first, and "No" writes nothing.
    TEST_F(EditorEndToEnd, SavingOverAProjectTypedWithoutItsExtensionAsksFirst)
    {
        const std::string original = "{\"textures\": []}";
        {
            std::ofstream(folder / "existing.qvs", std::ios::binary) << original;
        }
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container, "--api gles"));
        ASSERT_TRUE(openFileDialog(editor, "Save")) << describeTopWindows(editor);
        HWND dialog = nullptr;
        HWND nameBox = nullptr;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            for (HWND candidate : editor.findInProcess("#32770"))
                for (HWND edit : editor.findInProcess("Edit"))
                    if (IsChild(candidate, edit))
                    {
                        dialog = candidate;
                        nameBox = edit;
                        return true;
                    }
            return false;
        }));
        const std::wstring typed = (folder / "existing").wstring();
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(typed.c_str()));
        HWND accept = nullptr;
        for (HWND candidate : editor.findInProcess("Button", "&Save"))
            if (IsChild(dialog, candidate))
                accept = candidate;
        ASSERT_NE(accept, nullptr);
        EditorSession::click(accept);
        // The question: a second dialog with its own "&No".
        HWND no = nullptr;
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            for (HWND candidate : editor.findInProcess("#32770"))
                if (candidate != dialog && !IsChild(dialog, candidate))
                    for (HWND button : editor.findInProcess("Button", "&No"))
                        if (IsChild(candidate, button))
                            no = button;
            return no != nullptr;
        })) << describeTopWindows(editor);
        if (no != nullptr)
            EditorSession::click(no);
        // Back in the file dialog: cancelled.
        for (HWND candidate : editor.findInProcess("Button", "Cancel"))
            if (IsChild(dialog, candidate))
                EditorSession::click(candidate);
        EXPECT_TRUE(EditorSession::waitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
        EXPECT_FALSE(logShows(log, {"Saving scene file"})) << EditorSession::getText(log);
        EXPECT_EQ(readFile(folder / "existing.qvs"), original);
        EXPECT_EQ(editor.close(), 0);
    }

    // The fixture project broken three ways, started on OpenGL (where a negative target height once ended
    // the process): each fault is told in the log, naming its file or object, the rest of the project loads,
    // the editor goes on and ends normally, and no file of the project changes.
    TEST_F(EditorEndToEnd, AProjectWithBrokenFilesLoadsOnOpenGLTellingEachFault)
    {
        copyTestProject(folder);
        const auto replaceIn = [&](const char* name, const std::string& from, const std::string& to) {
            std::string text = readFile(folder / name);
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << name;
            text.replace(at, from.size(), to);
            std::ofstream(folder / name, std::ios::binary) << text;
        };
        ASSERT_NO_FATAL_FAILURE(replaceIn("fixture_textures.json", "\"height\": 32", "\"height\": -32"));
        ASSERT_NO_FATAL_FAILURE(replaceIn("fixture_nodes.json", "\"0 0 0\"", "[0, 0, 0]"));
        std::filesystem::remove(folder / "fixtureSquare.obj");
        std::map<std::string, std::string> before;
        for (const auto& file : std::filesystem::directory_iterator(folder))
            before[file.path().filename().string()] = readFile(file.path());

        EditorSession editor;
        ASSERT_NO_FATAL_FAILURE(startEditor(editor, ("--api gles " + (folder / "fixture.qvs").string()).c_str()));
        HWND log = logViewOf(editor);
        ASSERT_NE(log, nullptr) << describeEdits(editor);
        const std::vector<std::string> told = {
            "fixture_textures.json : entry 'fixtureTarget', key 'height' is not a whole number from 1 to 16384 (-32 given). "
            "The key is ignored.",
            "fixture_nodes.json : entry 'fixtureNode', key 'position' is not a string. The key is ignored.",
            "[Editor] Could not load mesh 'fixtureSquare': it is listed but holds no data.",
            "[Editor] Compositor created : fixtureCompositor."};
        EXPECT_TRUE(EditorSession::waitUntil([&] { return logShows(log, told); })) << EditorSession::getText(log);
        EXPECT_FALSE(logShows(log, {"[Editor] Mesh created : fixtureSquare."})) << EditorSession::getText(log);
        EXPECT_TRUE(editor.isRunning());
        EXPECT_EQ(editor.close(), 0);
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(readFile(folder / name), bytes) << name;
    }

    // The screen's pixels over a window, as rows of BGRA.
    qvImages::Image screenOver(HWND window)
    {
        return qvTestSupport::captureScreen(screenRectOf(window));
    }

    // How many pixels of two captures of one place differ by more than a few levels in a channel.
    size_t pixelsThatDiffer(const qvImages::Image& a, const qvImages::Image& b)
    {
        const size_t count = size_t(a.getWidth(0)) * a.getHeight(0);
        if (a.getDataPtr() == nullptr || b.getDataPtr() == nullptr || count != size_t(b.getWidth(0)) * b.getHeight(0))
            return 0;
        size_t differ = 0;
        for (size_t i = 0; i < count * 4; i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.getDataPtr()[i + c]) - int(b.getDataPtr()[i + c])) > 8)
                {
                    ++differ;
                    break;
                }
        return differ;
    }

    // The screen's pixels over an area once two captures in a row agree (or the wait is over): repaints reach
    // the screen in their own time.
    qvImages::Image settledScreen(const RECT& area)
    {
        qvImages::Image last = qvTestSupport::captureScreen(area), now;
        EditorSession::waitUntil([&] {
            now = qvTestSupport::captureScreen(area);
            const bool same = pixelsThatDiffer(last, now) == 0;
            last = now;
            return same;
        });
        return now;
    }

    // The engine view's "Continuously render" box clicked on and off in the dark theme and again in the light
    // one: the screen over its mark differs between the two states in both; then a material's metalness
    // slider, with the pointer over it, shows its value in a tip under its knob, and a press further along
    // writes the new value there.
    TEST_F(EditorEndToEnd, TheCheckBoxShowsItsStateInBothThemesAndASliderShowsItsValue)
    {
        EditorSession editor;
        HWND log = nullptr, bar = nullptr, container = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithPanelContainer(editor, log, bar, container, "--api gles"));
        std::vector<HWND> boxes;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            boxes = editor.findChildren("CheckBox", "Continuously render");
            return boxes.size() == 1u;
        }));
        HWND box = boxes.front();
        const RECT boxArea = screenRectOf(box);
        // The mark and a little of the label, where the state shows.
        const RECT markArea = {boxArea.left, boxArea.top, boxArea.left + 20, boxArea.bottom};
        const auto capture = [&](const std::string& name) {
            const qvImages::Image around = qvTestSupport::captureScreen(
                {boxArea.left - 10, boxArea.top - 10, boxArea.left + 200, boxArea.bottom + 10});
            EXPECT_TRUE(EditorSession::saveBmp(around, std::string(QV_ARTIFACTS_DIR) + "/" + name));
        };
        // The mark once two captures in a row agree: a theme's repaint reaches the box in its own time.
        const auto settledMark = [&]() { return settledScreen(markArea); };
        // Clicked, the mark changes; clicked again, it changes once more. The pointer is taken away after each
        // click, so that the box's hover shade is not what differs.
        const auto clickChangesTheMark = [&](const qvImages::Image& from) {
            EditorSession::clickAt(box, 6, (boxArea.bottom - boxArea.top) / 2);
            SetCursorPos(0, boxArea.top - 200);
            return EditorSession::waitUntil([&] { return pixelsThatDiffer(from, settledMark()) >= 16; });
        };
        const auto toggledDiffers = [&](const char* theme) {
            const qvImages::Image first = settledMark();
            capture(std::string("editor-check-box-") + theme + "-first.bmp");
            const bool changed = clickChangesTheMark(first);
            const qvImages::Image second = settledMark();
            capture(std::string("editor-check-box-") + theme + "-second.bmp");
            // A second click within the double-click time would reach the box as a double click.
            Sleep(GetDoubleClickTime() + 200);
            const bool back = clickChangesTheMark(second);
            return std::string(changed ? "" : "the mark did not change; ") + (back ? "" : "it did not change back");
        };
        SetCursorPos(0, boxArea.top - 200);
        const qvImages::Image darkMark = qvTestSupport::captureScreen(markArea);
        EXPECT_EQ(toggledDiffers("dark"), "");

        // View, "Switch To Light Theme".
        HWND tools = editorToolBar(editor);
        ASSERT_NE(tools, nullptr);
        const std::vector<std::string> viewEntries = {"Switch Fullscreen State", "-", "Switch To Dark Theme",
                                                      "Switch To Light Theme"};
        // Each step waits for what the one before shows, however long a loaded editor takes: a second click on
        // "View" would close its menu again, and a menu left open takes the next click anywhere to close itself.
        const qvImages::Image darkBar = screenOver(tools);
        RECT toolsArea = {};
        GetClientRect(tools, &toolsArea);
        pointThenClick(tools, 54, toolsArea.bottom / 2);
        int row = 0;
        HWND menu = shownSceneMenu(editor, viewEntries, row);
        ASSERT_NE(menu, nullptr) << "the View menu did not open";
        ASSERT_TRUE(clickMenuEntry(menu, viewEntries, "Switch To Light Theme", row));
        ASSERT_TRUE(EditorSession::waitUntil([&] { return IsWindowVisible(menu) == FALSE; }))
            << "the View menu stayed open after its entry was clicked";
        SetCursorPos(0, boxArea.top - 200);
        ASSERT_TRUE(EditorSession::waitUntil([&] { return pixelsThatDiffer(darkBar, screenOver(tools)) > 100; }))
            << "the tool bar did not turn light";
        // The box is drawn again in the light theme in its own time: its background, right of the mark, far
        // from the dark one (the box's hover outline also differs from the dark picture, and may still show),
        // and its label drawn (many shades of its glyphs' edges).
        const auto lightBackground = [&] {
            constexpr int BACKGROUND_X = 17, BACKGROUND_Y = 1;
            const qvImages::Image shown = qvTestSupport::captureScreen(markArea);
            if (shown.getWidth(0) != darkMark.getWidth(0) || shown.getHeight(0) != darkMark.getHeight(0))
                return false;
            const size_t at = (size_t(BACKGROUND_Y) * shown.getWidth(0) + BACKGROUND_X) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(shown.getDataPtr()[at + c]) - int(darkMark.getDataPtr()[at + c])) < 64)
                    return false;
            return true;
        };
        ASSERT_TRUE(EditorSession::waitUntil([&] { return lightBackground() && shadesShownOver(box) > 4; }))
            << "the box was not drawn again in the light theme";
        EXPECT_EQ(toggledDiffers("light"), "");
        saveScreen("editor-light-theme.bmp");

        // The slider's tip.
        ASSERT_NO_FATAL_FAILURE(createInView(editor, bar, container, log, "Materials View", "Material Creation", "ma1",
                                             "[Editor] Material created : ma1."));
        std::vector<HWND> sliders;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            sliders = within(editor.findChildren("Slider"), container);
            return sliders.size() == 2u;
        })) << describeWindows(editor, container);
        // Its tips, hidden, are not among the visible windows found.
        std::sort(sliders.begin(), sliders.end(),
                  [](HWND a, HWND b) { return screenRectOf(a).left < screenRectOf(b).left; });
        HWND metalness = sliders.front();
        const RECT track = screenRectOf(metalness);
        const int middle = (track.top + track.bottom) / 2;
        const auto shownTip = [&]() -> HWND {
            // The slider's tip: a window of the slider's own class beside the sliders.
            for (HWND tip : within(editor.findChildren("Slider"), container))
                if (std::find(sliders.begin(), sliders.end(), tip) == sliders.end())
                    return tip;
            return nullptr;
        };
        // The pointer brought over the slider with real moves.
        SetCursorPos(track.left + 40, middle);
        EditorSession::sendMove(1, 0);
        HWND tip = nullptr;
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            EditorSession::sendMove(1, 0);
            return (tip = shownTip()) != nullptr;
        })) << "no tip over the slider";
        const auto tipNearKnob = [&](float value) {
            const RECT placed = screenRectOf(tip);
            const int knob = track.left + int(float(track.right - track.left) * value);
            return std::abs(placed.left - knob) <= 8 && placed.top >= track.bottom && placed.top <= track.bottom + 10;
        };
        EXPECT_TRUE(EditorSession::waitUntil([&] { return tipNearKnob(0.5f); }))
            << "tip at " << screenRectOf(tip).left << " " << screenRectOf(tip).top << ", track " << track.left << " "
            << track.right << " " << track.bottom;
        EXPECT_EQ(EditorSession::getText(tip), "0.50");
        // A press at a quarter of the track: the knob and the tip follow, with the new value. The pointer is
        // then kept there with real moves: under Wine a motion the X server reports late may still put it back
        // where an earlier click left it (the material's "+"), and the slider then hides its tip as for any
        // pointer gone, until the next move over it.
        const int quarter = track.left + (track.right - track.left) / 4;
        EditorSession::clickAt(metalness, quarter - track.left, middle - track.top);
        int nudge = 1;
        const auto keepPointerOver = [&] {
            SetCursorPos(quarter, middle);
            EditorSession::sendMove(nudge, 0);
            nudge = -nudge;
        };
        EXPECT_TRUE(EditorSession::waitUntil([&] { return EditorSession::getText(tip) == "0.25"; }))
            << EditorSession::getText(tip);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            keepPointerOver();
            return tipNearKnob(0.25f) && shownTip() == tip;
        })) << "the tip is not shown under the knob after the press";
        // The screen once its pixels over the slider and its tip stop changing: the repaints come in their own
        // time.
        const RECT tipArea = screenRectOf(tip);
        const RECT around = {track.left, track.top, track.right, tipArea.bottom + 4};
        settledScreen(around);
        saveScreen("editor-material-sliders.bmp");
        // On the screen: the place of the tip shows something else once the pointer has left the slider and
        // the tip has gone. What it showed before: the tip, shown and drawn (its text's shades), settled.
        qvImages::Image withTip;
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            keepPointerOver();
            if (shownTip() != tip || shadesShownOver(tip) <= 2)
                return false;
            withTip = settledScreen(tipArea);
            return shownTip() == tip;
        })) << "the tip did not stay on the screen with the pointer over the slider";
        SetCursorPos(track.left + 40, track.top - 60);
        EditorSession::sendMove(1, 0);
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            EditorSession::sendMove(1, 0);
            return shownTip() == nullptr;
        })) << "the tip stayed after the pointer left";
        qvImages::Image afterTip;
        EXPECT_TRUE(EditorSession::waitUntil([&] {
            afterTip = qvTestSupport::captureScreen(tipArea);
            return pixelsThatDiffer(withTip, afterTip) >= 20u;
        })) << "the tip was not on the screen"
            << (EditorSession::saveBmp(withTip, std::string(QV_ARTIFACTS_DIR) + "/editor-slider-tip-shown.bmp"),
                EditorSession::saveBmp(afterTip, std::string(QV_ARTIFACTS_DIR) + "/editor-slider-tip-gone.bmp"), "");
        EXPECT_EQ(editor.close(), 0);
    }

    // "Take screen" pressed again while the save dialog of a press is still open, as a user in a hurry does
    // (the dialog moved off the button first): the dialog is modal to the editor's window, so the second press
    // does nothing. The answer writes the first picture; once a command's round trip through both threads is
    // back no second dialog has come, and the button gives a dialog again; the editor ends with 0.
    TEST_F(EditorEndToEnd, TakeScreenPressedAgainWithItsSaveDialogOpenDoesNothingUntilTheDialogIsAnswered)
    {
        EditorSession editor;
        HWND log = nullptr, command = nullptr, view = nullptr;
        POINT inView = {};
        ASSERT_NO_FATAL_FAILURE(startWithEngineView(editor, log, command, view, inView));
        // A picture the usual way first: the view is set up.
        qvImages::Image before;
        ASSERT_TRUE(EditorSession::waitUntil(
            [&] { return qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), before, reason); }))
            << reason;
        const std::vector<HWND> takeScreen = editor.findChildren("BUTTON", "Take screen");
        ASSERT_EQ(takeScreen.size(), 1u);

        EditorSession::click(takeScreen.front());
        std::vector<qvEditorEndToEnd::FileDialog> shown;
        ASSERT_TRUE(EditorSession::waitUntil([&] { return (shown = qvEditorEndToEnd::shownFileDialogs(editor)).size() == 1; }));
        const qvEditorEndToEnd::FileDialog dialog = shown.front();
        SetWindowPos(dialog.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(EditorSession::waitUntil([&] {
            RECT overlap = {};
            const RECT dialogArea = qvEditorEndToEnd::screenRectOf(dialog.window);
            const RECT buttonArea = qvEditorEndToEnd::screenRectOf(takeScreen.front());
            return IntersectRect(&overlap, &dialogArea, &buttonArea) == FALSE;
        }));
        EditorSession::click(takeScreen.front());
        EXPECT_FALSE(IsWindowEnabled(editor.getMainWindow()));
        EXPECT_EQ(qvEditorEndToEnd::shownFileDialogs(editor).size(), 1u);

        qvImages::Image first;
        ASSERT_TRUE(answerFileDialog(dialog, folder / "first.jpg", "&Save"));
        EXPECT_TRUE(EditorSession::waitUntil([&] { return qvEditorEndToEnd::readJpegPicture(folder / "first.jpg", first); }));
        EXPECT_EQ(first.getWidth(0), before.getWidth(0));
        EXPECT_EQ(first.getHeight(0), before.getHeight(0));
        EXPECT_TRUE(qvEditorEndToEnd::showsOnlyBasicClear(first, reason)) << reason;
        // A second press's reply would have come before this command's line.
        EXPECT_EQ(printedByCommand(command, log, "", "AFTER_THE_DIALOG", "1+1"), "2") << describeEdits(editor);
        EXPECT_TRUE(qvEditorEndToEnd::shownFileDialogs(editor).empty());

        qvImages::Image again;
        EXPECT_TRUE(qvEditorEndToEnd::takeScreenOfView(editor, folder.string(), again, reason)) << reason;
        EXPECT_TRUE(editor.isRunning());
        EXPECT_EQ(editor.close(), 0);
    }
}
