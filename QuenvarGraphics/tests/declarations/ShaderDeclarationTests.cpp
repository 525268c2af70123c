// Declarations of shaders and of the parts that live inside them: constant buffers and memory slots, which a
// caller links to their parent in memory through the entry's "QV_ADD_BOUND" member.

#include "DeclarationFolderTest.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <testSupport/EngineText.h>
#include <testSupport/nullGraphics/NullShader.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::textsOf;

namespace
{

    // A shader and a constant buffer whose back-end makes nothing.
    class BarrenShader : public qvTestSupport::NullShader
    {
    protected:
        // Returning null imitates a back-end that fails to create the part, which the declaration
        // code must report as an error and not store.
        ConstantBuffer* _createConstantBuffer() override { return nullptr; }
        ShaderInstanceMemorySlot* _createInstanceMemorySlot() override { return nullptr; }
    };
    class BarrenConstantBuffer : public ConstantBuffer
    {
    protected:
        // Lets the linked buffer be perfectly valid while the slot creation inside it fails.
        ShaderPassMemorySlot* _createPassMemorySlot() override { return nullptr; }
    };

    // An entry parsed from text, its "QV_ADD_BOUND" member (when there is one) carrying the parent.
    class LinkedEntry
    {
    public:
        // The parent travels as the member's user data, and the number written in the JSON is only
        // a placeholder. An entry without the member stays unlinked whatever parent is given. The
        // pointer loses its type here, so the caller must pair it with the entry: a ConstantBuffer
        // for a PassMemorySlot, a Shader for an InstanceMemorySlot or a constant buffer.
        LinkedEntry(const std::string& json, void* parent)
        : m_parsed(qvExport::JsonExporter::importIntoTree(qvMemory::StringView(json.data(), json.size())))
        {
            EXPECT_NE(m_parsed.root.get(), nullptr) << json;
            if (qvExport::Node* bound = m_parsed.root->getMemberValue("QV_ADD_BOUND"))
                bound->setUserData(parent);
        }
        // The tree belongs to this object. The tests call it on a temporary, which lives until the
        // end of the full expression and so outlasts the processing call it is passed to.
        qvExport::Node* tree() const { return m_parsed.root.get(); }

    private:
        qvExport::ExporterLoadResult m_parsed;
    };

    class ShaderDeclarations : public DeclarationFolderTest
    {
    protected:
        // Returns the existing shader when the name is already taken, so a test reusing a name
        // must erase it first to start clean.
        Shader* shader(const char* name) { return ShaderManager::getInstanceRef().createOrRetrieve(name); }
    };

    TEST_F(ShaderDeclarations, ShaderNeedsItsProgramNamedOrDescribed)
    {
        struct Case
        {
            const char* json;
            const char* text;
        };
        // A program of the wrong type, here a number, gets the same message as a missing one. The
        // last row has a program but no name.
        const Case cases[] = {
            {R"({"name": "s"})", "Shader Declaration entry needs a shaderProgram."},
            {R"({"name": "s", "shaderProgram": 4})", "Shader Declaration entry needs a shaderProgram."},
            {R"({"shaderProgram": "p"})", "Shader Declaration entry needs a name."},
        };
        for (const Case& c : cases)
        {
            ContentLoadResult<Shader> result = ContentLoader::processShaderDeclarationSources(c.json, false);
            // Status 2 goes with a refused entry and 0 with success, here and in the tests below.
            EXPECT_EQ(result._status, 2) << c.json;
            EXPECT_EQ(textsOf(result._errors), std::vector<std::string>{c.text}) << c.json;
        }
        // A refused entry must not leave a half-made shader registered under its name.
        EXPECT_EQ(ShaderManager::getInstanceRef().get("s"), nullptr);

        // The program may be given as a plain name or as an object; both forms must lead to the
        // entry the program manager holds under "p".
        for (const char* json : {R"({"name": "named", "shaderProgram": "p"})", R"({"name": "described", "shaderProgram": {"name": "p"}})"})
        {
            ContentLoadResult<Shader> result = ContentLoader::processShaderDeclarationSources(json, false);
            ASSERT_EQ(result._status, 0) << json;
            ASSERT_EQ(result._objects.size(), 1u);
            EXPECT_EQ(result._objects[0]->getProgram(), ProgramManager::getInstanceRef().get("p")) << json;
        }
    }

