// Every kind through the same cases: bad text, a root that holds no entries, arrays, a single entry, and a
// save and reload into a fresh object.

#include "DeclarationFolderTest.h"
#include "../resources/DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderMemorySlot.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/EngineText.h>

#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::viewOf;

namespace
{
    // A result reduced to what the cases compare: texts, status, and each object's declaration (or "null").
    struct Outcome
    {
        std::vector<std::string> errors;
        std::vector<qvExport::Exportable*> objects;
        std::vector<std::string> declarations;
        // Starts at a value that no case expects. The cases see 0 when entries load without an
        // error, 1 when some load and some fail, and 2 when a failure leaves nothing loaded. An
        // empty array gives 0 or 2, depending on the kind.
        int status = -1;
    };

    // T must derive from qvExport::Exportable, since each pointer is stored as one. The
    // declaration text is taken here, while the object is still in its manager, so that a case can
    // compare it after erasing the object.
    template <class T>
    Outcome outcomeOf(ContentLoadResult<T> result)
    {
        Outcome outcome;
        for (const qvMemory::String& text : result._errors)
            outcome.errors.emplace_back(text.getData(), text.getSize());
        for (T* object : result._objects)
        {
            outcome.objects.push_back(object);
            // A null object still takes its place in both lists, so objects and declarations keep
            // the same length and the same index.
            outcome.declarations.push_back(object != nullptr ? qvGraphicsTests::jsonOf(*object) : "null");
        }
        outcome.status = result._status;
        return outcome;
    }

    // One row of the table: how to load the kind, how to forget an object of it, and the engine's
    // text for each way of failing. The texts are compared whole and in order, so one changed
    // letter or blank in the engine's wording makes a case fail.
    struct KindCase
    {
        const char* kind;
        // Takes the JSON itself, while fromFile takes a file name relative to the working folder.
        // Both end in outcomeOf, so a case can compare the two results directly.
        std::function<Outcome(const std::string&)> fromSources;
        std::function<Outcome(const std::string&)> fromFile;
        // Forgets the object of that name, so that a reload makes a new one.
        std::function<void(const std::string&)> erase;
        // Expected for text that does not parse, and also for a file that does not exist.
        const char* unparsable;
        // Expected once for the whole text when its root is neither an object nor an array, such
        // as 12.
        const char* rootNotEntries;
        // Expected once for each array entry that is not an object, so three such entries give it
        // three times.
        const char* entryNotObject;
        // Empty for the kinds where every object entry succeeds.
        const char* incomplete;
        // True where "[]" gives status 2, false where it gives 0. No error text comes with it in
        // either case, so only the status tells the two apart.
        bool emptyArrayFails;
        // Members beside "name" that an entry needs to load.
        const char* required = "";
        // For the kinds whose parent only a caller in memory can link: what every entry of a text gets.
        const char* unlinked = "";
    };

    // An entry of the kind named so, with the members it needs.
    std::string entryNamed(const KindCase& kind, const std::string& name)
    {
        // The required members are pasted in straight after the name, so a non-empty value has to
        // begin with its own comma. For the Shader row and the name "single" the result is
        // {"name": "single", "shaderProgram": "declaredProgram"}.
        return "{\"name\": \"" + name + "\"" + kind.required + "}";
    }

    // The manager is looked up when the function is called, not when the table is built, so a row
    // holds no reference to a manager instance.
    template <class Manager>
    std::function<void(const std::string&)> erasedFrom()
    {
        return [](const std::string& name) { Manager::getInstanceRef().erase(viewOf(name)); };
    }

    // The fixed name makes later calls retrieve the compositor that the first call made, so every
    // compositor node of a test is appended to the same parent.
    Compositor* parentCompositor() { return CompositorManager::getInstanceRef().createOrRetrieve("declarationParent"); }

