/*
 * Computes 64-bit keys for blend, depth-stencil and rasterizer descriptions by hashing their
 * fields one at a time instead of the raw struct bytes, whose padding may differ between equal
 * descriptions. Constant tables give each field's offset and size. keyOfFields walks a table,
 * reads each field with fieldValue, hashes it with fieldHash and folds the result into a running
 * hash that begins at the seed for that kind of description. The blend key runs its table once per
 * render target and gathers the enable switches in a separate flag word.
 */
#include <QuenvarGraphics/dx12/portable/Dx12States.h>

#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>

#include <cstddef>
#include <cstring>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // One field of a description as the key reads it: 4 bytes, or an 8-bit mask widened to 32 bits.
            struct KeyField
            {
                size_t offset;
                // Must be 1 or 4, because fieldValue copies four bytes for every size other than
                // 1.
                size_t size;
            };

            uint64_t fieldHash(uint32_t value) { return fnv1aBytes(fnv1aOffset, &value, sizeof(value)); }

            uint32_t fieldValue(const void* description, const KeyField& field)
            {
                const unsigned char* bytes = static_cast<const unsigned char*>(description) + field.offset;
                // A StencilReadMask of 0xFF becomes 0x000000FF; copying four bytes here would pull
                // in the neighbouring StencilWriteMask and padding.
                if (field.size == 1)
                    return *bytes;
                uint32_t value = 0;
                // The raw bits are taken, so in float fields such as DepthBiasClamp 0.0 and -0.0
                // are hashed as different values.
                std::memcpy(&value, bytes, sizeof(value));
                return value;
            }

            // The table length comes from the array type, so a table can grow without a count to
            // update. The seed may be the hash of an earlier call, which lets the blend key chain
            // its targets.
            template <size_t N>
            uint64_t keyOfFields(uint64_t seed, const void* description, const KeyField (&fields)[N])
            {
                uint64_t hash = seed;
                for (const KeyField& entry : fields)
                    hash = combineHash(hash, fieldHash(fieldValue(description, entry)));
                return hash;
            }

#define QV_KEY_FIELD(Type, member) KeyField{offsetof(Type, member), sizeof(Type::member)}
            using DS = D3D12_DEPTH_STENCIL_DESC;
            // A field left out of its table does not affect the key, so descriptions differing
            // only there would share one cached pipeline state.
            constexpr KeyField depthStencilFields[] = {
                QV_KEY_FIELD(DS, StencilEnable),
                QV_KEY_FIELD(DS, StencilReadMask),
                QV_KEY_FIELD(DS, StencilWriteMask),
                QV_KEY_FIELD(DS, FrontFace.StencilFailOp),
                QV_KEY_FIELD(DS, FrontFace.StencilDepthFailOp),
                QV_KEY_FIELD(DS, FrontFace.StencilPassOp),
                QV_KEY_FIELD(DS, FrontFace.StencilFunc),
                QV_KEY_FIELD(DS, BackFace.StencilFailOp),
                QV_KEY_FIELD(DS, BackFace.StencilDepthFailOp),
                QV_KEY_FIELD(DS, BackFace.StencilPassOp),
                QV_KEY_FIELD(DS, BackFace.StencilFunc),
                QV_KEY_FIELD(DS, DepthEnable),
                QV_KEY_FIELD(DS, DepthFunc),
                QV_KEY_FIELD(DS, DepthWriteMask),
            };

            using RS = D3D12_RASTERIZER_DESC;
            constexpr KeyField rasterFields[] = {
                QV_KEY_FIELD(RS, AntialiasedLineEnable),
                QV_KEY_FIELD(RS, CullMode),
                QV_KEY_FIELD(RS, DepthBias),
                QV_KEY_FIELD(RS, DepthBiasClamp),
                QV_KEY_FIELD(RS, DepthClipEnable),
                QV_KEY_FIELD(RS, FillMode),
                QV_KEY_FIELD(RS, FrontCounterClockwise),
                QV_KEY_FIELD(RS, MultisampleEnable),
                QV_KEY_FIELD(RS, SlopeScaledDepthBias),
                QV_KEY_FIELD(RS, ForcedSampleCount),
                QV_KEY_FIELD(RS, ConservativeRaster),
            };

            using RT = D3D12_RENDER_TARGET_BLEND_DESC;
            // BlendEnable and LogicOpEnable are absent because descriptionKeyOf puts them into its
            // flag word.
            constexpr KeyField targetFields[] = {
                QV_KEY_FIELD(RT, BlendOp),
                QV_KEY_FIELD(RT, BlendOpAlpha),
                QV_KEY_FIELD(RT, DestBlend),
                QV_KEY_FIELD(RT, DestBlendAlpha),
                QV_KEY_FIELD(RT, LogicOp),
                QV_KEY_FIELD(RT, RenderTargetWriteMask),
                QV_KEY_FIELD(RT, SrcBlend),
                QV_KEY_FIELD(RT, SrcBlendAlpha),
            };
#undef QV_KEY_FIELD

            constexpr uint64_t blendSeed = 0x6D3572669B2CDE42ull;
            constexpr uint64_t depthStencilSeed = 0x2D157A98A06F49A8ull;
            constexpr uint64_t rasterSeed = 0xACD58AFCAAF42074ull;
        }

        uint64_t descriptionKeyOf(const D3D12_BLEND_DESC& description)
        {
            // The on/off settings of every target go into one flag word folded in last.
            uint64_t flags = (description.AlphaToCoverageEnable != 0 ? 1ull : 0ull) | (description.IndependentBlendEnable != 0 ? 2ull : 0ull);
            uint64_t hash = blendSeed;
            for (unsigned int t = 0; t < BlendState::TARGET_COUNT; ++t)
            {
                const D3D12_RENDER_TARGET_BLEND_DESC& target = description.RenderTarget[t];
                // Target t owns bits 2 + 8t and 3 + 8t, so eight targets reach bit 59 at most.
                // Alpha to coverage with blending on target 0 and a logic operation on target 1
                // gives 1 + 4 + 2048 = 2053. Comparing with 0 makes every nonzero BOOL count the
                // same.
                if (target.BlendEnable != 0)
                    flags |= 1ull << (2 + 8 * t);
                if (target.LogicOpEnable != 0)
                    flags |= 1ull << (3 + 8 * t);
                // A target's factors and mask are hashed even when its blending is off, so a
                // difference there still enters the key.
                hash = keyOfFields(hash, &target, targetFields);
            }
            return combineHash(hash, fnv1aBytes(fnv1aOffset, &flags, sizeof(flags)));
        }

        uint64_t descriptionKeyOf(const D3D12_DEPTH_STENCIL_DESC& description)
        {
            return keyOfFields(depthStencilSeed, &description, depthStencilFields);
        }

        uint64_t descriptionKeyOf(const D3D12_RASTERIZER_DESC& description)
        {
            return keyOfFields(rasterSeed, &description, rasterFields);
        }
    }
}
