// What this platform's Direct3D 12 does with shaders, root signatures and pipelines. The "works" behaviours
// are asserted with the values read back; the known limits are printed into the test log instead, so that a
// better platform passes too. A render-target view copied with CopyDescriptorsSimple and then cleared ends
// the whole process here: it is never tried in this program.
#include "Dx12TestSupport.h"

#include <cstring>
#include <sstream>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // Passes the position straight through with w = 1, so the corners in draw are already
    // clip-space coordinates. It reads no root values, which lets the root signature show its
    // parameters to the pixel stage alone.
    const char* const vertexText = "float4 main(float3 position : POSITION) : SV_Position { return float4(position, 1.0); }";
    // Red and green from the root constants, blue and alpha from the root constant-buffer view.
    const char* const rootValuesPixelText =
        "cbuffer RootValues : register(b0) { float4 constants; };\n"
        "cbuffer ViewValues : register(b1) { float4 viewed; };\n"
        "float4 main(float4 position : SV_Position) : SV_Target { return float4(constants.x, constants.y, viewed.z, viewed.w); }";
    // What the descriptor table at t0 gives.
    const char* const tablePixelText =
        "Texture2D source : register(t0);\n"
        "float4 main(float4 position : SV_Position) : SV_Target { return source.Load(int3(0, 0, 0)); }";

    // Sizes the target, viewport and scissor in draw, and is the row length pixelAt counts with.
    // The tests name pixels 8 and 15 directly, so a change here means changing those too.
    constexpr unsigned int targetSize = 16;

    // The cast makes a failing, negative code print as its usual unsigned digits: E_FAIL gives
    // 0x80004005 and S_OK gives 0x0.
    std::string hex(HRESULT value)
    {
        std::ostringstream text;
        text << "0x" << std::hex << static_cast<unsigned long>(value);
        return text.str();
    }

    // Root constants b0 (four values), a root constant-buffer view b1 and a table of one view t0, all for
    // the pixel stage, in the serialisation version asked for.
    ComPtr<ID3DBlob> serializedRootSignature(D3D_ROOT_SIGNATURE_VERSION version, D3D12_ROOT_SIGNATURE_FLAGS flags, bool withParameters,
                                             HRESULT* result)
    {
        // The versioned description holds a union, and Version says which member is read. Both
        // layouts are filled side by side below so that they stay equal, and only the one that
        // matches the version is put into the union.
        D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = {};
        description.Version = version;
        // One shader-resource view at t0, space 0, at offset 0 of the table. Without range flags,
        // version 1.1 takes the descriptors as static, so a view must be in its heap before the
        // table is set on a list; version 1.0 has no such field.
        D3D12_DESCRIPTOR_RANGE1 range1 = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
        D3D12_DESCRIPTOR_RANGE range0 = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, 0};
        D3D12_ROOT_PARAMETER1 parameters1[3] = {};
        D3D12_ROOT_PARAMETER parameters0[3] = {};
        parameters1[0].ParameterType = parameters0[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        // Register b0, space 0, four 32-bit values: just enough for the one float4 in RootValues.
        parameters1[0].Constants = parameters0[0].Constants = {0, 0, 4};
        parameters1[1].ParameterType = parameters0[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
        parameters1[1].Descriptor = {1, 0, D3D12_ROOT_DESCRIPTOR_FLAG_NONE};
        parameters0[1].Descriptor = {1, 0};
        parameters1[2].ParameterType = parameters0[2].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        // The tables point at the local ranges, so ranges and parameters must stay alive until the
        // serialising call below has returned. The blob holds its own serialised form and can
        // outlive them.
        parameters1[2].DescriptorTable = {1, &range1};
        parameters0[2].DescriptorTable = {1, &range0};
        for (int index = 0; index < 3; ++index)
            parameters1[index].ShaderVisibility = parameters0[index].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        // A count of 0 leaves the filled arrays unread, which gives a root signature with flags
        // only.
        const UINT count = withParameters ? 3 : 0;
        if (version == D3D_ROOT_SIGNATURE_VERSION_1_1)
            description.Desc_1_1 = {count, parameters1, 0, nullptr, flags};
        else
            description.Desc_1_0 = {count, parameters0, 0, nullptr, flags};
        ComPtr<ID3DBlob> blob;
        ComPtr<ID3DBlob> errors;
        *result = serializeRootSignature(&description, blob.GetAddressOf(), errors.GetAddressOf());
        // A failure gives an empty pointer as well as the code in result, so a caller can check
        // either. The error text is dropped here.
        if (FAILED(*result))
            blob.Reset();
        return blob;
    }

    // Holds what the pipelines here have in common: the vertex bytecode and the root signature,
    // made anew for each test. A test compiles a pixel shader, gets a state from pipeline and
    // passes it to draw, which fills the root parameters by the index serializedRootSignature gave
    // them: 0 constants, 1 constant-buffer view, 2 table.
    class Dx12PipelineProbeTest : public Dx12SharedDeviceTest
    {
    protected:
        void SetUp() override
        {
            Dx12SharedDeviceTest::SetUp();
            // A fatal assertion leaves only the function it stands in, so a failed base SetUp
            // still comes back here. Without this check the code below would go on without a
            // usable device.
            if (HasFatalFailure())
                return;
            vertex = compileStage(vertexText, "vs_5_0");
            ASSERT_NE(vertex, nullptr);
            HRESULT serialized = E_FAIL;
            // The input-assembler flag is needed because pipeline gives an input layout; a root
            // signature without it makes creation of such a pipeline fail.
            ComPtr<ID3DBlob> blob =
                serializedRootSignature(D3D_ROOT_SIGNATURE_VERSION_1_1, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT, true, &serialized);
            ASSERT_EQ(serialized, S_OK);
            ASSERT_EQ(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(rootSignature.GetAddressOf())),
                      S_OK);
        }

        // Builds a state with the fixture's root signature and vertex shader, and returns null
        // when the device refuses it. The pixel blob must not be null, and format must be that of
        // the target later passed to draw.
        ComPtr<ID3D12PipelineState> pipeline(ID3DBlob* pixel, DXGI_FORMAT format)
        {
            static const D3D12_INPUT_ELEMENT_DESC position = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0,
                                                              D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0};
            D3D12_GRAPHICS_PIPELINE_STATE_DESC description = {};
            description.pRootSignature = rootSignature.Get();
            description.VS = {vertex->GetBufferPointer(), vertex->GetBufferSize()};
            description.PS = {pixel->GetBufferPointer(), pixel->GetBufferSize()};
            // The description starts zeroed, and a zero write mask would keep every colour channel
            // from being written.
            description.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
            // A zero mask would leave no sample to write to, so all bits are set.
            description.SampleMask = 0xFFFFFFFFu;
            // Zero is no valid value for the fill or cull mode, so both must be set. With culling
            // off, the winding of the triangle in draw does not matter.
            description.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
            description.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
            description.RasterizerState.DepthClipEnable = TRUE;
            description.InputLayout = {&position, 1};
            description.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
            // One colour target and no depth target: the zeroed depth-stencil state keeps both
            // tests off, which fits OMSetRenderTargets getting no depth view in draw.
            description.NumRenderTargets = 1;
            description.RTVFormats[0] = format;
            // The sample count must be set, as the zero left by the initialiser is not a valid
            // count.
            description.SampleDesc.Count = 1;
            ComPtr<ID3D12PipelineState> state;
            if (FAILED(device->CreateGraphicsPipelineState(&description, IID_PPV_ARGS(state.GetAddressOf()))))
                state.Reset();
            return state;
        }

        // One triangle over the whole 16 x 16 target of that format, with the root values given and the
        // table pointing at the view heap's first slot; returns the pixels read back.
        std::vector<unsigned char> draw(ID3D12PipelineState* state, DXGI_FORMAT format, const float constants[4], const float viewed[4],
                                        ID3D12DescriptorHeap* views, const std::string& artifact)
        {
            // The heap, target and buffers are locals that the command list refers to without
            // owning them. They have to live until the GPU is done, which is the case once
            // readTexture has returned the pixels.
            ComPtr<ID3D12DescriptorHeap> rtv = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1);
            ComPtr<ID3D12Resource> target = committedTarget(device, targetSize, targetSize, format, rtv.Get());
            // The corners (-1,-1), (-1,3) and (3,-1) make a triangle whose long side runs along x
            // + y = 2. It just touches the clip-space corner (1,1), so the whole square from -1 to
            // 1 is covered without a second triangle.
            const float corners[9] = {-1.f, -1.f, 0.f, -1.f, 3.f, 0.f, 3.f, -1.f, 0.f};
            ComPtr<ID3D12Resource> vertices = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, sizeof(corners));
            // Constant-buffer views start at 256-byte boundaries and cover whole 256-byte blocks.
            ComPtr<ID3D12Resource> constantsBuffer = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
            // Any failure gives an empty vector, which the callers catch by comparing the size
            // with 16 * 16 * 4 = 1024 bytes. The 16 bytes written from viewed are its four floats.
            if (!target || !writeBytes(vertices.Get(), corners, sizeof(corners)) || !writeBytes(constantsBuffer.Get(), viewed, 16))
                return {};

            Recording recording(device);
            ID3D12GraphicsCommandList* list = recording.list();
            // Clearing to zero, alpha included, makes a missing draw visible in the root-value
            // cases, since each of them expects an alpha of 255.
            const float black[4] = {0.f, 0.f, 0.f, 0.f};
            const D3D12_CPU_DESCRIPTOR_HANDLE targetView = cpuHeapStart(rtv.Get());
            list->ClearRenderTargetView(targetView, black, 0, nullptr);
            list->OMSetRenderTargets(1, &targetView, FALSE, nullptr);
            const D3D12_VIEWPORT viewport = {0.f, 0.f, float(targetSize), float(targetSize), 0.f, 1.f};
            // The scissor test cannot be turned off in Direct3D 12, and a list starts with empty
            // rectangles. Without this rectangle every pixel would be cut away.
            const D3D12_RECT scissor = {0, 0, LONG(targetSize), LONG(targetSize)};
            list->RSSetViewports(1, &viewport);
            list->RSSetScissorRects(1, &scissor);
            list->SetPipelineState(state);
            // The root signature must be set before the root arguments, because setting a
            // different one drops the arguments bound so far. It is the same object the pipeline
            // state was built with, so the two agree.
            list->SetGraphicsRootSignature(rootSignature.Get());
            list->SetGraphicsRoot32BitConstants(0, 4, constants, 0);
            // A root view takes a bare GPU address, without a descriptor or a heap. This is why
            // viewed goes through an upload buffer while constants are copied into the list
            // itself.
            list->SetGraphicsRootConstantBufferView(1, constantsBuffer->GetGPUVirtualAddress());
            // Without a heap, parameter 2 stays unset. That is allowed only for a pixel shader
            // that does not read t0, such as rootValuesPixelText.
            if (views != nullptr)
            {
                // The heap must be bound before the table is set, since the table's GPU handle has
                // to point into the bound heap. That heap must be shader-visible.
                ID3D12DescriptorHeap* heaps[] = {views};
                list->SetDescriptorHeaps(1, heaps);
                list->SetGraphicsRootDescriptorTable(2, gpuHeapStart(views));
            }
            // The stride of 12 bytes is three floats, as in the POSITION element of pipeline, so
            // the 36 bytes hold three vertices.
            const D3D12_VERTEX_BUFFER_VIEW vertexView = {vertices->GetGPUVirtualAddress(), sizeof(corners), 12};
            list->IASetVertexBuffers(0, 1, &vertexView);
            list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            list->DrawInstanced(3, 1, 0, 0);
            // The copy in readTexture needs the target as a copy source, so this barrier has to
            // come after the draw and before the read.
            transition(list, target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
            return readTexture(device, recording, *renderer, target.Get(), 4, artifact);
        }

        // Bytecode for vs_5_0, compiled once in SetUp and pointed at by each description that
        // pipeline fills.
        ComPtr<ID3DBlob> vertex;
        // Used both to build the states and to record the draws, so a change to its parameters
        // must be matched by the indices in draw.
        ComPtr<ID3D12RootSignature> rootSignature;
    };

    // Takes the rows as tightly packed, four bytes a pixel: (8, 8) starts at (8 * 16 + 8) * 4 =
    // 544, and (15, 15) at 1020, the last four of 1024 bytes. Past the end it returns an empty
    // vector, which equals no expected colour. x must stay below 16, as a larger one runs on into
    // the next row.
    std::vector<unsigned char> pixelAt(const std::vector<unsigned char>& pixels, unsigned int x, unsigned int y)
    {
        const size_t at = (size_t(y) * targetSize + x) * 4;
        return at + 4 <= pixels.size() ? std::vector<unsigned char>(pixels.begin() + at, pixels.begin() + at + 4) : std::vector<unsigned char>();
    }

    // Draws with constants and a constant-buffer view that each carry a different part of the
    // colour, so a value taken from the wrong register shows up in the pixel read back.
    TEST_F(Dx12PipelineProbeTest, AShaderModel5PipelineDrawsWhatRootConstantsAndARootConstantBufferViewGive)
    {
        struct Case
        {
            const char* artifact;
            DXGI_FORMAT format;
            float constants[4];
            float viewed[4];
            std::vector<unsigned char> expected;
        };
        // In the first case 0.5 * 255 = 127.5 is stored as 128 and 0.25 * 255 = 63.75 as 64. The
        // components the shader ignores are 0, so mixing up the two sources would change the
        // result. Alpha is not sRGB-encoded, so 1 stays 255 in the second case too.
        const Case cases[] = {
            {"dx12_root_values", DXGI_FORMAT_R8G8B8A8_UNORM, {1.f, 0.5f, 0.f, 0.f}, {0.f, 0.f, 0.25f, 1.f}, {255, 128, 64, 255}},
            // An sRGB target stores half as 187.
            {"dx12_srgb_half", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {0.5f, 0.5f, 0.f, 0.f}, {0.f, 0.f, 0.5f, 1.f}, {187, 187, 187, 255}},
        };
        ComPtr<ID3DBlob> pixel = compileStage(rootValuesPixelText, "ps_5_0");
        ASSERT_NE(pixel, nullptr);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.artifact);
            // The state is built for each case because the render-target format is part of it and
            // must match the target.
            ComPtr<ID3D12PipelineState> state = pipeline(pixel.Get(), c.format);
            ASSERT_NE(state, nullptr);
            const std::vector<unsigned char> pixels = draw(state.Get(), c.format, c.constants, c.viewed, nullptr, c.artifact);
            ASSERT_EQ(pixels.size(), size_t(targetSize) * targetSize * 4);
            // The first, a middle and the last pixel are compared, so a triangle that covers only
            // part of the target is noticed.
            EXPECT_EQ(pixelAt(pixels, 0, 0), c.expected);
            EXPECT_EQ(pixelAt(pixels, 8, 8), c.expected);
            EXPECT_EQ(pixelAt(pixels, 15, 15), c.expected);
        }
    }

    // Only the preparation and the size of the read-back are asserted; the colour itself goes to
    // the log, so a platform where the table read gives something else still passes.
    TEST_F(Dx12PipelineProbeTest, WhatADescriptorTableGivesAShaderIsPrinted)
    {
        ComPtr<ID3DBlob> pixel = compileStage(tablePixelText, "ps_5_0");
        ASSERT_NE(pixel, nullptr);
        ComPtr<ID3D12PipelineState> state = pipeline(pixel.Get(), DXGI_FORMAT_R8G8B8A8_UNORM);
        ASSERT_NE(state, nullptr);

        // The table's texture: a target cleared to a known colour, then read by the shader.
        ComPtr<ID3D12DescriptorHeap> rtv = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1);
        ComPtr<ID3D12Resource> source = committedTarget(device, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, rtv.Get());
        // The last argument asks for a shader-visible heap, without which draw could neither bind
        // it nor point a table at it.
        ComPtr<ID3D12DescriptorHeap> views = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1, true);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(views, nullptr);
        // With no view description, the view takes its format and its mip range from the texture
        // itself.
        device->CreateShaderResourceView(source.Get(), nullptr, cpuHeapStart(views.Get()));
        Recording recording(device);
        // As 8-bit values these are 0.25 * 255 = 63.75, 0.5 * 255 = 127.5, 0.75 * 255 = 191.25 and
        // 255, rounded to the 64, 128, 191 and 255 named in the note.
        const float colour[4] = {0.25f, 0.5f, 0.75f, 1.f};
        recording.list()->ClearRenderTargetView(cpuHeapStart(rtv.Get()), colour, 0, nullptr);
        // The shader may read the texture only in this state, so the barrier follows the clear in
        // the same list.
        transition(recording.list(), source.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        // Submitted before draw makes its own recording, so the clear and the barrier come first
        // on the queue.
        recording.submit(*renderer);

        // The table shader reads neither constant buffer, but draw always sets both, so it needs
        // some values.
        const float none[4] = {0.f, 0.f, 0.f, 0.f};
        const std::vector<unsigned char> pixels = draw(state.Get(), DXGI_FORMAT_R8G8B8A8_UNORM, none, none, views.Get(), "dx12_table_read");
        ASSERT_EQ(pixels.size(), size_t(targetSize) * targetSize * 4);
        // The size check above ensures that pixelAt finds four bytes here; an empty result would
        // make the indexing below invalid.
        const std::vector<unsigned char> read = pixelAt(pixels, 8, 8);
        probeNote("a texture read through a descriptor table (cleared to 64,128,191,255) gives " + std::to_string(read[0]) + "," +
                  std::to_string(read[1]) + "," + std::to_string(read[2]) + "," + std::to_string(read[3]));
    }

    // Each case must serialise. The two with parameters are also created on the device, while the
    // local one is checked for its serialised form only.
    TEST_F(Dx12PipelineProbeTest, RootSignaturesSerialiseIn11And10AndWithTheLocalFlag)
    {
        struct Case
        {
            const char* what;
            D3D_ROOT_SIGNATURE_VERSION version;
            D3D12_ROOT_SIGNATURE_FLAGS flags;
            bool parameters;
            // False ends the case after serialisation, before the device is asked to create
            // anything.
            bool created;
        };
        const Case cases[] = {
            {"1.1", D3D_ROOT_SIGNATURE_VERSION_1_1, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT, true, true},
            {"1.0", D3D_ROOT_SIGNATURE_VERSION_1_0, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT, true, true},
            {"local", D3D_ROOT_SIGNATURE_VERSION_1_1, D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            HRESULT result = E_FAIL;
            ComPtr<ID3DBlob> blob = serializedRootSignature(c.version, c.flags, c.parameters, &result);
            ASSERT_EQ(result, S_OK);
            ASSERT_NE(blob, nullptr);
            EXPECT_GT(blob->GetBufferSize(), 0u);
            if (!c.created)
                continue;
            ComPtr<ID3D12RootSignature> signature;
            EXPECT_EQ(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(signature.GetAddressOf())), S_OK);
        }
    }

    // The expected numbers follow from rootValuesPixelText: two cbuffers at b0 and b1, one input,
    // SV_Position, and one output, SV_Target. A change to that text has to be followed here.
    TEST_F(Dx12PipelineProbeTest, ReflectionOfShaderModel5BytecodeNamesItsConstantBuffersAndRegisters)
    {
        ComPtr<ID3DBlob> pixel = compileStage(rootValuesPixelText, "ps_5_0");
        ASSERT_NE(pixel, nullptr);
        ComPtr<ID3D12ShaderReflection> reflection;
        ASSERT_EQ(reflectShader(pixel->GetBufferPointer(), pixel->GetBufferSize(), reflection.GetAddressOf()), S_OK);
        D3D12_SHADER_DESC description = {};
        ASSERT_EQ(reflection->GetDesc(&description), S_OK);
        EXPECT_EQ(description.ConstantBuffers, 2u);
        EXPECT_EQ(description.InputParameters, 1u);
        EXPECT_EQ(description.OutputParameters, 1u);
        struct Binding
        {
            const char* name;
            UINT point;
        };
        for (const Binding& expected : {Binding{"RootValues", 0}, Binding{"ViewValues", 1}})
        {
            SCOPED_TRACE(expected.name);
            D3D12_SHADER_INPUT_BIND_DESC binding = {};
            ASSERT_EQ(reflection->GetResourceBindingDescByName(expected.name, &binding), S_OK);
            EXPECT_EQ(binding.Type, D3D_SIT_CBUFFER);
            EXPECT_EQ(binding.BindPoint, expected.point);
            D3D12_SHADER_BUFFER_DESC buffer = {};
            // The constant-buffer interface is not reference-counted and belongs to the reflection
            // object, so it is used in place and not kept in a ComPtr.
            ASSERT_EQ(reflection->GetConstantBufferByName(expected.name)->GetDesc(&buffer), S_OK);
            // One float4 of four 4-byte floats.
            EXPECT_EQ(buffer.Size, 16u);
        }
    }

    // Logs the result codes of optional interfaces and compiler profiles. An interface that is not
    // there gives a failure code such as E_NOINTERFACE, 0x80004002, and does not fail the test;
    // only vs_5_0, which SetUp depends on too, is required.
    TEST_F(Dx12PipelineProbeTest, CommandListInterfacesAndCompilerProfilesArePrinted)
    {
        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        ComPtr<ID3D12GraphicsCommandList1> list1;
        ComPtr<ID3D12GraphicsCommandList2> list2;
        ComPtr<ID3D12GraphicsCommandList4> list4;
        probeNote("ID3D12GraphicsCommandList1: " + hex(recording.list()->QueryInterface(IID_PPV_ARGS(list1.GetAddressOf()))));
        probeNote("ID3D12GraphicsCommandList2: " + hex(recording.list()->QueryInterface(IID_PPV_ARGS(list2.GetAddressOf()))));
        probeNote("ID3D12GraphicsCommandList4: " + hex(recording.list()->QueryInterface(IID_PPV_ARGS(list4.GetAddressOf()))));

        // Trivial texts: a refusal is the profile's, not the text's.
        const struct
        {
            const char* target;
            const char* text;
        } profiles[] = {{"vs_5_0", vertexText}, {"vs_5_1", vertexText}, {"ps_5_1", rootValuesPixelText}, {"vs_6_0", vertexText}};
        for (const auto& profile : profiles)
        {
            HRESULT result = E_FAIL;
            std::string errors;
            // The bytecode is thrown away, as only the code and the error text are wanted for the
            // note.
            compileStage(profile.text, profile.target, &result, &errors);
            probeNote(std::string("D3DCompile ") + profile.target + ": " + hex(result) + (errors.empty() ? " (no error text)" : " " + errors));
        }
        HRESULT fiveZero = E_FAIL;
        EXPECT_NE(compileStage(vertexText, "vs_5_0", &fiveZero), nullptr);
    }

    // Prints what the device reports. Only the basic options query is asserted; the others may be
    // refused, and two of them print their result code beside the value.
    TEST_F(Dx12PipelineProbeTest, DeviceCapabilitiesArePrinted)
    {
        D3D12_FEATURE_DATA_D3D12_OPTIONS options = {};
        // Zeroed first, so if the query is refused and writes nothing, the tier prints as 0, which
        // means no raytracing.
        D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {};
        // This field and the root signature version below go both ways: the caller puts in the
        // highest value it asks about, and the call lowers it to what is supported. After a failed
        // call the printed value may be just the one put in, so it has to be read with its result
        // code.
        D3D12_FEATURE_DATA_SHADER_MODEL shaderModel = {D3D_SHADER_MODEL_6_0};
        D3D12_FEATURE_DATA_ROOT_SIGNATURE rootSignatureVersion = {D3D_ROOT_SIGNATURE_VERSION_1_1};
        const HRESULT optionsResult = device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS, &options, sizeof(options));
        device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5, sizeof(options5));
        const HRESULT modelResult = device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModel, sizeof(shaderModel));
        const HRESULT versionResult = device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &rootSignatureVersion, sizeof(rootSignatureVersion));
        EXPECT_EQ(optionsResult, S_OK);
        std::ostringstream line;
        // std::hex stays in force once set, so the two tiers are written before it, in decimal,
        // and the shader model and version after it: shader model 6.0 prints as 0x60.
        line << "tiled resources tier " << options.TiledResourcesTier << ", raytracing tier " << options5.RaytracingTier << ", shader model 0x"
             << std::hex << shaderModel.HighestShaderModel << " (" << hex(modelResult) << "), root signature version 0x"
             << rootSignatureVersion.HighestVersion << " (" << hex(versionResult) << ")";
        probeNote(line.str());
    }
}