    TEST_F(ShaderDeclarations, MemorySlotsGoToTheLinkedBufferOrShader)
    {
        Shader* owner = shader("owner");
        // Added straight to the shader, so the slot below has a real parent that is not itself
        // under test.
        ConstantBuffer* buffer = owner->addConstantBuffer(0, 0);
        ContentLoadResult<ShaderMemorySlot> pass = ContentLoader::processShaderMemorySlotDeclarationTree(
            LinkedEntry(R"({"type": "PassMemorySlot", "QV_ADD_BOUND": 0})", buffer).tree());
        ASSERT_EQ(pass._status, 0);
        ASSERT_EQ(pass._objects.size(), 1u);
        ASSERT_EQ(buffer->getPassMemorySlotCount(), 1u);
        // The returned slot must be the very object in the buffer's list, not a detached one.
        EXPECT_EQ(pass._objects[0], buffer->getPassMemorySlotReadOnly(0));

        // The same call serves both slot kinds: the type text decides whether the parent is taken
        // as a buffer or as a shader.
        ContentLoadResult<ShaderMemorySlot> instance = ContentLoader::processShaderMemorySlotDeclarationTree(
            LinkedEntry(R"({"type": "InstanceMemorySlot", "QV_ADD_BOUND": 0})", owner).tree());
        ASSERT_EQ(instance._status, 0);
        ASSERT_EQ(owner->getInstanceMemorySlotCount(), 1u);
        EXPECT_EQ(instance._objects, std::vector<ShaderMemorySlot*>{owner->getInstanceMemorySlotReadOnly(0)});
    }

    TEST_F(ShaderDeclarations, MemorySlotEntriesThatMakeNoSlotFail)
    {
        qvTestSupport::NullConstantBuffer buffer;
        BarrenConstantBuffer barrenBuffer;
        BarrenShader barrenShader;
        struct Case
        {
            const char* json;
            void* parent;
            const char* text;
        };
        // Each row breaks one thing and keeps the rest valid, so its message can have only one
        // cause: type missing, type not text, link absent, link present but null, type unknown,
        // and lastly a parent whose creation returns null.
        const Case cases[] = {
            {R"({"QV_ADD_BOUND": 0})", &buffer, "Shader Memory Slot Declaration entry incomplete. There is no type field."},
            {R"({"type": 1, "QV_ADD_BOUND": 0})", &buffer, "Shader Memory Slot Declaration entry incomplete. There is no type field."},
            {R"({"type": "PassMemorySlot"})", &buffer, "Shader Memory Slot Declaration entry error. Linked Shader / Buffer node not here or empty."},
            {R"({"type": "PassMemorySlot", "QV_ADD_BOUND": 0})", nullptr,
             "Shader Memory Slot Declaration entry error. Linked Shader / Buffer node not here or empty."},
            {R"({"type": "OtherSlot", "QV_ADD_BOUND": 0})", &buffer, "ShaderMemorySlot type unknown."},
            {R"({"type": "PassMemorySlot", "QV_ADD_BOUND": 0})", &barrenBuffer,
             "Failed Shader Memory Slot creation from the linked Shader / Buffer."},
            {R"({"type": "InstanceMemorySlot", "QV_ADD_BOUND": 0})", &barrenShader,
             "Failed Shader Memory Slot creation from the linked Shader / Buffer."},
        };
        for (const Case& c : cases)
        {
            ContentLoadResult<ShaderMemorySlot> result =
                ContentLoader::processShaderMemorySlotDeclarationTree(LinkedEntry(c.json, c.parent).tree());
            EXPECT_EQ(result._status, 2) << c.json;
            // Comparing the whole list also proves that one fault gives one message, with no
            // follow-up errors.
            EXPECT_EQ(textsOf(result._errors), std::vector<std::string>{c.text}) << c.json;
            EXPECT_TRUE(result._objects.empty()) << c.json;
        }
        // This buffer was the parent in several refused rows, so an empty list shows that none of
        // them attached a slot before failing.
        EXPECT_EQ(buffer.getPassMemorySlotCount(), 0u);
    }

