/*
 * Tests the file, path and image functions that scripts can call. The resource tests point the
 * process-wide resource manager at a temporary folder, let a script save and load there, and
 * compare its answer with the disk or with the manager's own answer. The image tests hand a small
 * BMP to the script as a string literal and send it through the decoders and the JPEG encoder.
 * Both fixtures build on LuaBindingTest, whose environment must be set up first and taken down
 * last.
 */
#include <QuenvarResources/LogManager.h>
#include <QuenvarResources/ResourceManager.h>

#include "LuaBindingFixture.h"

#include <testSupport/ProcessTemporaryFolder.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qvCalverinTests;

namespace
{
    namespace fs = std::filesystem;

    // A working folder of its own under the system's temporary folder, set on the resource manager and
    // restored afterwards.
    class ResourceBindingTest : public LuaBindingTest
    {
    protected:
        void SetUp() override
        {
            LuaBindingTest::SetUp();
            // The manager outlives the test while resourcesLog is a member of it, so TearDown has
            // to detach this receiver again.
            qvResources::LogManager::getInstanceRef().setReceiver(&resourcesLog);
            qvResources::ResourceManager& resources = qvResources::ResourceManager::getInstanceRef();
            // Copied into a string of the fixture's own before the path is replaced below, so that
            // TearDown can put the old one back.
            previousWorkingPath = std::string(textOf(resources.getWorkingPathAbsolute()));
            // The name of the running test is part of the folder's name, so tests don't find each
            // other's files.
            folder = qvTestSupport::processTemporaryFolder(
                std::string("qvCalverinLuaResources_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // Clears what an interrupted run may have left; a leftover file could make a check for
            // existence pass wrongly.
            fs::remove_all(folder);
            fs::create_directories(folder);
            resources.setWorkingPathAbsolute(folder.string().c_str());
        }

        void TearDown() override
        {
            // The old path returns before the folder is deleted, so the manager never points at a
            // folder that is gone.
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(previousWorkingPath.c_str());
            qvResources::LogManager::getInstanceRef().setReceiver(nullptr);
            std::error_code ignored;
            // This overload reports a failure through the error code instead of throwing, so the
            // base class is still taken down after it.
            fs::remove_all(folder, ignored);
            LuaBindingTest::TearDown();
        }

        std::string resultText() { return textOf(environment->getVar("result", "")); }

        qvTestSupport::CapturingLogger resourcesLog;
        std::string previousWorkingPath;
        fs::path folder;
    };
}

TEST_F(ResourceBindingTest, FilesGoToDiskAndBackByteForByte)
{
    // The test creates no subfolder itself, so sub/deeper has to come from the calls in the
    // script. The five bytes include a zero and a 255, which would be lost if the data were
    // treated as a C string or as text.
    ASSERT_TRUE(run("local R = qvResources.ResourceManager "
                    "local p = R.getAbsoluteFromWorkingDir('sub/deeper/data.bin') R.checkFolderExists(p) "
                    "local b = qvMemory.Buffer.fromString('a\\0bc\\255') local saved = R.saveFileToDisk(p, b) "
                    "local back = R.loadFileIntoMemory(p) "
                    "result = tostring(saved) .. ' ' .. back:getSize() .. ' ' .. tostring(back:getData() == b:getData()) .. "
                    "' ' .. tostring(R.checkFileExists(p)) .. ' ' .. tostring(R.checkFileExists(p .. 'x'))"))
        << failure();
    EXPECT_EQ(resultText(), "true 5 true true false");
    // Reads the file without the bindings, so that an error made alike in saving and loading would
    // still show. Binary mode keeps the bytes unchanged.
    std::ifstream file(folder / "sub" / "deeper" / "data.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("a\0bc\xff", 5));
}

TEST_F(ResourceBindingTest, EmptyAndMissingFilesGiveNil)
{
    const std::string missing = (folder / "missing.bin").string();
    // Passed as a variable because a path written into the script's source would need its
    // backslashes escaped.
    environment->setVar("missing", missing.c_str());
    // Loading the empty file returns no value, which select counts as 0. The parentheses around
    // the second load turn no value into one nil, since tostring raises an error when called
    // without an argument.
    ASSERT_TRUE(run("local R = qvResources.ResourceManager local p = R.getAbsoluteFromWorkingDir('empty.bin') "
                    "local saved = R.saveFileToDisk(p, qvMemory.Buffer.new(0)) "
                    "result = tostring(saved) .. ' ' .. tostring(R.checkFileExists(p)) .. ' ' .. "
                    "select('#', R.loadFileIntoMemory(p)) .. ' ' .. tostring((R.loadFileIntoMemory(missing)))"))
        << failure();
    EXPECT_EQ(resultText(), "true true 0 nil");
    // The single message belongs to the missing file; loading the empty one logs nothing here.
    EXPECT_EQ(resourcesLog.messagesFrom("ResourceManager"), std::vector<std::string>{"Couldn't find file " + missing});
}

TEST_F(ResourceBindingTest, PathFunctionsGiveTheManagersStrings)
{
    const qvResources::ResourceManager& resources = qvResources::ResourceManager::getInstanceRef();
    const std::string absolute = (folder / "a" / "b.txt").string();
    environment->setVar("absolute", absolute.c_str());
    struct Case
    {
        const char* call;
        // Owns its text, so an expected value stays as it was while the manager answers further
        // calls.
        std::string expected;
    };
    const Case cases[] = {
        {"R.getWorkingPath()", textOf(resources.getWorkingPath())},
        {"R.getWorkingPathAbsolute()", textOf(resources.getWorkingPathAbsolute())},
        {"R.getLaunchedPath()", textOf(resources.getLaunchedPath())},
        {"R.getRelativeFromAbsolute(absolute)", textOf(resources.getRelativeFromAbsolute(absolute.c_str()))},
        {"R.getAbsoluteFromRelative('x/y.txt')", textOf(resources.getAbsoluteFromRelative("x/y.txt"))},
        {"R.getRelativeFromWorkingDir('x/y.txt')", textOf(resources.getRelativeFromWorkingDir("x/y.txt"))},
        {"R.getAbsoluteFromWorkingDir('x/y.txt')", textOf(resources.getAbsoluteFromWorkingDir("x/y.txt"))},
        {"R.getFromWorkingDirFromRelative('x/y.txt')", textOf(resources.getFromWorkingDirFromRelative("x/y.txt"))},
        {"R.getFromWorkingDirFromAbsolute(absolute)", textOf(resources.getFromWorkingDirFromAbsolute(absolute.c_str()))},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.call);
        ASSERT_TRUE(run(std::string("local R = qvResources.ResourceManager result = ") + entry.call)) << failure();
        EXPECT_EQ(resultText(), entry.expected);
    }
    // The working folder is the one the converters start from, whichever separator the system writes.
    std::string relative = textOf(resources.getFromWorkingDirFromAbsolute(absolute.c_str()));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_EQ(relative, "a/b.txt");
    EXPECT_FALSE(run("qvResources.ResourceManager.saveFileToDisk('x', nil)"));
    EXPECT_EQ(failure(), "Error l.1 while calling saveFileToDisk. Expected qvMemory.Buffer, got nil.");
}

// Images from the 4 x 2 BMP fixture: decoded by the composite decoder, through JPEG and back.
class ImageBindingTest : public LuaBindingTest
{
protected:
    void SetUp() override
    {
        LuaBindingTest::SetUp();
        std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/lua/image_4x2.bmp", std::ios::binary);
        bmp.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // A file that can't be opened yields no bytes and would otherwise show up as a puzzling
        // decoder error. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(bmp.size(), 78u);
        // The bytes as escapes of a literal: they hold zeros, which a string variable would cut.
        prelude = "local I, B = qvImages, qvMemory.Buffer.fromString('";
        // The cast is needed where char is signed: byte 255 would otherwise be written as -1.
        // Short escapes are unambiguous because each is followed by a backslash or the closing
        // quote, never by a digit. A BMP starts with "BM", which becomes \66\77.
        for (char byte : bmp)
            prelude += "\\" + std::to_string(static_cast<unsigned char>(byte));
        prelude += "') ";
    }

