/*
 * Checks the path conversions on fixed texts, the file methods in a temporary folder, and the
 * stream helpers with buffers made to fail. The fixture routes log messages to a capturing logger,
 * so tests compare the number and text of entries as well as results. Because ResourceManager is a
 * singleton, its paths are set before each test and the instance is killed afterwards; tests of
 * the constructor kill it themselves and ask for a new one. Cases that need a special device,
 * links or a removable current folder skip themselves where the system offers none.
 */
#include <QuenvarResources/LogManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarResources/StreamIo.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using qvResources::ResourceManager;

namespace
{
    namespace fs = std::filesystem;

    std::string text(const qvMemory::StringView& view) { return std::string(view.getData() ? view.getData() : "", view.getSize()); }

    class ResourceManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The receiver is set before the manager is made, so a message from its constructor
            // would be captured too.
            qvResources::LogManager::getInstance()->setReceiver(&logger);
            manager = ResourceManager::getInstance();
            // The launched folder comes first because the empty working path below copies it.
            // These texts need not exist on disk.
            manager->setLaunchedPath("C:/proj/bin/");
            manager->setWorkingPath("");
            // The test's name is part of the folder name, which keeps tests apart from each other.
            folder = qvTestSupport::processTemporaryFolder(
                std::string("qvResourcesTests-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // The folder is removed and not made again, so each test starts without it and creates
            // what it needs.
            fs::remove_all(folder);
        }

        void TearDown() override
        {
            // The logger is a member of the fixture and dies with it, so LogManager must let go of
            // it here.
            qvResources::LogManager::getInstance()->setReceiver(nullptr);
            ResourceManager::kill();
            // The error is dropped on purpose: a leftover folder should not fail the test, and
            // SetUp removes it on the next run.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }

        std::string inFolder(const std::string& name) const { return (folder / name).u8string(); }

        qvTestSupport::CapturingLogger logger;
        // Not owned. After a test calls kill this pointer must not be used; such tests work with
        // the pointer from a new getInstance call.
        ResourceManager* manager = nullptr;
        fs::path folder;
    };

    // Fails every read after the first few bytes, as a file shrinking under the reader would.
    class ShortReadBuffer : public std::stringbuf
    {
    public:
        explicit ShortReadBuffer(const std::string& content, std::streamsize served)
        : std::stringbuf(content), m_served(served) {}

    protected:
        // Caps one bulk read at m_served bytes while seeking still reports the full length. With
        // ten characters and 4 served, readWholeStream is told 10 and gets 4.
        std::streamsize xsgetn(char* target, std::streamsize count) override
        {
            return std::stringbuf::xsgetn(target, count < m_served ? count : m_served);
        }
        // Reports the end instead of refilling, so the missing bytes cannot arrive by another way.
        int_type underflow() override { return traits_type::eof(); }

    private:
        std::streamsize m_served;
    };

    // Accepts nothing, as a full disk does.
    class FullBuffer : public std::streambuf
    {
    protected:
        // Taking fewer bytes than offered makes ostream::write mark the stream as bad.
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
        int_type overflow(int_type) override { return traits_type::eof(); }
    };
}

// Runs both conversions against the fixture's launched folder "C:/proj/bin/", one row per rule.
TEST_F(ResourceManagerTest, JoinedAndRelativeFormsFollowTheExampleTable)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The third row has no final "/", so "bin" counts as a name inside "C:/proj/" and not as the
    // base itself.
    const Case relative[] = {
        {"C:/proj/data/x.json", "../data/x.json"},
        {"C:/proj/bin/a.txt", "a.txt"},
        {"C:/proj/bin", "../bin"},
        {"C:\\proj\\data\\x.json", "../data/x.json"},
        {"C:/other/y", "../../other/y"},
        // Nothing in common: the whole path, never a partial one.
        {"D:/elsewhere/z", "D:/elsewhere/z"},
        {"relative/name", "relative/name"},
    };
    // The path is added to the message so that a failing row can be told from the others.
    for (const Case& c : relative)
        EXPECT_EQ(text(manager->getRelativeFromAbsolute(c.path)), c.expected) << c.path;

