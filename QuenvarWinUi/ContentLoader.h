#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarMemory/StringView.h>

namespace qvWinUi
{
    class Component;
    class Layout;

    // Turns JSON component, layout and interface descriptions into components (of the process-wide
    // component manager) and layouts, and saves serialisable objects. Paths are relative to the working
    // folder. Every problem is a log line of the process-wide log manager and a null result.
    class QV_WINUI_API ContentLoader
    {
    public:
        ContentLoader() = delete;

        static qvExport::ExporterLoadResult inputData(const qvMemory::StringView& path);
        static qvExport::ExporterLoadResult inputDataSources(const qvMemory::StringView& text);
        static bool outputData(const qvMemory::StringView& content, const qvMemory::StringView& path);
        static bool saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path);

        static Component* loadComponentDeclaration(const qvMemory::StringView& path);
        static Component* processComponentSources(const qvMemory::StringView& text);
        static Component* processComponentTree(qvExport::Node* node);

        static Layout* loadLayoutDeclaration(const qvMemory::StringView& path);
        static Layout* processLayoutSources(const qvMemory::StringView& text);
        static Layout* processLayoutTree(qvExport::Node* node);

        static Component* loadInterfaceDeclaration(const qvMemory::StringView& path);
        static Component* processInterfaceSources(const qvMemory::StringView& text);
        static Component* processInterfaceTree(qvExport::Node* node);
    };
}
