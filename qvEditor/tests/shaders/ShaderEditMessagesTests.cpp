/*
 * Sends shader edit requests through the editor's message queues and checks three things: the
 * renderer's shader, the editor's description of it, and the log. The table test builds one
 * standard shader per row, posts the row's request, lets the row's own check look at both sides,
 * then compares the held description with one filled afresh from the renderer. Both are reduced to
 * text first, so a single string comparison covers bindings, slots, values and limits. The two
 * tests after the table cover what independent rows cannot: consecutive requests that depend on
 * each other, and a shader or description that disappears between request and reply. Places are
 * written space:slot in labels and passed space first to the messages, but the renderer's own
 * calls take the slot first.
 */
#include "ShaderTestSupport.h"

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <functional>
#include <sstream>

using qvEditorTests::text;

namespace
{
    using qvEditor::EditorTextureSizeSlot;
    using qvEditor::ShaderUiData;
    using PassSlot = qvGraphics::ShaderPassMemorySlot;

    // A description as one line per part, comparable between the tracker's copy and one filled afresh.
    std::string shaderEditSummary(const ShaderUiData& data)
    {
        // Records are written in the order the vectors hold them, so two descriptions with equal
        // bindings in a different order do not compare equal. That makes list order part of what
        // the tests check.
        std::ostringstream out;
        out << "program " << text(data.programName) << " kind " << data.programKind << "\n";
        const auto list = [&out](const char* label, const std::vector<qvEditor::ShaderBindingUiData>& records) {
            for (const auto& record : records)
                out << label << " " << record.space << ":" << record.slot << " " << text(record.resourceName) << "\n";
        };
        // The label in front keeps the three lists apart: a sampler and a texture both at 0:0 with
        // the same name still give different lines.
        list("texture", data.textures);
        list("sampler", data.samplers);
        list("uav", data.uavBuffers);
        for (const auto& buffer : data.constantBuffers)
        {
            out << "buffer " << buffer.space << ":" << buffer.slot << " [";
            for (const auto& slot : buffer.slots)
            {
                // The kind number is written for each slot, so a changed kind shows even when
                // nothing else about the slot does. Kind 14 prints its modulo through the
                // accessor; kinds 1 and 2 print their values.
                out << " " << slot.type << "(";
                // What the kind keeps: values for vectors and matrices only.
                if (slot.type == 14)
                    out << slot.getTimeModulo();
                else if (slot.type == 1 || slot.type == 2)
                    for (float value : slot.values)
                        out << value << ",";
                // The resource name is written whatever the kind is, so a name left on a vector
                // slot makes the summary differ from a fresh one.
                out << text(slot.resourceName) << ")";
            }
            out << " ]\n";
        }
        out << "instances";
        for (int32_t type : data.instanceSlotTypes)
            out << " " << type;
        out << " max " << data.maxInstancePerBuffer;
        return out.str();
    }