    // In the third row four climbs meet a base with just two folders to climb to, so the base is
    // dropped and "x" is left. The row "../../" counts one climb, to "C:/proj/", and keeps the
    // last "../" as text.
    const Case joined[] = {
        {"../data/x.json", "C:/proj/data/x.json"},
        {"data\\x.json", "C:/proj/bin/data/x.json"},
        {"../../../../x", "x"},
        {"../../x", "C:/x"},
        {"..\\..\\x", "C:/x"},
        // A final "../" is text, not a climb.
        {"../", "C:/proj/bin/../"},
        {"../../", "C:/proj/../"},
        {"", "C:/proj/bin/"},
        // Inner ".." segments and absolute paths are not recognised.
        {"a/../b", "C:/proj/bin/a/../b"},
    };
    for (const Case& c : joined)
        EXPECT_EQ(text(manager->getAbsoluteFromRelative(c.path)), c.expected) << c.path;
}

// With no base there is no "/" to share, so the relative form is the whole path. Joining still
// consumes the leading "../", though there is nothing to climb.
TEST_F(ResourceManagerTest, RelativeFormAgainstAnEmptyBaseKeepsThePath)
{
    manager->setLaunchedPath("");
    EXPECT_EQ(text(manager->getLaunchedPath()), "");
    EXPECT_EQ(text(manager->getRelativeFromAbsolute("C:\\a\\b.txt")), "C:/a/b.txt");
    EXPECT_EQ(text(manager->getAbsoluteFromRelative("../x/y")), "x/y");
}

// Follows one manager through a series of setter calls, so the order of the blocks matters: each
// starts from the state the previous one left.
TEST_F(ResourceManagerTest, WorkingPathSettersKeepBothFormsInStep)
{
    manager->setWorkingPath("..\\Resources");
    EXPECT_EQ(text(manager->getWorkingPath()), "../Resources/");
    EXPECT_EQ(text(manager->getWorkingPathAbsolute()), "C:/proj/Resources/");
    EXPECT_EQ(text(manager->getAbsoluteFromWorkingDir("textures/a.dds")), "C:/proj/Resources/textures/a.dds");
    EXPECT_EQ(text(manager->getFromWorkingDirFromAbsolute("C:/proj/Resources/meshes/m.obj")), "meshes/m.obj");
    EXPECT_EQ(text(manager->getRelativeFromWorkingDir("meshes/m.obj")), "../Resources/meshes/m.obj");
    EXPECT_EQ(text(manager->getFromWorkingDirFromRelative("../Resources/meshes/m.obj")), "meshes/m.obj");
    // The name is relative to the launched folder, so it stands for "C:/proj/bin/data/a"; seen
    // from "C:/proj/Resources/" that is one climb and then "bin/data/a".
    EXPECT_EQ(text(manager->getFromWorkingDirFromRelative("data/a")), "../bin/data/a");

    manager->setWorkingPath("");
    EXPECT_EQ(text(manager->getWorkingPath()), "");
    EXPECT_EQ(text(manager->getWorkingPathAbsolute()), "C:/proj/bin/");

    manager->setWorkingPathAbsolute("C:/proj/Resources");
    EXPECT_EQ(text(manager->getWorkingPathAbsolute()), "C:/proj/Resources/");
    EXPECT_EQ(text(manager->getWorkingPath()), "../Resources/");

    // Moving the launched folder leaves both working forms as they were, even though they no
    // longer describe the same place relative to it.
    manager->setLaunchedPath("D:\\x");
    EXPECT_EQ(text(manager->getLaunchedPath()), "D:/x/");
    EXPECT_EQ(text(manager->getWorkingPath()), "../Resources/");
    EXPECT_EQ(text(manager->getWorkingPathAbsolute()), "C:/proj/Resources/");

    // An empty absolute path falls back to the launched folder, by now "D:/x/".
    manager->setWorkingPathAbsolute("");
    EXPECT_EQ(text(manager->getWorkingPath()), "");
    EXPECT_EQ(text(manager->getWorkingPathAbsolute()), "D:/x/");
}

