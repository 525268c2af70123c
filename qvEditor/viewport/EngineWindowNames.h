#pragma once

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // Every resource of a view is named after the view: its root component name followed by one of these.
    constexpr const char* ENGINE_WINDOW_PREFIX = "ENGINE_WINDOW_";
    constexpr const char* VIEW_WINDOW_SUFFIX = "_ENGINE";
    constexpr const char* VIEW_CAMERA_SUFFIX = "_CAMERA";
    constexpr const char* VIEW_COMPOSITOR_SUFFIX = "_COMPOSITOR";
    // The picking selection's blend shader.
    constexpr const char* VIEW_SELECT_BLEND_SUFFIX = "_SELECT_BLEND";

    inline qvMemory::String viewResourceName(const qvMemory::StringView& viewName, const char* suffix)
    {
        return qvMemory::String(viewName) + suffix;
    }

    // A view's copy of a back-buffer-sized target: the target's name, "_", the view name.
    inline qvMemory::String viewCopyName(const qvMemory::StringView& targetName, const qvMemory::StringView& viewName)
    {
        return qvMemory::String(targetName) + "_" + viewName;
    }
}