    // Every row starts from the same shader, made on the renderer and announced as project loading does:
    // textures default 0:0, albedo 0:1, normals 0:3 and albedo 1:0; the default sampler at 0:0; uavA at
    // 0:0; constant buffers 0:0 (vector (1, 2, 3, 4), view matrix without camera, time 500, hook on the
    // default texture), 0:1 and 0:3, both empty; instance slots world, inverse transposed.
    class ShaderEditMessagesTest : public qvEditorTests::ShaderDataTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first, because the helpers and managers used below are
            // called right after it.
            ShaderDataTest::SetUp();
            makeTexture("albedo");
            makeTexture("normals");
            makeBuffer("uavA");
            // uavB is not bound by makeEdited; it is the spare that the add and source rows for
            // UAVs switch to. The buffer named data serves the row that puts a buffer in a texture
            // slot.
            makeBuffer("uavB");
            makeBuffer("data");
            // The queue exists but is given no acceleration structure here, so the "AS. queue" row
            // fails on the missing structure and not on an unknown name.
            qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("queue");
            qvGraphics::CameraManager::getInstance()->createOrRetrieve("cam");
            // The 3 comes back as programKind in the program row.
            makeProgram("computeProgram", 3);
            qvGraphics::SamplerManager::getInstance()->createOrRetrieve("QUENVAR_DEFAULT_SAMPLER");
            // The program was made directly on the renderer, so the UI side is told about it with
            // a description taken from that program. Running both sides now leaves no announcement
            // waiting when the first row starts.
            qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateShaderProgramMessage(
                qvEditor::KindMessageSupport::describe<qvEditor::ShaderProgramKind>(
                    qvGraphics::ProgramManager::getInstance()->get("computeProgram"))));
            runBothSides();
        }

        // Builds the starting shader straight on the renderer, without edit requests, so a broken
        // request cannot spoil its own starting point. The finished shader is then described once
        // to the UI side. The name must be new for each call, since the manager would otherwise
        // hand back the existing shader and the bindings would be added to it again.
        qvGraphics::Shader* makeEdited(const std::string& name)
        {
            qvGraphics::Shader* owner = qvGraphics::ShaderManager::getInstance()->createOrRetrieve(view(name));
            qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
            // The arguments are texture, slot, space. The last of these calls therefore gives
            // albedo the place 1:0, space 1 and slot 0, which lets rows tell the two albedo
            // bindings apart by place.
            owner->addTexture(textures->get("QUENVAR_DEFAULT_TEXTURE"), 0, 0);
            owner->addTexture(textures->get("albedo"), 1, 0);
            owner->addTexture(textures->get("normals"), 3, 0);
            owner->addTexture(textures->get("albedo"), 0, 1);
            owner->addSampler(qvGraphics::SamplerManager::getInstance()->get("QUENVAR_DEFAULT_SAMPLER"), 0, 0);
            owner->addUavBuffer(qvGraphics::BufferManager::getInstance()->get("uavA"), 0, 0);
            qvGraphics::ConstantBuffer* buffer = owner->addConstantBuffer(0, 0);
            // The order of these four calls fixes the slot indices that the rows use: 0 vector
            // (kind 1), 1 view matrix (kind 8), 2 time (kind 14), 3 texture-size hook (kind 7).
            buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(1.f, 2.f, 3.f, 4.f));
            buffer->addPassMemorySlot()->setAsViewMatrix(nullptr);
            buffer->addPassMemorySlot()->setAsTime(500);
            buffer->addPassMemorySlot()->setAsCustom(
                new EditorTextureSizeSlot(EditorTextureSizeSlot::defaultTexture()));
            // Slots 1 and 3 leave a gap at 2, which the add row must find. They also give the
            // exchange row two occupied places to swap.
            owner->addConstantBuffer(1, 0);
            owner->addConstantBuffer(3, 0);
            // In the description these two become the kinds 1 and 2, in that order. Having exactly
            // two makes index 1 the last, which the down row at the last index needs.
            owner->addInstanceMemorySlot()->setAsWorldMatrix();
            owner->addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();
            // The description is taken when this message is built, so it has to come after the
            // last add call; anything added later would be missing from the tracker.
            qvEditor::MessageOrchestrator::getInstance()->postToUi(
                new qvEditor::CreateShaderMessage(qvEditor::KindMessageSupport::describe<qvEditor::ShaderKind>(owner)));
            // Only the UI queue is run, since the shader already exists on the renderer and the
            // announcement has nothing to do there.
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
            return owner;
        }

        // Gives the reference for the mirror check: a description with no history, filled from
        // what the renderer holds at this moment. Differences from the tracker's copy then come
        // from the replies that changed that copy.
        static std::string rendererSummary(qvGraphics::Shader* owner)
        {
            ShaderUiData fresh;
            fresh.fillFromEngine(owner);
            return shaderEditSummary(fresh);
        }
    };

    // What a request does: the renderer's effect and the description's, checked after both sides ran. A
    // row that mirrors has a description equal to one filled afresh from the renderer's shader.
    struct EditRow
    {
        // Shown with a failure through SCOPED_TRACE, as all rows share the same test body.
        const char* label;
        // Takes the shader's name as a parameter because the name is only made up when the row
        // runs. Each call returns a new message, which the test passes straight to post.
        std::function<qvEditor::Message*(const qvMemory::StringView& shader)> request;
        // Receives the summary from before the request as well, so that a request meant to have no
        // effect can be checked without listing the whole shader again.
        std::function<void(qvGraphics::Shader*, const ShaderUiData&, const std::string& before)> check;
        // False for the rows where the reply writes something into the description that a fresh
        // fill from the renderer need not give, such as a camera name on a vector slot. Those rows
        // state both sides in their check instead.
        bool mirrors = true;
        // Holds only the start of the line. The test puts "[Editor] " before it and the shader's
        // name and "'." after it. Null means that the request must log nothing.
        const char* logLine = nullptr;
    };

    // Sixteen different values, so a transposed or shifted copy cannot pass as equal. The request
    // and its check share this one object.
    const qvMaths::Matrix& editMatrix()
    {
        static const qvMaths::Matrix matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        return matrix;
    }

    using Shader = qvGraphics::Shader;

    // The check for requests that must have no effect. Comparing both the description and a fresh
    // fill with the earlier summary catches a request refused by one side but carried out by the
    // other.
    void unchanged(Shader* owner, const ShaderUiData& data, const std::string& before)
    {
        EXPECT_EQ(shaderEditSummary(data), before);
        ShaderUiData fresh;
        fresh.fillFromEngine(owner);
        EXPECT_EQ(shaderEditSummary(fresh), before);
    }

    // Reads from the first constant buffer, which is 0:0 in the starting shader. An index past the
    // end throws from at(), which fails the test instead of reading outside the vector.
    qvEditor::ShaderPassSlotUiData slotRecord(const ShaderUiData& data, size_t index)
    {
        return data.constantBuffers[0].slots.at(index);
    }

    // The lambdas capture nothing and get the shader, description and summary as arguments, so the
    // table can be built once and kept. Rows may be added or reordered freely as long as they do
    // not rely on what an earlier row did to its shader.
    const std::vector<EditRow>& editRows()
    {
        using namespace qvEditor;
        using Bindings = std::vector<std::string>;
        static const std::vector<EditRow> rows = {
            {"add constant buffer: the free slot after 0, 1 and 3",
             [](const qvMemory::StringView& s) { return new ChangeShaderAddConstantBufferMessage(s, 0); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The renderer is asked with slot 2, space 0. The description appends the new
                 // buffer, so it is found at the back, behind slot 3, and not sorted into the gap.
                 EXPECT_NE(owner->getConstantBuffer(2, 0), nullptr);
                 EXPECT_EQ(data.constantBuffers.back().slot, 2u);
                 EXPECT_TRUE(data.constantBuffers.back().slots.empty());
             }},
            {"add instance slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderAddInstanceSlotMessage(s); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // Index 2 follows the two slots from makeEdited; a new instance slot starts as a
                 // world matrix, kind 1.
                 EXPECT_EQ(owner->getInstanceMemorySlotReadOnly(2)->getType(),
                           qvGraphics::ShaderInstanceMemorySlot::WORLD_MATRIX);
                 EXPECT_EQ(data.instanceSlotTypes, (std::vector<int32_t>{1, 2, 1}));
             }},
            {"add pass slot", [](const qvMemory::StringView& s) { return new ChangeShaderAddPassSlotMessage(s, 0, 1); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The target 0:1 starts empty, so the added slot has index 0. It starts as the
                 // vector (0, 0, 0, 1), and testing the fourth value shows that the description
                 // received the default and not just zeros.
                 const PassSlot* added = owner->getConstantBuffer(1, 0)->getPassMemorySlotReadOnly(0);
                 EXPECT_EQ(*added->getDataAsVector(), qvMaths::Vector(0.f, 0.f, 0.f, 1.f));
                 EXPECT_EQ(data.constantBuffers[1].slots.at(0).type, 1);
                 EXPECT_EQ(data.constantBuffers[1].slots.at(0).values[3], 1.f);
             }},
            {"add pass slot to a missing buffer",
             [](const qvMemory::StringView& s) { return new ChangeShaderAddPassSlotMessage(s, 5, 5); }, unchanged},
            {"add sampler", [](const qvMemory::StringView& s) { return new ChangeShaderAddSamplerMessage(s, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Slot 0 is taken, so the second default sampler goes to slot 1. The same sampler
                 // may be bound at two places.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.samplers),
                           (Bindings{"0:0:QUENVAR_DEFAULT_SAMPLER", "0:1:QUENVAR_DEFAULT_SAMPLER"}));
             }},
            {"add texture", [](const qvMemory::StringView& s) { return new ChangeShaderAddTextureMessage(s, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Space 0 has 0, 1 and 3 in use, so the free slot is 2. The entry is last in the
                 // list because it was added last, even after the one in space 1.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures).back(), "0:2:QUENVAR_DEFAULT_TEXTURE");
             }},
            {"add UAV", [](const qvMemory::StringView& s) { return new ChangeShaderAddUavMessage(s, "uavB", 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The request carries only the buffer's name and the space; slot 1 is chosen
                 // because uavA holds 0.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.uavBuffers), (Bindings{"0:0:uavA", "0:1:uavB"}));
             }},
            {"add UAV of a missing buffer binds nothing",
             [](const qvMemory::StringView& s) { return new ChangeShaderAddUavMessage(s, "ghost", 0); }, unchanged,
             true, "No buffer named 'ghost' for shader '"},
            {"constant buffer bindings exchange",
             [](const qvMemory::StringView& s) { return new ChangeShaderConstantBufferBindingsMessage(s, 0, 1, 0, 3); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The request moves 0:1 to 0:3, which is occupied, so the two buffers trade
                 // slots. They keep their positions in the list: entry 1 goes from slot 1 to 3,
                 // entry 2 from 3 to 1.
                 EXPECT_EQ(data.constantBuffers[1].slot, 3u);
                 EXPECT_EQ(data.constantBuffers[2].slot, 1u);
             }},
            {"delete constant buffer",
             [](const qvMemory::StringView& s) { return new ChangeShaderDelConstantBufferMessage(s, 0, 1); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // One of three buffers goes, and 0:0 and 0:3 remain at their own slots.
                 EXPECT_EQ(owner->getConstantBuffer(1, 0), nullptr);
                 EXPECT_EQ(data.constantBuffers.size(), 2u);
             }},
            {"delete instance slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderDelInstanceSlotMessage(s, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Removing the world matrix at index 0 moves the inverse transposed one, kind 2,
                 // up to index 0.
                 EXPECT_EQ(data.instanceSlotTypes, (std::vector<int32_t>{2}));
             }},
            {"delete pass slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderDelPassSlotMessage(s, 0, 0, 1); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Without the view matrix at index 1 the later slots close up, so the time slot,
                 // kind 14, moves from index 2 to 1.
                 EXPECT_EQ(data.constantBuffers[0].slots.size(), 3u);
                 EXPECT_EQ(slotRecord(data, 1).type, 14);
             }},
            {"delete pass slot past the end",
             [](const qvMemory::StringView& s) { return new ChangeShaderDelPassSlotMessage(s, 0, 0, 9); }, unchanged},
            {"delete sampler", [](const qvMemory::StringView& s) { return new ChangeShaderDelSamplerMessage(s, 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) { EXPECT_TRUE(data.samplers.empty()); }},
            {"delete texture", [](const qvMemory::StringView& s) { return new ChangeShaderDelTextureMessage(s, 0, 1); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The binding is removed by its place, not by its texture: albedo at 0:1 goes
                 // while albedo at 1:0 stays.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures),
                           (Bindings{"0:0:QUENVAR_DEFAULT_TEXTURE", "0:3:normals", "1:0:albedo"}));
             }},
            {"delete UAV", [](const qvMemory::StringView& s) { return new ChangeShaderDelUavMessage(s, 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) { EXPECT_TRUE(data.uavBuffers.empty()); }},
            {"down instance slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderDownInstanceSlotMessage(s, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Down swaps a slot with the one after it: {1, 2} becomes {2, 1}. The next row
                 // asks the same of index 1, which has no successor, and must change nothing.
                 EXPECT_EQ(data.instanceSlotTypes, (std::vector<int32_t>{2, 1}));
             }},
            {"down instance slot at the last index",
             [](const qvMemory::StringView& s) { return new ChangeShaderDownInstanceSlotMessage(s, 1); }, unchanged},
            {"down pass slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderDownPassSlotMessage(s, 0, 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The vector and the view matrix change places, so kind 8 comes first and kind 1
                 // second. The last index, 3, is refused in the next row.
                 EXPECT_EQ(slotRecord(data, 0).type, 8);
                 EXPECT_EQ(slotRecord(data, 1).type, 1);
             }},
            {"down pass slot at the last index",
             [](const qvMemory::StringView& s) { return new ChangeShaderDownPassSlotMessage(s, 0, 0, 3); }, unchanged},
            {"maximum instances",
             [](const qvMemory::StringView& s) { return new ChangeShaderMaxInstanceSlotMessage(s, 64); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 EXPECT_EQ(owner->getMaxInstancePerBuffer(), 64u);
                 EXPECT_EQ(data.maxInstancePerBuffer, 64u);
             }},
            {"pass slot kind 7: a hook on the default texture",
             [](const qvMemory::StringView& s) { return new ChangeShaderPassSlotTypeMessage(s, 0, 0, 0, 7); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The slot itself only holds custom data; of() gets the editor's hook back from
                 // it, and the null check must pass before the hook is used.
                 EditorTextureSizeSlot* hook =
                     EditorTextureSizeSlot::of(owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0));
                 ASSERT_NE(hook, nullptr);
                 EXPECT_EQ(hook->getTexture(), EditorTextureSizeSlot::defaultTexture());
                 EXPECT_EQ(slotRecord(data, 0).type, 7);
                 EXPECT_EQ(text(slotRecord(data, 0).resourceName), "");
             }},
            {"pass slot kind 14: 1000 ms",
             [](const qvMemory::StringView& s) { return new ChangeShaderPassSlotTypeMessage(s, 0, 0, 0, 14); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The renderer keeps the modulo as a float in milliseconds, while the description
                 // gives it back as an unsigned number, hence 1000.f here and 1000u below.
                 const PassSlot* slot = owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0);
                 EXPECT_EQ(static_cast<const qvGraphics::ShaderPassTimeData*>(slot->getData())->moduloMs, 1000.f);
                 EXPECT_EQ(slotRecord(data, 0).getTimeModulo(), 1000u);
             }},
            {"pass slot kind 2: identity",
             [](const qvMemory::StringView& s) { return new ChangeShaderPassSlotTypeMessage(s, 0, 0, 1, 2); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Slot 1 was a view matrix, so its old content cannot be mistaken for the new
                 // one. The first and last diagonal values and one value off the diagonal are
                 // enough to tell an identity from an all-zero or all-one matrix.
                 EXPECT_EQ(slotRecord(data, 1).type, 2);
                 EXPECT_EQ(slotRecord(data, 1).values[0], 1.f);
                 EXPECT_EQ(slotRecord(data, 1).values[1], 0.f);
                 EXPECT_EQ(slotRecord(data, 1).values[15], 1.f);
             }},
            {"pass slot kind outside 1 to 14",
             [](const qvMemory::StringView& s) { return new ChangeShaderPassSlotTypeMessage(s, 0, 0, 0, 15); },
             unchanged},
            {"pass slot kind past the end",
             [](const qvMemory::StringView& s) { return new ChangeShaderPassSlotTypeMessage(s, 0, 0, 4, 1); },
             unchanged},
            {"program",
             [](const qvMemory::StringView& s) { return new ChangeShaderProgramMessage(s, "computeProgram"); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The request names the program; the renderer ends up with the manager's own
                 // object, and the description takes both the name and the kind, 3, given in
                 // SetUp.
                 EXPECT_EQ(owner->getProgram(), qvGraphics::ProgramManager::getInstance()->get("computeProgram"));
                 EXPECT_EQ(text(data.programName), "computeProgram");
                 EXPECT_EQ(data.programKind, 3);
             }},
            {"unknown program: none",
             [](const qvMemory::StringView& s) { return new ChangeShaderProgramMessage(s, "ghost"); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // An unknown name is logged and leaves a null program, which the description
                 // shows as kind 0. No program is created under the requested name.
                 EXPECT_EQ(owner->getProgram(), nullptr);
                 EXPECT_EQ(text(data.programName), "");
                 EXPECT_EQ(data.programKind, 0);
             },
             true, "No program named 'ghost' for shader '"},
            {"sampler bindings",
             [](const qvMemory::StringView& s) { return new ChangeShaderSamplerBindingsMessage(s, 0, 0, 2, 4); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The numbers are old space, old slot, new space, new slot. 2:4 is free, so the
                 // binding simply moves.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.samplers),
                           (Bindings{"2:4:QUENVAR_DEFAULT_SAMPLER"}));
             }},
            {"sampler source: a missing one is made",
             [](const qvMemory::StringView& s) { return new ChangeShaderSamplerSourceMessage(s, "made", 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Samplers differ from textures and buffers here: an unknown name creates the
                 // sampler and binds it, so the row expects no log line.
                 EXPECT_NE(qvGraphics::SamplerManager::getInstance()->get("made"), nullptr);
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.samplers), (Bindings{"0:0:made"}));
             }},
            {"texture bindings exchange",
             [](const qvMemory::StringView& s) { return new ChangeShaderTextureBindingsMessage(s, 0, 1, 0, 3); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Entry 1, albedo, now sits at slot 3 and entry 2, normals, at slot 1. The list
                 // order does not follow the new slot numbers.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures),
                           (Bindings{"0:0:QUENVAR_DEFAULT_TEXTURE", "0:3:albedo", "0:1:normals", "1:0:albedo"}));
             }},
            {"texture source T.",
             [](const qvMemory::StringView& s) { return new ChangeShaderTextureSourceMessage(s, "T. normals", 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The "T. " prefix selects the textures and is not part of the name, as the log
                 // line of the missing texture row, which says only 'ghost', also shows.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures).front(), "0:0:normals");
             }},
            {"texture source B. at a new place",
             [](const qvMemory::StringView& s) { return new ChangeShaderTextureSourceMessage(s, "B. data", 0, 7); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // "B. " selects a buffer for a texture slot. Nothing is bound at 0:7, so the
                 // request adds an entry instead of replacing one.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures).back(), "0:7:data");
             }},
            {"texture source AS. without raytracing drops the binding",
             [](const qvMemory::StringView& s) { return new ChangeShaderTextureSourceMessage(s, "AS. queue", 0, 3); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // A source that cannot be bound does not leave the old one in place: normals at
                 // 0:3 is gone afterwards, and the other three bindings are untouched.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures),
                           (Bindings{"0:0:QUENVAR_DEFAULT_TEXTURE", "0:1:albedo", "1:0:albedo"}));
             },
             true, "No render queue with an acceleration structure named 'queue' for shader '"},
            {"texture source of a missing texture drops the binding",
             [](const qvMemory::StringView& s) { return new ChangeShaderTextureSourceMessage(s, "T. ghost", 0, 1); },
             [](Shader*, const ShaderUiData& data, const std::string&) { EXPECT_EQ(data.textures.size(), 3u); }, true,
             "No texture named 'ghost' for shader '"},
            {"UAV bindings",
             [](const qvMemory::StringView& s) { return new ChangeShaderUavBindingsMessage(s, 0, 0, 1, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // From 0:0 to 1:0: only the space changes, and uavA stays bound.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.uavBuffers), (Bindings{"1:0:uavA"}));
             }},
            {"UAV source",
             [](const qvMemory::StringView& s) { return new ChangeShaderUavSourceMessage(s, "uavB", 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The place stays and only the buffer is replaced, so there is still a single
                 // entry.
                 EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.uavBuffers), (Bindings{"0:0:uavB"}));
             }},
            {"UAV source of a missing buffer drops the binding",
             [](const qvMemory::StringView& s) { return new ChangeShaderUavSourceMessage(s, "ghost", 0, 0); },
             [](Shader*, const ShaderUiData& data, const std::string&) { EXPECT_TRUE(data.uavBuffers.empty()); }, true,
             "No buffer named 'ghost' for shader '"},
            {"up instance slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpInstanceSlotMessage(s, 1); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Up swaps a slot with the one before it, so with two slots raising index 1 gives
                 // the same result as lowering index 0.
                 EXPECT_EQ(data.instanceSlotTypes, (std::vector<int32_t>{2, 1}));
             }},
            {"up instance slot at 0",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpInstanceSlotMessage(s, 0); }, unchanged},
            {"up pass slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpPassSlotMessage(s, 0, 0, 2); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The time slot rises from index 2 to 1 and pushes the view matrix, kind 8, down
                 // to 2. Index 0 has nothing above it and index 9 does not exist; both are refused
                 // in the rows that follow.
                 EXPECT_EQ(slotRecord(data, 1).type, 14);
                 EXPECT_EQ(slotRecord(data, 2).type, 8);
             }},
            {"up pass slot at 0",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpPassSlotMessage(s, 0, 0, 0); }, unchanged},
            {"up pass slot past the end",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpPassSlotMessage(s, 0, 0, 9); }, unchanged},
            {"camera slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpdateCameraSlotMessage(s, 0, 0, 1, "cam"); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The view matrix slot was made with a null camera; its data pointer must now be
                 // the manager's camera itself.
                 EXPECT_EQ(owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(1)->getData(),
                           qvGraphics::CameraManager::getInstance()->get("cam"));
                 EXPECT_EQ(text(slotRecord(data, 1).resourceName), "cam");
             }},
            {"camera slot: the context's camera",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateCameraSlotMessage(s, 0, 0, 1, "0. ENGINE_CONTEXT_CAM");
             },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // On the renderer a null camera is how the context's camera is expressed. The
                 // description keeps the chosen list entry as its name, so the row does not ask
                 // for a match with a fresh fill.
                 EXPECT_EQ(owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(1)->getData(), nullptr);
                 EXPECT_EQ(text(slotRecord(data, 1).resourceName), "0. ENGINE_CONTEXT_CAM");
             },
             false},
            {"camera for a vector slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpdateCameraSlotMessage(s, 0, 0, 0, "cam"); },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // The renderer leaves a vector slot alone when given a camera, but the reply
                 // still writes the name into the description. Code that reads resourceName
                 // therefore has to look at the slot's kind as well.
                 EXPECT_EQ(*owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getDataAsVector(),
                           qvMaths::Vector(1.f, 2.f, 3.f, 4.f));
                 EXPECT_EQ(text(slotRecord(data, 0).resourceName), "cam");
             },
             false},
            {"matrix slot",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateMatrixSlotMessage(s, 0, 0, 0, editMatrix());
             },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // Unlike the camera request, this one does reach a slot of another kind: the
                 // renderer's vector slot holds a matrix afterwards.
                 EXPECT_EQ(*owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getDataAsMatrix(),
                           editMatrix());
                 // The description keeps its kind; the values are the matrix row by row.
                 EXPECT_EQ(slotRecord(data, 0).type, 1);
                 // Index 4 is the first value of the second row, 5; a transposed copy would have 2
                 // there.
                 EXPECT_EQ(slotRecord(data, 0).values[4], 5.f);
                 EXPECT_EQ(slotRecord(data, 0).values[15], 16.f);
             },
             false},
            {"texture slot",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateTextureSlotMessage(s, 0, 0, 3, "albedo");
             },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // Slot 3 already holds a hook on the default texture. The request points it at
                 // another texture, found by name in the manager.
                 EXPECT_EQ(EditorTextureSizeSlot::of(owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(3))
                               ->getTexture(),
                           qvGraphics::TextureManager::getInstance()->get("albedo"));
                 EXPECT_EQ(text(slotRecord(data, 3).resourceName), "albedo");
             }},
            {"texture slot on a missing texture keeps its texture",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateTextureSlotMessage(s, 0, 0, 3, "ghost");
             },
             unchanged, true, "No texture named 'ghost' for shader '"},
            {"texture for a vector slot",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateTextureSlotMessage(s, 0, 0, 0, "albedo");
             },
             [](Shader* owner, const ShaderUiData& data, const std::string&) {
                 // As with the camera, the renderer keeps its vector while the description takes
                 // the name, so the mirror check is off.
                 EXPECT_EQ(owner->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getType(), PassSlot::VECTOR);
                 EXPECT_EQ(text(slotRecord(data, 0).resourceName), "albedo");
             },
             false},
            {"time slot",
             [](const qvMemory::StringView& s) { return new ChangeShaderUpdateTimeModSlotMessage(s, 0, 0, 2, 750); },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // Index 2 starts at 500, so 750 can only come from the request.
                 EXPECT_EQ(slotRecord(data, 2).getTimeModulo(), 750u);
             }},
            {"vector slot",
             [](const qvMemory::StringView& s) {
                 return new ChangeShaderUpdateVectorSlotMessage(s, 0, 0, 0, qvMaths::Vector(5.f, 6.f, 7.f, 8.f));
             },
             [](Shader*, const ShaderUiData& data, const std::string&) {
                 // The first and fourth values change from 1 and 4 to 5 and 8; the mirror check
                 // compares the two in between.
                 EXPECT_EQ(slotRecord(data, 0).values[0], 5.f);
                 EXPECT_EQ(slotRecord(data, 0).values[3], 8.f);
             }},
        };
        return rows;
    }

    // Runs each row against its own shader: build, record the starting summary, clear the log,
    // post, check, compare with the renderer, compare the log, erase. The order matters, because
    // the log must be cleared after building and the summary taken before posting.
    TEST_F(ShaderEditMessagesTest, EveryRequestChangesTheRendererAndItsReplyTheDescription)
    {
        // The starting shader's hook and several rows rely on the default texture. Stopping here
        // gives one clear failure instead of one per row.
        ASSERT_NE(EditorTextureSizeSlot::defaultTexture(), nullptr);
        int number = 0;
        for (const EditRow& row : editRows())
        {
            SCOPED_TRACE(row.label);
            // A running number keeps the names apart, so a row cannot pick up a shader that an
            // earlier failed row left behind.
            const std::string name = "edited" + std::to_string(number++);
            qvGraphics::Shader* owner = makeEdited(name);
            ASSERT_NE(record(name), nullptr);
            // Kept as text because the reply changes the held description in place, so a pointer
            // to it would show only the new state.
            const std::string before = shaderEditSummary(*record(name));
            // Both sides must agree before the request; otherwise a later mismatch would say
            // nothing about the request.
            ASSERT_EQ(before, rendererSummary(owner));
            freshLog();
            post(row.request(view(name)));
            // The reply on the UI side must not send another request to the renderer, which could
            // otherwise go back and forth.
            EXPECT_EQ(qvEditor::MessageOrchestrator::getInstance()->getPendingEngineCount(), 0u);
            row.check(owner, *record(name), before);
            if (row.mirrors)
            {
                EXPECT_EQ(shaderEditSummary(*record(name)), rendererSummary(owner));
            }
            const std::vector<std::string> logged = qvEditorTests::history();
            // The row with the missing UAV is number 7, so it expects "[Editor] No buffer named
            // 'ghost' for shader 'edited7'." The whole log is compared, so an extra line fails the
            // row too.
            const std::vector<std::string> expected =
                row.logLine != nullptr ? std::vector<std::string>{"[Editor] " + std::string(row.logLine) + name + "'."}
                                       : std::vector<std::string>();
            EXPECT_EQ(logged, expected);
            // Nothing else is ever held for the shader.
            qvGraphics::ShaderManager::getInstance()->erase(view(name));
            // The description is held apart from the renderer's shader and has to be erased
            // separately.
            tracker()->erase(view(name));
        }
    }

    // Checks the choice of a slot when requests follow one another, and that resources in another
    // space do not count as occupying it.
    TEST_F(ShaderEditMessagesTest, TheFreeSlotSkipsSpaceZeroSlotsInUseAndIgnoresOtherSpaces)
    {
        qvGraphics::Shader* owner = createShader("free");
        // These buffers are added directly on the renderer, so the description never hears of
        // them. That is why it holds just two buffers later, while the renderer has six.
        for (unsigned int slot : {0u, 1u, 3u})
            owner->addConstantBuffer(slot, 0);
        // Slot 2 in space 1. If spaces were not kept apart, the search would skip 2 and answer 4.
        owner->addConstantBuffer(2, 1);
        EXPECT_EQ(qvEditor::freeShaderSlot<qvEditor::ShaderConstantBufferBindings>(*owner), 2u);
        // The first request takes slot 2. The second then finds 0 to 3 in use and must take 4,
        // which shows that the search reads the renderer's current state.
        post(new qvEditor::ChangeShaderAddConstantBufferMessage("free", 0));
        post(new qvEditor::ChangeShaderAddConstantBufferMessage("free", 0));
        EXPECT_NE(owner->getConstantBuffer(4, 0), nullptr);
        ASSERT_EQ(record("free")->constantBuffers.size(), 2u);
        EXPECT_EQ(record("free")->constantBuffers[0].slot, 2u);
        EXPECT_EQ(record("free")->constantBuffers[1].slot, 4u);

        owner->addTexture(makeTexture("spaceOne"), 0, 1);
        // Space 0 has no textures yet, and the one at 1:0 does not count, so the new binding goes
        // to 0:0 even with 7 as the second argument.
        post(new qvEditor::ChangeShaderAddTextureMessage("free", 7));
        EXPECT_EQ(qvEditorTests::shaderBindingLabels(owner, &qvGraphics::Shader::getTexturePerIndex),
                  (std::vector<std::string>{"1:0:spaceOne", "0:0:QUENVAR_DEFAULT_TEXTURE"}));
        EXPECT_EQ(record("free")->textures.back().slot, 0u);
    }

    // A request and its reply run at different times, so either object can be gone when its half
    // arrives. Each half is tried separately by erasing between posting and running.
    TEST_F(ShaderEditMessagesTest, AShaderOrDescriptionGoneMeanwhileChangesNothing)
    {
        createShader("gone");
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        // The shader erased while the request travelled: no reply.
        orchestrator->postToEngine(new qvEditor::ChangeShaderAddTextureMessage("gone", 0));
        // Erased after posting but before the queues run, so the request finds no shader. The
        // description is still there, as only the renderer's side was erased, and must stay
        // without textures.
        qvGraphics::ShaderManager::getInstance()->erase("gone");
        runBothSides();
        EXPECT_TRUE(record("gone")->textures.empty());
        // The description erased while the reply travelled: nothing to change.
        qvGraphics::Shader* owner = createShader("replied");
        orchestrator->postToEngine(new qvEditor::ChangeShaderAddTextureMessage("replied", 0));
        // Running only the renderer's half leaves the reply waiting, which gives the moment to
        // erase the description.
        orchestrator->executeEngineMessages();
        tracker()->erase("replied");
        orchestrator->executeUiMessages();
        // The late reply must not create the description again, while the texture added on the
        // renderer stays bound at 0:0.
        EXPECT_EQ(record("replied"), nullptr);
        EXPECT_NE(owner->getTexture(0, 0), nullptr);
    }
}
