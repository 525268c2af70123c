/*
 * Gives each test a null back-end and an empty folder of its own, which the resource manager takes
 * as its working path. SetUp runs the base's SetUp first, and TearDown undoes the steps in reverse
 * order. Tests put input on disk with write(), pass the engine names relative to the folder, and
 * can look at the saved bytes with bytesOf().
 */
#pragma once

#include <QuenvarResources/ResourceManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The renderer started on the null back-end with an empty temporary working folder.
class DeclarationFolderTest : public qvTestSupport::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        NullGraphicsTest::SetUp();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = qvTestSupport::processTemporaryFolder(std::string("qvDeclarations-") + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string path = folder.generic_u8string() + "/";
        qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(qvMemory::StringView(path.data(), path.size()));
    }

    void TearDown() override
    {
        qvResources::ResourceManager::kill();
        // The error_code overload reports a failed removal here instead of throwing, so the base's
        // TearDown still runs.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        NullGraphicsTest::TearDown();
    }

    std::string absolute(const std::string& name) const { return folder.generic_u8string() + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::string bytesOf(const std::string& name) const
    {
        std::ifstream file(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
};
