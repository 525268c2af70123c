/*
 * Translates reflected resource bindings into the codes of a signature mask. Pipeline stages and
 * raytracing libraries share one path: a binding's type gives its kind, the kind gives its first
 * code, and each register it covers gets a slot holding its space. Types without a kind are
 * counted and passed over, while a binding out of range ends the reading. Slots set before a
 * refusal stay in the mask, so the caller must look at the outcome before using it.
 */
#include <QuenvarGraphics/dx12/portable/Dx12SignatureBindings.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            enum class SlotKind
            {
                CONSTANT_BUFFER,
                SHADER_RESOURCE,
                UNORDERED_ACCESS,
                SAMPLER,
                NONE
            };

            // Acceleration structures and typed unordered-access views have a kind only in
            // libraries; in a pipeline stage they count as unsupported.
            SlotKind kindOf(D3D_SHADER_INPUT_TYPE type, bool library)
            {
                switch (type)
                {
                case D3D_SIT_CBUFFER:
                    return SlotKind::CONSTANT_BUFFER;
                case D3D_SIT_TEXTURE:
                case D3D_SIT_STRUCTURED:
                    return SlotKind::SHADER_RESOURCE;
                case D3D_SIT_RTACCELERATIONSTRUCTURE:
                    return library ? SlotKind::SHADER_RESOURCE : SlotKind::NONE;
                case D3D_SIT_SAMPLER:
                    return SlotKind::SAMPLER;
                case D3D_SIT_UAV_RWSTRUCTURED:
                    return SlotKind::UNORDERED_ACCESS;
                case D3D_SIT_UAV_RWTYPED:
                    return library ? SlotKind::UNORDERED_ACCESS : SlotKind::NONE;
                default:
                    return SlotKind::NONE;
                }
            }

            uint32_t firstCodeOf(SlotKind kind)
            {
                switch (kind)
                {
                case SlotKind::CONSTANT_BUFFER:
                    return Dx12SignatureMask::CONSTANT_BUFFER_CODE;
                case SlotKind::SHADER_RESOURCE:
                    return Dx12SignatureMask::SHADER_RESOURCE_CODE;
                case SlotKind::UNORDERED_ACCESS:
                    return Dx12SignatureMask::UNORDERED_ACCESS_CODE;
                // Stands for SAMPLER. NONE would land here too, so addBinding has to return before
                // asking for its code.
                default:
                    return Dx12SignatureMask::SAMPLER_CODE;
                }
            }

            std::string refusalOf(const Dx12ReflectedBinding& binding)
            {
                // Names the binding's first register, even when only a later element of an array
                // is out of range.
                return "The binding '" + binding.name + "' at register " + std::to_string(binding.bindPoint) +
                       ", space " + std::to_string(binding.space) +
                       ", does not fit a root signature: registers above 18 (samplers excepted) and spaces above "
                       "127 are not supported.";
            }

            // False after writing the refusal.
            bool addBinding(Dx12SignatureMask& mask, SHADER_TYPE stage, const Dx12ReflectedBinding& binding,
                            bool library, Dx12BindingsOutcome& outcome)
            {
                const SlotKind kind = kindOf(binding.type, library);
                if (kind == SlotKind::NONE)
                {
                    // An unsupported type is no refusal: true lets the reading go on to the next
                    // binding.
                    ++outcome.unsupported;
                    return true;
                }
                // Reflection reports a count of 0 for an unbounded array, which is taken as one
                // register here. It also keeps the subtraction below from going under zero.
                const uint32_t count = binding.bindCount == 0 ? 1 : binding.bindCount;
                // Computed in 64 bits so that a large register plus a large count cannot wrap
                // round to a small value and pass the check.
                const uint64_t lastRegister = uint64_t(binding.bindPoint) + count - 1;
                // Two registers from 17 end at 18 and fit; three end at 19, and shader resource 19
                // would take code 38, which belongs to unordered access 0. Samplers have the last
                // codes, so they can run on without meeting another kind. The whole range is
                // checked before the first slot is set, so a refused binding leaves no slots
                // behind.
                if (binding.space > Dx12SignatureMask::HIGHEST_SPACE ||
                    (kind != SlotKind::SAMPLER && lastRegister >= Dx12SignatureMask::REGISTERS_PER_KIND))
                {
                    outcome.refused = true;
                    outcome.refusal = refusalOf(binding);
                    return false;
                }
                // A shader-resource array of 2 at register 3, space 1, writes 1 at codes 22 and
                // 23.
                for (uint32_t element = 0; element < count; ++element)
                    mask.setSlot(stage, firstCodeOf(kind) + binding.bindPoint + element, binding.space);
                if (kind == SlotKind::SHADER_RESOURCE)
                    mask.srvDimensions[binding.bindPoint] = static_cast<uint32_t>(binding.dimension);
                return true;
            }

            // Case-sensitive and matching anywhere in the text, so characters around the word do
            // not matter, but "ClosestHit" does not match "closestHit".
            bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
        }

        Dx12BindingsOutcome addStageBindings(Dx12SignatureMask& mask, SHADER_TYPE stage,
                                             const std::vector<Dx12ReflectedBinding>& bindings)
        {
            // The mask is added to, not reset, so several stages can be read into it one after the
            // other.
            Dx12BindingsOutcome outcome;
            for (const Dx12ReflectedBinding& binding : bindings)
                if (!addBinding(mask, stage, binding, false, outcome))
                    break;
            return outcome;
        }

        Dx12BindingsOutcome addLibraryBindings(Dx12SignatureMask& mask, const std::vector<Dx12LibraryFunction>& functions)
        {
            Dx12BindingsOutcome outcome;
            // The flags add up over the functions. A resource used by several functions is read
            // once for each: its slots just receive the same space again, but an unsupported one
            // is counted each time.
            for (const Dx12LibraryFunction& function : functions)
            {
                // Only the first kind a name shows counts.
                if (contains(function.name, "raygen"))
                    mask.hasRaygen = true;
                else if (contains(function.name, "miss"))
                    mask.hasMiss = true;
                else if (contains(function.name, "closestHit") || contains(function.name, "anyHit") ||
                         contains(function.name, "intersection"))
                    mask.hasHitGroup = true;
                for (const Dx12ReflectedBinding& binding : function.bindings)
                {
                    // These two skip addBinding, so they get no slot and no range check. If
                    // functions report different registers, the last one read stays.
                    if (contains(binding.name, "_vertexData"))
                        mask.vertexDataRegister = static_cast<int32_t>(binding.bindPoint);
                    else if (contains(binding.name, "_indexData"))
                        mask.indexDataRegister = static_cast<int32_t>(binding.bindPoint);
                    else if (!addBinding(mask, RAYTRACING_SHADER, binding, true, outcome))
                        return outcome;
                }
            }
            // Reached only when no binding was refused; a refusal returns from inside both loops.
            return outcome;
        }
    }
}