    std::vector<KindCase> kindCases()
    {
        using C = ContentLoader;
        // Each row fills KindCase in the order of its fields. Rows that end at the bool leave
        // required and unlinked at their empty defaults; a row that sets unlinked must also spell
        // out an empty required before it. The kinds whose erase does nothing are
        // ShaderMemorySlot, ConstantBuffer and CompositorNode. A new field therefore belongs at
        // the end with a default, or every row has to change.
        return {
            {"Texture", [](const std::string& t) { return outcomeOf(C::processTextureSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadTextureDeclaration(viewOf(f), false)); },
             erasedFrom<TextureManager>(), "Texture Declaration import error. Parsing error.",
             "Texture Declaration import error. This is not an object nor an array.", "Texture Declaration entry not an object.",
             "Texture Declaration entry incomplete. There is no name or reference field.", false},
            {"Sampler", [](const std::string& t) { return outcomeOf(C::processSamplerSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadSamplerDeclaration(viewOf(f), false)); },
             erasedFrom<SamplerManager>(), "Sampler Declaration import error. Data source could not be found.",
             "Sampler Declaration import error. This is not an object nor an array.", "Sampler Declaration entry not an object.",
             "Sampler Declaration entry incomplete. There is no name field.", true},
            {"Program", [](const std::string& t) { return outcomeOf(C::processShaderProgramSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadShaderProgramDeclaration(viewOf(f), false)); },
             erasedFrom<ProgramManager>(), "ShaderProgram Declaration import error. Parsing error.",
             "Shader Program Declaration import error. This is not an object nor an array.",
             "Shader Program Declaration entry not an object.", "Shader Program Declaration entry incomplete. There is no name field.",
             true},
            {"ShaderMemorySlot", [](const std::string& t) { return outcomeOf(C::processShaderMemorySlotSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadShaderMemorySlotDeclaration(viewOf(f))); }, [](const std::string&) {},
             "ShaderMemorySlot Declaration import error. Parsing error.",
             "Shader Memory Slot Declaration import error. This is not an object nor an array.",
             "Shader Memory Slot Declaration entry not an object.", "", true, "",
             "Shader Memory Slot Declaration entry incomplete. There is no type field."},
            {"ConstantBuffer", [](const std::string& t) { return outcomeOf(C::processConstantBufferSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadConstantBufferDeclaration(viewOf(f))); }, [](const std::string&) {},
             "ConstantBuffer Declaration import error. Parsing error.",
             "Constant Buffer Declaration import error. This is not an object nor an array.",
             "Constant Buffer Declaration entry not an object.", "", true, "",
             "Constant Buffer Declaration entry error. Linked Shader node not here or empty."},
            {"Shader", [](const std::string& t) { return outcomeOf(C::processShaderDeclarationSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadShaderDeclaration(viewOf(f), false)); }, erasedFrom<ShaderManager>(),
             "Shader Declaration import error. Parsing error.", "Shader Declaration import error. This is not an object nor an array.",
             "Shader Declaration entry not an object.", "Shader Declaration entry needs a name.", true,
             ", \"shaderProgram\": \"declaredProgram\""},
            {"Mesh", [](const std::string& t) { return outcomeOf(C::processMeshSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadMeshDeclaration(viewOf(f), false)); }, erasedFrom<MeshManager>(),
             "Mesh Declaration import error. Parsing error.", "Mesh Declaration import error. This is not an object nor an array.",
             "Mesh Declaration entry not an object.", "Mesh Declaration entry needs a name.", true},
            {"Buffer", [](const std::string& t) { return outcomeOf(C::processBufferSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadBufferDeclaration(viewOf(f), false)); },
             erasedFrom<BufferManager>(), "Buffer Declaration import error. Parsing error.",
             " Buffer Declaration import error. This is not an object nor an array.", "Buffer Declaration entry not an object.",
             "Buffer Declaration entry needs a name.", true},
            {"Compositor", [](const std::string& t) { return outcomeOf(C::processCompositorSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadCompositorDeclaration(viewOf(f))); },
             erasedFrom<CompositorManager>(), "Compositor import error. Aborting.",
             "Compositor import error. This is not an object nor an array.", "Compositor declaration entry not an object.",
             "Compositor declaration entry needs a name.", true},
            {"Node", [](const std::string& t) { return outcomeOf(C::processNodeSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadNodeDeclaration(viewOf(f))); }, erasedFrom<NodeManager>(),
             "Node Declaration import error. Parsing error.", "Node Declaration import error. This is not an object nor an array.",
             "Node Declaration entry not an object.", "", true},
            {"BlendState", [](const std::string& t) { return outcomeOf(C::processBlendStateSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadBlendStateDeclaration(viewOf(f), false)); },
             erasedFrom<BlendStateManager>(), "Blend state Declaration import error. Parsing error.",
             "Blend state Declaration import error. This is not an object nor an array.",
             "Blend state Declaration entry not an object.", "Blend state Declaration entry incomplete. There is no name field.", true},
            {"DepthStencilState", [](const std::string& t) { return outcomeOf(C::processDepthStencilStateSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadDepthStencilStateDeclaration(viewOf(f), false)); },
             erasedFrom<DepthStencilStateManager>(), "Depth Stencil state Declaration import error. Parsing error.",
             "Depth Stencil state Declaration import error. This is not an object nor an array.",
             "Depth Stencil state Declaration entry not an object.",
             "Depth Stencil state Declaration entry incomplete. There is no name field.", true},
            {"RasterState", [](const std::string& t) { return outcomeOf(C::processRasterStateSources(viewOf(t), false)); },
             [](const std::string& f) { return outcomeOf(C::loadRasterStateDeclaration(viewOf(f), false)); },
             erasedFrom<RasterStateManager>(), "Raster state Declaration import error. Parsing error.",
             "Raster state Declaration import error. This is not an object nor an array.",
             "Raster state Declaration entry not an object.", "Raster state Declaration entry incomplete. There is no name field.", true},
            {"Camera", [](const std::string& t) { return outcomeOf(C::processCameraSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadCameraDeclaration(viewOf(f))); }, erasedFrom<CameraManager>(),
             "Camera Declaration import error. Parsing error.", "Camera Declaration import error. This is not an object nor an array.",
             "Camera Declaration entry not an object.", "Camera Declaration entry incomplete. There is no name field.", true},
            {"RenderQueue", [](const std::string& t) { return outcomeOf(C::processRenderQueueSources(viewOf(t))); },
             [](const std::string& f) { return outcomeOf(C::loadRenderQueueDeclaration(viewOf(f))); },
             erasedFrom<RenderQueueManager>(), "RenderQueue Declaration import error. Parsing error.",
             "RenderQueue Declaration import error. This is not an object nor an array.",
             "RenderQueue Declaration entry not an object.", "", true},
            // A reloaded node is appended to the compositor as a new node.
            {"CompositorNode",
             [](const std::string& t) { return outcomeOf(C::appendCompositorNodeFromSources(viewOf(t), parentCompositor())); },
             [](const std::string& f) { return outcomeOf(C::appendCompositorNodeFromFile(viewOf(f), parentCompositor())); },
             [](const std::string&) {}, "Compositor Node import error. Aborting.",
             "Compositor Node import error. This is not an object nor an array.", "Compositor Node declaration entry not an object.",
             "", true},
        };
    }

