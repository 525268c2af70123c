/*
 * Checks the plain data objects that carry a resource set request and its outcome, without loading
 * or saving anything. One table of kind flags drives the same checks over the load and the save
 * query, first for defaults and then with a single flag cleared and the query copied. The result's
 * lists are filled with made-up addresses to test clearing and copying, and the node wrapper is
 * questioned the same way. The pointers are compared but not followed, so the code under test must
 * not dereference them either.
 */
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/declarations/ResourceNodeWrapper.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadResult.h>
#include <QuenvarGraphics/declarations/ResourceSetSaveQuery.h>

#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::textOf;

namespace
{
    // Each kind flag with its getter and setter, so that every flag goes through the same checks.
    struct Flag
    {
        const char* name;
        // Both query types are passed through this one parameter type, so a single table serves
        // loading and saving.
        std::function<bool(const ResourceSetKindSelection&)> get;
        std::function<void(ResourceSetKindSelection&, bool)> set;
    };

// The name is used as text and pasted onto get and set: QV_FLAG(Meshes) yields "Meshes", getMeshes
// and setMeshes. A flag needs both accessors under the same suffix to be listed.
#define QV_FLAG(NAME) {#NAME, [](const ResourceSetKindSelection& s) { return s.get##NAME(); }, [](ResourceSetKindSelection& s, bool v) { s.set##NAME(v); }}
    // A new kind flag has to be added here by hand; one left out is not checked by either test
    // below.
    const std::vector<Flag> flags = {QV_FLAG(Scene),          QV_FLAG(Meshes),        QV_FLAG(Shaders),   QV_FLAG(ShaderPrograms),
                                     QV_FLAG(Compositors),    QV_FLAG(DefaultCompositor), QV_FLAG(RenderQueues), QV_FLAG(Samplers),
                                     QV_FLAG(Textures),       QV_FLAG(Buffers),       QV_FLAG(BlendState), QV_FLAG(DepthStencilState),
                                     QV_FLAG(RasterState),    QV_FLAG(Cameras)};
#undef QV_FLAG

    // Overrides a single callback, so it compiles only as long as the base class gives every other
    // one a default body.
    struct TextureOnly : ResourceDeclAugmentCallback
    {
        void onTexture(Texture*, qvExport::Node*) override {}
    };

    TEST(ResourceSetQueries, DefaultQueriesSelectEveryKindAndBorrowNothing)
    {
        const ResourceSetLoadQuery load;
        const ResourceSetSaveQuery save;
        for (const Flag& flag : flags)
        {
            EXPECT_TRUE(flag.get(load)) << flag.name;
            EXPECT_TRUE(flag.get(save)) << flag.name;
        }
        EXPECT_TRUE(load.getPath().empty());
        EXPECT_EQ(load.getAugmentCallback(), nullptr);
        EXPECT_TRUE(save.getPath().empty());
        EXPECT_EQ(save.getAugmentCallback(), nullptr);
        EXPECT_EQ(save.getNode(), nullptr);
        EXPECT_FALSE(save.getCompressDecl());
    }

    // Each flag cleared alone, so that a getter reading a neighbour's field shows.
    TEST(ResourceSetQueries, EachFlagIsItsOwnAndCopiesWithTheQuery)
    {
        TextureOnly callback;
        // Borrows the callback's address as a recognisable non-null node pointer; the test
        // compares it and nothing more.
        qvGraphics::Node* node = reinterpret_cast<qvGraphics::Node*>(&callback);
        for (size_t cleared = 0; cleared < flags.size(); ++cleared)
        {
            SCOPED_TRACE(flags[cleared].name);
            // Fresh queries in each round keep exactly one flag cleared, since earlier rounds
            // leave nothing behind.
            ResourceSetLoadQuery load;
            ResourceSetSaveQuery save;
            flags[cleared].set(load, false);
            flags[cleared].set(save, false);
            load.setPath("scene.qvres");
            load.setAugmentCallback(&callback);
            save.setPath("saved.qvres");
            save.setAugmentCallback(&callback);
            save.setNode(node);
            save.setCompressDecl(true);

            // The load query goes through its copy constructor and the save query through copy
            // assignment, so both ways of copying are exercised.
            ResourceSetLoadQuery loadCopy(load);
            ResourceSetSaveQuery saveCopy;
            saveCopy = save;
            for (size_t i = 0; i < flags.size(); ++i)
            {
                // Only the cleared index may read false. With cleared at 2, Shaders is false and
                // the other thirteen flags stay true.
                EXPECT_EQ(flags[i].get(loadCopy), i != cleared) << flags[i].name;
                EXPECT_EQ(flags[i].get(saveCopy), i != cleared) << flags[i].name;
            }
            EXPECT_EQ(loadCopy.getAugmentCallback(), &callback);
            EXPECT_EQ(saveCopy.getAugmentCallback(), &callback);
            EXPECT_EQ(saveCopy.getNode(), node);
            EXPECT_TRUE(saveCopy.getCompressDecl());

            // Changing the copies' paths must leave the originals alone, which fails if a copy
            // shares its path storage with its source.
            loadCopy.setPath("other.qvres");
            saveCopy.setPath("other.qvres");
            EXPECT_EQ(textOf(load.getPath()), "scene.qvres");
            EXPECT_EQ(textOf(save.getPath()), "saved.qvres");
            EXPECT_EQ(textOf(loadCopy.getPath()), "other.qvres");
        }
    }

