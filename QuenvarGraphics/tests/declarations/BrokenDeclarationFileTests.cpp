// A project's set and declaration files broken one way each: every fault gives one line that names the
// file, the entry and the key, the rest loads, and the files stay as they were.

#include "DeclarationFolderTest.h"

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <testSupport/EngineText.h>

#include <map>
#include <string>

using namespace qvGraphics;
using qvTestSupport::viewOf;

namespace
{
    // The file names listed here must match the keys of the map in project(), because a
    // declaration file is reached through this list. A file missing from it would not be loaded,
    // and a fault in it would give no line.
    const char* const SET = R"({"textures": ["textures.json"], "compositors": ["compositors.json"], "scenes": ["nodes.json"],
 "renderQueues": ["renderQueues.json"], "buffers": ["buffers.json"], "shaders": ["shaders.json"]})";
    // The rows that break this file replace the whole text, so these sizes apply when some other
    // file is the broken one.
    const char* const TEXTURES = R"([{"name": "target", "type": "TEX_2D", "renderFlag": "RENDER_TARGET", "width": 64, "height": 16},
 {"name": "other", "width": 8, "height": 8}])";
    const char* const COMPOSITORS = R"([{"name": "comp", "nodes": [{"name": "main", "operations": []}]}])";
    const char* const NODES = R"([{"name": "n", "position": "1 2 3"}])";
    const char* const QUEUES = R"([{"name": "q", "entities": []}])";
    const char* const BUFFERS = R"([{"name": "b", "elementByteSize": 16, "elementCount": 4}])";
    const char* const SHADERS = R"([{"name": "s", "shaderProgram": "p", "constantBuffers": [{"constantSlot": 1, "space": 0}]}])";

    // One row of the table: the named file gets the given bytes in place of its intact text, and
    // the load must then log one entry whose message and source both match.
    struct BrokenFile
    {
        // Shown through SCOPED_TRACE, so a failed check inside the loop tells which row it belongs
        // to.
        const char* fault;
        const char* file;
        const char* bytes;
        const char* line;
        // Tells the two kinds of fault apart: a key with a bad value is logged under DECLARATION,
        // a text that cannot be parsed under ContentLoader::inputDataSources.
        const char* source;
        // The texture whose sizes the fault must leave as they were before the load (its defaults).
        const char* untouchedTexture;
    };

    const char* const DECLARATION = "Declaration";

    // The expected lines come in two forms. A number outside its range is quoted with the range,
    // as in "from 1 to 16384 (-32 given)"; a value of the wrong type, such as the word
    // "sixty-four", is reported without a quoted value. The lower bound depends on the key: a
    // width of 0 is refused, while mipLevels and the buffer count accept 0.
    const BrokenFile brokenFiles[] = {
        {"set list as a number", "set.qvs", R"({"textures": 5, "scenes": ["nodes.json"]})",
         "set.qvs : key 'textures' is not an array. The key is ignored.", DECLARATION, nullptr},
        {"set entry as a number", "set.qvs", R"({"textures": [5, "textures.json"]})",
         "set.qvs : key 'textures[0]' is not a file name. The key is ignored.", DECLARATION, nullptr},
        {"negative render target height", "textures.json",
         R"([{"name": "target", "renderFlag": "RENDER_TARGET", "width": 64, "height": -32}])",
         "textures.json : entry 'target', key 'height' is not a whole number from 1 to 16384 (-32 given). The key is ignored.",
         DECLARATION, nullptr},
        {"zero width", "textures.json", R"([{"name": "target", "width": 0, "height": 16}])",
         "textures.json : entry 'target', key 'width' is not a whole number from 1 to 16384 (0 given). The key is ignored.",
         DECLARATION, nullptr},
        {"side above every back-end's", "textures.json", R"([{"name": "target", "width": 100000, "height": 100000}])",
         "textures.json : entry 'target', key 'width' is not a whole number from 1 to 16384 (100000 given). The key is ignored.",
         DECLARATION, "target"},
        {"negative mip levels", "textures.json", R"([{"name": "target", "mipLevels": -1}])",
         "textures.json : entry 'target', key 'mipLevels' is not a whole number from 0 to 15 (-1 given). The key is ignored.",
         DECLARATION, "target"},
        {"width as a word", "textures.json", R"([{"name": "target", "width": "sixty-four", "height": 16}])",
         "textures.json : entry 'target', key 'width' is not a whole number. The key is ignored.", DECLARATION, nullptr},
        {"type as a number", "textures.json", R"([{"name": "target", "type": 7}])",
         "textures.json : entry 'target', key 'type' is not a string. The key is ignored.", DECLARATION, "target"},
        {"compositor nodes as an object", "compositors.json", R"([{"name": "comp", "nodes": {"name": "main"}}])",
         "compositors.json : entry 'comp', key 'nodes' is not an array. The key is ignored.", DECLARATION, nullptr},
        {"node position as an array", "nodes.json", R"([{"name": "n", "position": [1, 2, 3]}])",
         "nodes.json : entry 'n', key 'position' is not a string. The key is ignored.", DECLARATION, nullptr},
        {"queue entities as a string", "renderQueues.json", R"([{"name": "q", "entities": "n"}])",
         "renderQueues.json : entry 'q', key 'entities' is not an array. The key is ignored.", DECLARATION, nullptr},
        {"negative buffer count", "buffers.json", R"([{"name": "b", "elementByteSize": 16, "elementCount": -1}])",
         "buffers.json : entry 'b', key 'elementCount' is not a whole number from 0 to 2147483647 (-1 given). The key is ignored.",
         DECLARATION, nullptr},
        {"negative constant buffer slot", "shaders.json",
         R"([{"name": "s", "shaderProgram": "p", "constantBuffers": [{"constantSlot": -1, "space": 0}]}])",
         "shaders.json : key 'constantSlot' is not a whole number from 0 to 2147483647 (-1 given). The key is ignored.",
         DECLARATION, nullptr},
        {"unparsable texture file", "textures.json", R"([{"name": "target", )",
         "Object Declaration parse error : textures.json", "ContentLoader::inputDataSources", nullptr},
        {"empty texture file", "textures.json", "", "Object Declaration parse error : textures.json",
         "ContentLoader::inputDataSources", nullptr},
    };

    class BrokenDeclarationFiles : public DeclarationFolderTest
    {
    protected:
        // Builds the whole project as a map from file name to text, with the one broken file put
        // in. The same map is used to write the files and, after the load, to check that they are
        // unchanged.
        std::map<std::string, std::string> project(const BrokenFile& broken) const
        {
            std::map<std::string, std::string> files = {{"set.qvs", SET},
                                                        {"textures.json", TEXTURES},
                                                        {"compositors.json", COMPOSITORS},
                                                        {"nodes.json", NODES},
                                                        {"renderQueues.json", QUEUES},
                                                        {"buffers.json", BUFFERS},
                                                        {"shaders.json", SHADERS}};
            // Replaces the intact text, since the file is already a key of the map. A name that is
            // not a key would be added as an extra file that the set does not list.
            files[broken.file] = broken.bytes;
            return files;
        }

        // Loads synchronously, so the log and the managers can be checked as soon as this returns.
        // The result object is not looked at; the tests judge the load by its log lines and by the
        // objects it leaves.
        void load()
        {
            ResourceSetLoadQuery query;
            query.setPath("set.qvs");
            ResourceSetLoadResult result;
            ResourceManager::getInstanceRef().loadResourceSetDescFileSync(query, result);
        }

        // The managers keep their objects from one row to the next. Without this, looking up "n"
        // or "target" could find the object of an earlier row and pass although the current load
        // made nothing. The texture "defaults" is left alone, as no declaration names it.
        void clearManagers()
        {
            RenderQueueManager::getInstanceRef().erase("q");
            BufferManager::getInstanceRef().erase("b");
            ShaderManager::getInstanceRef().erase("s");
            NodeManager::getInstanceRef().erase("n");
            CompositorManager::getInstanceRef().erase("comp");
            for (const char* name : {"target", "other"})
                TextureManager::getInstanceRef().erase(name);
        }
    };

    TEST_F(BrokenDeclarationFiles, EachFaultIsNamedOnceTheRestLoadsAndNoFileChanges)
    {
        for (const BrokenFile& broken : brokenFiles)
        {
            SCOPED_TRACE(broken.fault);
            clearManagers();
            const std::map<std::string, std::string> files = project(broken);
            for (const auto& [name, bytes] : files)
                write(name, bytes);
            // Emptied after the files are written and right before the load, so the count below
            // covers this row alone.
            log.entries.clear();
            load();

            // Counts the entries that match in both message and source. Exactly one must match, so
            // a missing line and a repeated one both fail. Different messages are not counted: in
            // the row where both sides are 100000, the expected line is the one about the width,
            // and one about the height would not disturb the count.
            int lines = 0;
            for (const auto& entry : log.entries)
                lines += entry.message == broken.line && entry.source == broken.source ? 1 : 0;
            EXPECT_EQ(lines, 1) << "last line: " << log.lastMessage();
            // Reading a faulty file must not write a corrected version back, so the bytes on disk
            // are compared with those written before.
            for (const auto& [name, bytes] : files)
                EXPECT_EQ(bytesOf(name), bytes) << name;

            // What the broken file does not touch still loads.
            if (std::string(broken.file) != "nodes.json" && std::string(broken.file) != "set.qvs")
                EXPECT_NE(NodeManager::getInstanceRef().get("n"), nullptr);
            // Of the two rows that break the set file, this holds for the one with [5,
            // "textures.json"]: the bad element is skipped and the next one is still read. The row
            // with the number 5 as its list names no texture file, so no texture is expected
            // there.
            if (std::string(broken.file) == "set.qvs" && std::string(broken.bytes).find("textures.json") != std::string::npos)
                EXPECT_NE(TextureManager::getInstanceRef().get("target"), nullptr);
            if (broken.untouchedTexture != nullptr)
            {
                // The rows that name a texture here declare no usable size: both sides are
                // refused, or the entry has just a bad mipLevels or type. The texture must exist
                // all the same, because a refused key does not drop its entry.
                const Texture* texture = TextureManager::getInstanceRef().get(broken.untouchedTexture);
                ASSERT_NE(texture, nullptr);
                // No declaration is applied to this texture, so it supplies the default sizes
                // without the test repeating their numbers.
                const Texture* defaults = TextureManager::getInstanceRef().createOrRetrieve("defaults");
                EXPECT_EQ(texture->getWidth(), defaults->getWidth());
                EXPECT_EQ(texture->getHeight(), defaults->getHeight());
                EXPECT_EQ(texture->getMips(), defaults->getMips());
            }
        }
    }

    // Empty lists ("operations": [], "entities": []) are no wrong type.
    TEST_F(BrokenDeclarationFiles, TheIntactProjectLoadsWithoutALine)
    {
        // Puts SET back in place of itself, which leaves the project intact. The line and source
        // of this row are not used.
        const std::map<std::string, std::string> files = project({"intact", "set.qvs", SET, "", "", nullptr});
        for (const auto& [name, bytes] : files)
            write(name, bytes);
        load();
        // Entries from other sources are allowed, since the load may log things that have nothing
        // to do with faults.
        for (const auto& entry : log.entries)
            EXPECT_NE(entry.source, DECLARATION) << entry.message;
        EXPECT_NE(CompositorManager::getInstanceRef().get("comp"), nullptr);
        EXPECT_NE(RenderQueueManager::getInstanceRef().get("q"), nullptr);
    }

    // Refusal works key by key: "target" keeps its valid width of 64 while its height of -32 falls
    // back to the default. Were -32 converted to a 32-bit unsigned number, it would become
    // 4294967264, the kind of size that must not get into a texture.
    TEST_F(BrokenDeclarationFiles, RefusedSizesNeverReachTheTexture)
    {
        write("set.qvs", R"({"textures": ["textures.json"]})");
        write("textures.json", R"([{"name": "target", "renderFlag": "RENDER_TARGET", "width": 64, "height": -32},
 {"name": "zero", "width": 0, "height": 0}, {"name": "huge", "width": 100000, "height": 100000}])");
        load();
        const Texture* defaults = TextureManager::getInstanceRef().createOrRetrieve("defaults");
        const Texture* target = TextureManager::getInstanceRef().get("target");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getWidth(), 64u);
        EXPECT_EQ(target->getHeight(), defaults->getHeight());
        for (const char* name : {"zero", "huge"})
        {
            const Texture* texture = TextureManager::getInstanceRef().get(name);
            // Both sides of these two are refused, yet the textures are still created, with
            // default sizes.
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_EQ(texture->getWidth(), defaults->getWidth()) << name;
            EXPECT_EQ(texture->getHeight(), defaults->getHeight()) << name;
        }
    }
}
