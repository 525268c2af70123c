#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/declarations/ResourceSetKindSelection.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Node;
    class ResourceDeclAugmentCallback;

    // Which resource-set file to write, from which scene root, and which kinds to put in it. With
    // compressDecl every kind goes into its side file instead of being referenced by its own declaration
    // file. The node and the callback are borrowed.
    class QV_GRAPHICS_API ResourceSetSaveQuery : public ResourceSetKindSelection
    {
    public:
        qvMemory::StringView getPath() const { return _path; }
        void setPath(const qvMemory::StringView& path) { _path = path; }
        Node* getNode() const { return _node; }
        void setNode(Node* node) { _node = node; }
        ResourceDeclAugmentCallback* getAugmentCallback() const { return _augmentCallback; }
        void setAugmentCallback(ResourceDeclAugmentCallback* callback) { _augmentCallback = callback; }
        bool getCompressDecl() const { return _compressDecl; }
        void setCompressDecl(bool value) { _compressDecl = value; }

    private:
        qvMemory::String _path;
        Node* _node = nullptr;
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
        bool _compressDecl = false;
    };
}
