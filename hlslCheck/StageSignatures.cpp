/*
 * Rebuilds the inputs and outputs of a compiled stage from its SPIR-V words and checks them
 * against Direct3D's linking rules. The reader walks the instructions once, collecting types,
 * pointers, variables and semantics by id, and joins them at the end. The checks work only on the
 * resulting signatures, apart from the derivative check, which also searches glslang's text tree.
 * Each check returns an empty string for success. A signature that was not read has empty lists,
 * so callers test its read flag first.
 */
#include <hlslCheck/StageSignatures.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>

namespace qvHlslCheck
{
    namespace
    {
        // The few SPIR-V opcodes and enumerants the reader needs.
        enum : uint32_t
        {
            OP_ENTRY_POINT = 15,
            OP_TYPE_BOOL = 20,
            OP_TYPE_INT = 21,
            OP_TYPE_FLOAT = 22,
            OP_TYPE_VECTOR = 23,
            OP_TYPE_MATRIX = 24,
            OP_TYPE_ARRAY = 28,
            OP_TYPE_POINTER = 32,
            OP_VARIABLE = 59,
            OP_IMAGE_SAMPLE_IMPLICIT_LOD = 87,
            OP_IMAGE_SAMPLE_DREF_IMPLICIT_LOD = 89,
            OP_IMAGE_SAMPLE_PROJ_IMPLICIT_LOD = 91,
            OP_IMAGE_SAMPLE_PROJ_DREF_IMPLICIT_LOD = 93,
            OP_IMAGE_QUERY_LOD = 105,
            OP_DPDX = 207,
            OP_FWIDTH_COARSE = 215,
            OP_DECORATE_STRING = 5632,
            DECORATION_USER_SEMANTIC = 5635,
            STORAGE_INPUT = 1,
            STORAGE_OUTPUT = 3,
            SPIRV_MAGIC = 0x07230203u
        };

        struct Type
        {
            // These defaults are what a type the reader does not decode, such as a struct, ends up
            // with.
            char kind = '?';
            unsigned int components = 0;
        };

        std::string literalString(const std::vector<uint32_t>& words, size_t first, size_t end)
        {
            std::string text;
            for (size_t i = first; i < end; ++i)
                for (int byte = 0; byte < 4; ++byte)
                {
                    // SPIR-V packs text with the first character in the lowest byte: 0x00007675
                    // gives 0x75 'u', then 0x76 'v', then the closing zero, so "uv".
                    const char c = static_cast<char>((words[i] >> (8 * byte)) & 0xffu);
                    if (c == '\0')
                        return text;
                    text += c;
                }
            return text;
        }

        size_t literalWords(const std::vector<uint32_t>& words, size_t first, size_t end)
        {
            // The word holding the closing zero counts too. "uv" takes one word, but "main" fills
            // one completely and needs a second for its zero, so the result is 2.
            for (size_t i = first; i < end; ++i)
                if ((words[i] >> 24) == 0 || ((words[i] >> 16) & 0xffu) == 0 || ((words[i] >> 8) & 0xffu) == 0 ||
                    (words[i] & 0xffu) == 0)
                    return i + 1 - first;
            return end - first;
        }

