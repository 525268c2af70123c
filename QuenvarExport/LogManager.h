/*
 * Declares the qvExport log manager, marked with the library's export macro.
 */
#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvExport, QV_EXPORT_API)