    TEST_F(ShaderDeclarations, ConstantBufferIsBoundAtItsSlotAndStage)
    {
        struct Case
        {
            const char* json;
            unsigned int slot;
            unsigned int space;
        };
        // Without a stage the buffer goes to the vertex shader, and a stage that is a number falls
        // back to it as well: 3 gives VERTEX_SHADER. Slot 13 is the highest one accepted.
        const Case cases[] = {
            {R"({"constantSlot": 0, "QV_ADD_BOUND": 0})", 0, VERTEX_SHADER},
            {R"({"constantSlot": 13, "shaderStage": "pixel", "QV_ADD_BOUND": 0})", 13, PIXEL_SHADER},
            {R"({"constantSlot": 4, "shaderStage": 3, "QV_ADD_BOUND": 0})", 4, VERTEX_SHADER},
        };
        for (const Case& c : cases)
        {
            Shader* owner = shader("bound");
            ContentLoadResult<ConstantBuffer> result =
                ContentLoader::processConstantBufferDeclarationTree(LinkedEntry(c.json, owner).tree());
            ASSERT_EQ(result._status, 0) << c.json;
            ASSERT_EQ(result._objects.size(), 1u);
            // Looking the buffer up by slot and stage proves where it was bound, which the
            // returned pointer alone would not.
            EXPECT_EQ(result._objects[0], owner->getConstantBuffer(c.slot, c.space)) << c.json;
            // Every round asks for the same name, so without the erase the next case would get
            // this shader back with its buffer still bound.
            ShaderManager::getInstanceRef().erase("bound");
        }
    }

    TEST_F(ShaderDeclarations, ConstantBufferWithoutAUsableSlotOrParentIsRefused)
    {
        const char* badSlot = "Constant Buffer Declaration entry error. constantSlot must be an integer from 0 to 13.";
        const char* unlinked = "Constant Buffer Declaration entry error. Linked Shader node not here or empty.";
        BarrenShader barren;
        Shader* owner = shader("refusing");
        struct Case
        {
            const char* json;
            Shader* parent;
            const char* text;
        };
        // The values -1 and 14 lie just outside the range 0 to 13. Text such as "2" is not
        // converted and 1.5 is not cut down to 1. The later rows use the valid slot 1, so only the
        // link or the creation can fail.
        const Case cases[] = {
            {R"({"QV_ADD_BOUND": 0})", owner, badSlot},
            {R"({"constantSlot": -1, "QV_ADD_BOUND": 0})", owner, badSlot},
            {R"({"constantSlot": 14, "QV_ADD_BOUND": 0})", owner, badSlot},
            {R"({"constantSlot": "2", "QV_ADD_BOUND": 0})", owner, badSlot},
            {R"({"constantSlot": 1.5, "QV_ADD_BOUND": 0})", owner, badSlot},
            {R"({"constantSlot": 1})", owner, unlinked},
            {R"({"constantSlot": 1, "QV_ADD_BOUND": 0})", nullptr, unlinked},
            {R"({"constantSlot": 1, "QV_ADD_BOUND": 0})", &barren, "Failed ConstantBuffer creation from Shader."},
        };
        for (const Case& c : cases)
        {
            ContentLoadResult<ConstantBuffer> result =
                ContentLoader::processConstantBufferDeclarationTree(LinkedEntry(c.json, c.parent).tree());
            EXPECT_EQ(result._status, 2) << c.json;
            EXPECT_EQ(textsOf(result._errors), std::vector<std::string>{c.text}) << c.json;
        }
        // Index 0 is the first buffer of any kind, so null means that no refused row left one on
        // the shared shader.
        EXPECT_EQ(owner->getConstantBufferPerIndex(0), nullptr);
    }

