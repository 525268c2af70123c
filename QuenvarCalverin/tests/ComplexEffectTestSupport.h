#pragma once

// A compositor node for the multi-pass effects on the null back-end, sources of a given size and format, and
// what the node draws, by the names of its passes' shaders.

#include "CalverinTestSupport.h"

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    // A node for the complex effects, and sources of a given size and format.
    class ComplexEffectTest : public CalverinTest
    {
    protected:
        qvGraphics::CompositorNode* node()
        {
            if (_node == nullptr)
                _node = qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("effects")->addNode();
            return _node;
        }

        static qvGraphics::Texture* source(const char* name, unsigned int width, unsigned int height,
                                           qvGraphics::FORMAT format = qvGraphics::R8G8B8A8_UNORM, bool gamma = false)
        {
            qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
            texture->setWidth(width);
            texture->setHeight(height);
            texture->setTextureFormat(format);
            texture->setGammaCorrected(gamma);
            return texture;
        }

        static qvGraphics::Texture* texture(const std::string& name)
        {
            return qvGraphics::TextureManager::getInstanceRef().get(name.c_str());
        }

        // The shader of the operations' only pass.
        static qvGraphics::Shader* passShader(const qvGraphics::TargetOperations* operations)
        {
            const qvGraphics::Pass* pass = operations->getPass(0);
            if (operations->getPassCount() != 1 || pass->getType() != qvGraphics::PASS_POST_PROCESS)
                return nullptr;
            return static_cast<const qvGraphics::PostProcessPass*>(pass)->getShader();
        }

        // The node's operations by the names of the shaders they draw with ("-" for other operations).
        std::vector<std::string> drawnShaders()
        {
            std::vector<std::string> names;
            for (unsigned int index = 0; index < node()->getOperationsCount(); ++index)
            {
                const qvGraphics::Shader* shader = passShader(node()->getOperations(index));
                names.push_back(shader != nullptr ? qvTestSupport::textOf(shader->getResourceName()) : "-");
            }
            return names;
        }

        static const qvGraphics::ShaderPassMemorySlot* slot(const qvGraphics::Shader* shader, unsigned int index)
        {
            const qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(0, 0);
            return buffer != nullptr ? buffer->getPassMemorySlotReadOnly(index) : nullptr;
        }

        static qvTestSupport::NullProgram* program(const std::string& name)
        {
            return static_cast<qvTestSupport::NullProgram*>(
                qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()));
        }

    private:
        qvGraphics::CompositorNode* _node = nullptr;
    };

}
