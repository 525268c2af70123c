// Every project fixture of the repository, and one whose materials change every setting, survives a save
// into a new folder and a load from another working folder: the reloaded objects equal the first ones, and
// saving them again writes the same files.

#include "CalverinTestSupport.h"

#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarScripts/ScriptManager.h>

#include <testSupport/TemporaryWorkingFolder.h>

#include <gtest/gtest.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace qvCalverinTests
{
    namespace
    {
        namespace fs = std::filesystem;
        using Snapshot = std::map<std::string, std::string>;

        std::string jsonOf(qvExport::Exportable* object)
        {
            return qvTestSupport::textOf(qvExport::JsonExporter::exportObjectIntoString(object));
        }

        // Files each listed object's export under its kind and name, so a texture and a mesh of
        // the same name stay apart; two of one kind with equal names would overwrite each other. T
        // is given at the call, so a getter that T inherits still converts to a member pointer of
        // T.
        template <class T, class Manager>
        void take(Snapshot& snapshot, const char* kind, Manager& manager, qvMemory::StringView (T::*name)() const)
        {
            // The first null index ends the walk, so objects left out of the listing, such as
            // hidden programs, are not part of the snapshot.
            for (unsigned int i = 0; T* object = manager.getByIndex(i); ++i)
                snapshot[std::string(kind) + " " + qvTestSupport::textOf((object->*name)())] = jsonOf(object);
        }

        // Binary mode keeps line ends untouched, so two files compare byte for byte.
        std::string fileBytes(const fs::path& path)
        {
            std::ifstream file(path, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        }

        // Keys are relative to the folder and use forward slashes, so two copies in different
        // places give equal maps when their files match. Folders get no entry of their own, so an
        // empty one goes unnoticed.
        std::map<std::string, std::string> filesIn(const fs::path& folder)
        {
            std::map<std::string, std::string> files;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files[fs::relative(entry.path(), folder).generic_string()] = fileBytes(entry.path());
            return files;
        }

        class ProjectRoundTrip : public CalverinTest
        {
        protected:
            void TearDown() override
            {
                qvScripts::ScriptManager::kill();
                CalverinTest::TearDown();
            }

            // Runs before each load of a round trip, so equal snapshots cannot come from objects
            // left in memory. Materials and their programs are dropped before the graphics system
            // they refer to.
            void restart()
            {
                qvCalverin::MaterialManager::kill();
                qvCalverin::PbsProgramTracker::kill();
                qvScripts::ScriptManager::kill();
                qvGraphics::MainSystem::kill();
                qvTestSupport::NullGraphicsFixture::SetUp();
                ASSERT_TRUE(start());
            }

            static void workFrom(const fs::path& folder)
            {
                // The target may be new, such as "elsewhere/deeper", so it is created before it
                // becomes the working folder.
                fs::create_directories(folder);
                // The trailing slash marks the path as a folder. Storing the result in a
                // std::string relies on generic_u8string as it is up to C++17; from C++20 on it
                // returns a std::u8string.
                const std::string path = folder.generic_u8string() + "/";
                qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
                    qvMemory::StringView(path.data(), path.size()));
            }

            // The path of a file as the working folder names it.
            static std::string named(const fs::path& file)
            {
                // The result depends on the working folder of the moment, so call workFrom first.
                // From root/elsewhere/deeper, root/first/saved/own.qvs becomes
                // ../../first/saved/own.qvs.
                const std::string absolute = file.generic_u8string();
                return qvTestSupport::textOf(qvResources::ResourceManager::getInstanceRef().getFromWorkingDirFromAbsolute(
                    qvMemory::StringView(absolute.data(), absolute.size())));
            }

            static qvCalverin::ProjectLoadResult load(const std::string& path)
            {
                qvCalverin::ProjectLoadQuery query;
                query._filePath = path.c_str();
                return qvCalverin::ProjectLoader::load(query);
            }

            // Hands the result on, so that roundTrip can stop when a save fails instead of
            // comparing missing files.
            static bool save(const std::string& path)
            {
                qvCalverin::ProjectSaveQuery query;
                query._filePath = path.c_str();
                return qvCalverin::ProjectLoader::save(query);
            }

            // Every object the project holds, as its export writes it from the project's own folder.
            static Snapshot snapshot(const std::string& project)
            {
                // Stays alive until the function returns, so it covers the exports below. They are
                // then written as seen from the project's folder; otherwise the two snapshots,
                // taken from different working folders, could differ in their paths alone.
                const qvGraphics::DeclarationFolder folder(qvMemory::StringView(project.data(), project.size()));
                Snapshot result;
                take<qvCalverin::Material>(result, "material", qvCalverin::MaterialManager::getInstanceRef(), &qvCalverin::Material::getName);
                take<qvGraphics::Texture>(result, "texture", qvGraphics::TextureManager::getInstanceRef(),
                                          &qvGraphics::Texture::getResourceName);
                take<qvGraphics::Mesh>(result, "mesh", qvGraphics::MeshManager::getInstanceRef(), &qvGraphics::Mesh::getResourceName);
                take<qvGraphics::Shader>(result, "shader", qvGraphics::ShaderManager::getInstanceRef(),
                                         &qvGraphics::Shader::getResourceName);
                take<qvGraphics::Program>(result, "program", qvGraphics::ProgramManager::getInstanceRef(),
                                          &qvGraphics::Program::getResourceName);
                take<qvGraphics::Sampler>(result, "sampler", qvGraphics::SamplerManager::getInstanceRef(),
                                          &qvGraphics::Sampler::getResourceName);
                take<qvGraphics::Compositor>(result, "compositor", qvGraphics::CompositorManager::getInstanceRef(),
                                             &qvGraphics::Compositor::getResourceName);
                take<qvGraphics::Camera>(result, "camera", qvGraphics::CameraManager::getInstanceRef(), &qvGraphics::Camera::getName);
                take<qvGraphics::Node>(result, "node", qvGraphics::NodeManager::getInstanceRef(), &qvGraphics::Node::getName);
                take<qvGraphics::RenderQueue>(result, "queue", qvGraphics::RenderQueueManager::getInstanceRef(),
                                              &qvGraphics::RenderQueue::getName);
                // Looked up by name and stored under a fixed key, so the default queue is compared
                // whether or not the listing above contains it.
                if (qvGraphics::RenderQueue* queue =
                        qvGraphics::RenderQueueManager::getInstanceRef().get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE))
                    result["queue default"] = jsonOf(queue);
                // An export describes the mesh, while the count tells whether its vertices are
                // really there. A mesh that is declared again but whose file was not found would
                // differ here.
                for (unsigned int i = 0; qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstanceRef().getByIndex(i); ++i)
                    result["mesh vertices " + qvTestSupport::textOf(mesh->getResourceName())] = std::to_string(mesh->getVertexCount());
                return result;
            }

            // Load from its folder, save into a new one, load that from another working folder, save again.
            void roundTrip(const fs::path& projectFolder, const std::string& projectFile)
            {
                SCOPED_TRACE(projectFolder.generic_string() + "/" + projectFile);
                // Also clears what the caller may have built in memory, so the first load reads
                // the project from disk alone.
                restart();
                workFrom(projectFolder);
                const qvCalverin::ProjectLoadResult first = load(projectFile);
                EXPECT_TRUE(first._resourceSetResult.getUnreadFiles().empty());
                const Snapshot loaded = snapshot(projectFile);
                const fs::path firstCopy = fs::u8path(root.generic_u8string()) / "first" / "saved";
                // Neither "first" nor "saved" may exist yet, since the save has to create both
                // levels itself.
                ASSERT_FALSE(fs::exists(firstCopy)) << "saved into a folder that does not exist yet";
                ASSERT_TRUE(save(named(firstCopy / projectFile)));

                restart();
                // Two levels down and outside the project, so its name must climb with "../". A
                // path stored relative to the old working folder would no longer resolve from
                // here.
                workFrom(root / "elsewhere" / "deeper");
                const std::string reloadedName = named(firstCopy / projectFile);
                // Guards the setup: without the leading "../" the reload would not test a project
                // outside the working folder.
                ASSERT_EQ(reloadedName.compare(0, 3, "../"), 0) << reloadedName;
                const qvCalverin::ProjectLoadResult second = load(reloadedName);
                EXPECT_TRUE(second._resourceSetResult.getUnreadFiles().empty());
                const Snapshot reloaded = snapshot(reloadedName);
                EXPECT_EQ(reloaded, loaded);
                // Lies one level higher than first/saved, so a path in the files that depended on
                // the place of the project would make the two copies differ.
                const fs::path secondCopy = root / "second";
                ASSERT_TRUE(save(named(secondCopy / projectFile)));
                EXPECT_EQ(filesIn(secondCopy), filesIn(firstCopy)) << "saving the reloaded project writes the same files";
                // Kept in memory for the calling test, because both folders are deleted next.
                lastSaved = filesIn(firstCopy);
                lastSnapshot = loaded;
                // Needed before another round trip: a leftover "first/saved" would fail the check
                // that the folder does not exist yet.
                fs::remove_all(root / "first");
                fs::remove_all(root / "second");
            }

            // Holds the files of the first save by relative path, and lastSnapshot the objects of
            // the first load. Both are set at the end of roundTrip, so they describe the latest
            // round trip that got that far.
            std::map<std::string, std::string> lastSaved;
            Snapshot lastSnapshot;
            const fs::path root = qvTestSupport::processTemporaryFolder("qv-calverin-roundtrip");
            qvTestSupport::TemporaryWorkingFolder folder{"qv-calverin-roundtrip-work"};
        };

        TEST_F(ProjectRoundTrip, EveryProjectFixtureOfTheRepository)
        {
            // Two levels up from the tests folder of QuenvarCalverin lies the folder that holds
            // the modules, where the fixture paths below begin.
            const fs::path sources = fs::u8path(QV_TEST_SOURCE_DIR) / ".." / "..";
            const std::pair<fs::path, const char*> fixtures[] = {
                {sources / "QuenvarCalverin/tests/fixtures/pbsScene", "pbsScene.qvs"},
                {sources / "QuenvarGraphics/tests/fixtures/firstFrame", "firstFrame.qvs"},
                {sources / "qvEditor/tests/data/project", "fixture.qvs"},
                {sources / "qvEditor/tests/data/shaderFrame", "shaderFrame.qvs"},
            };
            for (const auto& fixture : fixtures)
            {
                // Copied beside the folders it is saved into: under Wine the sources and the temporary folder
                // lie on different drives, between which no relative path exists.
                const fs::path copy = root / "sources" / fixture.first.filename();
                fs::create_directories(copy);
                // The target already exists, so the contents of the fixture land directly in it.
                // canonical resolves the ".." parts of the source first.
                fs::copy(fs::canonical(fixture.first), copy, fs::copy_options::recursive);
                roundTrip(copy, fixture.second);
                EXPECT_EQ(lastSaved.count(fixture.second), 1u);
                // Two empty snapshots would also be equal, so a fixture that loaded nothing has to
                // fail here.
                EXPECT_GT(lastSnapshot.size(), 4u);
                // The 14 characters of "mesh vertices " select the vertex counts and pass over the
                // mesh exports, whose keys begin with "mesh " and the name. The counts are stored
                // as text, hence the comparison with "0".
                for (const auto& entry : lastSnapshot)
                    if (entry.first.compare(0, 14, "mesh vertices ") == 0)
                        EXPECT_NE(entry.second, "0") << entry.first;
            }
            fs::remove_all(root);
        }

        TEST_F(ProjectRoundTrip, AProjectWhoseMaterialChangesEverySetting)
        {
            // This project is built in memory inside its own folder. The image and the mesh are
            // copied there first, so that they can be named by bare file names.
            const fs::path own = root / "own";
            fs::create_directories(own);
            fs::copy_file(fs::u8path(QV_TEST_SOURCE_DIR) / "fixtures/pbsScene/checker.bmp", own / "checker.bmp");
            fs::copy_file(fs::u8path(QV_TEST_SOURCE_DIR) / "fixtures/pbsScene/sphere.obj", own / "sphere.obj");
            workFrom(own);
            qvGraphics::TextureManager& textures = qvGraphics::TextureManager::getInstanceRef();
            // Gives several textures the same image file, so the project has to keep distinct
            // textures that share one path.
            auto image = [&](const char* name) {
                qvGraphics::Texture* texture = textures.createOrRetrieve(name);
                texture->setResourcePath("checker.bmp");
                return texture;
            };
            // Has a size but no file, so it must come back from its declaration alone.
            qvGraphics::Texture* shadow = textures.createOrRetrieve("shadowMap");
            shadow->setWidth(64);
            shadow->setHeight(64);
            qvGraphics::MeshManager::getInstanceRef().createOrRetrieve("sphere")->setResourcePath("sphere.obj");
            qvCalverin::PbsMaterial* material = createPbs("everything");
            // Values such as 0.9 and 0.7 have no exact binary form, so the later comparisons also
            // require that numbers survive being written and read.
            material->setLightDirection(qvMaths::Vector(0.5f, -1.0f, 0.25f, 1.0f));
            material->setLightColor(qvMaths::Vector(0.9f, 0.8f, 0.7f, 1.0f));
            material->setAlbedoColor(qvMaths::Vector(0.1f, 0.2f, 0.3f, 1.0f));
            material->setSpecularTexture(image("specular"), qvCalverin::THREE_CHANNEL_PACK_BGR);
            material->setEmissiveColor(qvMaths::Vector(0.01f, 0.02f, 0.03f, 1.0f));
            material->setEnvironmentColor(qvMaths::Vector(0.3f, 0.3f, 0.4f, 1.0f));
            material->setMetalnessTexture(image("metalness"), qvCalverin::ONE_CHANNEL_PACK_G);
            material->setRoughnessGlossiness(0.125f);
            material->setAlpha(0.75f);
            material->setNormalMapTexture(image("normals"), qvCalverin::THREE_CHANNEL_PACK_RBG);
            material->setOcclusionTexture(image("occlusion"), qvCalverin::ONE_CHANNEL_PACK_A);
            qvCalverin::ShadowMapParameters parameters;
            parameters._samplingMethod = 1;
            parameters._depthBias = 0.01f;
            parameters._debugOutOfBounds = true;
            // The camera is created on the spot and nothing else here mentions it, so the project
            // must save it for the shadow map to find it again. The check for "camera sun" at the
            // end relies on this.
            material->setShadowMapTexture(shadow, qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("sun"), parameters);
            material->setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
            material->setTexCoordAttributeName("TEXCOORD1");
            material->setReconstructBinormals(false);
            mixEveryKind(*material);
            // From here on the files count: roundTrip restarts the managers, so the material and
            // texture pointers above must not be used after it.
            ASSERT_TRUE(save("own.qvs"));
            roundTrip(own, "own.qvs");
            const std::string materials = lastSaved["own_materials.qvm"];
            // roundTrip compares one export with another, so a setting that the exporter dropped
            // both times would pass unnoticed. Looking for the keys in the written text closes
            // that gap. The pbsModel entry includes its value and the blank after the colon, so it
            // depends on how the exporter lays out its text.
            for (const char* key : {"occlusionTexture", "shadowMapTexture", "\"pbsModel\": \"SPECULAR_GLOSSINESS\"",
                                    "mixAlphaFactorAndTexture", "reconstructBinormals", "texCoordAttributeName"})
                EXPECT_NE(materials.find(key), std::string::npos) << key << "\n" << materials;
            // The files that the project refers to must travel with it into the new folder, next
            // to the project file.
            EXPECT_EQ(lastSaved.count("checker.bmp"), 1u);
            EXPECT_EQ(lastSaved.count("sphere.obj"), 1u);
            EXPECT_EQ(lastSnapshot.count("camera sun"), 1u);
            fs::remove_all(root);
        }
    }
}
