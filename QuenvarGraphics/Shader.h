#pragma once

#include <QuenvarGraphics/GraphicsApi.h>
#include <QuenvarGraphics/Resource.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class Program;

    // A program bound to its resources. What the scene reads of it: the program, whether it is one of the
    // renderer's built-in shaders, and whether one of its per-instance slots feeds a given input semantic.
    class QV_GRAPHICS_API Shader : public Resource
    {
    public:
        Program* getProgram() const { return _program; }
        void setProgram(Program* program) { _program = program; }
        bool getIsBuiltInShader() const { return _isBuiltIn; }
        void setIsBuiltInShader(bool builtIn) { _isBuiltIn = builtIn; }

        // Per-instance data is written by the back-end's instance memory slots, which name their
        // semantics; a shader without such slots feeds none.
        virtual bool hasInstanceSlotSemanticName(const qvMemory::StringView& name) const;

        bool load() override;
        void unload() override {}

    protected:
        Shader() { _resourceType = SHADER; }

    private:
        Program* _program = nullptr;
        bool _isBuiltIn = false;
    };
}
