#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/UniquePtr.h>

#include <cstdint>

namespace qvExport
{
    // Outcome of reading JSON text: the owned tree, or a failure with its texts. Callers log message and
    // report when failed is set.
    struct QV_EXPORT_API ExporterLoadResult
    {
        ExporterLoadResult() = default;
        // Takes the other's tree; the texts, offset and flag are copied.
        ExporterLoadResult(ExporterLoadResult&& other) noexcept;
        ExporterLoadResult& operator=(ExporterLoadResult&& other) noexcept;
        ExporterLoadResult(const ExporterLoadResult&) = delete;
        ExporterLoadResult& operator=(const ExporterLoadResult&) = delete;
        ~ExporterLoadResult();

        qvMemory::UniquePtr<Node> root;
        qvMemory::String message;
        qvMemory::String report;
        int32_t errorOffset = 0;
        bool failed = false;
    };
}