    // Adds nothing to the fixture but a suite name of its own, which also becomes part of the
    // temporary folder's name.
    class DeclarationKinds : public DeclarationFolderTest
    {
    };

    // All kinds run in one renderer session, so objects made for one row are still in their
    // managers when the next row runs. The checks therefore look only at what each call returns,
    // not at how many objects a manager holds.
    TEST_F(DeclarationKinds, TextsAndStatusesOfEveryKind)
    {
        for (const KindCase& kind : kindCases())
        {
            // The assertions are the same lines for every row, so without the trace a failure
            // would not tell which kind it came from.
            SCOPED_TRACE(kind.kind);
            const std::vector<std::string> none;

            // The text breaks off after the colon, so parsing fails before any entry is looked at:
            // one text, status 2, no objects.
            Outcome bad = kind.fromSources("{ \"name\": ");
            EXPECT_EQ(bad.errors, std::vector<std::string>{kind.unparsable});
            EXPECT_EQ(bad.status, 2);
            EXPECT_TRUE(bad.objects.empty());

            // All three roots are valid JSON, so they get past the parser and are refused for
            // their type. That is why the expected text differs from the one for broken input.
            for (const char* root : {"12", "\"text\"", "true"})
            {
                Outcome notEntries = kind.fromSources(root);
                EXPECT_EQ(notEntries.errors, std::vector<std::string>{kind.rootNotEntries}) << root;
                EXPECT_EQ(notEntries.status, 2) << root;
            }

            Outcome empty = kind.fromSources("[]");
            EXPECT_EQ(empty.errors, none);
            EXPECT_EQ(empty.status, kind.emptyArrayFails ? 2 : 0);

            // For a linked kind every object entry fails when it comes from text alone, so the
            // expectations below turn round: an error instead of an object, and status 2 instead
            // of 0.
            const bool linked = kind.unlinked[0] != '\0';
            Outcome single = kind.fromSources(entryNamed(kind, "single"));
            EXPECT_EQ(single.errors, linked ? std::vector<std::string>{kind.unlinked} : none);
            EXPECT_EQ(single.status, linked ? 2 : 0);
            // A fatal check, because the next step reads objects[0]. When it fails, the test ends
            // and the remaining kinds are not run.
            ASSERT_EQ(single.objects.size(), linked ? 0u : 1u);
            if (!linked)
            {
                ASSERT_NE(single.objects[0], nullptr);
            }

            // A failed entry gives its text and leaves its neighbours' objects.
            const bool everyObjectEntryLoads = kind.incomplete[0] == '\0' && !linked;
            // The second entry is not an object and the third is an object without a "name"
            // member. A Sampler gives two texts, status 1 and two objects. A Node needs no name,
            // so it gives one text, status 1 and three objects. A ConstantBuffer gives four texts,
            // status 2 and no objects.
            Outcome partial =
                kind.fromSources("[" + entryNamed(kind, "first") + ", 7, {\"named\": \"no\"}, " + entryNamed(kind, "last") + "]");
            // The texts are expected in entry order. For a linked kind, the 7 gives its own text
            // between those of its neighbours, because its type is checked before any link
            // matters.
            std::vector<std::string> partialTexts = {kind.entryNotObject};
            if (linked)
                partialTexts = {kind.unlinked, kind.entryNotObject, kind.unlinked, kind.unlinked};
            else if (!everyObjectEntryLoads)
                partialTexts.push_back(kind.incomplete);
            EXPECT_EQ(partial.errors, partialTexts);
            EXPECT_EQ(partial.status, linked ? 2 : 1);
            EXPECT_EQ(partial.objects.size(), linked ? 0u : everyObjectEntryLoads ? 3u : 2u);

            // The nested empty array counts as one bad entry and is not opened as a list of its
            // own, so the three entries give exactly three texts.
            Outcome allFailed = kind.fromSources("[1, [], \"x\"]");
            EXPECT_EQ(allFailed.errors, std::vector<std::string>(3, kind.entryNotObject));
            EXPECT_EQ(allFailed.status, 2);
            EXPECT_TRUE(allFailed.objects.empty());

            if (kind.incomplete[0] != '\0')
            {
                // The member is there but holds a number. That has to count as having no name,
                // with the same text as a missing one, rather than being turned into the name "3".
                Outcome unnamed = kind.fromSources("{\"name\": 3}");
                EXPECT_EQ(unnamed.errors, std::vector<std::string>{kind.incomplete});
                EXPECT_EQ(unnamed.status, 2);
                EXPECT_TRUE(unnamed.objects.empty());
            }
        }
    }

