/*
 * Turns the toolkit's input descriptions into the Win32 messages a real mouse or keyboard would
 * cause, and feeds them to the common window procedure. simulateEvent forwards to simulate, which
 * picks a builder by input type and calls the procedure directly, not through the message queue.
 * The input is therefore handled before simulate returns, and the procedure's result is handed
 * back.
 */
#include <QuenvarWinUi/winApi/WinApiInputProcessor.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // Going through int16_t keeps negative coordinates intact: -5 is packed as 0xFFFB and
            // reads back as -5 when the receiver treats the word as signed.
            LPARAM pointParam(int x, int y) { return MAKELPARAM(WORD(int16_t(x)), WORD(int16_t(y))); }

            struct SimulatedMessage
            {
                UINT message = WM_NULL;
                WPARAM wParam = 0;
                LPARAM lParam = 0;
            };

            SimulatedMessage clickMessage(const ClickEventData& click)
            {
                SimulatedMessage built;
                built.lParam = pointParam(int(click.position.x), int(click.position.y));
                switch (click.button)
                {
                case 1: built.message = click.pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
                case 2: built.message = click.pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
                case 16: built.message = click.pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
                // Both extra buttons share one message, and the high word of wParam tells them
                // apart: 1 for button 32, 2 for button 64.
                case 32:
                case 64:
                    built.message = click.pressed ? WM_XBUTTONDOWN : WM_XBUTTONUP;
                    built.wParam = click.button == 32 ? 0x10000 : 0x20000;
                    break;
                // An unknown button leaves WM_NULL, which simulate still passes on.
                default: break;
                }
                return built;
            }

            SimulatedMessage wheelMessage(HWND window, const WheelEventData& wheel)
            {
                POINT point = {int(wheel.position.x), int(wheel.position.y)};
                // Wheel messages carry screen coordinates, unlike clicks and moves, which stay
                // relative to the client area.
                ClientToScreen(window, &point);
                WORD keys = 0;
                keys |= wheel.secondExtraButtonDown ? MK_XBUTTON2 : 0;
                keys |= wheel.firstExtraButtonDown ? MK_XBUTTON1 : 0;
                keys |= wheel.middleButtonDown ? MK_MBUTTON : 0;
                keys |= wheel.controlDown ? MK_CONTROL : 0;
                keys |= wheel.shiftDown ? MK_SHIFT : 0;
                keys |= wheel.rightButtonDown ? MK_RBUTTON : 0;
                keys |= wheel.leftButtonDown ? MK_LBUTTON : 0;
                SimulatedMessage built;
                built.message = WM_MOUSEWHEEL;
                // One notch is 120 units: a delta of 1 gives 120 and -0.5 gives -60. Fractions of
                // a unit are cut off, and beyond 273 notches the value no longer fits in 16 bits.
                built.wParam = MAKEWPARAM(keys, WORD(int16_t(int(wheel.delta * 120.f))));
                built.lParam = pointParam(point.x, point.y);
                return built;
            }
        }

        bool WinApiInputProcessor::trackMouseLeave(Component* component, bool track)
        {
            // The namespace is needed, because the plain name would find this member function
            // instead of the free one.
            return winApi::trackMouseLeave(getComponentHwnd(component), track);
        }

        void WinApiInputProcessor::simulateEvent(Component* component, const InputDescriptor& input)
        {
            simulate(component, input);
        }

        LRESULT WinApiInputProcessor::simulate(Component* component, const InputDescriptor& input)
        {
            HWND window = getComponentHwnd(component);
            SimulatedMessage built;
            switch (input.getType())
            {
            case CLICK: built = clickMessage(input.getClickEvent()); break;
            case MOUSE_MOVE:
                built.message = WM_MOUSEMOVE;
                built.lParam = pointParam(int(input.getMouseMoveEvent().position.x),
                                          int(input.getMouseMoveEvent().position.y));
                break;
            case WHEEL: built = wheelMessage(window, input.getWheelEvent()); break;
            case KEY:
                built.message = input.getKeyEvent().pressed ? WM_KEYDOWN : WM_KEYUP;
                // Only the key code is filled in; lParam stays 0, so repeat count and scan code
                // are absent.
                built.wParam = input.getKeyEvent().keyCode;
                break;
            default: break;
            }
            return commonWindowProcedure(window, built.message, built.wParam, built.lParam);
        }
    }
}
