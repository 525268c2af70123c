// Asynchronous loads of declaration files and resource sets: parsed on the worker's pool, made, loaded and
// reported only when the test's thread finalizes the work.

#include "DeclarationFolderTest.h"

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/declarations/ResourceNodeWrapper.h>
#include <QuenvarGraphics/declarations/ResourceSaveLoadCallback.h>
#include <QuenvarGraphics/declarations/ResourceTask.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::NullGraphicsJournal;
using qvTestSupport::textOf;

namespace
{
    // What the callback heard, in order, each on the thread that finalized the work.
    struct RecordingCallback : ResourceSaveLoadCallback
    {
        void onEntryCount(uint64_t count) override { note("count " + std::to_string(count)); }
        void onResourceLoaded(const LoadedObject& object) override
        {
            // Keeps the pointers for later comparison; they own nothing, and the objects stay with
            // their managers.
            objects.push_back(object);
            // Compositors and cameras are tested first because the last two branches dereference
            // resource unchecked, and it is null for those kinds.
            if (object.compositor != nullptr)
                note("compositor " + textOf(object.compositor->getResourceName()));
            else if (object.camera != nullptr)
                note("camera " + textOf(object.camera->getName()));
            else if (object.resource->getResourceTypeName() == NODE_WRAPPER)
                note("node " + textOf(static_cast<ResourceNodeWrapper*>(object.resource)->getNode()->getName()));
            else
                note(textOf(StructToString::getResourceTypeString(object.resource->getResourceTypeName())) + " " +
                     textOf(object.resource->getResourceName()));
        }
        void onLoadFailed(const qvMemory::StringView& path) override { note("failed " + textOf(path)); }

        void note(const std::string& event)
        {
            // Fails if a report arrives on a pool thread instead of the one that built the
            // callback.
            EXPECT_EQ(std::this_thread::get_id(), finalizing);
            events.push_back(event);
        }

        std::thread::id finalizing = std::this_thread::get_id();
        std::vector<std::string> events;
        std::vector<LoadedObject> objects;
    };

    class AsyncLoading : public DeclarationFolderTest
    {
    protected:
        void TearDown() override
        {
            // The pool goes before the managers it reads for.
            AsyncWorker::kill();
            DeclarationFolderTest::TearDown();
        }

        static ResourceManager& resources() { return ResourceManager::getInstanceRef(); }

        // Every worker step done, then one round of completions.
        static void tick()
        {
            // One tick completes only the work queued before it. A set file queues its entries
            // while it is being finalized, so a set needs two ticks.
            AsyncWorker::getInstanceRef().waitForWork();
            AsyncWorker::getInstanceRef().finalizeWork();
        }

        std::vector<std::string> sortedEvents() const
        {
            // Separate files may finish on the pool in any order, so tests that load several
            // compare sorted events. Only the order inside one file is fixed.
            std::vector<std::string> events = callback.events;
            std::sort(events.begin(), events.end());
            return events;
        }

        RecordingCallback callback;
    };

    TEST_F(AsyncLoading, NothingIsMadeOrReportedBeforeATick)
    {
        write("samplers.json", R"([{"name": "first"}, {"name": "second", "maxAnisotropy": 4}])");
        resources().loadSampler("samplers.json", &callback);
        // Parsing is over after this wait, yet no sampler may exist and no report may have come:
        // both belong to finalizeWork.
        AsyncWorker::getInstanceRef().waitForWork();
        EXPECT_TRUE(callback.events.empty());
        EXPECT_EQ(SamplerManager::getInstanceRef().get("first"), nullptr);
        EXPECT_EQ(NullGraphicsJournal::instance().count("load SAMPLER first"), 0u);

        AsyncWorker::getInstanceRef().finalizeWork();
        EXPECT_EQ(callback.events, (std::vector<std::string>{"SAMPLER first", "SAMPLER second"}));
        Sampler* second = SamplerManager::getInstanceRef().get("second");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getMaxAnisotropy(), 4u);
        EXPECT_TRUE(second->isReadyForRendering());
        EXPECT_EQ(NullGraphicsJournal::instance().count("load SAMPLER first"), 1u);
        // Created for the request: a load, no reload.
        EXPECT_EQ(NullGraphicsJournal::instance().count("unload SAMPLER first"), 0u);

