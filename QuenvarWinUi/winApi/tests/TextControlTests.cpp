/*
 * Exercises the single-line edit box, the log window and the multi-line edit through the window
 * messages that a user or another program would send. Input goes in by SendMessage, which returns
 * only once the control has handled it, so text, caret and scroll state can be read on the next
 * line. The edit box tests carry text, selection and clipboard from step to step, so their order
 * matters. Painting is checked only after pumpPending.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiEditBox.h>
#include <QuenvarWinUi/winApi/WinApiLogWin.h>
#include <QuenvarWinUi/winApi/WinApiMultiLineEdit.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <richedit.h>

#include <string>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    class TextControlTest : public HostedControlTest
    {
    protected:
        // Reads the system clipboard directly, independently of the library's own clipboard class.
        // The two bracketed results tell a clipboard that would not open from one without text.
        static std::string clipboardText()
        {
            if (!OpenClipboard(nullptr))
                return "<closed>";
            HANDLE data = GetClipboardData(CF_TEXT);
            // The handle belongs to the clipboard, so it is locked and unlocked but not freed. The
            // text is copied into the string before the unlock.
            const std::string text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : "<none>";
            if (data != nullptr)
                GlobalUnlock(data);
            CloseClipboard();
            return text;
        }
    };
}

// One box is taken through typing, select all, copy, paste and deletion. Each step starts from the
// text and caret left by the last.
TEST_F(TextControlTest, EditBoxTypesSelectsAndCopies)
{
    auto* edit = child<WinApiEditBox>("edit", EDIT_BOX, qvMaths::Rectangle(10, 10, 200, 30));
    HWND hwnd = edit->getWindowHandle();
    char className[32] = {};
    GetClassNameA(hwnd, className, sizeof(className));
    EXPECT_EQ(0, lstrcmpiA("RICHEDIT50W", className)) << className;
    std::vector<uint32_t> typed;
    edit->setCharCallback([&](EditBox* box, const CharEventData& event) {
        // The callback sees the text already changed.
        typed.push_back(event.character);
        // The field starts empty and grows by one character per message, so the number of calls
        // must equal the length of the text.
        EXPECT_EQ(size_t(typed.size()), box->getLabel().getSize());
        return true;
    });
    EXPECT_EQ(0, SendMessageA(hwnd, WM_CHAR, 'a', 0));
    SendMessageA(hwnd, WM_CHAR, 'b', 0);
    EXPECT_EQ("ab", label(edit));
    EXPECT_EQ(2, edit->getCaretIndex());
    // The callback expects the length to grow with every character, which no longer holds once
    // control characters and replacements are sent.
    edit->setCharCallback(nullptr);

    // Puts known text on the clipboard first, so that the later comparison passes only if the copy
    // really replaced it.
    system->getClipboard()->setText("stale");
    // Control characters arrive as WM_CHAR codes: 1 is Ctrl+A, 3 is Ctrl+C and 22 is Ctrl+V.
    SendMessageA(hwnd, WM_CHAR, 1, 0);
    EXPECT_EQ(0, edit->getSelectionStart());
    EXPECT_EQ(2, edit->getSelectionEnd());
    SendMessageA(hwnd, WM_CHAR, 3, 0);
    EXPECT_EQ("ab", clipboardText());

    // A typed character replaces the selection; paste inserts at the caret.
    SendMessageA(hwnd, WM_CHAR, 'z', 0);
    EXPECT_EQ("z", label(edit));
    // The clipboard still holds "ab" from the copy, so pasting after "z" gives "zab" with the
    // caret at 3.
    SendMessageA(hwnd, WM_CHAR, 22, 0);
    EXPECT_EQ("zab", label(edit));
    EXPECT_EQ(3, edit->getCaretIndex());

    // Shift + Left selects the last character; Backspace removes only it.
    SendMessageA(hwnd, WM_KEYDOWN, VK_SHIFT, 0);
    SendMessageA(hwnd, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageA(hwnd, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(2, edit->getSelectionStart());
    EXPECT_EQ(3, edit->getSelectionEnd());
    SendMessageA(hwnd, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ("za", label(edit));
    // With the caret at the end there is nothing to its right, so Delete leaves the text alone.
    // After Home the same key removes the "z".
    SendMessageA(hwnd, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ("za", label(edit));
    SendMessageA(hwnd, WM_KEYDOWN, VK_HOME, 0);
    SendMessageA(hwnd, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ("a", label(edit));

    // A label shorter than the caret puts the caret at its end.
    edit->setCaretPosition(99);
    EXPECT_EQ(1, edit->getCaretIndex());
}

TEST_F(TextControlTest, NumbersOnlyEditBoxIgnoresOtherCharacters)
{
    auto* edit = child<WinApiEditBox>("numbers", EDIT_BOX, qvMaths::Rectangle(10, 10, 200, 30));
    edit->setOnlyNumbers(true);
    HWND hwnd = edit->getWindowHandle();
    // "x" and "a" are dropped while the minus sign is kept, even though it is not in first place:
    // the filter looks at single characters, not at whether the whole is a number.
    for (char c : std::string("1x-.2a"))
        SendMessageA(hwnd, WM_CHAR, WPARAM((unsigned char)c), 0);
    EXPECT_EQ("1-.2", label(edit));

    // Imitates the notification that a rich edit sends its parent before handling input. An answer
    // of 1 makes it ignore the character and 0 lets it through; backspace, code 8, must pass or
    // nothing could be corrected.
    MSGFILTER filter = {};
    filter.nmhdr.hwndFrom = hwnd;
    filter.nmhdr.code = EN_MSGFILTER;
    filter.msg = WM_CHAR;
    const struct
    {
        WPARAM character;
        LRESULT answer;
    } cases[] = {{'x', 1}, {'5', 0}, {'-', 0}, {'.', 0}, {8, 0}};
    for (const auto& c : cases)
    {
        filter.wParam = c.character;
        EXPECT_EQ(c.answer, SendMessageA(host->getWindowHandle(), WM_NOTIFY, 0, LPARAM(&filter))) << c.character;
    }
}

TEST_F(TextControlTest, EditBoxScrollsToKeepTheCaretInTheField)
{
    auto* edit = child<WinApiEditBox>("narrow", EDIT_BOX, qvMaths::Rectangle(10, 10, 60, 30));
    HWND hwnd = edit->getWindowHandle();
    for (int i = 0; i < 30; ++i)
        SendMessageA(hwnd, WM_CHAR, 'W', 0);
    // The offset is negative when the text is shifted left to bring the caret into view; Home
    // brings it back to 0.
    EXPECT_LT(edit->getScrollOffset(), 0);
    SendMessageA(hwnd, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(0, edit->getScrollOffset());
    // Positions beyond the text are held to its ends, here index 0 and index 30, the length.
    EXPECT_EQ(0, edit->hitIndex(0.f));
    EXPECT_EQ(30, edit->hitIndex(10000.f));
}

TEST_F(TextControlTest, LogWindowShowsItsScrollBarOnceTheLinesOverflow)
{
    auto* log = child<WinApiLogWin>("log", LOG_WIN, qvMaths::Rectangle(10, 10, 300, 100));
    const int h = int(log->getLineHeight());
    ASSERT_GT(h, 0);
    // Leaves room for six lines and 4 pixels more, so the seventh is the first to overflow. With h
    // = 16 the height is 100 and seven lines need 112.
    log->setSize(300.f, float(6 * h + 4));
    pumpPending();
    const ScrollBar* scroll = log->getVerticalScrollBar();
    ASSERT_NE(nullptr, scroll);
    for (int i = 1; i <= 6; ++i)
        log->addLine(("line " + std::to_string(i)).c_str());
    EXPECT_FALSE(static_cast<const WinApiScrollBar*>(scroll)->isShown());
    EXPECT_EQ(300.f, log->getLayoutAllowedWidth());
    log->addLine("line 7");
    ASSERT_TRUE(static_cast<const WinApiScrollBar*>(scroll)->isShown());
    EXPECT_EQ(7 * h, scroll->getMax());
    EXPECT_EQ(7 * h, scroll->getCurrentMax());
    // The view follows the newest line, so its lower end is the full range and its upper end is h
    // - 4, or 12 with h = 16.
    EXPECT_EQ(7 * h - (6 * h + 4), scroll->getCurrentMin());
    // The bar takes 16 of the 300 pixels away from the text layout.
    EXPECT_EQ(284.f, log->getLayoutAllowedWidth());

    pumpPending();
    const qvImages::Image shot = log->paintToImage(false);
    saveArtifact(shot, "logWindow");
    ASSERT_EQ(300u, shot.getWidth(0));
    // The text area in the fixed depth-1 shade; text pixels differ from it somewhere in the last row.
    const ThemeColors colors = drawing::themeColorsOf(log);
    const uint32_t shade = opaque(drawing::toColorRef(colors.background.getColorForDepth(1)));
    EXPECT_EQ(shade, pixelAt(shot, 250, unsigned(6 * h)));
    bool textDrawn = false;
    for (unsigned int y = unsigned(5 * h); y < unsigned(6 * h); ++y)
        for (unsigned int x = 0; x < 60; ++x)
            textDrawn = textDrawn || pixelAt(shot, x, y) != shade;
    EXPECT_TRUE(textDrawn);

    // A notch toward the user scrolls one line; clear hides the bar.
    const int before = scroll->getCurrentMin();
    static_cast<WinApiScrollBar*>(const_cast<ScrollBar*>(scroll))->scrollToMin();
    HWND hwnd = log->getWindowHandle();
    POINT screen = {20, 20};
    ClientToScreen(hwnd, &screen);
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), MAKELPARAM(screen.x, screen.y));
    // Only h - 4 pixels can be scrolled, less than a full line, so the notch stops at the end of
    // the range: 12 instead of 16 with h = 16.
    EXPECT_EQ(std::min(h, before), scroll->getCurrentMin());
    log->clear();
    EXPECT_FALSE(static_cast<const WinApiScrollBar*>(scroll)->isShown());
    EXPECT_EQ(0u, log->getLineCount());
}

TEST_F(TextControlTest, LogWindowAnswersTextQueriesWithItsLinesOldestFirst)
{
    auto* log = child<WinApiLogWin>("queried", LOG_WIN, qvMaths::Rectangle(10, 10, 300, 100));
    // The limit of three makes the fourth line push out the oldest, "one".
    log->setMaxLine(3);
    for (const char* line : {"one", "two", "three", "four"})
        log->addLine(line);
    HWND hwnd = log->getWindowHandle();
    const std::string expected = "two\r\nthree\r\nfour\r\n";
    // Each line counts its two line-break characters: 5 + 7 + 6 = 18. The terminator is not
    // included.
    EXPECT_EQ(LRESULT(expected.size()), SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    wchar_t wide[64] = {};
    // The size passed is in characters and includes the terminator, so 64 matches the array length
    // and not its bytes.
    EXPECT_EQ(LRESULT(expected.size()), SendMessageW(hwnd, WM_GETTEXT, 64, LPARAM(wide)));
    EXPECT_EQ(std::wstring(L"two\r\nthree\r\nfour\r\n"), std::wstring(wide));
    char narrow[64] = {};
    SendMessageA(hwnd, WM_GETTEXT, 64, LPARAM(narrow));
    EXPECT_EQ(expected, std::string(narrow));
    // A short buffer gets what fits and its terminator.
    wchar_t shortBuffer[4] = {L'x', L'x', L'x', L'x'};
    // Of four places one is kept for the terminator, so three characters are reported. The buffer
    // was filled with "x" so that a missing terminator would not go unnoticed.
    EXPECT_EQ(3, SendMessageW(hwnd, WM_GETTEXT, 4, LPARAM(shortBuffer)));
    EXPECT_EQ(std::wstring(L"two"), std::wstring(shortBuffer));
    log->clear();
    EXPECT_EQ(0, SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

TEST_F(TextControlTest, MultiLineEditReturnsItsTextInTheThemesColours)
{
    auto* edit = create<WinApiMultiLineEdit>("multi", MULTI_LINE_EDIT);
    // The label is set before load creates the native window, so the text must be carried over
    // when the window comes into being.
    edit->setLabel("first line");
    host->addChild(edit, false);
    edit->setAreaInParent(qvMaths::Rectangle(10, 10, 300, 120));
    edit->load();
    HWND hwnd = edit->getWindowHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ("first line", std::string(edit->getText().getData(), edit->getText().getSize()));
    // Index 10 is the end of "first line", so the replacement inserts there without removing
    // anything. The text then changes inside the native control, and both getText and the label
    // must follow.
    SendMessageA(hwnd, EM_SETSEL, 10, 10);
    SendMessageA(hwnd, EM_REPLACESEL, FALSE, LPARAM("!"));
    EXPECT_EQ("first line!", std::string(edit->getText().getData(), edit->getText().getSize()));
    EXPECT_EQ("first line!", label(edit));

    CHARFORMATA format = {};
    // The rich edit uses this size to tell which version of the structure it was given, so it must
    // be set before the call.
    format.cbSize = sizeof(format);
    SendMessageA(hwnd, EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
    const ThemeColors colors = drawing::themeColorsOf(edit);
    EXPECT_EQ(drawing::toColorRef(colors.text), format.crTextColor);
    const uint32_t depth = edit->getZDepth();
    // The depth is unsigned, so it is checked before subtracting: depth 5 gives 3, while depth 1
    // gives 0 instead of wrapping to a huge value.
    const COLORREF background = drawing::backgroundAt(edit, depth > 2 ? depth - 2 : 0);
    // Setting the background answers the one in force.
    EXPECT_EQ(LRESULT(background), SendMessageA(hwnd, EM_SETBKGNDCOLOR, 0, LPARAM(background)));
    // The rich edit took the default font's face.
    LOGFONTA font = {};
    GetObjectA(drawing::defaultFontOf(edit), sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, format.szFaceName);
}
