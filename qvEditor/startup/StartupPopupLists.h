#pragma once

#include <QuenvarMemory/StringView.h>

#include <initializer_list>

namespace qvEditor
{
    // One chooser the start-up makes: its window title and the entries that stand for objects the engine
    // makes itself (no attached data).
    struct StartupPopupList
    {
        const char* name;
        const char* title;
        std::initializer_list<qvMemory::StringView> entries;
    };

    // Makes each chooser in order, titles it and inserts its entries.
    void createPopupLists(std::initializer_list<StartupPopupList> lists);
    // The choosers of the resource kinds, before the configuration restores panels that use them.
    void createResourcePopupLists();
}
