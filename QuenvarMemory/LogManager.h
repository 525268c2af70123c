/*
 * Gives qvMemory its own exported LogManager singleton, with its own receiver.
 */
#pragma once

#include <QuenvarMemory/LogManagerBase.h>
#include <QuenvarMemory/MemoryApi.h>

QV_DECLARE_LOG_MANAGER(qvMemory, QV_MEMORY_API)