TEST_F(ResourceManagerTest, LaunchedPathIsTheCurrentFolderWhenMade)
{
    // The fixture's instance already has a fixed launched path; a new one is needed to see what
    // the constructor stores.
    ResourceManager::kill();
    ResourceManager* fresh = ResourceManager::getInstance();
    const std::string launched = text(fresh->getLaunchedPath());
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched.back(), '/');
    EXPECT_EQ(launched.find('\\'), std::string::npos);
    EXPECT_EQ(text(fresh->getWorkingPathAbsolute()), launched);
    EXPECT_EQ(text(fresh->getWorkingPath()), "");
    EXPECT_TRUE(fresh->checkFileExists(fresh->getLaunchedPath()));
}

TEST_F(ResourceManagerTest, FilesRoundTripAndFailuresAreLogged)
{
    const std::string file = inFolder("out/logs/data.bin");
    // Zeros, 255 and the bytes 10, 13 and 26 would be cut short or altered by null-terminated or
    // text-mode handling.
    const unsigned char bytes[10] = {0, 1, 2, 3, 0, 255, 10, 13, 26, 7};
    const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(bytes), sizeof(bytes));

    // The folder "out/logs" does not exist yet, and saving does not create it.
    EXPECT_FALSE(manager->saveFileToDisk(file.c_str(), view, false));
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't write file " + file);
    EXPECT_EQ(logger.entries[0].source, "ResourceManager");
    // Silent drops the message but not the false result: the count stays at 1.
    EXPECT_FALSE(manager->saveFileToDisk(file.c_str(), view, true));
    EXPECT_EQ(logger.entries.size(), 1u);

    manager->checkFolderExists(file.c_str());
    EXPECT_TRUE(manager->checkFileExists(inFolder("out/logs").c_str()));
    // The second call finds the folder in place and must log nothing.
    manager->checkFolderExists(file.c_str());
    EXPECT_EQ(logger.entries.size(), 1u);

    ASSERT_TRUE(manager->saveFileToDisk(file.c_str(), view, false));
    const qvMemory::Buffer loaded = manager->loadFileIntoMemory(file.c_str(), false);
    ASSERT_EQ(loaded.getSize(), 10u);
    // Both strings are built from byte ranges, so the zeros inside take part in the comparison.
    EXPECT_EQ(std::string(loaded.begin(), loaded.end()), std::string(bytes, bytes + 10));

    // A shorter save replaces the whole file.
    ASSERT_TRUE(manager->saveFileToDisk(file.c_str(), qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes), 3), false));
    EXPECT_EQ(manager->loadFileIntoMemory(file.c_str(), false).getSize(), 3u);
    // A default view has no bytes: the save succeeds and leaves an empty file, whose load is empty
    // without being logged as a failure.
    ASSERT_TRUE(manager->saveFileToDisk(file.c_str(), qvMemory::BufferView<unsigned char>(), false));
    EXPECT_TRUE(manager->loadFileIntoMemory(file.c_str(), false).empty());
    EXPECT_EQ(logger.entries.size(), 1u);

    const std::string missing = inFolder("missing.bin");
    EXPECT_TRUE(manager->loadFileIntoMemory(missing.c_str(), true).empty());
    EXPECT_EQ(logger.entries.size(), 1u);
    EXPECT_TRUE(manager->loadFileIntoMemory(missing.c_str(), false).empty());
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[1].message, "Couldn't find file " + missing);
    EXPECT_FALSE(manager->checkFileExists(missing.c_str()));
    // Here the parent folder is missing as well, which must also count as plain absence and not be
    // logged; the next test file check relies on neither.
    EXPECT_FALSE(manager->checkFileExists(inFolder("missing/deeper/x").c_str()));
    EXPECT_TRUE(manager->checkFileExists(file.c_str()));
}

TEST_F(ResourceManagerTest, LoadingAFolderFindsNoFile)
{
    // The folder has to exist, otherwise this would only repeat the missing file case.
    fs::create_directories(folder);
    const std::string path = folder.u8string();
    EXPECT_TRUE(manager->loadFileIntoMemory(path.c_str(), false).empty());
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't find file " + path);
}

