/*
 * Saves whole resource sets and loads them again, looking at the files in between. A set is a main
 * file that lists, for each kind, the files holding its declarations: side files written with the
 * set, or declaration files the objects already have. Tests fill the managers or write the files
 * by hand, then compare the trees on disk, the load result, the log or the calls to the augment
 * hooks. Where a reload must prove that the files carry everything, the renderer is restarted in
 * between, so declarations are kept as text beforehand and old pointers are not used afterwards.
 */
#include "DeclarationFolderTest.h"
#include "ResourceSetTestSupport.h"
#include "../resources/DeclarationTestSupport.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/EngineText.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::viewOf;

namespace
{

    // The lines of a flat object's JSON text, trailing commas dropped, in sorted order.
    std::vector<std::string> sortedLines(const std::string& text)
    {
        // Lets two declarations be compared when only the order of their members differs. The
        // lines {, "b": 1, and "a": 2 and } come out as "a": 2 then "b": 1 then { then }. Nesting
        // is lost by the sort, which is why the object has to be flat.
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= text.size())
        {
            size_t end = text.find('\n', start);
            // The last line has no line break after it, so it runs to the end of the text. The
            // start then becomes size + 1, which ends the loop.
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // The last member of an object has no comma after it. Without this step, a member that
            // moved to or from the last place would look like a different line.
            if (!line.empty() && line.back() == ',')
                line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    class ResourceSetFiles : public DeclarationFolderTest
    {
    protected:
        // The renderer shut down and started again: every manager is new and empty.
        void restartRenderer()
        {
            // Destroys the old session first, so every pointer or manager reference taken before
            // this call must not be used after it.
            MainSystem::kill();
            // The qualified call skips DeclarationFolderTest::SetUp, which would empty the working
            // folder and take the saved set with it.
            qvTestSupport::NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
        }

        // The file's tree as JSON text, or "" when it cannot be read.
        std::string treeOf(const std::string& name)
        {
            // Reads with the engine's own loader, so a non-empty result shows that the file exists
            // and also parses. A search in the "" of an unreadable file finds nothing, so a check
            // that a name is absent needs another check beside it that the file can be read.
            qvExport::ExporterLoadResult read = ContentLoader::inputData(viewOf(name));
            if (read.root.get() == nullptr)
                return "";
            const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(read.root.get());
            return std::string(text.getData(), text.getSize());
        }

        std::string json(const std::string& text)
        {
            qvExport::ExporterLoadResult read = qvExport::JsonExporter::importIntoTree(viewOf(text));
            EXPECT_FALSE(read.failed) << text;
            const qvMemory::String written = qvExport::JsonExporter::exportTreeIntoString(read.root.get());
            return std::string(written.getData(), written.getSize());
        }

        // With compress on, every object is written into the side file of its kind. With it off,
        // an object that has a declaration file of its own is only referenced by that path.
        bool save(const std::string& path, bool compress) { return qvGraphicsTests::saveSet(path, compress); }

        ResourceSetLoadResult load(const std::string& path) { return qvGraphicsTests::loadSet(path); }
    };

    // Fills the managers with one or two objects of most kinds, saves them as one set, checks the
    // files, then restarts and checks what comes back. The full declaration is compared for five
    // kinds; for the others a count or a lookup by name is enough.
    TEST_F(ResourceSetFiles, CompressedSetReloadsEveryKindIntoFreshManagers)
    {
        SamplerManager::getInstanceRef().createOrRetrieve("linear")->setMaxAnisotropy(8);
        TextureManager::getInstanceRef().createOrRetrieve("albedo")->setWidth(32);
        BufferManager::getInstanceRef().createOrRetrieve("lights");
        BlendStateManager::getInstanceRef().createOrRetrieve("additive");
        DepthStencilStateManager::getInstanceRef().createOrRetrieve("noDepth");
        RasterStateManager::getInstanceRef().createOrRetrieve("wire");
        CompositorManager::getInstanceRef().createOrRetrieve("main");
        CameraManager::getInstanceRef().createOrRetrieve("eye");
        // A hidden camera must stay out of both the main file and the camera side file, so the
        // load below gives one camera although two exist here.
        CameraManager::getInstanceRef().createOrRetrieve("hiddenEye")->setHidden(true);
        // A queue without entities is left out of the set, while "drawn" is kept because it has
        // one.
        RenderQueueManager::getInstanceRef().createOrRetrieve("empty");
        RenderQueueManager::getInstanceRef().createOrRetrieve("drawn")->addEntity();
        qvGraphics::Node* root = NodeManager::getInstanceRef().createOrRetrieve("root");
        // The child hangs under the root, so the load has to give one scene and not two.
        NodeManager::getInstanceRef().createOrRetrieve("child")->setParentNode(root);
        std::filesystem::create_directories(folder / "sets");

        std::map<std::string, std::string> before;
        // A missing object is recorded as "missing", which equals no declaration. The comparison
        // after the reload then fails with a readable text instead of a null pointer being
        // followed here.
        auto exported = [&](const char* kind, qvExport::Exportable* object) {
            before[kind] = object != nullptr ? qvGraphicsTests::jsonOf(*object) : "missing";
        };
        exported("sampler", SamplerManager::getInstanceRef().get("linear"));
        exported("texture", TextureManager::getInstanceRef().get("albedo"));
        exported("camera", CameraManager::getInstanceRef().get("eye"));
        exported("queue", RenderQueueManager::getInstanceRef().get("drawn"));
        exported("node", root);
        ASSERT_TRUE(save("sets/intro.qvs", true));

        const std::string main = treeOf("sets/intro.qvs");
        // Entries are named from the set's own folder.
        EXPECT_NE(main.find("\"intro_samplers.qvsa\""), std::string::npos) << main;
        EXPECT_EQ(main.find("sets/"), std::string::npos) << main;
        EXPECT_EQ(main.find("hiddenEye"), std::string::npos);
        EXPECT_EQ(treeOf("sets/intro_cameras.qvca").find("hiddenEye"), std::string::npos);
        EXPECT_EQ(treeOf("sets/intro_renderQueues.qvrq").find("\"empty\""), std::string::npos);
        EXPECT_NE(treeOf("sets/intro_renderQueues.qvrq").find("\"drawn\""), std::string::npos);
        // The render queue file is not listed because finding "drawn" in it has already shown that
        // it reads. The camera file is listed, which gives the search for the hidden camera its
        // meaning.
        for (const char* side : {"sets/intro_samplers.qvsa", "sets/intro_textures.qvte", "sets/intro_buffers.qvbu",
                                 "sets/intro_compositors.qvco", "sets/intro_scene.qvsc", "sets/intro_blendStates.qvbs",
                                 "sets/intro_depthStencilStates.qvds", "sets/intro_rasterStates.qvrs", "sets/intro_cameras.qvca"})
            EXPECT_NE(treeOf(side), "") << side;
        // The engine's own default compositor is not the set's to name.
        EXPECT_EQ(main.find("rendering"), std::string::npos);

        // From here on the objects made above, root included, are gone. Only the texts in before
        // are compared with the loaded objects.
        restartRenderer();
        ResourceSetLoadResult result = load("sets/intro.qvs");
        ASSERT_EQ(result.getSamplers().size(), 1u);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getSamplers()[0]), before["sampler"]);
        ASSERT_EQ(result.getTextures().size(), 1u);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getTextures()[0]), before["texture"]);
        ASSERT_EQ(result.getCameras().size(), 1u);
        // A camera writes its name where it stands among its members: compare the members, not their order.
        EXPECT_EQ(sortedLines(qvGraphicsTests::jsonOf(*result.getCameras()[0])), sortedLines(before["camera"]));
        ASSERT_EQ(result.getRenderQueues().size(), 1u);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getRenderQueues()[0]), before["queue"]);
        ASSERT_EQ(result.getScenes().size(), 1u);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getScenes()[0]), before["node"]);
        EXPECT_EQ(result.getBuffers().size(), 1u);
        EXPECT_EQ(result.getBlendStates().size(), 1u);
        EXPECT_EQ(result.getDepthStencilStates().size(), 1u);
        EXPECT_EQ(result.getRasterStates().size(), 1u);
        EXPECT_NE(CompositorManager::getInstanceRef().get("main"), nullptr);
        // The set holds the compositor "main", but none was chosen as the default, so loading must
        // not pick one by itself.
        EXPECT_EQ(result.getDefaultCompositor(), nullptr);
    }

    // Three samplers cover the cases: "own" is written in its declaration file, "sameFile" names
    // that same file, and "noFile" has none. The set is saved twice under one path, first with
    // references and then compressed.
    TEST_F(ResourceSetFiles, OwnDeclarationFilesAreReferencedUnlessCompressed)
    {
        SamplerManager& samplers = SamplerManager::getInstanceRef();
        std::filesystem::create_directories(folder / "decl");
        Sampler* own = samplers.createOrRetrieve("own");
        own->setResourcePath("decl/samplers.json");
        samplers.createOrRetrieve("sameFile")->setResourcePath("decl/samplers.json");
        samplers.createOrRetrieve("noFile");
        ASSERT_TRUE(ContentLoader::saveObjectDeclaration(own, "decl/samplers.json"));
        Texture* image = TextureManager::getInstanceRef().createOrRetrieve("image");
        image->setResourcePath("albedo.jpg");

        ASSERT_TRUE(save("project", false));
        const std::string main = treeOf("project");
        // Cuts off everything before the samplers member, so a path listed under an earlier kind
        // is not counted. If the member is missing, find gives npos and substr throws, which fails
        // the test.
        const std::string samplersMember = main.substr(main.find("\"samplers\""));
        const size_t first = samplersMember.find("decl/samplers.json");
        ASSERT_NE(first, std::string::npos) << main;
        // Searching from one past the first hit asks for a second one: two samplers with the same
        // path give two references, which are not merged.
        EXPECT_NE(samplersMember.find("decl/samplers.json", first + 1), std::string::npos) << main;
        EXPECT_NE(samplersMember.find("project_samplers.qvsa"), std::string::npos) << main;
        // The names are searched with their quotes, so only a whole string matches and not a part
        // of a longer name or path.
        const std::string side = treeOf("project_samplers.qvsa");
        EXPECT_NE(side.find("\"noFile\""), std::string::npos);
        EXPECT_EQ(side.find("\"own\""), std::string::npos);
        // A texture whose path is its image still needs its declaration written.
        EXPECT_NE(treeOf("project_textures.qvte").find("\"image\""), std::string::npos);

        // Writes over the first save. The references must now be gone, and all three samplers must
        // stand in the side file, whether or not they have a file of their own.
        ASSERT_TRUE(save("project", true));
        const std::string compressed = treeOf("project");
        EXPECT_EQ(compressed.find("decl/samplers.json"), std::string::npos) << compressed;
        const std::string compressedSide = treeOf("project_samplers.qvsa");
        for (const char* name : {"\"own\"", "\"sameFile\"", "\"noFile\""})
            EXPECT_NE(compressedSide.find(name), std::string::npos) << name;
    }

    // The folder's name has a dot while "project" has no extension. Cutting the whole path at its
    // last dot would turn "old.sets/project" into "old" and put the side file outside the folder.
    // The second save shows that a real extension is still dropped: "intro.qvs" gives
    // "intro_samplers.qvsa".
    TEST_F(ResourceSetFiles, SideFilesAreNamedAfterTheSetFileName)
    {
        SamplerManager::getInstanceRef().createOrRetrieve("s");
        std::filesystem::create_directories(folder / "old.sets");
        ASSERT_TRUE(save("old.sets/project", true));
        EXPECT_TRUE(std::filesystem::exists(folder / "old.sets" / "project_samplers.qvsa"));
        ASSERT_TRUE(save("old.sets/intro.qvs", true));
        EXPECT_TRUE(std::filesystem::exists(folder / "old.sets" / "intro_samplers.qvsa"));
    }

    TEST_F(ResourceSetFiles, ChosenDefaultCompositorIsSavedAndRestored)
    {
        CompositorManager& compositors = CompositorManager::getInstanceRef();
        compositors.setDefaultCompositor(compositors.createOrRetrieve("chosen"));
        ASSERT_TRUE(save("set.qvs", true));
        // The reference compositors belongs to the session that ends here, so the checks below ask
        // for the manager again.
        restartRenderer();
        ResourceSetLoadResult result = load("set.qvs");
        ASSERT_NE(result.getDefaultCompositor(), nullptr);
        // The default must be the very object that the new manager holds under that name, and the
        // load must also have made it the manager's default, not just returned it.
        EXPECT_EQ(result.getDefaultCompositor(), CompositorManager::getInstanceRef().get("chosen"));
        EXPECT_EQ(CompositorManager::getInstanceRef().getDefaultCompositor(), result.getDefaultCompositor());
    }

    // A missing file and a broken one give the same message, while a file that parses but has an
    // array as its root gets another. The log is not cleared in between; the file name in each
    // message keeps the three cases apart.
    TEST_F(ResourceSetFiles, UnreadableSetFilesAreLoggedAndLoadNothing)
    {
        write("array.qvs", "[\"samplers.json\"]");
        write("broken.qvs", "{\"samplers\": [");
        const char* source = "ResourceManager::loadResourceDescFile";
        ResourceSetLoadResult result = load("absent.qvs");
        EXPECT_TRUE(log.contains("Error while parsing absent.qvs. Aborting.", source));
        result = load("broken.qvs");
        EXPECT_TRUE(log.contains("Error while parsing broken.qvs. Aborting.", source));
        result = load("array.qvs");
        EXPECT_TRUE(log.contains("Json file is not an object : array.qvs. Aborting.", source));
        EXPECT_TRUE(result.getSamplers().empty());
    }

    // Of the four sampler entries, the first and the last name usable files. The 42 and the path
    // that climbs out of the folder are passed over without stopping the entries after them, so
    // the result is "a" and then "b", in the order of the set.
    TEST_F(ResourceSetFiles, EntriesAreReadInOrderAndOnlyInsideTheWorkingFolder)
    {
        write("a.json", "{\"name\": \"a\"}");
        write("b.json", "[{\"name\": \"b\"}, {\"nom\": 1}]");
        write("set.qvs", "{\"samplers\": [\"a.json\", 42, \"../outside.json\", \"b.json\"], \"cameras\": [\"a.json\"]}");
        ResourceSetLoadQuery query;
        query.setPath("set.qvs");
        // The set lists a camera file, but the query turns cameras off. The empty camera result
        // below shows that the query decides, whatever the file contains.
        query.setCameras(false);
        ResourceSetLoadResult result;
        ResourceManager::getInstanceRef().loadResourceSetDescFileSync(query, result);
        ASSERT_EQ(result.getSamplers().size(), 2u);
        EXPECT_EQ(result.getSamplers()[0], SamplerManager::getInstanceRef().get("a"));
        EXPECT_EQ(result.getSamplers()[1], SamplerManager::getInstanceRef().get("b"));
        EXPECT_TRUE(result.getCameras().empty());
        // An error in one entry of a side file reaches the log and does not undo the other
        // entries: "b" was loaded from the same file.
        EXPECT_TRUE(log.contains("Sampler Declaration entry incomplete. There is no name field.", "ResourceManager"));
        EXPECT_TRUE(log.contains("Resource set entry refused, it leaves the working folder : ../outside.json", "ResourceManager"));
    }

    // Records which object came with which node. The two kinds get different nodes: a texture gets
    // its own declaration object, a camera the string from the set file that named its side file.
    // Reading a name member therefore suits the texture hook only.
    struct RecordingHooks : ResourceDeclAugmentCallback
    {
        // The texture's own entry: its name as the declaration gave it.
        void onTexture(Texture* texture, qvExport::Node* node) override
        {
            qvExport::Node* name = node->getMemberValue("name");
            textures.push_back({texture, name != nullptr ? qvTestSupport::textOf(name->getValueAsString()) : "?"});
        }
        // The set's entry that named the file, as text: the node does not outlive the load.
        void onCamera(Camera* camera, qvExport::Node* node) override
        {
            cameras.push_back({camera, qvTestSupport::textOf(node->getValueAsString())});
        }
        std::vector<std::pair<Texture*, std::string>> textures;
        std::vector<std::pair<Camera*, std::string>> cameras;
    };

    // Only the first and third texture entries give an object, so there are two results from four
    // entries. If nodes were paired by result index, the second texture would get the entry with
    // just a width and be recorded as "?". Expecting "t3" rules that out.
    TEST_F(ResourceSetFiles, HooksSeeEachLoadedTextureEntryAndTheSetEntryOfOtherKinds)
    {
        write("textures.json", "[{\"name\": \"t1\"}, {\"width\": 2}, {\"name\": \"t3\"}, {\"reference\": \"none\"}]");
        write("cameras.json", "[{\"name\": \"c1\"}, {\"name\": \"c2\"}]");
        write("set.qvs", "{\"textures\": [\"textures.json\"], \"cameras\": [\"cameras.json\"]}");
        RecordingHooks hooks;
        ResourceSetLoadQuery query;
        query.setPath("set.qvs");
        query.setAugmentCallback(&hooks);
        ResourceSetLoadResult result;
        ResourceManager::getInstanceRef().loadResourceSetDescFileSync(query, result);

        ASSERT_EQ(result.getTextures().size(), 2u);
        ASSERT_EQ(hooks.textures.size(), 2u);
        EXPECT_EQ(hooks.textures[0].first, TextureManager::getInstanceRef().get("t1"));
        EXPECT_EQ(hooks.textures[1].first, TextureManager::getInstanceRef().get("t3"));
        EXPECT_EQ(hooks.textures[0].second, "t1");
        EXPECT_EQ(hooks.textures[1].second, "t3");
        EXPECT_TRUE(log.contains("Texture Declaration entry incomplete. There is no name or reference field.", "ResourceManager"));
        ASSERT_EQ(hooks.cameras.size(), 2u);
        EXPECT_EQ(hooks.cameras[0].first, CameraManager::getInstanceRef().get("c1"));
        // Both cameras come from one file, so the hook runs once for each camera and gets the same
        // set entry both times.
        EXPECT_EQ(hooks.cameras[0].second, "cameras.json");
        EXPECT_EQ(hooks.cameras[1].second, "cameras.json");
    }

    // Every hook call of the shader and mesh kinds: the object's name and, from the node, the declaration's
    // name member on a save or the set's entry text on a load.
    struct ShaderAndMeshHooks : ResourceDeclAugmentCallback
    {
        static std::string seen(qvExport::Node* node)
        {
            // The node's nature tells the two uses apart, so the recorded text does too:
            // "declaration litShader" for a declaration object, "entry scene_meshes.qvme" for a
            // string in the set file.
            if (node->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
            {
                qvExport::Node* name = node->getMemberValue("name");
                return "declaration " + (name != nullptr ? qvTestSupport::textOf(name->getValueAsString()) : std::string("?"));
            }
            return "entry " + qvTestSupport::textOf(node->getValueAsString());
        }
        void onShader(Shader* shader, qvExport::Node* node) override
        {
            calls.push_back("shader " + qvTestSupport::textOf(shader->getResourceName()) + " " + seen(node));
        }
        void onMesh(Mesh* mesh, qvExport::Node* node) override
        {
            calls.push_back("mesh " + qvTestSupport::textOf(mesh->getResourceName()) + " " + seen(node));
        }
        // Both kinds share one list, so the expected lists below also fix the order of the calls
        // between shaders and meshes.
        std::vector<std::string> calls;
    };

    // The two shaders take different routes through the set: "litShader" is written into the
    // shader side file, while "ownShader" is referenced by its own file. Both must come back equal
    // and linked to the program from the same set.
    TEST_F(ResourceSetFiles, ProgramsShadersAndMeshesReloadEqualIntoFreshManagers)
    {
        Program* program = ProgramManager::getInstanceRef().createOrRetrieve("lit");
        qvGraphicsTests::importJson(*program, R"({"folder": "shaders/lit", "profile": "SM_5.1"})");
        Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve("litShader");
        qvGraphicsTests::importJson(*shader, R"({"shaderProgram": "lit", "constantBuffers": [{"constantSlot": 2, "space": 4, "slots": null}]})");
        Shader* own = ShaderManager::getInstanceRef().createOrRetrieve("ownShader");
        own->setProgram(program);
        own->setResourcePath("decl/own.json");
        std::filesystem::create_directories(folder / "decl");
        // Written after the program and path are set, so the file already holds them. Saving the
        // set does not write this shader again, and the reload depends on what is stored here.
        ASSERT_TRUE(ContentLoader::saveObjectDeclaration(own, "decl/own.json"));
        MeshManager::getInstanceRef().createOrRetrieve("quad");
        const std::string programBefore = qvGraphicsTests::jsonOf(*program);
        const std::string shaderBefore = qvGraphicsTests::jsonOf(*shader);
        const std::string ownBefore = qvGraphicsTests::jsonOf(*own);

        ShaderAndMeshHooks saving;
        ResourceSetSaveQuery query;
        query.setPath("scene.qvs");
        query.setAugmentCallback(&saving);
        ASSERT_TRUE(ResourceManager::getInstanceRef().saveResourceSetDescFile(query));
        // The save hook runs only for objects written into a side file, so "ownShader" is absent
        // from this list.
        EXPECT_EQ(saving.calls, (std::vector<std::string>{"shader litShader declaration litShader", "mesh quad declaration quad"}));
        const std::string main = treeOf("scene.qvs");
        // The search text takes in the line break and the indent, so it also shows that the side
        // file is the first entry of the member's array. A change in the exporter's layout would
        // make it fail.
        EXPECT_NE(main.find("\"shaderPrograms\": [\n        \"scene_programs.qvpr\""), std::string::npos) << main;
        EXPECT_NE(main.find("\"meshes\": [\n        \"scene_meshes.qvme\""), std::string::npos) << main;
        EXPECT_NE(main.find("\"decl/own.json\""), std::string::npos) << main;
        EXPECT_NE(main.find("\"scene_shaders.qvsh\""), std::string::npos) << main;
        EXPECT_EQ(treeOf("scene_shaders.qvsh").find("ownShader"), std::string::npos);

        restartRenderer();
        ShaderAndMeshHooks loading;
        ResourceSetLoadQuery load;
        load.setPath("scene.qvs");
        load.setAugmentCallback(&loading);
        ResourceSetLoadResult result;
        ResourceManager::getInstanceRef().loadResourceSetDescFileSync(load, result);
        ASSERT_EQ(result.getPrograms().size(), 1u);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getPrograms()[0]), programBefore);
        ASSERT_EQ(result.getShaders().size(), 2u);
        // Saved by name: the shaders come back in that order.
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getShaders()[0]), shaderBefore);
        EXPECT_EQ(qvGraphicsTests::jsonOf(*result.getShaders()[1]), ownBefore);
        // The shader's declaration holds only the program's name. Comparing pointers shows that
        // the name was resolved to the program loaded with this set and not to a second object.
        EXPECT_EQ(result.getShaders()[0]->getProgram(), result.getPrograms()[0]);
        ASSERT_EQ(result.getMeshes().size(), 1u);
        EXPECT_EQ(result.getMeshes()[0], MeshManager::getInstanceRef().get("quad"));
        // Loaded: the load flag is on for these kinds.
        EXPECT_EQ(qvTestSupport::NullGraphicsJournal::instance().count("load MESH quad"), 1u);
        // Loading reports meshes before shaders, the other way round from saving. Here "ownShader"
        // is reported too, as each loaded object comes with the entry that named its file.
        EXPECT_EQ(loading.calls, (std::vector<std::string>{"mesh quad entry scene_meshes.qvme", "shader litShader entry scene_shaders.qvsh",
                                                           "shader ownShader entry decl/own.json"}));
    }
}
