#pragma once

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // The creation window every resource kind uses to create a resource by name or load a declaration
    // file: "EDITOR_VALIDATION_" + suffix and its load and create groups. It binds no callback (the kind
    // does) and does not check for an existing window, so each kind builds it once.
    class CommonWindowInit
    {
    public:
        static constexpr float WIDTH = 250.f;
        static constexpr float HEIGHT = 180.f;

        static qvWinUi::Component* createValidationWindow(const char* suffix, const char* title);
    };
}
