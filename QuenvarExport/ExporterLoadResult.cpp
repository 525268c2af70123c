/*
 * Moves the outcome of a JSON read between owners and turns a failed one into log lines. The tree
 * has a single owner, so results can be moved but not copied. The log lines also depend on the
 * file currently being read, so they must be built while that file is still current.
 */
#include <QuenvarExport/ExporterLoadResult.h>

#include <QuenvarExport/ReadingFile.h>

#include <utility>

namespace qvExport
{
    // The source keeps its offset and failure flag; only its tree is sure to change hands.
    ExporterLoadResult::ExporterLoadResult(ExporterLoadResult&& other) noexcept
    : root(std::move(other.root))
    , message(std::move(other.message))
    , report(std::move(other.report))
    , errorOffset(other.errorOffset)
    , failed(other.failed)
    {
    }

    ExporterLoadResult& ExporterLoadResult::operator=(ExporterLoadResult&& other) noexcept
    {
        // Keeps a self-assignment from moving the members onto themselves.
        if (this == &other)
            return *this;
        root = std::move(other.root);
        message = std::move(other.message);
        report = std::move(other.report);
        errorOffset = other.errorOffset;
        failed = other.failed;
        return *this;
    }

    ExporterLoadResult::~ExporterLoadResult() = default;

    std::array<ParseFailureLine, 6> parseFailureLines(const ExporterLoadResult& result, const qvMemory::StringView& source)
    {
        const qvMemory::StringView separator("-");
        qvMemory::String heading("Object Declaration parse error :");
        // Text that does not come from a file leaves the heading ending at its colon.
        if (ReadingFile::current().getSize() != 0)
            heading += qvMemory::String(" ") + ReadingFile::current();
        // The result's texts are copied, so it stays usable. Its failed flag is not looked at;
        // that is up to the caller.
        return {{{qvMemory::String(), separator},
                 {std::move(heading), source},
                 {result.message, source},
                 {qvMemory::String(), separator},
                 {result.report, source},
                 {qvMemory::String(), separator}}};
    }
}