    std::string bmp;
    std::string prelude;
};

TEST_F(ImageBindingTest, DecodeEncodeAndRefuse)
{
    // A local table, because the rows need the prelude built in SetUp. Odd arguments such as 7 and
    // -3 still give the size 4 x 2, but leaving the argument out is refused. JPEG loses detail, so
    // only the size and the leading bytes 255 216, the format's start marker, are compared.
    // Encoding an empty image gives an empty buffer, and Image has no new: a script gets its
    // images from the decoders.
    const Snippet snippets[] = {
        {"local img = I.CompositeEncoder.decode(B) result = img:getWidth(7) .. ' ' .. img:getHeight(0) .. ' ' .. "
         "tostring(I.CompositeEncoder.canDecode(B)) .. ' ' .. tostring(I.JpgEncoder.canDecode(B))",
         "4 2 true false"},
        {"local j = I.JpgEncoder.encode(I.CompositeEncoder.decode(B)) local d = I.JpgEncoder.decode(j) "
         "local c = I.CompositeEncoder.decode(j) result = tostring(I.JpgEncoder.canDecode(j)) .. ' ' .. d:getWidth(0) .. 'x' .. "
         "d:getHeight(-3) .. ' ' .. c:getWidth(1) .. 'x' .. c:getHeight(1) .. ' ' .. tostring(j:getSize() > 100) .. ' ' .. "
         "string.byte(j:getData(), 1) .. ' ' .. string.byte(j:getData(), 2)",
         "true 4x2 4x2 true 255 216"},
        // Bytes that no codec accepts give an empty image.
        {"local junk = qvMemory.Buffer.fromString('not an image at all') local a = I.CompositeEncoder.decode(junk) "
         "local b = I.JpgEncoder.decode(junk) local e = I.CompositeEncoder.decode(qvMemory.Buffer.new(0)) "
         "result = a:getWidth(0) .. a:getHeight(0) .. b:getWidth(0) .. e:getHeight(0) .. ' ' .. "
         "tostring(I.CompositeEncoder.canDecode(junk)) .. ' ' .. I.JpgEncoder.encode(a):getSize()",
         "0000 false 0"},
        {"result = I.CompositeEncoder.decode(B):getWidth()", "Error l.1 while calling getWidth. Expected int, got no value.", FAILS},
        {"result = I.JpgEncoder.encode(nil)", "Error l.1 while calling encode. Expected qvImages.Image, got nil.", FAILS},
        {"result = I.JpgEncoder.encode(B)", "Error l.1 while calling encode. Expected qvImages.Image, got userdata.", FAILS},
        {"result = I.CompositeEncoder.decode('bytes')",
         "Error l.1 while calling decode. Expected qvMemory.Buffer, got string.", FAILS},
        {"result = I.Image.new", "nil"},
    };
    // The rows share one environment and run in order. Passing the prelude as a C string loses
    // nothing, as its zeros are written as escapes.
    for (const Snippet& snippet : snippets)
        check(snippet, prelude.c_str());
}
