/*
 * Declares the qvGraphics log manager, marked with the library's export macro.
 */
#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvGraphics, QV_GRAPHICS_API)
