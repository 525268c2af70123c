#pragma once

// The one place that chooses the DirectInput version the library is written against.
#ifndef DIRECTINPUT_VERSION
#  define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>
#include <wrl/client.h>
