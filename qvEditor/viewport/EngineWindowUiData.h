#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>

#include <QuenvarMemory/String.h>

#include <array>

namespace qvEditor
{
    // The UI thread's record of one engine view: its name and the compositor it shows.
    struct EngineWindowUiData
    {
        qvMemory::String name;
        qvMemory::String compositorName;
    };

    // Engine views as a kind of the tracker pattern; no chooser list names them.
    struct EngineWindowKind
    {
        using Description = EngineWindowUiData;
        static constexpr std::array<const char*, 0> CHOOSERS{};
    };

    using EngineWindowUiDataTracker = UiDataTracker<EngineWindowKind>;
    using EngineWindowUiListener = UiListener<EngineWindowKind>;
}
