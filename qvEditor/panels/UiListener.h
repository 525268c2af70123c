#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvEditor
{
    // What a panel hears from the tracker of one kind. Descriptions stay owned by the tracker.
    template <class Kind>
    class UiListener
    {
    public:
        using Description = typename Kind::Description;

        virtual ~UiListener() = default;
        // Before the tracker files it (find of its name is still null), and replayed on registration.
        virtual void onAdded(Description* description) = 0;
        // Before it goes; still valid during the call.
        virtual void onErased(Description* description) = 0;
        // The description already carries the new name.
        virtual void onRenamed(const qvMemory::StringView& oldName, Description* description) = 0;
        virtual void onUpdated(Description* description) = 0;
        // Before the descriptions are deleted.
        virtual void onCleared() = 0;

    protected:
        UiListener() = default;
        UiListener(const UiListener&) = default;
        UiListener& operator=(const UiListener&) = default;
    };
}