    TEST(ResourceSetQueries, ClearedResultHoldsNothing)
    {
        ResourceSetLoadResult result;
        // One int for each of the thirteen lists gives each a distinct address, so a pointer
        // copied into the wrong list would differ. They live on the stack, so the result must drop
        // its pointers without deleting what they point to.
        int objects[13];
        result.getMeshes().push_back(reinterpret_cast<Mesh*>(&objects[0]));
        result.getShaders().push_back(reinterpret_cast<Shader*>(&objects[1]));
        result.getPrograms().push_back(reinterpret_cast<Program*>(&objects[2]));
        result.getSamplers().push_back(reinterpret_cast<Sampler*>(&objects[3]));
        result.getTextures().push_back(reinterpret_cast<Texture*>(&objects[4]));
        result.getScenes().push_back(reinterpret_cast<qvGraphics::Node*>(&objects[5]));
        result.getCompositors().push_back(reinterpret_cast<Compositor*>(&objects[6]));
        result.getBuffers().push_back(reinterpret_cast<Buffer*>(&objects[7]));
        result.getBlendStates().push_back(reinterpret_cast<BlendState*>(&objects[8]));
        result.getDepthStencilStates().push_back(reinterpret_cast<DepthStencilState*>(&objects[9]));
        result.getRasterStates().push_back(reinterpret_cast<RasterState*>(&objects[10]));
        result.getCameras().push_back(reinterpret_cast<Camera*>(&objects[11]));
        result.getRenderQueues().push_back(reinterpret_cast<RenderQueue*>(&objects[12]));
        // The default compositor is the same address as the entry in the compositor list, as a
        // separate reference that clear has to reset too.
        result.setDefaultCompositor(reinterpret_cast<Compositor*>(&objects[6]));

        // Taken before the clear, so it also shows that the copy does not share its lists with the
        // source.
        const ResourceSetLoadResult copy(result);
        result.clear();
        EXPECT_TRUE(result.getMeshes().empty() && result.getShaders().empty() && result.getPrograms().empty() &&
                    result.getSamplers().empty() && result.getTextures().empty() && result.getScenes().empty() &&
                    result.getCompositors().empty() && result.getBuffers().empty() && result.getBlendStates().empty() &&
                    result.getDepthStencilStates().empty() && result.getRasterStates().empty() && result.getCameras().empty() &&
                    result.getRenderQueues().empty());
        EXPECT_EQ(result.getDefaultCompositor(), nullptr);

        ResourceSetLoadResult restored;
        restored = copy;
        // The first and last addresses and the default compositor stand for the whole, after a
        // copy construction followed by an assignment.
        EXPECT_EQ(restored.getRenderQueues(), std::vector<RenderQueue*>{reinterpret_cast<RenderQueue*>(&objects[12])});
        EXPECT_EQ(restored.getMeshes(), std::vector<Mesh*>{reinterpret_cast<Mesh*>(&objects[0])});
        EXPECT_EQ(restored.getDefaultCompositor(), reinterpret_cast<Compositor*>(&objects[6]));
    }

    TEST(ResourceSetQueries, NodeWrapperIsAnUnloadedNodeResource)
    {
        // An arbitrary address with no node behind it: the wrapper has to answer everything below
        // without touching the node.
        qvGraphics::Node* node = reinterpret_cast<qvGraphics::Node*>(0x10);
        ResourceNodeWrapper wrapper(node);
        EXPECT_EQ(wrapper.getResourceTypeName(), NODE_WRAPPER);
        EXPECT_EQ(textOf(wrapper.getResourceName()), "NO_NAME");
        EXPECT_TRUE(wrapper.getResourcePath().empty());
        EXPECT_EQ(wrapper.getLoadState(), UNLOADED);
        EXPECT_FALSE(wrapper.getHidden());
        EXPECT_TRUE(wrapper.getGpuUploadCanBeDeferred());
        // Loading reports success although the state just read was UNLOADED, so the return value
        // does not depend on an earlier load.
        EXPECT_TRUE(wrapper.load());
        EXPECT_EQ(wrapper.getNode(), node);
    }
}
