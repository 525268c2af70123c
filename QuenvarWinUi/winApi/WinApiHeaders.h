#pragma once

// The Win32 declarations the back-end uses, with the macros that clash with the toolkit's names removed.
#ifndef NOMINMAX
#  define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#undef RELATIVE
#undef ABSOLUTE
