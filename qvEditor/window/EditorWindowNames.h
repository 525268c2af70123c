#pragma once

namespace qvEditor
{
    // The components of the main window that the commands, the tabs and the configuration file find by
    // name.
    constexpr const char* MAIN_WINDOW_NAME = "QV_EDITOR_MAIN_WIN";
    constexpr const char* TAB_WINDOW_NAME = "QV_EDITOR_TABS";
    // The question asked before unsaved changes are discarded; its buttons add "_SAVE", "_DISCARD" and
    // "_CANCEL".
    constexpr const char* UNSAVED_CHANGES_WINDOW_NAME = "EDITOR_UNSAVED_CHANGES";
    constexpr const char* RENDERING_PROPERTY_WINDOW_NAME = "EDITOR_RENDERING_PROPERTY_WINDOW";
    // The last tab, which makes a new tab when chosen; no other tab may carry its label.
    constexpr const char* NEW_TAB_LABEL = "+";
    // In the folder the editor is started from.
    constexpr const char* CONFIG_FILE_NAME = "qvEditor_cfg.json";
}