TEST_F(ResourceManagerTest, FolderCreationFailureIsLogged)
{
    const std::string blocker = inFolder("plain");
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the plain file is on disk
    // before a folder is asked for below it.
    std::ofstream(blocker) << "x";
    const std::string below = blocker + "/sub/file.txt";
    manager->checkFolderExists(below.c_str());
    ASSERT_EQ(logger.entries.size(), 1u);
    // The message carries the path as given, file name included, not the folder part that failed.
    EXPECT_EQ(logger.entries[0].message, "Folder creation error : " + below);
    EXPECT_EQ(logger.entries[0].source, "ResourceManager");
}

TEST_F(ResourceManagerTest, ShortReadsAndFailedWritesGiveNothing)
{
    ShortReadBuffer shortBuffer("0123456789", 4);
    std::istream shortStream(&shortBuffer);
    EXPECT_TRUE(qvResources::detail::readWholeStream(shortStream, "shrinking.bin", false).empty());
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't read file shrinking.bin");

    // The explicit length 5 keeps the zero and what follows it; without it the text would end
    // after "ab".
    std::istringstream whole(std::string("ab\0cd", 5));
    const qvMemory::Buffer read = qvResources::detail::readWholeStream(whole, "whole.bin", false);
    EXPECT_EQ(std::string(read.begin(), read.end()), std::string("ab\0cd", 5));

    FullBuffer full;
    std::ostream fullStream(&full);
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_FALSE(qvResources::detail::writeWholeStream(fullStream, bytes, 3, "full.bin", false));
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[1].message, "Couldn't write file full.bin");
}

TEST_F(ResourceManagerTest, SaveToAFullDeviceFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no full device on this system";
    const unsigned char bytes[3] = {1, 2, 3};
    // The device opens normally and refuses the bytes later. Whether the write or the final close
    // notices, exactly one entry is expected.
    EXPECT_FALSE(manager->saveFileToDisk("/dev/full", qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes), 3), false));
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't write file /dev/full");
}

TEST_F(ResourceManagerTest, UncheckableFileIsLoggedAndNotFound)
{
    // A link to itself cannot be followed: the check fails for another reason than a missing file.
    fs::create_directories(folder);
    std::error_code error;
    // The link's target is its own path, so resolving "loop/file.txt" never reaches a folder. That
    // error is not among those checkFileExists treats as absence.
    fs::create_symlink(folder / "loop", folder / "loop", error);
    if (error)
        GTEST_SKIP() << "no symbolic links on this system";
    const std::string path = inFolder("loop/file.txt");
    EXPECT_FALSE(manager->checkFileExists(path.c_str()));
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't check file " + path);
    EXPECT_EQ(logger.entries[0].source, "ResourceManager");
}

TEST_F(ResourceManagerTest, UnreadableCurrentFolderIsLoggedWhenMade)
{
    // The current folder belongs to the whole process, so it has to be put back on each way out of
    // this test.
    const fs::path previous = fs::current_path();
    fs::create_directories(folder);
    fs::current_path(folder);
    std::error_code error;
    fs::remove(folder, error);
    std::error_code stillThere;
    // Some systems refuse to remove a folder in use, or still report its path afterwards; the
    // constructor's failure cannot be produced there.
    if (error || fs::current_path(stillThere) == folder)
    {
        fs::current_path(previous);
        GTEST_SKIP() << "the current folder cannot be removed on this system";
    }
    ResourceManager::kill();
    ResourceManager* fresh = ResourceManager::getInstance();
    // Restored before the assertions, since a failing ASSERT leaves the test at once.
    fs::current_path(previous);
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, "Couldn't read the current folder");
    EXPECT_EQ(logger.entries[0].source, "ResourceManager");
    EXPECT_EQ(text(fresh->getLaunchedPath()), "");
    EXPECT_EQ(text(fresh->getWorkingPathAbsolute()), "");
}
