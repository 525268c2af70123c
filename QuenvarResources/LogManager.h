/*
 * Declares a log manager for qvResources, passing QV_RESOURCES_API for its linkage.
 */
#pragma once

#include <QuenvarMemory/LogManagerBase.h>
#include <QuenvarResources/ResourcesApi.h>

QV_DECLARE_LOG_MANAGER(qvResources, QV_RESOURCES_API)
