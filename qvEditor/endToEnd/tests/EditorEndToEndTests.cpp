// The editor program run as a user runs it: started in a fresh folder, looked at on the screen, typed into
// with real input and closed with WM_CLOSE. Each test waits on what the editor shows, never for a set time.

#include <qvEditor/endToEnd/EditorSession.h>
#include <qvEditor/endToEnd/ScreenChecks.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

#include <gtest/gtest.h>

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
