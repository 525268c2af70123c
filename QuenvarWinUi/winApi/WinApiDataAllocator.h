/*
 * Declares the Win32 implementation of the abstract object factory. Code that holds a
 * DataAllocator can ask for controls and resources without naming a Win32 class, and the system
 * given at construction is passed on to each control made.
 */
#pragma once

#include <QuenvarWinUi/BackEnd.h>

namespace qvWinUi
{
    namespace winApi
    {
        // Makes the Win32 classes of every control and resource, bound to the owning system.
        class QV_WINUI_API WinApiDataAllocator : public DataAllocator
        {
        public:
            explicit WinApiDataAllocator(MainSystem* system) : _parentSystem(system) {}

            // The methods hand out raw pointers and this class declares no matching destroy call,
            // so releasing the objects is up to the caller.
            Clipboard* createClipboard() override;
            Button* createButton() override;
            CheckBox* createCheckBox() override;
            ComboBox* createComboBox() override;
            ContextMenu* createContextMenu() override;
            EditBox* createEditBox() override;
            FileExplorer* createFileExplorer() override;
            GroupBox* createGroupBox() override;
            ImageDisplay* createImageDisplay() override;
            ListBox* createListBox() override;
            LogWin* createLogWin() override;
            MultiLineEdit* createMultiLineEdit() override;
            ProgressBar* createProgressBar() override;
            ScrollBar* createScrollBar() override;
            Slider* createSlider() override;
            Static* createStatic() override;
            TabWindow* createTabWindow() override;
            ToolBar* createToolBar() override;
            TreeView* createTreeView() override;
            Window* createWindow() override;
            Cursor* createCursor() override;
            Font* createFont() override;
            Image* createImage() override;
            LayoutResizeHandle* createLayoutResizeHandle() override;

        private:
            // Not owned; it is passed on when controls are made, so it has to outlive that use.
            MainSystem* _parentSystem;
        };
    }
}
