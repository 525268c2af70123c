#pragma once

// The script types of the engine classes that the bindings hand out by value or take as arguments, beside
// the maths types of MathsScriptTypes.h: each class is named in one place.

#include <QuenvarCalverin/lua/NativeAdapters.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarScripts/ExecutionResult.h>
#include <QuenvarScripts/Script.h>

namespace qvCalverin
{
    namespace lua
    {
        template <>
        struct ScriptTypeOf<qvMemory::Buffer>
        {
            static constexpr SCRIPT_NAME NAME = BUFFER;
        };

        template <>
        struct ScriptTypeOf<qvExport::Node>
        {
            static constexpr SCRIPT_NAME NAME = EXPORT_NODE;
        };

        template <>
        struct ScriptTypeOf<qvExport::ExporterLoadResult>
        {
            static constexpr SCRIPT_NAME NAME = EXPORTER_LOAD_RESULT;
        };

        template <>
        struct ScriptTypeOf<qvImages::Image>
        {
            static constexpr SCRIPT_NAME NAME = IMAGE;
        };

        template <>
        struct ScriptTypeOf<qvScripts::CompilationResult>
        {
            static constexpr SCRIPT_NAME NAME = COMPILATION_RESULT;
        };

        template <>
        struct ScriptTypeOf<qvScripts::Script>
        {
            static constexpr SCRIPT_NAME NAME = SCRIPT;
        };
    }
}
