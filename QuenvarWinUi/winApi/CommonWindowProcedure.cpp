/*
 * Receives the window messages of the toolkit's controls and passes them to callbacks and control
 * handlers. The component is found through the window's user data; without one, the message gets
 * the system's default handling. Otherwise the input callback runs first, then the component's own
 * handler if it is initialised, and last the child that a parent notification concerns.
 * Throughout, -1 means that nobody answered, and it ends in DefWindowProcA.
 */
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiControl.h>

#include <windowsx.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            InputSystem* inputSystemOf(Component* component)
            {
                MainSystem* system = component->getParentSystem();
                return system != nullptr ? system->getInputSystem() : nullptr;
            }

            // The component's own callback, else the input system's global one of the same kind.
            template <class Callback, class Event>
            void callInput(Component* component, Callback (Component::*own)() const,
                           Callback (InputSystem::*global)() const, const Event& event)
            {
                Callback callback = (component->*own)();
                if (!callback)
                    if (InputSystem* input = inputSystemOf(component))
                        callback = (input->*global)();
                if (callback)
                    callback(component, event);
            }

            // Non-client button messages are left out, so clicks on a title bar or border do not
            // reach the click callbacks.
            bool isButtonMessage(UINT message)
            {
                switch (message)
                {
                case WM_LBUTTONDOWN:
                case WM_LBUTTONUP:
                case WM_RBUTTONDOWN:
                case WM_RBUTTONUP:
                case WM_MBUTTONDOWN:
                case WM_MBUTTONUP:
                case WM_XBUTTONDOWN:
                case WM_XBUTTONUP:
                    return true;
                default:
                    return false;
                }
            }

            bool isForwardedCommand(WPARAM wParam, LPARAM lParam)
            {
                const WORD code = HIWORD(wParam);
                // Menu commands carry a null lParam and a high word of 0, which is also the value
                // of BN_CLICKED, so only lParam tells them from a button click.
                return lParam != 0 && (code == BN_CLICKED || code == 1 || code == EN_CHANGE || code == EN_UPDATE);
            }
        }

        Component* componentOfWindow(HWND hwnd)
        {
            if (hwnd == nullptr)
                return nullptr;
            // The user data must hold a Component pointer or zero. It has to be stored as
            // Component*, since this cast makes no adjustment for a derived class.
            return reinterpret_cast<Component*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        }

        qvMaths::Point messagePoint(LPARAM lParam)
        {
            // The words are read as signed because a point can lie left of or above the origin:
            // 0xFFFB is -5, not 65531.
            return qvMaths::Point(float(GET_X_LPARAM(lParam)), float(GET_Y_LPARAM(lParam)));
        }

        // Button codes match the MK_ flags of Windows: 1 left, 2 right, 16 middle, 32 and 64 the
        // extra buttons. Any message not named in the switches counts as the left button,
        // released.
        ClickEventData buildClickEventData(UINT message, WPARAM wParam, LPARAM lParam)
        {
            ClickEventData click;
            click.position = messagePoint(lParam);
            switch (message)
            {
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_NCRBUTTONDOWN:
            case WM_NCRBUTTONUP:
                click.button = 2;
                break;
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                click.button = 16;
                break;
            case WM_XBUTTONDOWN:
            case WM_XBUTTONUP:
                // Both extra buttons share one message; the high word of wParam tells them apart.
                click.button = HIWORD(wParam) == XBUTTON1 ? 32 : 64;
                break;
            default:
                click.button = 1;
                break;
            }
            switch (message)
            {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
                click.pressed = true;
                break;
            default:
                click.pressed = false;
                break;
            }
            return click;
        }

        WheelEventData buildWheelEventData(Component* component, WPARAM wParam, LPARAM lParam)
        {
            WheelEventData wheel;
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Wheel messages give screen coordinates, unlike the client-area button messages, so
            // the point is converted for this component's window.
            ScreenToClient(getComponentHwnd(component), &point);
            wheel.position = qvMaths::Point(float(point.x), float(point.y));
            // One notch is 120, so a raw -240 becomes -2, and a finer wheel that sends 30 gives
            // 0.25.
            wheel.delta = float(GET_WHEEL_DELTA_WPARAM(wParam)) / 120.f;
            const WORD keys = LOWORD(wParam);
            wheel.controlDown = (keys & MK_CONTROL) != 0;
            wheel.leftButtonDown = (keys & MK_LBUTTON) != 0;
            wheel.middleButtonDown = (keys & MK_MBUTTON) != 0;
            wheel.rightButtonDown = (keys & MK_RBUTTON) != 0;
            wheel.shiftDown = (keys & MK_SHIFT) != 0;
            wheel.firstExtraButtonDown = (keys & MK_XBUTTON1) != 0;
            wheel.secondExtraButtonDown = (keys & MK_XBUTTON2) != 0;
            return wheel;
        }

        // The window passed in is the one that received the message. For forwarded notifications
        // that is the parent, while component is the child.
        LRESULT dispatchComponentMessage(Component* component, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            // A file explorer is treated as having no handler and is not even cast; it takes the
            // logged path below.
            WinApiControl* control = component->getComponentType() != FILE_EXPLORER
                                         ? dynamic_cast<WinApiControl*>(component)
                                         : nullptr;
            if (control == nullptr)
            {
                if (MainSystem* system = component->getParentSystem())
                    system->log("Tried to call message processing function on unknown component type. Check "
                                "implementation, returning -1 for this one.",
                                "WinApiComponentUtils");
                return -1;
            }
            return control->handleMessage(hwnd, message, wParam, lParam);
        }

        LRESULT CALLBACK commonWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            Component* component = componentOfWindow(hwnd);
            if (component == nullptr)
                return DefWindowProcA(hwnd, message, wParam, lParam);

            // Since -1 stands for unanswered, a handler cannot return it as a real result.
            LRESULT result = -1;
            switch (message)
            {
            case WM_KEYDOWN:
            case WM_KEYUP:
            {
                KeyEventData key;
                key.keyCode = uint32_t(wParam);
                key.pressed = message == WM_KEYDOWN;
                callInput(component, &Component::getKeyCallback, &InputSystem::getKeyCallback, key);
                break;
            }
            case WM_SHOWWINDOW:
                // A non-zero lParam means the change comes from elsewhere, such as the parent
                // being minimised, and not from a show or hide call on this window.
                if (lParam == 0)
                    callInput(component, &Component::getVisibilityCallback, &InputSystem::getVisibilityCallback,
                              wParam == 1);
                break;
            case WM_MOUSEWHEEL:
                callInput(component, &Component::getWheelCallback, &InputSystem::getWheelCallback,
                          buildWheelEventData(component, wParam, lParam));
                break;
            case WM_CLOSE:
                // The component is read again below, so unload must leave the object itself alive.
                component->unload();
                break;
            case WM_CONTEXTMENU:
                // wParam is the window that was right-clicked, which may be a child. Its answer
                // ends the processing; without one the message goes on to this component's
                // handler.
                if (Component* clicked = componentOfWindow(HWND(wParam)))
                {
                    const LRESULT answer = dispatchComponentMessage(clicked, hwnd, message, wParam, lParam);
                    if (answer != -1)
                        return answer;
                }
                break;
            default:
                if (isButtonMessage(message))
                    callInput(component, &Component::getClickCallback, &InputSystem::getClickCallback,
                              buildClickEventData(message, wParam, lParam));
                break;
            }

            // The callbacks above run even for a component that is not initialised, but its
            // handler does not.
            if (component->isInitialized())
                result = dispatchComponentMessage(component, hwnd, message, wParam, lParam);

            if (message == WM_DRAWITEM && lParam != 0)
            {
                // Windows sends draw requests to the parent, so the child that owns the item gets
                // its turn here. Its return value is not used.
                if (Component* child = componentOfWindow(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem))
                    dispatchComponentMessage(child, hwnd, message, wParam, lParam);
            }
            else if (message == WM_NOTIFY && lParam != 0)
            {
                if (Component* child = componentOfWindow(reinterpret_cast<NMHDR*>(lParam)->hwndFrom))
                {
                    const LRESULT answer = dispatchComponentMessage(child, hwnd, message, wParam, lParam);
                    // Only an actual answer from the child replaces the parent's, because for some
                    // notifications the return value steers the control.
                    if (answer != -1)
                        result = answer;
                }
            }
            else if (message == WM_COMMAND && isForwardedCommand(wParam, lParam))
            {
                // The child is told of its own click or edit, but the parent's result stands.
                if (Component* child = componentOfWindow(HWND(lParam)))
                    dispatchComponentMessage(child, hwnd, message, wParam, lParam);
            }

            return result == -1 ? DefWindowProcA(hwnd, message, wParam, lParam) : result;
        }

        WNDPROC getCommonWindowProcedure() { return &commonWindowProcedure; }
    }
}
