/*
 * Checks how declaration texts become engine objects and how objects and trees are saved back to
 * files. The first group covers the file side: reading, parsing, the log lines for failures, and
 * writing. The later groups pass JSON straight to the functions for each kind, which return the
 * objects together with a status and a list of messages. Objects live in shared managers under
 * their names, so a repeated name leads to the same object. A journal of graphics calls shows
 * whether an object was loaded or unloaded.
 */
#include "DeclarationFolderTest.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/EngineText.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::textsOf;
using qvTestSupport::viewOf;
using qvTestSupport::NullGraphicsJournal;

namespace
{
    // Turns a tree into text so that two trees can be compared as strings. The size is passed
    // along, so the copy does not rely on a terminating zero.
    std::string jsonTextOf(qvExport::Node* tree)
    {
        const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(tree);
        return std::string(text.getData(), text.getSize());
    }

    class DeclarationFiles : public DeclarationFolderTest
    {
    };

    TEST_F(DeclarationFiles, MissingFileIsLoggedWithItsAbsolutePath)
    {
        log.entries.clear();
        qvExport::ExporterLoadResult result = ContentLoader::inputData("nothing.json");
        EXPECT_EQ(result.root.get(), nullptr);
        // The flag stays false although nothing was read, so a caller has to test the root for
        // null to notice a missing file.
        EXPECT_FALSE(result.failed);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "Can't find Object Declaration file " + absolute("nothing.json"));
        EXPECT_EQ(log.entries[0].source, "ContentLoader::inputData");
    }

    TEST_F(DeclarationFiles, ParseFailureIsLoggedAsSixLinesAndNotHandedOn)
    {
        // Two ways to fail: a text with nothing in it, and an array that is not closed.
        for (const std::string& text : {std::string(), std::string("[1, 2")})
        {
            log.entries.clear();
            qvExport::ExporterLoadResult result = ContentLoader::inputDataSources(viewOf(text));
            EXPECT_EQ(result.root.get(), nullptr);
            EXPECT_FALSE(result.failed);
            // The same text is parsed directly to obtain the parser's own message and report, so
            // the test does not fix their wording.
            const qvExport::ExporterLoadResult reason = qvExport::JsonExporter::importIntoTree(viewOf(text));
            const std::string message(reason.message.getData(), reason.message.getSize());
            const std::string report(reason.report.getData(), reason.report.getSize());
            const char* source = "ContentLoader::inputDataSources";
            ASSERT_EQ(log.entries.size(), 6u) << text;
            // The blank entries with source "-" are separators around the heading, message and
            // report. The heading ends at its colon because the text was handed over without a
            // file name; when a declaration file is loaded through a set, its name follows there.
            const std::vector<std::pair<std::string, std::string>> expected = {
                {"", "-"}, {"Object Declaration parse error :", source}, {message, source}, {"", "-"}, {report, source}, {"", "-"}};
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(log.entries[i].message, expected[i].first) << i;
                EXPECT_EQ(log.entries[i].source, expected[i].second) << i;
            }
            if (text.empty())
            {
                EXPECT_EQ(message, "Empty tree sources");
            }
        }
    }

    TEST_F(DeclarationFiles, ArrayRootIsHandedOnAsParsed)
    {
        // The root may be an array, and it is neither unwrapped nor refused at this stage. The two
        // elements are the number and the object.
        qvExport::ExporterLoadResult result = ContentLoader::inputDataSources("[1, {\"a\": true}]");
        ASSERT_NE(result.root.get(), nullptr);
        EXPECT_EQ(result.root->getNodeNature(), qvExport::NODE_NATURE_ARRAY);
        EXPECT_EQ(result.root->getArraySize(), 2u);
    }

    TEST_F(DeclarationFiles, SavedTreeReadsBackEqualWithPlatformLineEnds)
    {
        qvExport::ExporterLoadResult written = qvExport::JsonExporter::importIntoTree(
            "{\"name\": \"tree\", \"values\": [1, 2.5, \"three\"], \"nested\": {\"flag\": false}}");
        ASSERT_TRUE(ContentLoader::saveTreeDeclaration(written.root.get(), "tree.json"));

        qvExport::ExporterLoadResult read = ContentLoader::inputData("tree.json");
        ASSERT_NE(read.root.get(), nullptr);
        // Both trees go through the same exporter, so equal text means equal content, whatever the
        // layout of the file.
        EXPECT_EQ(jsonTextOf(read.root.get()), jsonTextOf(written.root.get()));

        const std::string bytes = bytesOf("tree.json");
        std::string text = jsonTextOf(written.root.get());
#ifdef _WIN32
        // Expands the line ends of the expected text, as the saved file has them on Windows. The
        // search resumes two characters on, past the inserted pair: a line end at 5 becomes a pair
        // at 5 and 6, and the search goes on from 7. Resuming at 6 would find the same line feed
        // again and never end.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, "\r\n");
#endif
        EXPECT_EQ(bytes, text);
        // Makes sure that the text has a line break at all; without one, the comparison above
        // would say nothing about line ends.
        EXPECT_NE(bytes.find('\n'), std::string::npos);
        // The raw text must equal the bytes on disk, so line ends are not converted back on this
        // path.
        EXPECT_EQ(ContentLoader::inputDataStr("tree.json"), qvMemory::StringView(bytes.data(), bytes.size()));
    }

    TEST_F(DeclarationFiles, SavedObjectIsItsExportedTree)
    {
        // The sampler is saved as the manager hands it out. Its file is read back and exported
        // again before the comparison, which keeps platform line ends out of it.
        Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("saved");
        ASSERT_TRUE(ContentLoader::saveObjectDeclaration(sampler, "sampler.json"));
        qvExport::ExporterLoadResult read = ContentLoader::inputData("sampler.json");
        ASSERT_NE(read.root.get(), nullptr);
        const qvMemory::String exported = qvExport::JsonExporter::exportObjectIntoString(sampler);
        EXPECT_EQ(jsonTextOf(read.root.get()), std::string(exported.getData(), exported.getSize()));
    }

    TEST_F(DeclarationFiles, NothingToSaveWritesNothing)
    {
        log.entries.clear();
        // A null object or tree is turned down before a file is opened. The false return is the
        // sole sign, as nothing is logged.
        EXPECT_FALSE(ContentLoader::saveObjectDeclaration(nullptr, "none.json"));
        EXPECT_FALSE(ContentLoader::saveTreeDeclaration(nullptr, "none.json"));
        EXPECT_FALSE(std::filesystem::exists(folder / "none.json"));
        EXPECT_TRUE(log.entries.empty());
    }

    TEST_F(DeclarationFiles, UnwritableFileFailsAndNamesTheFileAsGiven)
    {
        write("kept.json", "earlier");
        std::filesystem::create_directories(folder / "aFolder");
        // Two paths that cannot be opened for writing: one in a folder that does not exist, which
        // saving must not create, and one that is itself a folder.
        for (const std::string& name : {std::string("missing/file.json"), std::string("aFolder")})
        {
            log.entries.clear();
            EXPECT_FALSE(ContentLoader::outputData("{}", viewOf(name)));
            ASSERT_EQ(log.entries.size(), 1u);
            // The name appears as it was passed in, whereas a missing file on reading is logged
            // with its absolute path.
            EXPECT_EQ(log.entries[0].message, "Error when trying to open file saving : " + name);
            EXPECT_EQ(log.entries[0].source, "ContentLoader");
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
        EXPECT_EQ(bytesOf("kept.json"), "earlier");
    }

    TEST_F(DeclarationFiles, SavingReplacesEarlierContent)
    {
        // The earlier content is far longer than the two characters saved over it, so any part not
        // cut off would show up in the comparison.
        write("replaced.json", std::string(200, 'x'));
        ASSERT_TRUE(ContentLoader::outputData("{}", "replaced.json"));
        EXPECT_EQ(bytesOf("replaced.json"), "{}");
    }

    class TextureDeclarations : public DeclarationFolderTest
    {
    };

    TEST_F(TextureDeclarations, ContextBuffersWinOverReferences)
    {
        TextureManager::getInstanceRef().createOrRetrieve("other");
        RenderContext* context = RenderContextManager::getInstanceRef().getActiveRenderContext();
        ASSERT_NE(context, nullptr);
        // The two names stand for the buffers of the active context and are matched before the
        // reference is looked at; otherwise both entries would yield "other". The load flag is
        // true, so an ordinary texture would be reloaded here.
        ContentLoadResult<Texture> result = ContentLoader::processTextureSources(
            "[{\"name\": \"QUENVAR_BACK_BUFFER\", \"reference\": \"other\"}, {\"name\": \"QUENVAR_DEPTH_BUFFER\", \"reference\": \"other\"}]",
            true);
        EXPECT_EQ(result._status, 0);
        EXPECT_TRUE(result._errors.empty());
        ASSERT_EQ(result._objects.size(), 2u);
        EXPECT_EQ(result._objects[0], context->getBackBuffer());
        EXPECT_EQ(result._objects[1], context->getDepthBuffer());
        // Taken as they stand: neither imported nor reloaded.
        EXPECT_EQ(NullGraphicsJournal::instance().count("unload TEXTURE " + qvTestSupport::textOf(context->getBackBuffer()->getResourceName())), 0u);
    }

    TEST_F(TextureDeclarations, ReferenceYieldsTheNamedTextureOrNull)
    {
        Texture* other = TextureManager::getInstanceRef().createOrRetrieve("other");
        ContentLoadResult<Texture> result = ContentLoader::processTextureSources(
            "[{\"reference\": \"other\", \"width\": 64}, {\"reference\": \"unknown\"}]", false);
        EXPECT_EQ(result._status, 0);
        EXPECT_TRUE(result._errors.empty());
        ASSERT_EQ(result._objects.size(), 2u);
        EXPECT_EQ(result._objects[0], other);
        // An unknown reference still takes its place in the result as a null pointer, with status
        // 0 and no message. Code that walks the objects must therefore expect null among them.
        EXPECT_EQ(result._objects[1], nullptr);
        EXPECT_EQ(TextureManager::getInstanceRef().get("unknown"), nullptr);
        // A reference just looks the texture up: the width of 64 beside it is not applied to the
        // shared texture.
        EXPECT_NE(other->getWidth(), 64u);
    }

    TEST_F(TextureDeclarations, EntryWithNeitherNameNorReferenceIsIncomplete)
    {
        // An empty string counts as no name and no reference, and so does a field that is not a
        // string.
        for (const char* entry : {"{\"reference\": \"\"}", "{\"name\": \"\", \"reference\": \"\"}", "{\"name\": 1, \"reference\": 2}"})
        {
            ContentLoadResult<Texture> result = ContentLoader::processTextureSources(entry, false);
            EXPECT_EQ(textsOf(result._errors),
                      std::vector<std::string>{"Texture Declaration entry incomplete. There is no name or reference field."})
                << entry;
            EXPECT_EQ(result._status, 2);
        }
    }

    TEST_F(TextureDeclarations, NumericTypeWarnsAndKeepsTheTexture)
    {
        ContentLoadResult<Texture> result = ContentLoader::processTextureSources("{\"name\": \"typed\", \"type\": 3}", false);
        // Warnings go into the same list as errors, so a list with messages does not mean failure.
        // Here the status is 0 and the texture exists, with the default type in place of the
        // number 3.
        EXPECT_EQ(result._status, 0);
        EXPECT_EQ(textsOf(result._errors),
                  std::vector<std::string>{"Texture Declaration entry incorrect. Type field not a string, will default to the TEX_2D type."});
        ASSERT_EQ(result._objects.size(), 1u);
        EXPECT_EQ(result._objects[0], TextureManager::getInstanceRef().get("typed"));
        EXPECT_EQ(result._objects[0]->getTexType(), TEX_2D);
    }

    TEST_F(TextureDeclarations, SourceOutsideTheWorkingFolderIsRefused)
    {
        // The fourth path shows that looking at its start is not enough: "a" enters a folder, the
        // first ".." returns to the working folder, and the second one leaves it. In the last
        // path, the eight leading backslashes become four in the JSON text and two in the parsed
        // path, the start of a Windows network path.
        for (const char* source : {"../outside.png", "/etc/image.png", "C:/image.png", "a/../../image.png", "\\\\\\\\host\\\\image.png"})
        {
            const std::string entry = std::string("{\"name\": \"escaping\", \"source\": \"") + source + "\"}";
            ContentLoadResult<Texture> result = ContentLoader::processTextureSources(viewOf(entry), true);
            EXPECT_EQ(result._status, 2) << source;
            ASSERT_EQ(result._errors.size(), 1u);
            const std::string text(result._errors[0].getData(), result._errors[0].getSize());
            // A result of 0 from rfind with position 0 means that the text starts with this
            // prefix. What follows the colon is left open.
            EXPECT_EQ(text.rfind("Texture Declaration entry error. Source path leaves the working folder : ", 0), 0u) << text;
        }
        // The refusal comes before the texture is created, so no half-declared object stays in the
        // manager, and the load flag has no effect.
        EXPECT_EQ(TextureManager::getInstanceRef().get("escaping"), nullptr);
        EXPECT_EQ(NullGraphicsJournal::instance().count("load TEXTURE escaping"), 0u);
    }

    TEST_F(TextureDeclarations, ArrayWhoseEntriesAllFailLoadsNothing)
    {
        // The first entry has no name and the second is no object. Both messages are expected, in
        // the order of the entries, so a failed entry does not stop the ones after it.
        ContentLoadResult<Texture> result = ContentLoader::processTextureSources("[{\"width\": 2}, 2]", false);
        EXPECT_EQ(result._status, 2);
        EXPECT_EQ(textsOf(result._errors), (std::vector<std::string>{"Texture Declaration entry incomplete. There is no name or reference field.",
                                                                     "Texture Declaration entry not an object."}));
    }

    class KindRules : public DeclarationFolderTest
    {
    };

    TEST_F(KindRules, LoadFlagReloadsEveryImportedObject)
    {
        NullGraphicsJournal& journal = NullGraphicsJournal::instance();
        // Without the load flag the sampler is created but not loaded, so it already exists when
        // the second call declares it again.
        ContentLoader::processSamplerSources("[{\"name\": \"kept\"}]", false);
        EXPECT_EQ(journal.count("load SAMPLER kept"), 0u);
        journal.reset();
        ContentLoader::processSamplerSources("[{\"name\": \"kept\"}, {\"name\": \"other\"}]", true);
        // Objects are handled one after the other in the order of their entries, with the unload
        // before the load. The unload is issued for "other" too, although it has only just been
        // created.
        EXPECT_EQ(journal.calls, (std::vector<std::string>{"unload SAMPLER kept", "load SAMPLER kept", "unload SAMPLER other",
                                                           "load SAMPLER other"}));
    }

    TEST_F(KindRules, SameDeclarationTwiceUpdatesOneObject)
    {
        ContentLoadResult<Sampler> first = ContentLoader::processSamplerSources("{\"name\": \"twice\", \"maxAnisotropy\": 2}", false);
        ContentLoadResult<Sampler> second = ContentLoader::processSamplerSources("{\"name\": \"twice\", \"maxAnisotropy\": 8}", false);
        ASSERT_EQ(first._objects.size(), 1u);
        ASSERT_EQ(second._objects.size(), 1u);
        // The name decides which object is meant, so both results hold the same pointer. The
        // second declaration changes it in place from 2 to 8, which the first result sees as well.
        EXPECT_EQ(first._objects[0], second._objects[0]);
        EXPECT_EQ(second._objects[0]->getMaxAnisotropy(), 8u);
    }

    TEST_F(KindRules, DeclaredBuffersAreReadyForShaderUse)
    {
        ContentLoadResult<Buffer> result = ContentLoader::processBufferSources("{\"name\": \"declared\"}", false);
        ASSERT_EQ(result._objects.size(), 1u);
        // The declaration does not mention shader use, so the flag is set while the buffer is
        // processed.
        EXPECT_TRUE(result._objects[0]->getShaderUse());
    }

    TEST_F(KindRules, UnnamedQueuesAreTheDefaultQueue)
    {
        ContentLoadResult<RenderQueue> result = ContentLoader::processRenderQueueSources("[{\"priority\": 2}, {\"priority\": 1}]");
        EXPECT_EQ(result._status, 0);
        RenderQueue* defaultQueue = RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(defaultQueue, nullptr);
        // The result has one element for each entry, not for each distinct object, so the default
        // queue appears twice.
        EXPECT_EQ(result._objects, (std::vector<RenderQueue*>{defaultQueue, defaultQueue}));
    }

    TEST_F(KindRules, UnnamedNodesGetNamesOfTheirOwn)
    {
        ContentLoadResult<qvGraphics::Node> result = ContentLoader::processNodeSources("[{\"hidden\": false}, {\"hidden\": false}, {\"name\": \"named\"}]");
        EXPECT_EQ(result._status, 0);
        ASSERT_EQ(result._objects.size(), 3u);
        // Unlike queues, nodes without a name do not share an object; two such entries must give
        // two nodes.
        EXPECT_NE(result._objects[0], result._objects[1]);
        EXPECT_EQ(result._objects[2], NodeManager::getInstanceRef().get("named"));
    }

    TEST_F(KindRules, CompositorNodesNeedTheirParent)
    {
        // The missing parent is reported once for each entry, so two entries give two messages.
        ContentLoadResult<CompositorNode> orphans = ContentLoader::appendCompositorNodeFromSources("[{\"a\": 1}, {\"a\": 1}]", nullptr);
        EXPECT_EQ(orphans._status, 2);
        EXPECT_EQ(textsOf(orphans._errors), std::vector<std::string>(2, "Compositor Node needs a parent to be created."));

        Compositor* parent = CompositorManager::getInstanceRef().createOrRetrieve("parent");
        // Taken before the append, so the checks hold whatever number of nodes a new compositor
        // starts with.
        const unsigned int before = parent->getNodeCount();
        ContentLoadResult<CompositorNode> appended = ContentLoader::appendCompositorNodeFromSources("[{\"a\": 1}, {\"a\": 1}]", parent);
        EXPECT_EQ(appended._status, 0);
        EXPECT_EQ(parent->getNodeCount(), before + 2);
        ASSERT_EQ(appended._objects.size(), 2u);
        // New nodes go to the end in the order of their entries. If the count was 0 before, the
        // second entry becomes node 1.
        EXPECT_EQ(appended._objects[1], parent->getNode(before + 1));
    }
}
