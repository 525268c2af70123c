#pragma once

// Null back-end classes of the scene kinds: render queues, and meshes, programs and shaders whose layouts,
// inputs and instance semantics a test sets.

#include <QuenvarGraphics/Mesh.h>
#include <QuenvarGraphics/Program.h>
#include <QuenvarGraphics/RenderQueue.h>
#include <QuenvarGraphics/Shader.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qvTestSupport
{
    class NullRenderQueue : public qvGraphics::RenderQueue
    {
    };

    class NullMesh : public qvGraphics::Mesh
    {
    public:
        bool load() override
        {
            _loadState = qvGraphics::LOADED;
            layoutUpdated();
            return true;
        }
        void unload() override { _loadState = qvGraphics::UNLOADED; }

        // The layout a mesh file would have given: one attribute per name.
        void setAttributes(std::initializer_list<const char*> names)
        {
            qvGraphics::MeshInputLayout layout;
            for (const char* name : names)
            {
                qvGraphics::MeshInputLayoutAttribute attribute;
                attribute._name = name;
                layout.addAttribute(attribute);
            }
            setInputLayout(layout);
        }
    };

    class NullProgram : public qvGraphics::Program
    {
    public:
        bool load() override
        {
            _loadState = qvGraphics::LOADED;
            return true;
        }
        void unload() override { _loadState = qvGraphics::UNLOADED; }

        // The inputs a compiled vertex stage would have reported.
        void setInputs(std::initializer_list<const char*> semantics)
        {
            _inputSemantics.clear();
            for (const char* semantic : semantics)
                _inputSemantics.push_back({semantic, 0});
        }
    };

    class NullShader : public qvGraphics::Shader
    {
    public:
        bool hasInstanceSlotSemanticName(const qvMemory::StringView& name) const override
        {
            for (const std::string& semantic : instanceSemantics)
                if (name == qvMemory::StringView(semantic.data(), semantic.size()))
                    return true;
            return false;
        }

        std::vector<std::string> instanceSemantics;
    };
}
