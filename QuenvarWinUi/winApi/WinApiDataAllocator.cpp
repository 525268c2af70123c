/*
 * Creates the Win32 object behind each abstract control and resource type. Every method makes one
 * new object and returns it as its base type, keeping no record, so deleting it falls to the
 * caller. Controls receive the stored system; the clipboard, cursor, font, image and layout resize
 * handle are built without it. Construction is all that happens here: loading stays a separate
 * step.
 */
#include <QuenvarWinUi/winApi/WinApiDataAllocator.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiClipboard.h>
#include <QuenvarWinUi/winApi/WinApiCursor.h>
#include <QuenvarWinUi/winApi/WinApiFont.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>
#include <QuenvarWinUi/winApi/WinApiButton.h>
#include <QuenvarWinUi/winApi/WinApiCheckBox.h>
#include <QuenvarWinUi/winApi/WinApiGroupBox.h>
#include <QuenvarWinUi/winApi/WinApiComboBox.h>
#include <QuenvarWinUi/winApi/WinApiContextMenu.h>
#include <QuenvarWinUi/winApi/WinApiEditBox.h>
#include <QuenvarWinUi/winApi/WinApiFileExplorer.h>
#include <QuenvarWinUi/winApi/WinApiLayoutResizeHandle.h>
#include <QuenvarWinUi/winApi/WinApiListBox.h>
#include <QuenvarWinUi/winApi/WinApiLogWin.h>
#include <QuenvarWinUi/winApi/WinApiMultiLineEdit.h>
#include <QuenvarWinUi/winApi/WinApiImageDisplay.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WinApiSlider.h>
#include <QuenvarWinUi/winApi/WinApiProgressBar.h>
#include <QuenvarWinUi/winApi/WinApiStatic.h>
#include <QuenvarWinUi/winApi/WinApiTabWindow.h>
#include <QuenvarWinUi/winApi/WinApiToolBar.h>
#include <QuenvarWinUi/winApi/WinApiTreeView.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

namespace qvWinUi
{
    namespace winApi
    {
        // Controls whose Win32 class does not exist yet are not made: the component manager then reports
        // nothing created.
        Clipboard* WinApiDataAllocator::createClipboard() { return new WinApiClipboard(); }
        // The full Win32 class must be visible here, not just declared, because new needs its size
        // and the return converts it to the base pointer; a new control type thus needs its header
        // included above.
        Button* WinApiDataAllocator::createButton() { return new WinApiButton(_parentSystem); }
        CheckBox* WinApiDataAllocator::createCheckBox() { return new WinApiCheckBox(_parentSystem); }
        ComboBox* WinApiDataAllocator::createComboBox() { return new WinApiComboBox(_parentSystem); }
        // The menu starts with no rows, no callbacks and a line height of 0; the caller fills it
        // afterwards.
        ContextMenu* WinApiDataAllocator::createContextMenu() { return new WinApiContextMenu(_parentSystem); }
        // No native window exists yet: the edit box makes its own in load, and its handle stays
        // null until then.
        EditBox* WinApiDataAllocator::createEditBox() { return new WinApiEditBox(_parentSystem); }
        FileExplorer* WinApiDataAllocator::createFileExplorer() { return new WinApiFileExplorer(_parentSystem); }
        GroupBox* WinApiDataAllocator::createGroupBox() { return new WinApiGroupBox(_parentSystem); }
        ImageDisplay* WinApiDataAllocator::createImageDisplay() { return new WinApiImageDisplay(_parentSystem); }
        ListBox* WinApiDataAllocator::createListBox() { return new WinApiListBox(_parentSystem); }
        LogWin* WinApiDataAllocator::createLogWin() { return new WinApiLogWin(_parentSystem); }
        MultiLineEdit* WinApiDataAllocator::createMultiLineEdit() { return new WinApiMultiLineEdit(_parentSystem); }
        ProgressBar* WinApiDataAllocator::createProgressBar() { return new WinApiProgressBar(_parentSystem); }
        ScrollBar* WinApiDataAllocator::createScrollBar() { return new WinApiScrollBar(_parentSystem); }
        Slider* WinApiDataAllocator::createSlider() { return new WinApiSlider(_parentSystem); }
        Static* WinApiDataAllocator::createStatic() { return new WinApiStatic(_parentSystem); }
        TabWindow* WinApiDataAllocator::createTabWindow() { return new WinApiTabWindow(_parentSystem); }
        ToolBar* WinApiDataAllocator::createToolBar() { return new WinApiToolBar(_parentSystem); }
        TreeView* WinApiDataAllocator::createTreeView() { return new WinApiTreeView(_parentSystem); }
        Window* WinApiDataAllocator::createWindow() { return new WinApiWindow(_parentSystem); }
        // Takes no system and starts without a code, so setSystemCursor must come before load,
        // which otherwise logs a message and returns false.
        Cursor* WinApiDataAllocator::createCursor() { return new WinApiCursor(); }
        Font* WinApiDataAllocator::createFont() { return new WinApiFont(); }
        Image* WinApiDataAllocator::createImage() { return new WinApiImage(); }
        // Like the other objects built without the system, it gets no link to the owner from here.
        LayoutResizeHandle* WinApiDataAllocator::createLayoutResizeHandle() { return new WinApiLayoutResizeHandle(); }
    }
}