        SignatureElement elementOf(const std::string& semantic, const Type& type)
        {
            // Splits off the trailing digits: "TEXCOORD1" becomes TEXCOORD with index 1, and
            // "SV_IsFrontFace" becomes SV_ISFRONTFACE with index 0. TEXCOORD and TEXCOORD0
            // therefore come out equal, and the checks can compare semantics without regard to
            // case.
            SignatureElement element;
            size_t digits = semantic.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
                --digits;
            for (size_t i = 0; i < digits; ++i)
                element.semantic += static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i])));
            element.index = digits < semantic.size() ? static_cast<unsigned int>(std::stoul(semantic.substr(digits))) : 0;
            element.kind = type.kind;
            element.components = type.components;
            return element;
        }

        bool isRasteriserInput(const std::string& semantic)
        {
            // Compared in upper case, as elementOf leaves them. SV_POSITION is not in the list, so
            // a pixel stage that reads it needs an earlier stage that writes it.
            return semantic == "SV_ISFRONTFACE" || semantic == "SV_PRIMITIVEID" || semantic == "SV_SAMPLEINDEX" ||
                   semantic == "SV_COVERAGE";
        }

        std::string nameOf(const SignatureElement& element)
        {
            // Index 0 is left out: a float2 TEXCOORD0 reads "TEXCOORD (2 f)", a float3 TEXCOORD1
            // "TEXCOORD1 (3 f)".
            return element.semantic + (element.index != 0 ? std::to_string(element.index) : "") + " (" +
                   std::to_string(element.components) + " " + element.kind + ")";
        }
    }

    StageSignature readStageSignature(const std::string& spirvFile)
    {
        StageSignature signature;
        std::ifstream in(spirvFile, std::ios::binary);
        std::vector<uint32_t> words;
        uint32_t word = 0;
        while (in.read(reinterpret_cast<char*>(&word), sizeof word))
            words.push_back(word);
        // The header is five words, the magic number first. A file that could not be opened gives
        // no words and also ends here, with read still false.
        if (words.size() < 5 || words[0] != SPIRV_MAGIC)
            return signature;

        std::map<uint32_t, Type> types;
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> pointers;  // id: storage class, pointee
        std::map<uint32_t, uint32_t> variables;                      // id: pointer type
        std::map<uint32_t, std::string> semantics;
        std::vector<uint32_t> interfaceIds;
        for (size_t at = 5; at < words.size();)
        {
            // The first word of an instruction holds its length in words, itself included, in the
            // upper half and its opcode in the lower half.
            const uint32_t count = words[at] >> 16;
            const uint32_t opcode = words[at] & 0xffffu;
            // A length of zero would keep the loop on the same word for ever, and one past the end
            // would read outside the vector.
            if (count == 0 || at + count > words.size())
                return signature;
            const size_t end = at + count;
            switch (opcode)
            {
            case OP_ENTRY_POINT:
            {
                // The name follows the execution model and the function id; its length varies, and
                // the interface ids start only after it.
                const size_t name = at + 3;
                for (size_t i = name + literalWords(words, name, end); i < end; ++i)
                    interfaceIds.push_back(words[i]);
                break;
            }
            case OP_TYPE_BOOL: types[words[at + 1]] = {'b', 1}; break;
            // The fourth word is the signedness; the width before it is not kept, so integers of
            // different widths count as the same kind.
            case OP_TYPE_INT: types[words[at + 1]] = {words[at + 3] != 0 ? 'i' : 'u', 1}; break;
            case OP_TYPE_FLOAT: types[words[at + 1]] = {'f', 1}; break;
            case OP_TYPE_VECTOR:
                // A float4 is its component type {f, 1} times 4, so {f, 4}. This relies on SPIR-V
                // declaring a type before it is used.
                types[words[at + 1]] = {types[words[at + 2]].kind, types[words[at + 2]].components * words[at + 3]};
                break;
            case OP_TYPE_MATRIX:
                // Here the element type is a column vector: four columns of {f, 4} make {f, 16}.
                types[words[at + 1]] = {types[words[at + 2]].kind, types[words[at + 2]].components * words[at + 3]};
                break;
            // A geometry stage's per-vertex inputs: what each vertex carries.
            case OP_TYPE_ARRAY: types[words[at + 1]] = types[words[at + 2]]; break;
            case OP_TYPE_POINTER: pointers[words[at + 1]] = {words[at + 2], words[at + 3]}; break;
            case OP_VARIABLE: variables[words[at + 2]] = words[at + 1]; break;
            case OP_DECORATE_STRING:
                if (words[at + 2] == DECORATION_USER_SEMANTIC)
                    semantics[words[at + 1]] = literalString(words, at + 3, end);
                break;
            case OP_IMAGE_SAMPLE_IMPLICIT_LOD:
            case OP_IMAGE_SAMPLE_DREF_IMPLICIT_LOD:
            case OP_IMAGE_SAMPLE_PROJ_IMPLICIT_LOD:
            case OP_IMAGE_SAMPLE_PROJ_DREF_IMPLICIT_LOD:
            case OP_IMAGE_QUERY_LOD: signature.derivatives = true; break;
            default:
                // ddx to fwidth, fine and coarse.
                if (opcode >= OP_DPDX && opcode <= OP_FWIDTH_COARSE)
                    signature.derivatives = true;
                break;
            }
            at = end;
        }
        // Joined only after the walk, because a module lists its entry point and decorations ahead
        // of the types and variables they refer to.
        for (uint32_t id : interfaceIds)
        {
            auto variable = variables.find(id);
            auto semantic = semantics.find(id);
            // An interface variable without a semantic takes no part in linking by semantic, so it
            // is left out.
            if (variable == variables.end() || semantic == semantics.end())
                continue;
            // An id without a recorded pointer yields storage class 0, which is neither input nor
            // output, so nothing is added.
            const auto& pointer = pointers[variable->second];
            const SignatureElement element = elementOf(semantic->second, types[pointer.second]);
            if (pointer.first == STORAGE_INPUT)
                signature.inputs.push_back(element);
            else if (pointer.first == STORAGE_OUTPUT)
                signature.outputs.push_back(element);
        }
        // Set last, so that each early return above leaves it false.
        signature.read = true;
        return signature;
    }

    std::string compareStages(const StageSignature& earlier, const StageSignature& later)
    {
        std::string missing;
        for (const SignatureElement& input : later.inputs)
        {
            if (isRasteriserInput(input.semantic))
                continue;
            // The earlier stage may write more than is read: a float3 output serves a float2
            // input, but not the other way round. Outputs that nobody reads are no problem.
            bool written = false;
            for (const SignatureElement& output : earlier.outputs)
                written = written || (output.semantic == input.semantic && output.index == input.index &&
                                      output.kind == input.kind && output.components >= input.components);
            if (!written)
                missing += (missing.empty() ? "" : ", ") + nameOf(input);
        }
        return missing.empty() ? missing : "inputs not written by the stage before: " + missing;
    }

    std::string checkRasterOutputs(const StageSignature& lastBeforePixel)
    {
        // An unread signature has no outputs, so it would get the message below as well.
        for (const SignatureElement& output : lastBeforePixel.outputs)
            if (output.semantic == "SV_POSITION")
                return "";
        return "the stage before the pixel stage writes no SV_POSITION";
    }

    std::string checkPixelOutputs(const StageSignature& pixel)
    {
        std::string wrong;
        // The index is ignored, so SV_TARGET0 and SV_TARGET3 pass alike.
        for (const SignatureElement& output : pixel.outputs)
            if (output.semantic != "SV_TARGET" && output.semantic != "SV_DEPTH" && output.semantic != "SV_COVERAGE" &&
                output.semantic != "SV_STENCILREF")
                wrong += (wrong.empty() ? "" : ", ") + nameOf(output);
        return wrong.empty() ? wrong : "pixel outputs that are no render target or depth: " + wrong;
    }

    std::string checkDerivatives(const std::string& stage, const StageSignature& signature, const std::string& tree)
    {
        if (stage == "frag")
            return "";
        // The tree's operations with implicit derivatives: a line "<source>:<line> <spaces><operation> (".
        bool inTree = signature.derivatives;
        // The tree is searched only when the module shows no derivative, since glslang may already
        // have turned a Sample into one with an explicit level there.
        for (size_t at = 0; !inTree && at < tree.size();)
        {
            size_t end = tree.find('\n', at);
            if (end == std::string::npos)
                end = tree.size();
            const std::string line = tree.substr(at, end - at);
            at = end + 1;
            const size_t colon = line.find(':');
            // Tree lines start with a digit and have a colon after it; other output lines, such as
            // messages starting with a word, are passed over.
            if (colon == std::string::npos || colon == 0 || !std::isdigit(static_cast<unsigned char>(line[0])))
                continue;
            size_t operation = line.find_first_of(' ', colon);
            if (operation == std::string::npos)
                continue;
            operation = line.find_first_not_of(' ', operation);
            if (operation == std::string::npos)
                continue;
            // For "0:2    texture (" this cuts out "texture". When no space follows, substr stops
            // at the end of the line.
            const std::string name = line.substr(operation, line.find(' ', operation) - operation);
            // The whole name has to match, so an operation with an explicit level such as
            // "textureLod" is not taken for "texture".
            for (const char* implicit : {"texture", "textureOffset", "textureProj", "textureProjOffset", "textureQueryLod"})
                inTree = inTree || name == implicit;
        }
        if (!inTree)
            return "";
        return "the " + stage + " stage uses implicit derivatives (Sample, SampleBias, SampleCmp, ddx, ddy, fwidth), "
               "which only the pixel stage has";
    }
}
