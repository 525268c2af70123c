/*
 * Registers and unregisters the Win32 window classes that the library's own windows are created
 * with. A fixed set is registered lazily, one class at a time, and remembered in a static table of
 * holders, whose destructor unregisters them when statics are destroyed. Classes under other names
 * go straight to Win32 and are removed by a separate call. Both paths fill the class record
 * through the same helper, so they differ only in name, style, module and procedure.
 */
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            struct ClassHolder
            {
                // UnregisterClassA needs the name and the module that the class was registered
                // with, so both are kept until exit.
                std::string name;
                HINSTANCE instance;
            };

            struct HeldClassInfo
            {
                const char* name;
                UINT style;
            };

            // Indexed by HELD_CLASS, so the rows must keep the enum's order: TREE_VIEW_CHILD is 3
            // and picks row 3, "WinApiTreeView_Child".
            constexpr HeldClassInfo HELD_CLASSES[] = {
                {"WinApiWindow_Parent", SHADOWED_CLASS_STYLE},
                {"WinApiWindow_Child", CLASS_STYLE},
                {"WinApiTreeView_Parent", SHADOWED_CLASS_STYLE},
                {"WinApiTreeView_Child", CLASS_STYLE},
                {"WinApiImageDisplay", CLASS_STYLE},
            };
            constexpr size_t HELD_CLASS_COUNT = sizeof(HELD_CLASSES) / sizeof(HELD_CLASSES[0]);

            // Unregisters the held classes when the library leaves the process.
            struct ClassHolders
            {
                // A null entry means that the class was never asked for; the destructor skips it.
                ClassHolder* holders[HELD_CLASS_COUNT] = {};

                ~ClassHolders()
                {
                    for (ClassHolder*& holder : holders)
                    {
                        if (holder == nullptr)
                            continue;
                        UnregisterClassA(holder->name.c_str(), holder->instance);
                        delete holder;
                        holder = nullptr;
                    }
                }
            };

            ClassHolders s_holders;

            WNDCLASSEXA describeClass(const char* name, HINSTANCE instance, UINT style, WNDPROC procedure)
            {
                WNDCLASSEXA description = {};
                description.cbSize = sizeof(WNDCLASSEXA);
                description.style = style;
                description.lpfnWndProc = procedure;
                description.hInstance = instance;
                description.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32517));
                description.hIconSm = LoadIconA(nullptr, MAKEINTRESOURCEA(32517));
                description.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
                // Win32 takes a system colour index plus one in place of a brush handle, so that
                // index 0 is not mistaken for no brush.
                description.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
                description.lpszClassName = name;
                return description;
            }
        }

        LRESULT CALLBACK defaultWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }

        const char* registerHeldClass(HELD_CLASS kind, HINSTANCE instance)
        {
            const size_t index = size_t(kind);
            const HeldClassInfo& info = HELD_CLASSES[index];
            // Only the first call for a kind registers; later calls return the name whatever
            // module they pass.
            if (s_holders.holders[index] == nullptr)
            {
                ClassHolder* holder = new ClassHolder{info.name, instance};
                const WNDCLASSEXA description =
                    describeClass(holder->name.c_str(), instance, info.style, &defaultWindowProcedure);
                RegisterClassExA(&description);
                s_holders.holders[index] = holder;
            }
            return info.name;
        }

        void registerWindowClass(const char* name, HINSTANCE instance, UINT style, WNDPROC procedure)
        {
            const WNDCLASSEXA description = describeClass(name, instance, style, procedure);
            RegisterClassExA(&description);
        }

        void unregisterWindowClass(const char* name, HINSTANCE instance) { UnregisterClassA(name, instance); }
    }
}
