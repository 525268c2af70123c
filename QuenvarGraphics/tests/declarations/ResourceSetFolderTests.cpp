/*
 * Checks how a resource set is written to disk and read back when its folder, the working folder
 * or the whole renderer changes in between. The tests lay out files under the fixture's temporary
 * folder, pass set paths to the save and load helpers, then compare the bytes written and the
 * objects returned. The resource managers are shared singletons, so a test that must prove
 * something came from disk restarts the renderer between saving and loading. Relative set paths
 * are resolved from the current working folder, while bytesOf and write start from the fixture's
 * folder.
 */
#include "DeclarationFolderTest.h"
#include "ResourceSetTestSupport.h"

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/EngineText.h>
#include <testSupport/GraphicsLogCapture.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::viewOf;

namespace
{
    // A set's entries, and the paths its files hold, are named from the set's own folder: a set saved
    // anywhere loads from any working folder, and nothing it names lies outside that folder.
    class ResourceSetFolders : public DeclarationFolderTest
    {
    protected:
        // Creates the folder first, nested levels included, then hands its absolute path with a
        // closing slash to the resource manager. Relative paths given to save and load afterwards
        // start from there.
        void workFrom(const std::string& name)
        {
            std::filesystem::create_directories(folder / name);
            const std::string path = absolute(name) + "/";
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(viewOf(path));
        }

        bool save(const std::string& path) { return qvGraphicsTests::saveSet(path); }

        ResourceSetLoadResult load(const std::string& path) { return qvGraphicsTests::loadSet(path); }

        void restartRenderer()
        {
            // The old system has to go before SetUp builds a new one, or objects still held by the
            // managers could satisfy a later load. The qualified call runs that fixture's own
            // SetUp and bypasses any override.
            MainSystem::kill();
            qvTestSupport::NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
        }
    };

    const char* const TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

    TEST_F(ResourceSetFolders, ASetSavedIntoANewFolderLoadsWholeFromAnotherWorkingFolder)
    {
        workFrom("editor");
        std::filesystem::create_directories(folder / "editor" / "models");
        write("editor/models/tri.obj", TRIANGLE);
        Mesh* mesh = MeshManager::getInstanceRef().createOrRetrieve("tri");
        mesh->setResourcePath("models/tri.obj");
        // This texture has no file behind it, so its width can come back only through the saved
        // declaration.
        TextureManager::getInstanceRef().createOrRetrieve("target")->setWidth(16);

        // The set's folder does not exist yet: it is made, and the files are written into it.
        ASSERT_TRUE(save("../projects/first/scene.qvs"));
        // From "editor", "../projects/first" is projects/first under the test folder. The text is
        // kept to compare with the second save at the end.
        const std::string set = bytesOf("projects/first/scene.qvs");
        EXPECT_NE(set.find("\"scene_meshes.qvme\""), std::string::npos) << set;
        EXPECT_EQ(set.find(".."), std::string::npos) << set;
        const std::string meshes = bytesOf("projects/first/scene_meshes.qvme");
        // The mesh was declared as "models/tri.obj"; the saved entry drops "models/" because the
        // copy sits directly beside the set.
        EXPECT_NE(meshes.find("\"_resourcePath\": \"tri.obj\""), std::string::npos) << meshes;
        EXPECT_EQ(bytesOf("projects/first/tri.obj"), TRIANGLE) << "the model is copied beside the set";

        // Moved elsewhere and opened from another working folder: every entry is found.
        std::filesystem::rename(folder / "projects" / "first", folder / "moved");
        // With the editor folder gone, the original model cannot stand in for the copied one.
        std::filesystem::remove_all(folder / "editor");
        restartRenderer();
        workFrom("elsewhere/deeper");
        ResourceSetLoadResult result = load("../../moved/scene.qvs");
        EXPECT_TRUE(result.getUnreadFiles().empty());
        ASSERT_EQ(result.getMeshes().size(), 1u);
        // The entry "tri.obj" is joined to the set's folder as seen from the working folder: two
        // levels up from elsewhere/deeper, then into moved.
        EXPECT_EQ(result.getMeshes()[0]->getResourcePath(), "../../moved/tri.obj");
        ASSERT_EQ(result.getTextures().size(), 1u);
        EXPECT_EQ(result.getTextures()[0]->getWidth(), 16u);

        // Saved again from there: the same files.
        const std::string before = bytesOf("moved/scene_meshes.qvme");
        // Here the model already lies in the target folder, so saving must change neither its
        // entry nor the set's text.
        ASSERT_TRUE(save("../../moved/scene.qvs"));
        EXPECT_EQ(bytesOf("moved/scene_meshes.qvme"), before);
        EXPECT_EQ(bytesOf("moved/scene.qvs"), set);
    }

