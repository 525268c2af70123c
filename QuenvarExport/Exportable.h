#pragma once

#include <QuenvarExport/ExportApi.h>

namespace qvExport
{
    class Node;

    // Interface of every object that writes itself into a serialisation tree and reads itself back.
    class QV_EXPORT_API Exportable
    {
    public:
        Exportable() = default;
        Exportable(const Exportable&) = default;
        Exportable& operator=(const Exportable&) = default;
        virtual ~Exportable();

        // Writes the object into the node, normally by adding members to it.
        virtual void exportClassToTree(Node* node) = 0;
        // Reads the object back from a node of the shape exportClassToTree writes.
        virtual void importClassFromTree(Node* node) = 0;
    };
}