    // Goes from text to object to file and back to an object, then compares the declaration texts
    // from both ends. A member that is lost or altered when written or read makes the two texts
    // differ.
    TEST_F(DeclarationKinds, SavedDeclarationReloadsIntoAFreshObjectUnchanged)
    {
        for (const KindCase& kind : kindCases())
        {
            SCOPED_TRACE(kind.kind);
            // Linked kinds reload only into a parent: their own tests cover them.
            if (kind.unlinked[0] != '\0')
                continue;
            // The file takes the kind's name, such as "Sampler.json", so no row overwrites or
            // reads another row's file within the shared folder.
            const std::string file = std::string(kind.kind) + ".json";
            Outcome made = kind.fromSources(entryNamed(kind, "roundTrip"));
            ASSERT_EQ(made.objects.size(), 1u);
            // Has to come before the erase below, because it is the last use of the object
            // pointer.
            ASSERT_TRUE(ContentLoader::saveObjectDeclaration(made.objects[0], viewOf(file)));
            // From here on only the text kept in made.declarations may be used, not made.objects.
            // If the object stayed in its manager, the reload could retrieve it, and the
            // comparison would pass even if the file had lost members.
            kind.erase("roundTrip");

            Outcome reloaded = kind.fromFile(file);
            EXPECT_EQ(reloaded.status, 0);
            EXPECT_TRUE(reloaded.errors.empty());
            ASSERT_EQ(reloaded.declarations.size(), 1u);
            EXPECT_EQ(reloaded.declarations[0], made.declarations[0]);
        }
    }

    // The returned result cannot tell a missing file from broken text, as both give the same error
    // and status 2. The log entries make the difference, so they are checked as well.
    TEST_F(DeclarationKinds, MissingFileIsReportedAsUnparsableText)
    {
        for (const KindCase& kind : kindCases())
        {
            SCOPED_TRACE(kind.kind);
            // Every kind logs the same two messages. Without clearing, those of the first kind
            // would satisfy the checks for all the later ones.
            log.entries.clear();
            Outcome missing = kind.fromFile("absent.json");
            EXPECT_EQ(missing.errors, std::vector<std::string>{kind.unparsable});
            EXPECT_EQ(missing.status, 2);
            EXPECT_TRUE(log.contains("Empty tree sources", "ContentLoader::inputDataSources"));
            // The file is named, whichever kind reads it.
            EXPECT_TRUE(log.contains("Object Declaration parse error : absent.json", "ContentLoader::inputDataSources"));
        }
    }
}
