/*
 * Describes one raytracing pipeline as a sequence of state subobjects handed to a builder. Program
 * and shader names are widened from UTF-8, prefixed, and stored in the caller's name maps, and the
 * export descriptions point at the characters of those stored strings. The maps must therefore
 * outlive every use of the description. They must also start without entries of an earlier build,
 * since a program name already present counts as a library already added.
 */
#include <QuenvarGraphics/dx12/portable/Dx12RtPipelineDescription.h>

#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr UINT kMaxPayloadBytes = 32;
            constexpr UINT kMaxAttributeBytes = 8;
            // Kept at namespace scope because the export descriptions take their c_str(); a local
            // string would leave those pointers dangling. They must match the function names
            // inside the libraries.
            const std::wstring kRaygen = L"raygen";
            const std::wstring kMiss = L"miss";
            const std::wstring kClosestHit = L"closestHit";

            // The stored name stays when the key is there already.
            const std::wstring& nameFor(std::unordered_map<std::string, std::wstring>& names, const std::string& key,
                                        const std::wstring& formed)
            {
                // References to elements of an unordered_map survive rehashing, so the returned
                // string stays put while later names are added.
                return names.emplace(key, formed).first->second;
            }
        }

        std::wstring wideFromUtf8(const std::string& text)
        {
            std::wstring wide;
            wide.reserve(text.size());
            for (size_t i = 0; i < text.size();)
            {
                const auto lead = static_cast<unsigned char>(text[i]);
                // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two
                // bytes. A byte that can lead no sequence gives 0.
                size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
                if (length == 0 || i + length > text.size())
                {
                    // A stray or cut-off sequence becomes U+FFFD and only one byte is consumed, so
                    // decoding resumes at the next byte and the loop still ends.
                    wide.push_back(static_cast<wchar_t>(0xFFFD));
                    ++i;
                    continue;
                }
                // The mask strips the length bits from the lead byte. For C3 A9, 0xC3 & 0x1F is 3,
                // and (3 << 6) | 0x29 gives 0xE9.
                uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
                for (size_t k = 1; k < length; ++k)
                    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
                if (sizeof(wchar_t) == 2 && code > 0xFFFF)
                {
                    // Where wchar_t has 16 bits, higher code points need a surrogate pair: U+1F600
                    // leaves 0xF600, which gives D83D and DE00.
                    code -= 0x10000;
                    wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
                    wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
                }
                else
                    wide.push_back(static_cast<wchar_t>(code));
                i += length;
            }
            return wide;
        }

        // The differing prefixes keep the two exports apart when a program and a shader share a
        // name, as export names must be unique within a state object.
        std::wstring closestHitExportOf(const std::string& programName) { return L"closestHit_" + wideFromUtf8(programName); }
        std::wstring hitGroupExportOf(const std::string& shaderName) { return L"hitGroup_" + wideFromUtf8(shaderName); }

        bool isUsableRaytracingProgram(const Program* program)
        {
            return program != nullptr && program->getLoadState() != UNLOADED && program->getLoadState() != LOADING &&
                   program->getType() == PROGRAM_RAYTRACING;
        }

        bool hasHitGroup(const Shader* shader) { return shader != nullptr && isUsableRaytracingProgram(shader->getProgram()); }

        void describeRaytracingPipeline(const Dx12RtLibrarySource& raygenMiss, const std::vector<Dx12RtLibrarySource>& hitPrograms,
                                        const std::vector<Dx12RtHitShaderSource>& hitShaders, uint32_t maxTraceRecursionDepth,
                                        Dx12RtPipelineNames& names, Dx12StateObjectBuilder& builder)
        {
            builder.addLibrary(raygenMiss.bytecode, raygenMiss.size,
                               {D3D12_EXPORT_DESC{kRaygen.c_str(), nullptr, D3D12_EXPORT_FLAG_NONE},
                                D3D12_EXPORT_DESC{kMiss.c_str(), nullptr, D3D12_EXPORT_FLAG_NONE}});
            // One signature subobject serves both exports, so the raygen and miss records must
            // have the same argument layout.
            const D3D12_LOCAL_ROOT_SIGNATURE* raygenMissSignature = builder.addLocalRootSignature(raygenMiss.rootSignature);
            builder.associateWithExport(kRaygen, raygenMissSignature);
            builder.associateWithExport(kMiss, raygenMissSignature);

            for (const Dx12RtLibrarySource& program : hitPrograms)
            {
                // Tested before nameFor stores the name: for programs A, B, A the second A finds
                // its entry and adds no second library.
                if (names.closestHitExports.count(program.programName) != 0)
                    continue;
                const std::wstring& exported =
                    nameFor(names.closestHitExports, program.programName, closestHitExportOf(program.programName));
                builder.addLibrary(program.bytecode, program.size,
                                   {D3D12_EXPORT_DESC{exported.c_str(), kClosestHit.c_str(), D3D12_EXPORT_FLAG_NONE}});
            }

            for (const Dx12RtHitShaderSource& shader : hitShaders)
            {
                // Normally finds the name stored by the loop above. For a program absent from
                // hitPrograms it would only form a name without adding a library, so callers must
                // list each hit shader's program there too.
                const std::wstring& closestHit =
                    nameFor(names.closestHitExports, shader.program.programName, closestHitExportOf(shader.program.programName));
                const std::wstring& group = nameFor(names.hitGroups, shader.shaderName, hitGroupExportOf(shader.shaderName));
                builder.addTriangleHitGroup(group, closestHit);
                const D3D12_LOCAL_ROOT_SIGNATURE* signature = builder.addLocalRootSignature(shader.program.rootSignature);
                // The signature goes to the hit group, not the closest-hit export, so shaders
                // sharing a program each get their own association.
                builder.associateWithExport(group, signature);
            }

            builder.addShaderConfig(kMaxPayloadBytes, kMaxAttributeBytes);
            builder.addPipelineConfig(maxTraceRecursionDepth);
            // Must stay last, once every subobject has been added.
            builder.finish();
        }
    }
}