        // A finished request must not report again.
        tick();
        EXPECT_EQ(callback.events.size(), 2u);
    }

    TEST_F(AsyncLoading, SetOfFiveEntriesCountsThenCompletesEachOnce)
    {
        for (const char* name : {"a", "b", "c"})
            write(std::string("sampler_") + name + ".json", std::string(R"({"name": ")") + name + "\"}");
        write("textures_1.json", R"({"name": "albedo", "width": 4, "height": 4})");
        write("textures_2.json", R"([{"name": "normal", "width": 2, "height": 2}, {"name": "rough", "width": 1, "height": 1}])");
        // The count is 5: five sampler entries lose the number and the path outside the folder,
        // which leaves three, and two texture files are added. The renderQueues entry adds
        // nothing.
        write("set.qvs", R"({"samplers": ["sampler_a.json", "sampler_b.json", 5, "../outside.json", "sampler_c.json"],
                             "textures": ["textures_1.json", "textures_2.json"],
                             "renderQueues": ["queues.json"]})");
        ResourceSetLoadQuery query;
        query.setPath("set.qvs");
        resources().loadResourceSetDescFileAsync(query, &callback);
        // The caller's query may go at once: the request holds a copy.
        query.setPath("other.qvs");

        tick();
        // The first tick finalizes the set file alone, so the count is heard before any object.
        EXPECT_EQ(callback.events, std::vector<std::string>{"count 5"});
        EXPECT_TRUE(log.contains("Resource set entry refused, it leaves the working folder : ../outside.json", "ResourceTask"));
        tick();
        // Five files hold six objects, which makes seven events with the count. Capitals sort
        // before small letters, so "count 5" comes last although it was heard first.
        EXPECT_EQ(sortedEvents(), (std::vector<std::string>{"SAMPLER a", "SAMPLER b", "SAMPLER c", "TEXTURE albedo", "TEXTURE normal",
                                                            "TEXTURE rough", "count 5"}));
        // The two textures of one file arrive together, in file order.
        const auto normal = std::find(callback.events.begin(), callback.events.end(), "TEXTURE normal");
        // Stops the test before the next line would dereference the end of the list.
        ASSERT_NE(normal + 1, callback.events.end());
        EXPECT_EQ(*(normal + 1), "TEXTURE rough");
        tick();
        EXPECT_EQ(callback.events.size(), 7u);
    }

    TEST_F(AsyncLoading, MissingSetFileFailsOnceWithoutACount)
    {
        // The query is a temporary that dies with this statement, so the request must not refer
        // back to it.
        resources().loadResourceSetDescFileAsync([] {
            ResourceSetLoadQuery query;
            query.setPath("absent.qvs");
            return query;
        }(), &callback);
        tick();
        // The second tick would expose a repeated failure or a late count.
        tick();
        EXPECT_EQ(callback.events, std::vector<std::string>{"failed absent.qvs"});
        EXPECT_TRUE(log.contains("Can't find Object Declaration file " + absolute("absent.qvs"), "ContentLoader::inputData"));
        EXPECT_TRUE(log.contains("Error while importing ressource declaration. See reasons :", "ResourceTask"));
        EXPECT_TRUE(log.contains("Resource 0 : Error while parsing absent.qvs. Aborting.", "ResourceTask"));
    }

    TEST_F(AsyncLoading, FailuresAndPartialFilesLogTheirReasons)
    {
        // One row gives a file, its content, the events expected at the callback and the exact
        // lines the task logs.
        struct Case
        {
            const char* file;
            const char* content;
            std::vector<std::string> events;
            std::vector<std::string> lines;
        };
        const std::string failed = "Error while importing ressource declaration. See reasons :";
        // A file fails only if nothing in it can be used. In bad.json both entries are refused, so
        // the file is reported as failed; in partial.json one entry is good, so it is loaded and
        // the refused entry is logged under a different heading.
        const std::vector<Case> cases = {
            {"bad.json", R"([1, {"nom": 2}])", {"failed bad.json"},
             {failed, "Resource 0 : Sampler Declaration entry not an object.",
              "Resource 1 : Sampler Declaration entry incomplete. There is no name field."}},
            {"broken.json", R"({"name": )", {"failed broken.json"},
             {failed, "Resource 0 : Sampler Declaration import error. Data source could not be found."}},
            {"set.qvs", R"(["samplers.json"])", {"failed set.qvs"}, {failed, "Resource 0 : Json file is not an object : set.qvs. Aborting."}},
            {"partial.json", R"([{"name": "kept"}, 3])", {"SAMPLER kept"},
             {"Some entries of partial.json were not imported. See reasons :", "Resource 0 : Sampler Declaration entry not an object."}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.file);
            write(c.file, c.content);
            // Callback and log are shared by all the rows, so both are emptied before each load.
            callback.events.clear();
            log.entries.clear();
            // The set file needs the set loader; the other rows all go through the sampler loader.
            if (std::string(c.file) == "set.qvs")
            {
                ResourceSetLoadQuery query;
                query.setPath(c.file);
                resources().loadResourceSetDescFileAsync(query, &callback);
            }
            else
                resources().loadSampler(c.file, &callback);
            tick();
            EXPECT_EQ(callback.events, c.events);
            std::vector<std::string> lines;
            // Other sources may log during the same load, so only the task's own lines are
            // compared.
            for (const auto& entry : log.entries)
                if (entry.source == "ResourceTask")
                    lines.push_back(entry.message);
            EXPECT_EQ(lines, c.lines);
        }
    }

    TEST_F(AsyncLoading, UnknownWorkFails)
    {
        // The task is built by hand because its work kind is one that no loader asks for. It must
        // still end in a single failure report, so that a caller is not left waiting.
        AsyncWorker::getInstanceRef().askForResourceWork(
            qvMemory::UniquePtr<ResourceTask>(new ResourceTask(RESOURCE_WORK_NONE, "nowhere", &callback)));
        tick();
        EXPECT_EQ(callback.events, std::vector<std::string>{"failed nowhere"});
        EXPECT_TRUE(log.contains("Resource 0 : Unknown work submitted for a ResourceTask.", "ResourceTask"));
    }

    TEST_F(AsyncLoading, ObjectErasedBeforeTheTickIsNotTouched)
    {
        SamplerManager::getInstanceRef().createOrRetrieve("replaced");
        write("samplers.json", R"({"name": "replaced", "maxAnisotropy": 8})");
        resources().loadSampler("samplers.json", &callback);
        AsyncWorker::getInstanceRef().waitForWork();
        // Erased between parsing and finalizing: a pointer to the old sampler kept by the request
        // would dangle by now.
        SamplerManager::getInstanceRef().erase("replaced");
        // Reset after the erase, so the counts below cover finalizing alone.
        NullGraphicsJournal::instance().reset();
        AsyncWorker::getInstanceRef().finalizeWork();
        // Finalizing goes by name, so it makes a new sampler, applies the file's values to it and
        // reports that one.
        Sampler* after = SamplerManager::getInstanceRef().get("replaced");
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(callback.objects.size(), 1u);
        EXPECT_EQ(callback.objects[0].resource, after);
        EXPECT_EQ(after->getMaxAnisotropy(), 8u);
        EXPECT_EQ(NullGraphicsJournal::instance().count("load SAMPLER replaced"), 1u);
        // The sampler is new, so it is loaded once and there is nothing to unload first.
        EXPECT_EQ(NullGraphicsJournal::instance().count("unload SAMPLER replaced"), 0u);
    }

    TEST_F(AsyncLoading, CompositorsCamerasAndNodesArriveAsThemselves)
    {
        CompositorManager& compositors = CompositorManager::getInstanceRef();
        // Remembered so that the first load can be shown to leave the default alone.
        Compositor* engineDefault = compositors.getDefaultCompositor();
        write("compositors.json", R"([{"name": "side"}, {"name": "main"}])");
        write("cameras.json", R"({"name": "eye"})");
        write("nodes.json", R"([{"name": "root"}, {"name": "leaf"}])");

        // The second argument names the compositor to make the default. The file has none called
        // "absent", so both compositors are made and the default stays as it was.
        resources().loadCompositor("compositors.json", "absent", &callback);
        tick();
        EXPECT_EQ(compositors.getDefaultCompositor(), engineDefault);
        resources().loadCompositor("compositors.json", "main", &callback);
        resources().loadCamera("cameras.json", &callback);
        resources().loadNode("nodes.json", &callback);
        tick();
        EXPECT_EQ(compositors.getDefaultCompositor(), compositors.get("main"));
        // The compositor file is loaded twice, giving 2 x 2 reports; one camera and two nodes
        // bring the total to seven.
        EXPECT_EQ(sortedEvents(), (std::vector<std::string>{"camera eye", "compositor main", "compositor main", "compositor side",
                                                            "compositor side", "node leaf", "node root"}));
        // Exactly one of the three pointers is set in each report. The comparisons add up as 0 or
        // 1, so a sum of 0 or 2 would fail.
        for (const LoadedObject& object : callback.objects)
            EXPECT_EQ((object.resource != nullptr) + (object.compositor != nullptr) + (object.camera != nullptr), 1);
        EXPECT_TRUE(std::find_if(callback.objects.begin(), callback.objects.end(), [](const LoadedObject& o) {
                        return o.camera == CameraManager::getInstanceRef().get("eye");
                    }) != callback.objects.end());
    }

    TEST_F(AsyncLoading, WithoutCallbackEverythingRunsAndOnlyFailuresAreLogged)
    {
        write("textures.json", R"({"name": "quiet", "width": 8, "height": 8})");
        resources().loadTexture("textures.json", nullptr);
        // With no callback to tell, the log is the only place where this failure shows.
        resources().loadBlendState("absent.json", nullptr);
        tick();
        Texture* texture = TextureManager::getInstanceRef().get("quiet");
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isReadyForRendering());
        EXPECT_TRUE(log.contains("Resource 0 : Blend state Declaration import error. Parsing error.", "ResourceTask"));
    }

    TEST_F(AsyncLoading, TextureImagesAreDecodedOnThePoolAndOnlyUploadedAtTheTick)
    {
        // A copy in the test's own folder, so that removing it below leaves the fixture image
        // untouched.
        std::filesystem::copy_file(std::filesystem::path(QV_TEST_SOURCE_DIR) / "fixtures" / "albedo.jpg", folder / "albedo.jpg");
        write("textures.json", R"([{"name": "photo", "source": "albedo.jpg"}, {"name": "lost", "source": "missing.jpg"},
                                   {"name": "escaping", "source": "../albedo.jpg"}])");
        resources().loadTexture("textures.json", &callback);
        AsyncWorker::getInstanceRef().waitForWork();
        // The file is gone by the tick: the load can only use what the pool decoded.
        std::filesystem::remove(folder / "albedo.jpg");
        AsyncWorker::getInstanceRef().finalizeWork();

        // The entry whose source leaves the folder is refused while parsing, so it gives a log
        // line and no event. The other two arrive in file order.
        EXPECT_EQ(callback.events, (std::vector<std::string>{"TEXTURE photo", "TEXTURE lost"}));
        Texture* photo = TextureManager::getInstanceRef().get("photo");
        ASSERT_NE(photo, nullptr);
        EXPECT_TRUE(photo->isReadyForRendering());
        // The declaration gives no size, so the width and height must come from the decoded image.
        EXPECT_GT(photo->getWidth(), 0u);
        EXPECT_GT(photo->getHeight(), 0u);
        // An image that cannot be read leaves its texture unloaded, and reported all the same.
        ASSERT_NE(TextureManager::getInstanceRef().get("lost"), nullptr);
        // A loaded event therefore does not prove that a texture is usable: callers have to ask
        // isReadyForRendering.
        EXPECT_FALSE(TextureManager::getInstanceRef().get("lost")->isReadyForRendering());
        EXPECT_TRUE(log.contains("Resource 0 : Texture Declaration entry error. Source path leaves the working folder : ../albedo.jpg",
                                 "ResourceTask"));
    }
}
