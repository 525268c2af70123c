/*
 * Derives from a texture's settings what its creation and its views need: mip and slice counts,
 * clear value, resource state, view descriptions and a target key. checkSettings either refuses
 * the settings or adjusts their mip count, so counts and views should be derived after it has run.
 * Shader views take their mip count from effectiveMipsOf, and the colour clear value and the
 * render target view share viewFormatOf so that their formats agree. Apart from logging and the
 * changes checkSettings makes, the functions just compute results from their arguments.
 */
#include <QuenvarGraphics/dx12/portable/Dx12TextureDescriptions.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <algorithm>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12TextureDescriptions(const std::string& message, const char* source)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), source);
            }

            std::string text(const qvMemory::StringView& view) { return std::string(view.getData(), view.getSize()); }

            // The final return serves values outside the listed flags, so the message built in
            // checkSettings still has a name to show.
            const char* renderFlagName(TEX_RENDER_FLAG flag)
            {
                switch (flag)
                {
                case NO_RENDER:
                    return "NO_RENDER";
                case RENDER_TARGET:
                    return "RENDER_TARGET";
                case DEPTH_RENDER_TARGET:
                    return "DEPTH_RENDER_TARGET";
                }
                return "UNKNOWN";
            }

            // FORMAT and DXGI_FORMAT are converted by plain number casts throughout, so both
            // enumerations must give a format the same value.
            FORMAT formatOf(const D3D12_RESOURCE_DESC& description) { return static_cast<FORMAT>(description.Format); }

            // Rolls a value into a key as the back-end's pipeline caches do.
            uint64_t combined(uint64_t seed, uint64_t value)
            {
                // The seed also enters through its shifted copies, so folding the same values in
                // another order generally gives another key.
                return seed ^ (value + 0x9e3779b9ull + (seed << 6) + (seed >> 2));
            }

            uint64_t fnv1aOf32(uint32_t value)
            {
                uint64_t hash = 14695981039346656037ull;
                for (int byte = 0; byte < 4; ++byte)
                {
                    // Taking the bytes by shifts, lowest first, makes the result independent of
                    // the machine's byte order.
                    hash ^= (value >> (8 * byte)) & 0xFFu;
                    hash *= 1099511628211ull;
                }
                return hash;
            }
        }

        D3D12_RESOURCE_DESC newTextureDescription()
        {
            D3D12_RESOURCE_DESC description = {};
            description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
            description.Width = 32;
            description.Height = 32;
            description.DepthOrArraySize = 1;
            // 0 asks for the full mip chain, which is 6 levels at 32x32; effectiveMipsOf resolves
            // it to a number.
            description.MipLevels = 0;
            description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            description.SampleDesc.Count = 1;
            description.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
            description.Flags = D3D12_RESOURCE_FLAG_NONE;
            return description;
        }

        uint32_t neededMipsOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type)
        {
            // The last argument is false for TEX_3D alone, the case in which DepthOrArraySize is a
            // depth and not a count of layers.
            return static_cast<uint32_t>(TextureUtils::getNeededMipsForSize(
                static_cast<int>(description.Width), static_cast<int>(description.Height),
                static_cast<int>(description.DepthOrArraySize), type != TEX_3D));
        }

        uint32_t effectiveMipsOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type)
        {
            const uint32_t needed = neededMipsOf(description, type);
            // Both 0 and a count beyond the full chain fall back to the full chain. If 6 mips are
            // needed, 0 gives 6, 3 stays 3 and 9 gives 6.
            return description.MipLevels != 0 && description.MipLevels <= needed ? description.MipLevels : needed;
        }

        uint32_t addressedSlicesOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type)
        {
            // The depth slices of a 3D texture belong to one subresource per mip, so they are not
            // addressed separately. Either the type or the dimension is enough to tell, and the
            // maximum below turns an array size of 0 into 1.
            if (type == TEX_3D || description.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D)
                return 1;
            return std::max<uint32_t>(1, description.DepthOrArraySize);
        }

        // A false result means the texture must not be created. The two mip count mismatches are
        // instead corrected in settings.description and the checks go on. Since the block size
        // test comes after them, a refused description may already carry a changed MipLevels.
        bool Dx12TextureSettingsHelper::checkSettings(Dx12TextureSettings& settings)
        {
            D3D12_RESOURCE_DESC& description = settings.description;
            const std::string tail = " [" + settings.name + "]";
            // This just logs, whatever its name suggests; the code after each call decides whether
            // to return false or to adjust the description and carry on.
            const auto refuse = [](const std::string& message) {
                logDx12TextureDescriptions(message, "Dx12TextureSettingsHelper");
            };
            if (!ResourceSettingsChecker::checkCreationSettings(
                    settings.usage, settings.bindFlags, settings.cpuAccessFlags, settings.cpuData,
                    qvMemory::StringView(settings.name.data(), settings.name.size())))
                return false;
            const FORMAT format = formatOf(description);
            if (!TextureUtils::isFormatCompatibleForRenderFlag(format, settings.renderFlag, settings.bindFlags))
            {
                refuse(std::string("Texture has render flag ") + renderFlagName(settings.renderFlag) + " and Format " +
                       text(StructToString::getFormatString(format)) +
                       " but those are incompatible. Preventing texture creation." + tail);
                return false;
            }
            const BUFFER_BIND_FLAG bind = settings.bindFlags;
            if (bind == BIND_VERTEX_BUFFER || bind == BIND_INDEX_BUFFER || bind == BIND_CONSTANT_BUFFER ||
                bind == BIND_STREAM_OUTPUT)
            {
                refuse("Texture is said to be bound as " + text(StructToString::getBindFlagString(bind)) +
                       " but a texture can't have following bind bits : VERTEX, INDEX, CONSTANT, STREAM." + tail);
                return false;
            }
            const uint32_t mips = effectiveMipsOf(description, settings.type);
            const uint32_t given = settings.filledCpuSlices;
            // With 9 mips expected and 3 slices filled, MipLevels becomes 3, so the resource has
            // no level without data. A filled count of 0 skips this branch.
            if (settings.usage == USAGE_IMMUTABLE && given > 0 && given < mips)
            {
                const bool generating = (settings.miscFlags & RESOURCE_MISC_GENERATE_MIPS) != 0;
                refuse("Texture is providing " + std::to_string(given) + " / " + std::to_string(mips) + " mip levels (" +
                       std::to_string(description.Width) + "x" + std::to_string(description.Height) +
                       (generating ? "), requesting remaining mips generation." : "). ") +
                       " If usage is IMMUTABLE, all data must be provided at creation. Creating resource with a limited "
                       "number of mips to fit provided data." +
                       tail);
                description.MipLevels = static_cast<uint16_t>(given);
            }
            // This also catches the 0 that newTextureDescription sets, since 0 means a full chain
            // and not a missing one.
            if (settings.usage == USAGE_DYNAMIC && description.MipLevels != 1)
            {
                refuse("Texture is told to have many mip levels (" + std::to_string(description.MipLevels) +
                       "). However if usage is DYNAMIC, only 1 mip level is possible. Creating resource while "
                       "defaulting mip levels to 1." +
                       tail);
                description.MipLevels = 1;
            }
            // Block compressed formats store 4x4 pixel blocks, so the top level must divide
            // evenly: 30x32 is refused because 30 % 4 is 2.
            if (TextureUtils::isFormatCompressed(format) && (description.Width % 4 != 0 || description.Height % 4 != 0))
            {
                refuse(std::string("Texture is compressed (format BCx), and needs a width and height multiple of 4.") +
                       " However this is not the case (" + std::to_string(description.Width) + "x" +
                       std::to_string(description.Height) + ")." + tail);
                return false;
            }
            return true;
        }

        bool canGenerateMipsOf(FORMAT format, const std::string& name)
        {
            if (format < BC1_TYPELESS || format > BC5_SNORM)
                return true;
            logDx12TextureDescriptions(
                "Requested mip generation for texture '" + name +
                    "' but format is BCX, which is not supported currently. Mip generation won't happen.",
                "Dx12TextureMipGenerator");
            return false;
        }

        // The flag alone picks the variant and the format's own encoding does not: an sRGB format
        // without gamma correction is viewed through its linear equivalent.
        FORMAT viewFormatOf(FORMAT format, bool gammaCorrected)
        {
            return gammaCorrected ? TextureUtils::getFormatSrgbEquivalent(format) : TextureUtils::getFormatRgbEquivalent(format);
        }

        // A false result leaves the value zeroed and means that no clear value should be given at
        // creation, because Direct3D 12 accepts one just for render target and depth-stencil
        // resources.
        bool clearValueOf(FORMAT format, TEX_RENDER_FLAG flag, bool gammaCorrected, D3D12_CLEAR_VALUE* value)
        {
            *value = {};
            if (flag == RENDER_TARGET)
            {
                value->Format = static_cast<DXGI_FORMAT>(viewFormatOf(format, gammaCorrected));
                // The other three channels stay 0 from the reset above, so the clear colour is
                // opaque black.
                value->Color[3] = 1.0f;
                return true;
            }
            if (flag == DEPTH_RENDER_TARGET)
            {
                value->Format = static_cast<DXGI_FORMAT>(TextureUtils::getFormatDepthEquivalent(format));
                value->DepthStencil.Depth = 1.0f;
                value->DepthStencil.Stencil = 0;
                return true;
            }
            return false;
        }

        uint32_t textureUsageStateOf(TEX_RENDER_FLAG flag, bool automaticMips)
        {
            // A texture that is not rendered to still gets the render target state when its mips
            // are automatic. For a depth target the automaticMips argument has no effect.
            if (flag == RENDER_TARGET || (flag == NO_RENDER && automaticMips))
                return D3D12_RESOURCE_STATE_RENDER_TARGET;
            if (flag == DEPTH_RENDER_TARGET)
                return D3D12_RESOURCE_STATE_DEPTH_WRITE;
            // Both bits are needed for reads from every shader stage: one covers the pixel shader,
            // the other the remaining stages.
            return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
        }

        // Fills both views whatever gammaCorrected says: index 0 is the linear view and index 1
        // the sRGB one, so a caller can pick by index. When the format has no separate sRGB
        // variant the two come out the same, and the flag merely decides whether that is logged.
        void textureShaderViewsOf(const Dx12TextureSettings& settings, D3D12_SHADER_RESOURCE_VIEW_DESC views[2])
        {
            const FORMAT format = formatOf(settings.description);
            const FORMAT linear = TextureUtils::getFormatRgbEquivalent(format);
            const FORMAT srgb = TextureUtils::getFormatSrgbEquivalent(format);
            if (settings.gammaCorrected && settings.renderFlag != DEPTH_RENDER_TARGET && linear == srgb)
                logDx12TextureDescriptions(
                    "Gamma correction is requested but texture format doesn't support native sRGB format addressing. "
                    "Gamma correction won't happen automatically. The flag will have no effect for " +
                        settings.name + " (" + text(StructToString::getFormatString(format)) + ").",
                    "Dx12Texture");
            const FORMAT formats[2] = {linear, srgb};
            for (int index = 0; index < 2; ++index)
            {
                D3D12_SHADER_RESOURCE_VIEW_DESC& view = views[index];
                // The dimension-specific part is a union, and the members not set below, such as
                // MostDetailedMip, FirstArraySlice and ResourceMinLODClamp, have to be 0 for the
                // view to begin at the top mip and first slice.
                view = {};
                view.Format = static_cast<DXGI_FORMAT>(formats[index]);
                view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
                const uint32_t mips = effectiveMipsOf(settings.description, settings.type);
                if (settings.type == TEX_3D)
                {
                    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
                    view.Texture3D.MipLevels = mips;
                }
                else if (settings.type == TEX_CUBEMAP)
                {
                    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
                    view.TextureCube.MipLevels = mips;
                }
                else
                {
                    // A texture with a single slice also gets an array view, so shaders must
                    // declare it as a 2D array and pass a slice index.
                    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                    view.Texture2DArray.MipLevels = mips;
                    view.Texture2DArray.ArraySize = settings.description.DepthOrArraySize;
                }
            }
        }

        uint32_t renderTargetViewCountOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type)
        {
            // A nonzero MipLevels is taken as it stands, without the cap that effectiveMipsOf
            // applies. With 4 mips and 6 slices the result is 24 views for each buffered frame.
            const uint32_t mips = description.MipLevels != 0 ? description.MipLevels : neededMipsOf(description, type);
            return mips * std::max<uint32_t>(1, description.DepthOrArraySize) * DX12_BUFFERED_FRAMES;
        }

        // Each view covers exactly one mip of one slice, which is why renderTargetViewCountOf
        // multiplies the two counts. Cube faces are array slices in Direct3D 12, so slice 2 with
        // mip 1 selects the second level of the third face.
        D3D12_RENDER_TARGET_VIEW_DESC textureRenderTargetViewOf(FORMAT format, bool gammaCorrected, uint32_t slice, uint32_t mip)
        {
            D3D12_RENDER_TARGET_VIEW_DESC view = {};
            view.Format = static_cast<DXGI_FORMAT>(viewFormatOf(format, gammaCorrected));
            view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray.MipSlice = mip;
            view.Texture2DArray.FirstArraySlice = slice;
            view.Texture2DArray.ArraySize = 1;
            view.Texture2DArray.PlaneSlice = 0;
            return view;
        }

        // The view takes no slice or mip argument and covers the top mip only. With no read-only
        // flag set, depth and stencil can both be written through it.
        D3D12_DEPTH_STENCIL_VIEW_DESC textureDepthStencilViewOf(FORMAT format)
        {
            D3D12_DEPTH_STENCIL_VIEW_DESC view = {};
            view.Format = static_cast<DXGI_FORMAT>(TextureUtils::getFormatDepthEquivalent(format));
            view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
            view.Flags = D3D12_DSV_FLAG_NONE;
            view.Texture2D.MipSlice = 0;
            return view;
        }

        // The key is built from the format as given, not from the result of viewFormatOf, so two
        // formats that end in the same view format are still folded in as different values. The
        // gamma flag goes in first, and changing that order would change the keys.
        uint64_t textureTargetKeyOf(bool gammaCorrected, FORMAT format)
        {
            uint64_t key = 0xacd58afcaaf42074ull;
            key = combined(key, fnv1aOf32(gammaCorrected ? 1u : 0u));
            return combined(key, fnv1aOf32(static_cast<uint32_t>(format)));
        }
    }
}
