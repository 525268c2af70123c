// The log view in real Win32 windows: its lines read back from the rich edit control, its command field
// driven by real key messages.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiEditBox.h>
#include <QuenvarWinUi/winApi/WinApiLogWin.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <testSupport/ArtifactImages.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    void pumpPending()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // The Win32 back-end's class of each component type used here.
    template <class Native>
    HWND handleOf(qvWinUi::Component* component)
    {
        return static_cast<Native*>(component)->getWindowHandle();
    }

    std::string windowText(HWND hwnd)
    {
        const LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
        std::string text(size_t(length) + 1, '\0');
        const LRESULT copied = SendMessageA(hwnd, WM_GETTEXT, WPARAM(text.size()), LPARAM(&text[0]));
        text.resize(size_t(copied));
        return text;
    }

    // What the screen shows of a window, as BGRA8.
    qvImages::Image capture(HWND hwnd)
    {
        RECT area;
        GetWindowRect(hwnd, &area);
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        SelectObject(memory, previous);
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(header);
        header.biWidth = width;
        header.biHeight = -height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        qvMemory::Buffer pixels(size_t(width) * 4 * size_t(height));
        GetDIBits(memory, bitmap, 0, UINT(height), pixels.getData(), reinterpret_cast<BITMAPINFO*>(&header),
                  DIB_RGB_COLORS);
        for (size_t i = 3; i < pixels.getSize(); i += 4)
            pixels.getData()[i] = 255;
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return qvImages::Image(std::move(pixels), unsigned(width), unsigned(height), 1, qvImages::BGRA8, 0, 0, 0);
    }

    class LogViewWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(system->initialize());
        }

        void TearDown() override
        {
            pumpPending();
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        qvWinUi::Component* part(const std::string& name)
        {
            return system->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
        }

        qvWinUi::MainSystem* system = nullptr;
    };

    TEST_F(LogViewWindow, ItsLinesReadBackFromTheRichEditAndRealKeysBrowseTheCommands)
    {
        qvEditor::EditorLogger* logger = qvEditor::EditorLogger::getInstance();
        logger->log("before the view", "Editor");
        auto view = std::make_unique<qvEditor::LogInterface>();
        qvWinUi::Component* root = view->getRoot();
        const std::string name(root->getComponentName().getData(), root->getComponentName().getSize());
        root->setAreaInScreen(qvMaths::Rectangle(100.f, 100.f, 480.f, 260.f));
        root->setVisibility(true);
        pumpPending();

        HWND log = handleOf<qvWinUi::winApi::WinApiLogWin>(part(name + "_LOG"));
        HWND edit = handleOf<qvWinUi::winApi::WinApiEditBox>(part(name + "_EDIT"));
        ASSERT_NE(log, nullptr);
        ASSERT_NE(edit, nullptr);
        logger->addLine("[GraphicsThread] frame ready");
        pumpPending();
        const std::string shown = windowText(log);
        EXPECT_NE(shown.find("[Editor] before the view"), std::string::npos) << shown;
        EXPECT_NE(shown.find("[GraphicsThread] frame ready"), std::string::npos) << shown;
        EXPECT_LT(shown.find("before the view"), shown.find("frame ready"));

        for (const char* command : {"one = 1", "two = 2"})
        {
            part(name + "_EDIT")->setLabel(command);
            SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
            SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);
            pumpPending();
        }
        EXPECT_NE(windowText(log).find("[Editor] two = 2"), std::string::npos);
        EXPECT_EQ(windowText(edit), "");

        const struct
        {
            WPARAM key;
            const char* field;
        } steps[] = {{VK_UP, "two = 2"}, {VK_UP, "one = 1"}, {VK_UP, "one = 1"}, {VK_DOWN, "two = 2"}};
        for (const auto& step : steps)
        {
            SendMessageA(edit, WM_KEYDOWN, step.key, 0);
            SendMessageA(edit, WM_KEYUP, step.key, 0);
            pumpPending();
            EXPECT_EQ(windowText(edit), step.field);
        }

        RedrawWindow(handleOf<qvWinUi::winApi::WinApiWindow>(root), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pumpPending();
        ASSERT_TRUE(qvTestSupport::saveArtifact(capture(handleOf<qvWinUi::winApi::WinApiWindow>(root)), "editorLogView"));
        view.reset();
    }
}
