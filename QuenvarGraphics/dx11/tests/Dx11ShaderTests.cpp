/*
 * Checks how a Direct3D 11 shader turns its slots into bindings and per-instance vertex data. A
 * test adds constant buffers, textures, samplers or instance slots to a shader, then lets it
 * report to a recorder, bind to the compute stage or feed instances, and compares the outcome with
 * recorded lines, the context's state or bytes read back from the device. Instance writing keeps
 * one order: `prepareForRendering()` lays out the instance and readies the buffers,
 * `feedInstance()` runs once per instance, and `finishWriting()` closes the pass before its bytes
 * are read.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11BindingRecorder.h>
#include <QuenvarGraphics/dx11/Dx11ConstantBuffer.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using namespace qvTestSupport;

namespace
{
    using Bytes = std::vector<unsigned char>;

    // What a shader asked to bind, one line per call.
    class RecordingRecorder : public Dx11BindingRecorder
    {
    public:
        // A line is the register letter and slot, then the stage as its enum number, so slot 0 of
        // the vertex stage reads "b0 " followed by the value of `VERTEX_SHADER`. The pointer goes
        // to a separate list, which lets a test check the order of calls and the objects bound
        // independently.
        void recordConstantBuffer(SHADER_TYPE stage, unsigned int slot, Dx11Buffer* buffer) override
        {
            lines.push_back("b" + std::to_string(slot) + " " + std::to_string(stage));
            constantBuffers.push_back(buffer);
        }
        void recordShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource) override
        {
            lines.push_back("t" + std::to_string(slot) + " " + std::to_string(stage));
            resources.push_back(resource);
        }
        void recordSampler(SHADER_TYPE stage, unsigned int slot, Sampler* sampler) override
        {
            lines.push_back("s" + std::to_string(slot) + " " + std::to_string(stage));
            samplers.push_back(sampler);
        }
        // Stride comes before offset in the line: "instances 76 0" is a stride of 76 bytes read
        // from the start of the buffer.
        void recordInstanceBuffer(Dx11Buffer* buffer, unsigned int stride, unsigned int offset) override
        {
            lines.push_back("instances " + std::to_string(stride) + " " + std::to_string(offset));
            instanceBuffers.push_back(buffer);
        }

        // Shared by the four kinds of call, so it also keeps their order relative to each other,
        // which the pointer lists cannot show.
        std::vector<std::string> lines;
        std::vector<Dx11Buffer*> constantBuffers;
        std::vector<ShaderResource*> resources;
        std::vector<Sampler*> samplers;
        std::vector<Dx11Buffer*> instanceBuffers;
    };

    // Writes `floats` counting floats per instance, starting where the previous instance stopped; counts its calls.
    class CountingHook : public ShaderInstanceCustomSlot
    {
    public:
        // `next` points to a counter owned by the caller. Hooks given the same pointer continue
        // one sequence, so the values found in a buffer reveal the order in which the slots were
        // written.
        CountingHook(unsigned int floats, const char* semantic, float* next) : m_floats(floats), m_next(next)
        {
            _semanticName = semantic;
        }
        unsigned int getDataByteSize() override { return m_floats * 4; }
        // The entity is ignored, which is what allows the tests to feed null instances. The
        // counter moves on after each float is copied, so two floats starting at 2 write 2 and 3
        // and leave it at 4.
        void fillDataBuffer(Entity*, void* destination) override
        {
            ++calls;
            for (unsigned int i = 0; i < m_floats; ++i, *m_next += 1.f)
                std::memcpy(static_cast<unsigned char*>(destination) + i * 4, m_next, 4);
        }

        unsigned int calls = 0;

    private:
        unsigned int m_floats;
        float* m_next;
    };

    // Grows the byte list and copies the floats in their memory form, so expected data can be
    // compared directly with bytes read from a buffer.
    void appendFloats(Bytes& bytes, const std::vector<float>& values)
    {
        const size_t start = bytes.size();
        bytes.resize(start + values.size() * 4);
        std::memcpy(bytes.data() + start, values.data(), values.size() * 4);
    }

    // Sixteen floats, 64 bytes: what a world matrix slot writes for an instance without a node.
    // The identity equals its transpose, so these bytes do not depend on row or column order.
    void appendIdentity(Bytes& bytes) { appendFloats(bytes, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

    class Dx11ShaderTest : public Dx11Test
    {
    protected:
        // The cast yields null if the manager's factory made another kind of shader, so callers
        // assert on the result before using it.
        Dx11Shader* makeShader(const char* name)
        {
            return dynamic_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name));
        }

        // Reads the device's copy rather than any memory kept by the engine, so a value that was
        // set but never uploaded shows up as a mismatch.
        Bytes onDevice(Dx11Buffer* buffer) { return readBufferBack(device, context, buffer->getApiBuffer()); }

        static D3D11_BUFFER_DESC descriptionOf(Dx11Buffer* buffer)
        {
            D3D11_BUFFER_DESC description = {};
            buffer->getApiBuffer()->GetDesc(&description);
            return description;
        }

        // Counter handed to the hooks. GoogleTest builds a new fixture for each test, so every
        // test starts again at 1.
        float next = 1.f;
    };

    TEST_F(Dx11ShaderTest, BindingsAreRecordedForEveryStageThatReadsTheirRegisterAndNoOther)
    {
        Program* program = ProgramManager::getInstanceRef().createOrRetrieve("Sky");
        program->setActivateCrossCompilerDefines(true);
        // Compiled from source here because the filtering under test depends on which registers
        // each stage of a real program reads.
        program->setFromMemory(sourcesOf(portableVertex, portablePixel));
        ASSERT_TRUE(program->load()) << textOf(program->getLastCompilationResult().getErrorMessage());
        Dx11Shader* shader = makeShader("Sky");
        ASSERT_NE(shader, nullptr) << "the factory makes Direct3D 11 shaders";

        // The constant buffer is added before any program is set. Without a program there is no
        // stage to match its register against, so nothing may be recorded, even though the shader
        // already has something to bind.
        RecordingRecorder withoutProgram;
        shader->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.25f, 0.5f, 0.75f, 1.f));
        shader->recordBindingCommands(withoutProgram);
        EXPECT_TRUE(withoutProgram.lines.empty());

        shader->setProgram(program);
        // Read by no stage of the program: b1, t5 and s2.
        shader->addConstantBuffer(1, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector());
        Texture* albedo = TextureManager::getInstanceRef().createOrRetrieve("albedo");
        Texture* unread = TextureManager::getInstanceRef().createOrRetrieve("unread");
        shader->addTexture(albedo, 3, 0);
        shader->addTexture(unread, 5, 0);
        Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("point");
        shader->addSampler(sampler, 0, 0);
        // The same sampler sits in slots 0 and 2, and only slot 0 is read. Finding it once in the
        // recorder shows that the slot decides, not the object.
        shader->addSampler(sampler, 2, 0);

        RecordingRecorder recorder;
        shader->recordBindingCommands(recorder);
        const std::string vertex = std::to_string(VERTEX_SHADER);
        const std::string pixel = std::to_string(PIXEL_SHADER);
        // Constant buffers come first, then textures, then samplers. Register t3 is read by both
        // stages, so it gives one line for the vertex stage and one for the pixel stage, and
        // `albedo` appears twice in the resource list.
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{"b0 " + vertex, "t3 " + vertex, "t3 " + pixel, "s0 " + pixel}));
        EXPECT_EQ(recorder.resources, (std::vector<ShaderResource*>{albedo, albedo}));
        EXPECT_EQ(recorder.samplers, (std::vector<Sampler*>{sampler}));
        // The constant buffer recorded is ready, with the slot's value on the device.
        ASSERT_EQ(recorder.constantBuffers.size(), 1u);
        Dx11Buffer* constants = recorder.constantBuffers[0];
        ASSERT_NE(constants, nullptr);
        // The recorder must receive the very buffer owned by the shader's constant buffer at slot
        // 0, not a copy with equal contents.
        EXPECT_EQ(constants, static_cast<Dx11ConstantBuffer*>(shader->getConstantBuffer(0, 0))->getGpuBuffer());
        Bytes expected;
        appendFloats(expected, {0.25f, 0.5f, 0.75f, 1.f});
        EXPECT_EQ(onDevice(constants), expected);
    }

    TEST_F(Dx11ShaderTest, ShaderResourcesAreBoundThroughTheViewTheirStateAllows)
    {
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("bound"));
        texture->setWidth(4);
        texture->setHeight(4);
        ASSERT_TRUE(texture->load());
        // `PSGetShaderResources` adds a reference to the view it returns. The smart pointer gives
        // it back, so repeated queries do not keep the view alive past `unload()`.
        const auto boundAtPixelSlot2 = [this]() {
            ComPtr<ID3D11ShaderResourceView> view;
            context->PSGetShaderResources(2, 1, view.GetAddressOf());
            return view;
        };

        bindShaderResource(PIXEL_SHADER, 2, texture);
        // Nothing has set gamma correction yet, so this relies on its being on by default. View 1
        // is then chosen; once it is switched off, the next bind picks view 0 of the same texture.
        EXPECT_EQ(boundAtPixelSlot2().Get(), texture->getViews().getShaderResourceView(1)) << "gamma corrected: the sRGB view";
        texture->setGammaCorrected(false);
        bindShaderResource(PIXEL_SHADER, 2, texture);
        EXPECT_EQ(boundAtPixelSlot2().Get(), texture->getViews().getShaderResourceView(0));
        texture->unload();
        // Slot 2 still holds a view from the previous bind, so a null result proves that the
        // register was actively cleared rather than left alone.
        bindShaderResource(PIXEL_SHADER, 2, texture);
        EXPECT_EQ(boundAtPixelSlot2().Get(), nullptr) << "an unloaded texture unbinds the register";
    }

    TEST_F(Dx11ShaderTest, ComputeBindingPutsEveryBindingOnTheComputeStageAtItsSlot)
    {
        // No program is set on this shader, so unlike recording, the compute binding is expected
        // to follow the slots alone.
        Dx11Shader* shader = makeShader("Blit");
        ASSERT_NE(shader, nullptr);
        // The four kinds of binding use the different slots 2, 4, 1 and 3, so a binding placed
        // with another one's index would not be found where it is looked for.
        shader->addConstantBuffer(2, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(1.f, 2.f, 3.f, 4.f));
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("source"));
        texture->setWidth(4);
        texture->setHeight(4);
        ASSERT_TRUE(texture->load());
        shader->addTexture(texture, 4, 0);
        auto* sampler = static_cast<Dx11Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("clamp"));
        ASSERT_TRUE(sampler->load());
        shader->addSampler(sampler, 1, 0);
        auto* output = static_cast<Dx11Buffer*>(BufferManager::getInstanceRef().createOrRetrieve("output"));
        output->setElementByteSize(16);
        output->setElementCount(4);
        // Asked for before `load()`, and the assertion after loading confirms that the unordered
        // access view exists. Without it, the later comparison could pass with null on both sides.
        output->prepareForComputeResourceUsage(true);
        ASSERT_TRUE(output->load());
        ASSERT_NE(output->getViews().getUnorderedAccessView(), nullptr);
        shader->addUavBuffer(output, 3, 0);

        shader->bindForCompute();
        ComPtr<ID3D11Buffer> constants;
        context->CSGetConstantBuffers(2, 1, constants.GetAddressOf());
        ASSERT_NE(constants.Get(), nullptr);
        EXPECT_EQ(constants.Get(), static_cast<Dx11ConstantBuffer*>(shader->getConstantBuffer(2, 0))->getGpuBuffer()->getApiBuffer());
        Bytes expected;
        appendFloats(expected, {1.f, 2.f, 3.f, 4.f});
        // The vector was only set on the slot before binding, so matching bytes show that
        // `bindForCompute()` leaves the value uploaded.
        EXPECT_EQ(readBufferBack(device, context, constants.Get()), expected);
        ComPtr<ID3D11ShaderResourceView> view;
        context->CSGetShaderResources(4, 1, view.GetAddressOf());
        EXPECT_EQ(view.Get(), texture->getShaderResourceView());
        ComPtr<ID3D11SamplerState> state;
        context->CSGetSamplers(1, 1, state.GetAddressOf());
        EXPECT_EQ(state.Get(), sampler->getSamplerState());
        ComPtr<ID3D11UnorderedAccessView> unordered;
        context->CSGetUnorderedAccessViews(3, 1, unordered.GetAddressOf());
        EXPECT_EQ(unordered.Get(), output->getViews().getUnorderedAccessView());
        // Nothing of it reaches the drawing stages.
        ComPtr<ID3D11ShaderResourceView> pixelView;
        context->PSGetShaderResources(4, 1, pixelView.GetAddressOf());
        EXPECT_EQ(pixelView.Get(), nullptr);
    }

    TEST_F(Dx11ShaderTest, InstancesAreWrittenSlotAfterSlotIntoBuffersOfTheMaximum)
    {
        Dx11Shader* shader = makeShader("Crowd");
        ASSERT_NE(shader, nullptr);
        // Two per buffer, so that three instances are enough to force a switch to a second buffer.
        shader->setMaxInstancePerBuffer(2);
        shader->addInstanceMemorySlot()->setAsWorldMatrix();
        auto* weight = new CountingHook(1, "WEIGHT", &next);
        // Five floats make 20 bytes, more than the four 32-bit components that the widest vertex
        // element format holds, so this slot cannot become an input element.
        auto* unfit = new CountingHook(5, "TOO_WIDE", &next);
        auto* offset = new CountingHook(2, "OFFSET", &next);
        shader->addInstanceMemorySlot()->setAsCustom(weight);
        shader->addInstanceMemorySlot()->setAsCustom(unfit);
        shader->addInstanceMemorySlot()->setAsCustom(offset);
        Dx11ShaderDataFeeder& feeder = shader->getFeeder();
        EXPECT_EQ(feeder.getBufferCount(), 0u) << "nothing before the first preparation";

        shader->prepareForRendering();
        EXPECT_FALSE(shader->getDirtyInstanceData());
        // The matrix takes 16 * 4 = 64 bytes, the weight 4 and the offset pair 8, which makes 76.
        // The five-float slot adds nothing.
        const unsigned int stride = 64 + 4 + 8;
        EXPECT_EQ(feeder.getStride(), stride);
        ASSERT_EQ(shader->getInstanceElements().size(), 4u);
        EXPECT_EQ(shader->getInstanceElements()[0].kind, MATRIX_ELEMENT);
        EXPECT_EQ(shader->getInstanceElements()[1].format, R32_FLOAT);
        // The slot that does not fit still keeps its place in the list, so an element's index
        // stays equal to its slot's index and the offset pair is found at 3.
        EXPECT_EQ(shader->getInstanceElements()[2].kind, NO_INPUT_ELEMENT);
        EXPECT_EQ(shader->getInstanceElements()[3].format, R32G32_FLOAT);
        ASSERT_EQ(feeder.getBufferCount(), 1u);
        EXPECT_EQ(feeder.getBuffer(0)->getResourceName(), "qv_InstanceBuffer");
        const D3D11_BUFFER_DESC description = descriptionOf(feeder.getBuffer(0));
        EXPECT_EQ(description.ByteWidth, 2 * stride);
        EXPECT_EQ(description.Usage, D3D11_USAGE_DYNAMIC);
        EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER));

        RecordingRecorder recorder;
        // The return value tells whether the current buffer has room left. The first instance
        // leaves room for one more, the second fills the buffer and gives false, and the third
        // goes into a second buffer. Only that switch records a binding, so the recorder stays
        // empty until then.
        EXPECT_TRUE(feeder.feedInstance(nullptr, recorder));
        EXPECT_FALSE(feeder.feedInstance(nullptr, recorder)) << "the second instance fills the buffer";
        EXPECT_TRUE(recorder.lines.empty());
        EXPECT_TRUE(feeder.feedInstance(nullptr, recorder));
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{"instances 76 0"}));
        ASSERT_EQ(feeder.getBufferCount(), 2u);
        EXPECT_EQ(recorder.instanceBuffers, (std::vector<Dx11Buffer*>{feeder.getBuffer(1)}));
        EXPECT_EQ(feeder.getCurrentBuffer(), feeder.getBuffer(1));
        // Closes the pass: index and instance count go back to zero while the buffers stay
        // available. The bytes are compared only after this call, because a buffer still mapped
        // for writing cannot be copied from.
        feeder.finishWriting();
        EXPECT_EQ(feeder.getCurrentIndex(), 0u);
        EXPECT_EQ(feeder.getInstanceCount(), 0u);

        // Each instance: the identity (no node), then the weight, then the offset pair; the unfit slot is skipped.
        EXPECT_EQ(unfit->calls, 0u);
        Bytes first;
        appendIdentity(first);
        // The shared counter starts at 1, so the first instance gets weight 1 and offset 2, 3, the
        // second 4 and 5, 6, and the third 7 and 8, 9. Had the skipped slot been called, it would
        // have used up five values and shifted the rest.
        appendFloats(first, {1.f, 2.f, 3.f});
        appendIdentity(first);
        appendFloats(first, {4.f, 5.f, 6.f});
        EXPECT_EQ(onDevice(feeder.getBuffer(0)), first);
        Bytes third;
        appendIdentity(third);
        appendFloats(third, {7.f, 8.f, 9.f});
        const Bytes second = onDevice(feeder.getBuffer(1));
        // The second buffer has room for two instances, 152 bytes, but received one. The contents
        // of its other half are not defined, so only the first 76 bytes are compared.
        ASSERT_EQ(second.size(), 2u * stride);
        EXPECT_EQ(Bytes(second.begin(), second.begin() + stride), third);

        // A slot changed after the first frame: the next preparation lays the instance out again, in new buffers.
        shader->getInstanceMemorySlot(2)->setAsCustom(new CountingHook(3, "TINT", &next));
        shader->prepareForRendering();
        EXPECT_EQ(feeder.getStride(), stride + 12);
        EXPECT_EQ(shader->getInstanceElements()[2].format, R32G32B32_FLOAT);
        ASSERT_EQ(feeder.getBufferCount(), 1u);
        EXPECT_EQ(descriptionOf(feeder.getBuffer(0)).ByteWidth, 2 * (stride + 12));
        // `prepareForRendering()` has opened another pass, which must be closed even though no
        // instance was fed.
        feeder.finishWriting();
    }

    TEST_F(Dx11ShaderTest, AMaximumAboveTheBuffersCapacityRebuildsThemBeforeTheNextWriteAndZeroIsRefused)
    {
        Dx11Shader* shader = makeShader("Growing");
        ASSERT_NE(shader, nullptr);
        shader->setMaxInstancePerBuffer(2);
        // Four floats make a stride of 16 bytes, so the buffer sizes below are simply the capacity
        // times 16: 32 bytes for two instances, 80 for five.
        shader->addInstanceMemorySlot()->setAsCustom(new CountingHook(4, "COLOUR", &next));
        Dx11ShaderDataFeeder& feeder = shader->getFeeder();
        RecordingRecorder recorder;
        shader->prepareForRendering();
        feeder.feedInstance(nullptr, recorder);
        feeder.finishWriting();
        EXPECT_EQ(descriptionOf(feeder.getBuffer(0)).ByteWidth, 2u * 16);

        // Raised in the middle of a bake: the open buffer still ends at its own capacity.
        shader->prepareForRendering();
        shader->setMaxInstancePerBuffer(5);
        EXPECT_TRUE(feeder.feedInstance(nullptr, recorder));
        // The maximum is already 5, but the open buffer has 32 bytes. Going by the new maximum
        // would write the third instance past its end, so the second one must still report it
        // full.
        EXPECT_FALSE(feeder.feedInstance(nullptr, recorder));
        feeder.finishWriting();

        // The earlier passes have moved the counter on. Starting again at 1 makes the five
        // instances of four floats hold exactly 1 to 20.
        next = 1.f;
        shader->prepareForRendering();
        ASSERT_EQ(feeder.getBufferCount(), 1u);
        EXPECT_EQ(descriptionOf(feeder.getBuffer(0)).ByteWidth, 5u * 16);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(feeder.feedInstance(nullptr, recorder)) << i;
        EXPECT_FALSE(feeder.feedInstance(nullptr, recorder));
        // The same recorder has served every pass so far, so an empty list also shows that the two
        // earlier passes never changed buffers.
        EXPECT_TRUE(recorder.lines.empty()) << "five instances fit the rebuilt buffer";
        feeder.finishWriting();
        Bytes expected;
        for (int i = 0; i < 20; ++i)
            appendFloats(expected, {static_cast<float>(i + 1)});
        EXPECT_EQ(onDevice(feeder.getBuffer(0)), expected);

        // Cleared so that the message found below comes from the refused call.
        log.entries.clear();
        shader->setMaxInstancePerBuffer(0);
        EXPECT_EQ(shader->getMaxInstancePerBuffer(), 5u);
        EXPECT_TRUE(logged("Shader 'Growing' cannot take 0 instances per buffer: each buffer holds at least one instance. "
                           "It keeps 5.",
                           "Dx11Shader"));

        // Lowered: the buffers stay, and the switch follows the new maximum.
        ID3D11Buffer* kept = feeder.getBuffer(0)->getApiBuffer();
        shader->setMaxInstancePerBuffer(3);
        shader->prepareForRendering();
        // The buffer keeps its room for five instances, 80 bytes. Only the point where it counts
        // as full moves, so the third instance now gives false.
        EXPECT_EQ(feeder.getBuffer(0)->getApiBuffer(), kept);
        EXPECT_TRUE(feeder.feedInstance(nullptr, recorder));
        EXPECT_TRUE(feeder.feedInstance(nullptr, recorder));
        EXPECT_FALSE(feeder.feedInstance(nullptr, recorder));
        feeder.finishWriting();
    }
}
