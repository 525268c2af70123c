#pragma once

// What every back-end's built-in shaders share: registered hidden and built in, with a hidden program of
// their own that compiled.
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <gtest/gtest.h>

namespace qvTestSupport
{
    // The shader of that name after its checks; null (after a failure) when it is not registered.
    inline qvGraphics::Shader* expectHiddenBuiltInShader(const char* shaderName, const char* programName)
    {
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().get(shaderName);
        EXPECT_NE(shader, nullptr) << shaderName;
        if (shader == nullptr)
            return nullptr;
        EXPECT_TRUE(shader->getIsBuiltInShader()) << shaderName;
        EXPECT_TRUE(shader->getHidden()) << shaderName;
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().get(programName);
        EXPECT_NE(program, nullptr) << programName;
        EXPECT_EQ(shader->getProgram(), program) << shaderName;
        if (program != nullptr)
        {
            EXPECT_TRUE(program->getHidden()) << programName;
            EXPECT_EQ(program->getLoadState(), qvGraphics::LOADED) << programName;
        }
        return shader;
    }
}
