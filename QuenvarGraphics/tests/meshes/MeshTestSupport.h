/*
 * Builds layouts, buffers and a small binary model for mesh tests, and gives them a fixture that
 * runs on the null back-end with a private folder. Set-up remembers the shared working path,
 * empties the folder and makes it the working path; tear-down puts the old path back before
 * deleting the folder. In between, tests write files there, get meshes by name from the shared
 * manager and read what was logged through the base fixture.
 */
#pragma once

#include "MeshFixtures.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>
#include <testSupport/nullGraphics/NullMesh.h>

#include <gtest/gtest.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvGraphicsTests
{
    inline qvGraphics::MeshInputLayoutAttribute attribute(
        const char* name, qvGraphics::FORMAT format, unsigned int slot = 0,
        unsigned int offset = qvGraphics::MeshInputLayoutAttribute::AUTOMATIC_OFFSET,
        qvGraphics::ATTRIBUTE_GRANULARITY granularity = qvGraphics::PER_VERTEX)
    {
        qvGraphics::MeshInputLayoutAttribute made;
        made._name = name;
        made._format = format;
        made._bufferIndex = slot;
        made._offset = offset;
        made._granularity = granularity;
        return made;
    }

    inline qvGraphics::MeshInputLayout layoutOf(std::initializer_list<qvGraphics::MeshInputLayoutAttribute> attributes)
    {
        qvGraphics::MeshInputLayout layout;
        for (const qvGraphics::MeshInputLayoutAttribute& made : attributes)
            layout.addAttribute(made);
        return layout;
    }

    inline qvMemory::Buffer bufferOf(const std::vector<float>& values)
    {
        return qvMemory::Buffer(reinterpret_cast<const unsigned char*>(values.data()), values.size() * sizeof(float));
    }

    // Overload for a view, beside the one for an owning buffer. The values are copied, so the
    // result may outlive the viewed bytes.
    inline std::vector<float> floatsOf(const qvMemory::BufferView<unsigned char>& bytes)
    {
        std::vector<float> values(bytes.getSize() / 4);
        if (!values.empty())
            std::memcpy(values.data(), bytes.getData(), values.size() * 4);
        return values;
    }

    // A binary glTF of one triangle (three float positions) drawn with 16-bit indices.
    inline std::vector<unsigned char> indexedTriangleGlb(const std::vector<uint16_t>& indices,
                                                         const std::vector<float>& positions = {0, 0, 0, 1, 0, 0, 0, 1, 0})
    {
        // Positions come first and indices directly after, because the JSON below fixes the first
        // view at 36 bytes and starts the second at offset 36. That fits exactly nine floats;
        // another number of positions leaves those figures, and the vertex count of 3, unchanged.
        std::vector<unsigned char> binary = bytesOfValues(positions);
        const std::vector<unsigned char> indexBytes = bytesOfValues(indices);
        binary.insert(binary.end(), indexBytes.begin(), indexBytes.end());
        // Must run before the JSON is built, which states the padded size. Three indices take 6
        // bytes, so 36 + 6 = 42 grows to 44, while the index view still declares 6.
        while (binary.size() % 4 != 0)
            binary.push_back(0);
        std::string json =
            R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(binary.size()) +
            R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":)" +
            std::to_string(indexBytes.size()) +
            R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
            R"({"bufferView":1,"componentType":5123,"count":)" +
            std::to_string(indices.size()) +
            R"(,"type":"SCALAR"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})";
        // Chunks of this format have lengths that are multiples of four. Spaces are used because
        // JSON allows white space after its last brace, where zero bytes would not parse.
        while (json.size() % 4 != 0)
            json.push_back(' ');
        return makeContainer(json, binary);
    }

    // Meshes of the null back-end, with the working folder pointing at a folder of the test's own files.
    class MeshTest : public qvTestSupport::NullGraphicsTest
    {
    protected:
        void SetUp() override
        {
            qvTestSupport::NullGraphicsTest::SetUp();
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            // Copied into a string of the fixture's own, so the text survives the change of path
            // at the end of set-up.
            m_previousWorkingPath =
                std::string(files.getWorkingPathAbsolute().getData(), files.getWorkingPathAbsolute().getSize());
            const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
            // Suite and test name together keep tests apart. A slash in the name of a
            // parameterised test makes a nested folder, which create_directories also handles.
            m_folder = qvTestSupport::processTemporaryFolder("QuenvarMeshTests") /
                       (std::string(test->test_suite_name()) + "." + test->name());
            // Files left by a run that did not reach tear-down would otherwise be visible to this
            // one.
            std::filesystem::remove_all(m_folder);
            std::filesystem::create_directories(m_folder);
            workIn(m_folder.generic_string());
        }

        void TearDown() override
        {
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
                qvMemory::StringView(m_previousWorkingPath.data(), m_previousWorkingPath.size()));
            // The overload with an error code does not throw, so a file that cannot be deleted
            // does not keep the base tear-down from running.
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
            qvTestSupport::NullGraphicsTest::TearDown();
        }

        // May be called again during a test to work elsewhere: tear-down restores the path saved
        // at set-up, whatever was set last.
        static void workIn(const std::string& folder)
        {
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
                qvMemory::StringView(folder.data(), folder.size()));
        }

        // Writes to the test's own folder even after workIn has moved the working path, and
        // replaces a file of the same name. Subfolders in the name must already exist.
        void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const
        {
            std::ofstream file(m_folder / name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }

        std::string folderText() const { return m_folder.generic_string(); }

        // The cast is unchecked and relies on the null back-end being the one that creates the
        // meshes. Asking twice for a name is meant to reach the same mesh, so tests use different
        // names for different meshes.
        static qvTestSupport::NullMesh* mesh(const char* name)
        {
            return static_cast<qvTestSupport::NullMesh*>(
                qvGraphics::MeshManager::getInstanceRef().createOrRetrieve(name));
        }

        static void import(qvGraphics::Mesh* target, const std::string& json)
        {
            qvExport::ExporterLoadResult result =
                qvExport::JsonExporter::importIntoTree(qvMemory::StringView(json.data(), json.size()));
            // A failed assertion returns from this helper only: the test is marked as failed but
            // goes on with an unchanged target. The tree belongs to result, which therefore has to
            // live through the import.
            ASSERT_NE(result.root.get(), nullptr) << json;
            target->importClassFromTree(result.root.get());
        }

        // The lines logged under "Mesh", in order.
        std::vector<std::string> meshMessages() const
        {
            std::vector<std::string> messages;
            for (const auto& entry : log.entries)
                if (entry.source == "Mesh")
                    messages.push_back(entry.message);
            return messages;
        }

        std::filesystem::path m_folder;

    private:
        std::string m_previousWorkingPath;
    };
}