    TEST_F(ResourceSetFolders, EntriesStayInsideTheSetsFolderAndWhatCannotBeReadIsNamed)
    {
        std::filesystem::create_directories(folder / "project");
        // The outside file is valid and readable, so only its location can keep it from loading.
        write("outside.json", R"([{"name": "outsider", "type": "TEX_2D", "width": 4, "height": 4}])");
        write("project/textures.json", R"([{"name": "insider", "type": "TEX_2D", "width": 4, "height": 4}])");
        write("project/scene.qvs", R"({"textures": ["textures.json", "../outside.json", "missing.json"]})");
        ResourceSetLoadResult result;
        std::vector<std::string> lines;
        {
            // The capture lives only inside this block, so the messages are copied out before it
            // ends.
            qvTestSupport::GraphicsLogCapture capture;
            result = load("project/scene.qvs");
            for (const qvTestSupport::CapturingLogger::Entry& entry : capture.entries)
                lines.push_back(entry.message);
        }
        ASSERT_EQ(result.getTextures().size(), 1u);
        EXPECT_EQ(TextureManager::getInstanceRef().get("outsider"), nullptr);
        ASSERT_EQ(result.getUnreadFiles().size(), 2u);
        // A refused entry is reported as the set wrote it, while a missing one is reported with
        // the set's folder in front: "missing.json" becomes "project/missing.json".
        EXPECT_EQ(result.getUnreadFiles()[0], "../outside.json");
        EXPECT_EQ(result.getUnreadFiles()[1], "project/missing.json");
        bool named = false;
        for (const std::string& line : lines)
            named = named || line.find("project/missing.json") != std::string::npos;
        EXPECT_TRUE(named) << "the file that could not be read is named in the log";
    }

    TEST_F(ResourceSetFolders, ASetWrittenBeforeWithWorkingFolderEntriesKeepsLoading)
    {
        std::filesystem::create_directories(folder / "old");
        write("old/tri.obj", TRIANGLE);
        write("old/scene_meshes.qvme", R"([{"name": "tri", "_resourcePath": "old/tri.obj"}])");
        // Read from the set's folder, this entry would mean old/old/scene_meshes.qvme, which does
        // not exist; it resolves only from the working folder.
        write("old/scene.qvs", R"({"meshes": ["old/scene_meshes.qvme"]})");
        ResourceSetLoadResult result = load("old/scene.qvs");
        EXPECT_TRUE(result.getUnreadFiles().empty());
        ASSERT_EQ(result.getMeshes().size(), 1u);
        EXPECT_EQ(result.getMeshes()[0]->getResourcePath(), "old/tri.obj");
        EXPECT_FALSE(result.getMeshes()[0]->isUnloaded());
    }
}

namespace
{
    TEST_F(ResourceSetFolders, TheDefaultQueuesEntitiesAndReferencedShadersSurviveTwoSaves)
    {
        write("tri.obj", TRIANGLE);
        write("frame_meshes.json", R"([{"name": "tri", "_resourcePath": "tri.obj"}])");
        write("frame_nodes.json", R"([{"name": "frameNode", "position": "0 0 5"}])");
        // Shader "S" is declared nowhere else, so it is known only through this reference and has
        // no program.
        write("frame_queues.json", R"([{"name": "QUENVAR_DEFAULT_RENDER_QUEUE", "entities": [{"node": "frameNode",
            "renderInfo": {"slots": [{"lods": [{"mesh": "tri", "shader": "S"}]}]}}]}])");
        write("frame.qvs", R"({"meshes": ["frame_meshes.json"], "scenes": ["frame_nodes.json"], "renderQueues": ["frame_queues.json"]})");
        ASSERT_EQ(load("frame.qvs").getRenderQueues().size(), 1u);

        std::string firstSave;
        for (int save = 0; save < 2; ++save)
        {
            SCOPED_TRACE(save);
            // The loop counter hides the save method, hence the explicit this.
            ASSERT_TRUE(this->save("saved/frame.qvs"));
            const std::string set = bytesOf("saved/frame.qvs");
            EXPECT_NE(set.find("frame_renderQueues.qvrq"), std::string::npos) << set;
            EXPECT_EQ(set.find("frame_shaders.qvsh"), std::string::npos) << "a shader without a program is not written";
            // The second round saves what was loaded from the first round's files, so equal bytes
            // mean the round trip loses and adds nothing in the queue.
            if (save == 0)
                firstSave = bytesOf("saved/frame_renderQueues.qvrq");
            else
                EXPECT_EQ(bytesOf("saved/frame_renderQueues.qvrq"), firstSave);
            restartRenderer();
            ResourceSetLoadResult result = load("saved/frame.qvs");
            EXPECT_TRUE(result.getUnreadFiles().empty());
            ASSERT_EQ(result.getRenderQueues().size(), 1u);
            EXPECT_EQ(result.getRenderQueues()[0]->getName(), "QUENVAR_DEFAULT_RENDER_QUEUE");
            // One entity rules out both a lost entity and one added twice to the default queue.
            EXPECT_EQ(result.getRenderQueues()[0]->getEntityCount(), 1u);
        }
    }
}
