/*
 * Gives draw tests ready-made programs, shaders and meshes whose GL calls are recorded. A test
 * asks shader() or program() for the inputs and mesh() for matching attributes, then checks rec.
 * The fixture owns what it returns, so the raw pointers last until the test object is destroyed.
 * The vertex-array manager is dropped before and after each test, because its entries hold plain
 * pointers to these meshes and shaders.
 */
#pragma once

#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesVaoManager.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Meshes, programs and shaders of the OpenGL back-end on the recording table, with a fresh vertex-array
// manager for each test.
class GlesDrawFixture : public ::testing::Test
{
protected:
    // One input of a mesh layout in brief form. The defaults describe a per-vertex attribute in
    // buffer 0 that takes a single slot, so most tests can give just name and format.
    struct Attribute
    {
        const char* name;
        qvGraphics::FORMAT format;
        unsigned int buffer = 0;
        unsigned int declarationSlots = 1;
        qvGraphics::ATTRIBUTE_GRANULARITY granularity = qvGraphics::PER_VERTEX;
        unsigned int stepRate = 1;
    };

    void SetUp() override
    {
        qvGraphics::gles::GlesVaoManager::kill();
        rec.integers[qvGraphics::gles::GL_COMPILE_STATUS] = 1;
        rec.integers[qvGraphics::gles::GL_LINK_STATUS] = 1;
    }
    // Runs before the members are destroyed, so the manager is gone before the meshes and shaders
    // its entries point at.
    void TearDown() override { qvGraphics::gles::GlesVaoManager::kill(); }

    // A linked program whose inputs get the locations 0, 1, 2... in the order given.
    qvGraphics::gles::GlesProgram* program(std::initializer_list<const char*> inputs)
    {
        // These answers must be set before load(), when the program asks for its inputs. They
        // replace those of the program made before.
        rec.activeAttributes.assign(inputs.begin(), inputs.end());
        rec.integers[qvGraphics::gles::GL_ACTIVE_ATTRIBUTES] = static_cast<int>(inputs.size());
        auto made = std::make_unique<qvGraphics::gles::GlesProgram>();
        qvGraphics::ProgramSourcesHolder holder;
        holder.setVertexMemory("void main() {}");
        holder.setPixelMemory("void main() {}");
        made->setFromMemory(holder);
        EXPECT_TRUE(made->load());
        m_programs.push_back(std::move(made));
        return m_programs.back().get();
    }

    // The program made here is kept in the fixture's own list, as the shader is handed a plain
    // pointer.
    qvGraphics::gles::GlesShader* shader(std::initializer_list<const char*> inputs)
    {
        m_shaders.push_back(std::make_unique<qvGraphics::gles::GlesShader>());
        m_shaders.back()->setProgram(program(inputs));
        return m_shaders.back().get();
    }

    // A mesh of `vertices` vertices over the attributes, with each vertex buffer's bytes counting up from
    // its index times 64, and `indices` 16-bit indices. The first buffer may have a manual stride.
    qvGraphics::gles::GlesMesh* mesh(const char* name, std::initializer_list<Attribute> attributes,
                                     unsigned int vertices = 3, unsigned int indices = 3, unsigned int firstStride = 0)
    {
        auto made = std::make_unique<qvGraphics::gles::GlesMesh>();
        made->setResourceName(name);
        qvGraphics::MeshInputLayout layout;
        unsigned int buffers = 0;
        for (const Attribute& a : attributes)
        {
            qvGraphics::MeshInputLayoutAttribute attribute;
            attribute._name = a.name;
            attribute._format = a.format;
            attribute._bufferIndex = a.buffer;
            attribute._declarationSlots = a.declarationSlots;
            attribute._granularity = a.granularity;
            attribute._instanceStepRate = a.stepRate;
            layout.addAttribute(attribute);
            // One more than the highest buffer index used: attributes in buffers 0 and 2 give
            // three buffers, with buffer 1 created as well.
            buffers = std::max(buffers, a.buffer + 1);
        }
        made->setInputLayout(layout);
        made->setAutoComputeBounds(false);
        for (unsigned int b = 0; b < buffers; ++b)
        {
            // A manual stride replaces the computed one for the first buffer, and it also sizes
            // the data. The same value goes to addVertexBufferCopy below, where 0 stands for no
            // manual stride.
            const unsigned int stride = b == 0 && firstStride != 0 ? firstStride : layout.getComputedBufferStride(b);
            std::vector<unsigned char> bytes(vertices * stride);
            // Makes bytes traceable to their place: byte 5 of buffer 1 is 64 + 5 = 69. Values wrap
            // at 256, so they repeat in long buffers.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<unsigned char>(b * 64 + i);
            made->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()),
                                      b == 0 ? firstStride : 0);
        }
        made->setVertexCount(vertices);
        // Indices run through the vertices in turn: 5 indices over 3 vertices give 0, 1, 2, 0, 1.
        // With indices requested, vertices must not be 0, as the remainder would divide by it.
        std::vector<uint16_t> indexData(indices);
        for (unsigned int i = 0; i < indices; ++i)
            indexData[i] = static_cast<uint16_t>(i % vertices);
        made->setIndexFormat(qvGraphics::UINT16);
        // The view is in bytes, two for each 16-bit index. The vector is local, so the mesh has to
        // take a copy.
        made->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indexData.data()),
                                                                      indexData.size() * 2));
        made->setIndexCount(indices);
        m_meshes.push_back(std::move(made));
        return m_meshes.back().get();
    }

    // Declared before the lists below, so both outlive the objects in them: members are destroyed
    // in reverse order, meshes first, then shaders, then the programs they point at, and the
    // recorder after those.
    qvTestSupport::GraphicsLogCapture log;
    qvTestSupport::RecordingGl rec;

private:
    std::vector<std::unique_ptr<qvGraphics::gles::GlesProgram>> m_programs;
    std::vector<std::unique_ptr<qvGraphics::gles::GlesShader>> m_shaders;
    std::vector<std::unique_ptr<qvGraphics::gles::GlesMesh>> m_meshes;
};