    TEST_F(ShaderDeclarations, ProgramAndMeshFilesStayInsideTheWorkingFolder)
    {
        // Covers a step upwards, a rooted path, a drive letter and a path that only leaves once
        // resolved: a/../../b enters a, returns, then climbs one level above the start.
        for (const char* path : {"../outside", "/etc/shaders", "C:/shaders", "a/../../b"})
        {
            // The path is pasted into the JSON unescaped, which works because these paths hold
            // only forward slashes and no quotes or backslashes.
            const std::string program = std::string(R"({"name": "escapingProgram", "folder": ")") + path + "\"}";
            ContentLoadResult<Program> programs = ContentLoader::processShaderProgramSources(
                qvMemory::StringView(program.data(), program.size()), false);
            EXPECT_EQ(programs._status, 2) << path;
            ASSERT_EQ(programs._errors.size(), 1u);
            // The message repeats the path exactly as declared, not in a resolved form.
            EXPECT_EQ(textsOf(programs._errors)[0],
                      std::string("Shader Program Declaration entry error. Folder path leaves the working folder : ") + path);

            const std::string mesh = std::string(R"({"name": "escapingMesh", "_resourcePath": ")") + path + ".obj\"}";
            ContentLoadResult<Mesh> meshes = ContentLoader::processMeshSources(qvMemory::StringView(mesh.data(), mesh.size()), false);
            EXPECT_EQ(meshes._status, 2) << path;
            ASSERT_EQ(meshes._errors.size(), 1u);
            EXPECT_EQ(textsOf(meshes._errors)[0],
                      std::string("Mesh Declaration entry error. Resource path leaves the working folder : ") + path + ".obj");
        }
        // The check has to come before registration: the same names are used in every round, so a
        // single accepted path would show here.
        EXPECT_EQ(ProgramManager::getInstanceRef().get("escapingProgram"), nullptr);
        EXPECT_EQ(MeshManager::getInstanceRef().get("escapingMesh"), nullptr);

        // The counterpart to the refusals: a nested relative folder is still accepted.
        ContentLoadResult<Program> inside = ContentLoader::processShaderProgramSources(R"({"name": "p", "folder": "shaders/pbr"})", false);
        EXPECT_EQ(inside._status, 0);
    }
}

namespace
{
    // Read twice, a declaration gives what reading it once gives; a texture-size slot names the shader's
    // own texture, which its "resources" make.
    TEST_F(ShaderDeclarations, ReadingADeclarationTwiceGivesWhatReadingItOnceGives)
    {
        // The slot names "ownTexture" before the "resources" member that makes it, so the lookup
        // must not depend on the order of the members in the text.
        const char* json = R"({"name": "twice", "shaderProgram": "p",
            "constantBuffers": [{"constantSlot": 0, "space": 0,
                                 "slots": [{"slotType": "ShaderPassMemorySlot", "dataType": "textureSize", "texName": "ownTexture"}]}],
            "resources": [{"name": "ownTexture", "type": "TEXTURE", "textureSlot": 0, "space": 1}],
            "instanceSlots": [{"dataType": "worldMatrix"}]})";
        std::string once;
        // Nothing is erased or restarted between the rounds, so the second read meets the shader
        // left by the first. Appending to it would turn the counts of 1 below into 2.
        for (int read = 0; read < 2; ++read)
        {
            SCOPED_TRACE(read);
            ContentLoadResult<Shader> result = ContentLoader::processShaderDeclarationSources(json, false);
            ASSERT_EQ(result._status, 0);
            Shader* loaded = result._objects[0];
            EXPECT_EQ(loaded->getConstantBufferBindings().size(), 1u);
            EXPECT_EQ(loaded->getInstanceMemorySlotCount(), 1u);
            ConstantBuffer* buffer = loaded->getConstantBuffer(0, 0);
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->getPassMemorySlotCount(), 1u);
            // Slot 0 and space 1 come from the resource entry; the buffer above was looked up in
            // space 0.
            ShaderResource* texture = loaded->getTexture(0, 1);
            ASSERT_NE(texture, nullptr);
            // The slot keeps an untyped pointer, so the resource is first cast to Texture: in a
            // class with several bases the two views of one object may have different addresses.
            EXPECT_EQ(buffer->getPassMemorySlotReadOnly(0)->getData(), static_cast<void*>(dynamic_cast<Texture*>(texture)))
                << "the slot measures the shader's own texture";
            // Exporting the whole shader catches differences that the counts above would miss.
            const std::string text = qvTestSupport::textOf(qvExport::JsonExporter::exportObjectIntoString(loaded));
            if (read == 0)
                once = text;
            else
                EXPECT_EQ(text, once);
        }
    }
}
