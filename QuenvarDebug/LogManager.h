/*
 * Declares the qvDebug log manager with the library's export marking.
 */
#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvDebug, QV_DEBUG_API)
