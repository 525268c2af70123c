/*
 * Holds the parts of the back-end interfaces that need no platform: releasing the services of a
 * windowing system, and choosing the factory operation for a component type. The operations are
 * virtual, so the concrete control comes from the back-end's own factory.
 */
#include <QuenvarWinUi/BackEnd.h>

#include <QuenvarWinUi/Controls.h>

namespace qvWinUi
{
    WindowingSystem::~WindowingSystem()
    {
        // The pointers start as nullptr, so a system that never built its services can be
        // destroyed too. This runs after the derived destructor, so a back-end that deletes a
        // service itself must reset the pointer.
        delete _dataAllocator;
        delete _componentUtils;
        delete _inputProcessor;
    }

    Component* DataAllocator::createComponent(COMPONENT_TYPE type)
    {
        // Mirrors the factory's slot order, so that a type's value names its creating operation.
        switch (type)
        {
        case BUTTON: return createButton();
        case CHECK_BOX: return createCheckBox();
        case COMBO_BOX: return createComboBox();
        case CONTEXT_MENU: return createContextMenu();
        case EDIT_BOX: return createEditBox();
        case FILE_EXPLORER: return createFileExplorer();
        case GROUP_BOX: return createGroupBox();
        case IMAGE_DISPLAY: return createImageDisplay();
        case LIST_BOX: return createListBox();
        case LOG_WIN: return createLogWin();
        case MULTI_LINE_EDIT: return createMultiLineEdit();
        case PROGRESS_BAR: return createProgressBar();
        case SCROLL_BAR: return createScrollBar();
        case SLIDER: return createSlider();
        case STATIC: return createStatic();
        case TAB_WIN: return createTabWindow();
        case TOOL_BAR: return createToolBar();
        case TREE_VIEW: return createTreeView();
        case WINDOW: return createWindow();
        }
        // Reached for a value that matches no case, so callers with an unchecked type must test
        // the result.
        return nullptr;
    }
}
